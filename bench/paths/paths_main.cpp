// vexal-bench-paths: one synthetic page (page.html: a display's layout with a countdown, and in
// mode "draw" twenty balls moving) in a window of the path the command line chooses (see
// paths_options.h), for bench/measure/paths.mjs to weigh the window drawing paths against each
// other. Besides the page it prints, on stdout:
//   scene <renderer>                   Qt Quick's scene renderer as chosen (software, rhi-opengl)
//   frames <ms> <rendered> <shown>     every second: ms since start, and the frames Qt drew so
//                                      far (see FrameTally)
#include "paths_options.h"
#include "paths_windows.h"
#include "shell/qt_render_path.h"

#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>

#include <cstdio>

namespace {

const char* apiName(QSGRendererInterface::GraphicsApi api) {
    switch (api) {
    case QSGRendererInterface::Software:
        return "software";
    case QSGRendererInterface::OpenGL:
        return "opengl";
    case QSGRendererInterface::Unknown:
        return "unknown";
    default:
        return "other";
    }
}

QString pageHtml(const QString& mode) {
    QFile file(QStringLiteral(":/paths/page.html"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).replace(QStringLiteral("%MODE%"), mode);
}

}  // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    QString error;
    const auto opt = vexal::bench::parsePathsOptions(args, error);
    if (!opt) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    // As the app: contexts shared (Qt WebEngine's requirement); the Qt Quick path also wants
    // the web engine set up for QML before the application object.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (opt->path == vexal::bench::WindowPath::Quick) QtWebEngineQuick::initialize();
    QApplication app(argc, argv);
    if (opt->appScene) vexal::shell::chooseSceneRendererForThisMachine();
    // An adaptation ("software") when one is chosen, else the RHI with its graphics API.
    const QString backend = QQuickWindow::sceneGraphBackend();
    if (backend.isEmpty())
        std::printf("scene rhi-%s\n", apiName(QQuickWindow::graphicsApi()));
    else
        std::printf("scene %s\n", qPrintable(backend));

    const QString html = pageHtml(opt->mode);
    const QUrl base(QStringLiteral("http://paths.invalid/"));
    vexal::bench::FrameTally tally;
    const auto window = opt->path == vexal::bench::WindowPath::Widget
                            ? vexal::bench::showInWidget(*opt, html, base, tally)
                            : vexal::bench::showInQuick(*opt, html, base, tally);
    if (!window) return 1;

    QElapsedTimer clock;
    clock.start();
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&] {
        std::printf("frames %lld %llu %llu\n", static_cast<long long>(clock.elapsed()),
                    static_cast<unsigned long long>(tally.rendered.load()),
                    static_cast<unsigned long long>(tally.shown.load()));
        std::fflush(stdout);
    });
    report.start(1000);
    std::fflush(stdout);
    return app.exec();
}
