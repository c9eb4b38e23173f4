// The smallest Qt WebEngine window: one frameless 500 x 600 view, centred, showing a trivial
// page. The start-up benchmark times it the same way as the app (DevTools, first contentful
// paint), so the difference is what the app adds on top of Qt WebEngine itself.
//
// It also prints one line of its own: milliseconds from QApplication to loadFinished.
#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QWebEngineView>
#include <cstdio>

namespace {
constexpr const char* kPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>bare</title></head>"
    "<body style=\"background:#111;color:#eee;font:24px sans-serif\"><h1>Bare "
    "page</h1></body></html>";
}

int main(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);

    QWebEngineView view;
    view.setWindowFlag(Qt::FramelessWindowHint);
    view.resize(500, 600);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        view.move(screen->geometry().center() - QPoint(250, 300));
    QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool ok) {
        std::printf("loadFinished ok=%d after %lld ms\n", ok ? 1 : 0, (long long)clock.elapsed());
        std::fflush(stdout);
    });
    view.setHtml(QString::fromUtf8(kPage), QUrl(QStringLiteral("http://bare.invalid/")));
    view.show();
    return app.exec();
}
