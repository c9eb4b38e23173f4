// The default application builder over Qt WebEngine.
#include "config/page_origin.h"
#include "platform/sandbox_system.h"
#include "shell/qt_render_path.h"
#include "shell/qt_scheme.h"
#include "shell/qt_shell.h"
#include "shell/sandbox_check.h"
#include "shell/shell.h"

#include <QApplication>

namespace vexal::shell {

namespace {

// Owns the application object and the plugins. Construction does the setup that has to come before
// and right after QApplication, and run() lends the plugins to the shell as raw pointers.
class QtAppBuilder final : public AppBuilder {
public:
    QtAppBuilder(int& argc, char** argv) {
        // The page scheme must be known before the web engine starts with the application.
        registerPageScheme(config::PageOrigin::scheme().toUtf8());
        // Qt honours this attribute only when it is set before the application object exists.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        // QApplication keeps a reference to argc, so the caller's variable must outlive this
        // builder.
        app_ = std::make_unique<QApplication>(argc, argv);
        chooseSceneRendererForThisMachine();
    }

    ~QtAppBuilder() override {
        // Plugins may hold Qt objects: they go before the application object.
        plugins_.clear();
    }

    void registerPlugin(std::unique_ptr<Plugin> plugin) override {
        if (plugin) plugins_.push_back(std::move(plugin));
    }

    void setInvokeHandler(CommandHandler handler) override { handler_ = std::move(handler); }

    std::optional<QString> run(AppContext context) override {
        // Reading the arguments through QCoreApplication relies on app_ having been created.
        const bool switchedOff = sandboxSwitchedOff(
            qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"),
            qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS"), QCoreApplication::arguments());
        // A sandbox problem ends the run before the shell starts, and its text becomes the result.
        if (auto problem = sandboxProblem(probeSandboxSystem(), switchedOff)) return problem;
        std::vector<Plugin*> plugins;
        // No pointer is null here, because registerPlugin drops empty ones.
        for (const auto& p : plugins_) plugins.push_back(p.get());
        return runShell(context, setupFromContext(context), std::move(plugins), handler_);
    }

private:
    // Declared first and so destroyed last, after handler_ as well as the plugins.
    std::unique_ptr<QApplication> app_;
    std::vector<std::unique_ptr<Plugin>> plugins_;
    CommandHandler handler_;
};

}  // namespace

std::unique_ptr<AppBuilder> createDefaultBuilder(int& argc, char** argv) {
    return std::make_unique<QtAppBuilder>(argc, argv);
}

}  // namespace vexal::shell
