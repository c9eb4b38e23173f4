/*
 * Runs the start-up steps in a fixed order and turns a failure of the context thread, the context
 * itself or the run into one line on the error stream and the fatal exit status. The context
 * crosses from its thread through a local optional, which stays empty when building it failed.
 */
#include "startup/startup.h"

#include "platform/stack_thread.h"

#include <exception>
#include <optional>

namespace vexal {

namespace {

void report(std::FILE* err, QString line) {
    // An exception text may hold line feeds, which would break the one-line report.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), err);
    std::fflush(err);
}

}  // namespace

int runStartup(AppBuilder& builder, Startup startup, std::FILE* err) {
    for (auto& plugin : startup.plugins) builder.registerPlugin(std::move(plugin));
    builder.setInvokeHandler(std::move(startup.commands));

    std::optional<AppContext> context;
    QString buildError;
    // The lambda writes this function's locals by reference, so the code below relies on the
    // thread having ended when the call returns.
    const auto threadError =
        runOnDedicatedThread(QStringLiteral("generated-context"), startup.contextStackSize, [&] {
            try {
                context = startup.buildContext();
            } catch (const std::exception& e) {
                buildError = QString::fromLocal8Bit(e.what());
            } catch (...) {
                // An exception leaving a thread's function would end the process without a report,
                // so everything is caught here.
                buildError = QStringLiteral("unknown error");
            }
        });
    if (threadError) {
        report(err, QStringLiteral("unable to create thread with 8MiB stack: ") + *threadError);
        return kExitFatal;
    }
    if (!context) {
        report(err,
               QStringLiteral("creating the generated application context failed: ") + buildError);
        return kExitFatal;
    }

    if (const std::optional<QString> runError = builder.run(std::move(*context))) {
        report(err, QStringLiteral("running the application failed: ") + *runError);
        return kExitFatal;
    }
    return 0;
}

}  // namespace vexal
