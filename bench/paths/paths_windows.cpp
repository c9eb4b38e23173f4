#include "paths_windows.h"

#include <QEvent>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdio>

namespace vexal::bench {

namespace {

// Counts the paint events of the object it filters.
class PaintCounter final : public QObject {
public:
    PaintCounter(FrameTally& tally, QObject* parent) : QObject(parent), tally_(tally) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++tally_.shown;
        return QObject::eventFilter(watched, event);
    }

private:
    FrameTally& tally_;
};

// The view's drawing surface: Qt WebEngine puts a QQuickWidget inside the view once the page
// has a renderer; its Qt Quick scene and its paint events are the frames. Watched once found
// (after the first load).
void countViewFrames(QWebEngineView& view, FrameTally& tally) {
    auto* counter = new PaintCounter(tally, &view);
    QObject::connect(&view, &QWebEngineView::loadFinished, counter, [&view, &tally, counter] {
        for (QQuickWidget* surface : view.findChildren<QQuickWidget*>()) {
            if (surface->property("vexalCounted").toBool()) continue;
            surface->setProperty("vexalCounted", true);
            surface->installEventFilter(counter);
            QObject::connect(
                surface->quickWindow(), &QQuickWindow::afterRendering, counter,
                [&tally] { ++tally.rendered; }, Qt::DirectConnection);
        }
    });
}

// The WebEngineView item alone: its size and page come from the code below.
constexpr const char* kQml =
    "import QtQuick\n"
    "import QtWebEngine\n"
    "WebEngineView { backgroundColor: \"black\" }\n";

}  // namespace

std::unique_ptr<QObject> showInWidget(const PathsOptions& opt, const QString& html,
                                      const QUrl& base, FrameTally& tally) {
    auto view = std::make_unique<QWebEngineView>();
    view->setWindowFlag(Qt::FramelessWindowHint);
    view->page()->setBackgroundColor(Qt::black);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, Qt::black);
    view->setPalette(palette);
    view->setAutoFillBackground(true);
    view->setGeometry(QRect(opt.at, opt.size));
    countViewFrames(*view, tally);
    view->setHtml(html, base);
    view->show();
    return view;
}

std::unique_ptr<QObject> showInQuick(const PathsOptions& opt, const QString& html, const QUrl& base,
                                     FrameTally& tally) {
    auto window = std::make_unique<QQuickWindow>();
    window->setFlag(Qt::FramelessWindowHint);
    window->setColor(Qt::black);
    window->setGeometry(QRect(opt.at, opt.size));
    // The engine and the item go with the window.
    auto* engine = new QQmlEngine(window.get());
    QQmlComponent component(engine);
    component.setData(kQml, QUrl(QStringLiteral("qrc:/paths/view.qml")));
    auto* item = qobject_cast<QQuickItem*>(component.create());
    if (!item) {
        std::fprintf(stderr, "the QML WebEngineView did not load: %s\n",
                     qPrintable(component.errorString()));
        return nullptr;
    }
    item->setParent(window.get());
    item->setParentItem(window->contentItem());
    item->setSize(QSizeF(opt.size));
    QObject::connect(
        window.get(), &QQuickWindow::afterRendering, window.get(), [&tally] { ++tally.rendered; },
        Qt::DirectConnection);
    QObject::connect(
        window.get(), &QQuickWindow::frameSwapped, window.get(), [&tally] { ++tally.shown; },
        Qt::DirectConnection);
    QMetaObject::invokeMethod(item, "loadHtml", Q_ARG(QString, html), Q_ARG(QUrl, base));
    window->show();
    return window;
}

}  // namespace vexal::bench
