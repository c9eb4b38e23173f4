/*
 * Keeps commands in a vector in the order of adding, for the listings, and a hash from key to
 * index for running them. Commands are never removed, so the indices stay valid.
 */
#include "shell/command_table.h"

namespace vexal::shell {

namespace {

QString commandKey(const QString& family, const QString& name) { return family + u'|' + name; }

}  // namespace

void CommandTable::add(const QString& family, const QString& name, Run run) {
    // Taken before the push, size() is the index the new command gets. insert replaces an earlier
    // index, so of two commands with one key the later runs.
    byKey_.insert(commandKey(family, name), commands_.size());
    commands_.push_back({family, name, std::move(run)});
}

bool CommandTable::run(const QString& family, const QString& name, const Invocation& inv) const {
    const auto found = byKey_.constFind(commandKey(family, name));
    if (found == byKey_.constEnd()) return false;
    commands_[*found].run(inv);
    return true;
}

QStringList CommandTable::families() const {
    QStringList out;
    for (const Command& c : commands_)
        if (!out.contains(c.family)) out << c.family;
    return out;
}

QStringList CommandTable::names(const QString& family) const {
    QStringList out;
    for (const Command& c : commands_)
        if (c.family == family) out << c.name;
    return out;
}

}  // namespace vexal::shell
