#pragma once
// A shell plugin: a family of commands named "plugin:<family>|<command>".
#include "contract/invocation.h"

#include <QString>
#include <vector>

namespace vexal {

struct AppContext;
class ShellServices;  // see contract/services.h
namespace permissions {
struct Grant;
}

class Plugin {
public:
    virtual ~Plugin() = default;
    // The family name in command names: "updater", "store", "http".
    virtual QString family() const = 0;
    // Called once, in registration order, after the context is known and before any window opens.
    virtual void setup(const AppContext& context, ShellServices& services) = 0;
    // Runs an allowed command of this family. `grants` are the grants that allowed the call
    // (the HTTP client checks its scope against them). `command` is the part after "|".
    virtual void handle(const QString& command, const Invocation& inv,
                        const std::vector<const permissions::Grant*>& grants) = 0;

    // The pages' lifecycle, for plugins that keep something on a page's behalf. Window
    // `windowLabel` started document `document` (see Invocation::document): its earlier
    // documents are gone.
    virtual void documentStarted(const QString& windowLabel, quint64 document) {
        (void)windowLabel;
        (void)document;
    }
    // The window's documents up to `lastDocument`, its current one, are gone: its renderer
    // ended (a reload may follow as a new document) or the window closed.
    virtual void documentsGone(const QString& windowLabel, quint64 lastDocument) {
        (void)windowLabel;
        (void)lastDocument;
    }
};

}  // namespace vexal
