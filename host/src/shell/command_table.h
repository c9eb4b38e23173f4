#pragma once
// The shell's own commands, "plugin:<family>|<name>": each family's module adds its commands
// (with what they act on bound in), and the invocation router runs them by family and name.
#include "contract/invocation.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace vexal::shell {

class CommandTable {
public:
    using Run = std::function<void(const Invocation& inv)>;

    // Adds command `name` of `family`. A name the family already has is listed twice and runs
    // the later command.
    void add(const QString& family, const QString& name, Run run);

    // Runs command `name` of `family`; false when the table has no such command.
    bool run(const QString& family, const QString& name, const Invocation& inv) const;

    // The families, in the order their first command was added.
    QStringList families() const;
    // The commands of `family`, in the order they were added.
    QStringList names(const QString& family) const;

private:
    struct Command {
        QString family;
        QString name;
        Run run;
    };
    std::vector<Command> commands_;
    QHash<QString, std::size_t> byKey_;  // "<family>|<name>" → index in commands_
};

}  // namespace vexal::shell
