#pragma once
// The open shell windows: opens them (made and placed by the shell's hooks), finds them by
// label, forgets them when they close and deletes what is left at the end.
#include "shell/window_registry.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

namespace vexal::shell {

class QtWindowRegistry : public QObject, public WindowRegistry {
    Q_OBJECT

public:
    struct Hooks {
        // Makes the window of `spec` (not yet shown).
        std::function<ShellWindow*(const WindowOptions& spec)> make;
        // Puts a new window on its monitor and shows it (or parks it).
        std::function<void(ShellWindow& window, const WindowOptions& spec)> place;
    };

    explicit QtWindowRegistry(Hooks hooks, QObject* parent = nullptr);
    ~QtWindowRegistry() override;

    ShellWindow* find(const QString& label) const override;
    QStringList labels() const override;
    std::variant<ShellWindow*, QString> open(const WindowOptions& spec) override;

    // Deletes every open window now (their pages must go before the web profile).
    void deleteAll();

Q_SIGNALS:
    // On the turn after the window opened: it is on screen and its opener has its answer.
    void created(const QString& label);
    // The window closed; `lastDocument` was the document its page showed.
    void closed(const QString& label, quint64 lastDocument);

private:
    void onClosed(const QString& label);

    Hooks hooks_;
    std::vector<QPointer<ShellWindow>> windows_;  // in opening order
};

}  // namespace vexal::shell
