/*
 * Turns Qt's screen list into ScreenInfo values, read afresh on each call, so an index from
 * primaryScreenIndex fits a list from currentScreens only while the set of screens stays the same.
 */
#include "shell/qt_screens.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vexal::shell {

namespace {

ScreenInfo infoOf(const QScreen& s) { return {s.name(), s.geometry(), s.devicePixelRatio()}; }

}  // namespace

std::vector<ScreenInfo> currentScreens() {
    std::vector<ScreenInfo> out;
    for (const QScreen* s : QGuiApplication::screens()) out.push_back(infoOf(*s));
    return out;
}

std::size_t primaryScreenIndex() {
    const auto all = QGuiApplication::screens();
    // indexOf gives -1 when no primary screen is listed; that becomes 0, which is no valid index
    // into an empty list.
    const qsizetype i = all.indexOf(QGuiApplication::primaryScreen());
    return i < 0 ? 0 : std::size_t(i);
}

ScreenInfo screenInfoOf(const QWidget& window) {
    const QScreen* s = window.screen();
    if (!s) s = QGuiApplication::primaryScreen();
    if (!s) return {};
    return infoOf(*s);
}

QScreen* screenNamed(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name) return screen;
    return nullptr;
}

}  // namespace vexal::shell
