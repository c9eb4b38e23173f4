#pragma once
// The monitors as Qt sees them now, in the terms of placement.h.
#include "shell/placement.h"

#include <QString>
#include <vector>

class QScreen;
class QWidget;

namespace vexal::shell {

// Every screen, in Qt's order.
std::vector<ScreenInfo> currentScreens();
// Index of the primary screen in currentScreens() (0 when there is none).
std::size_t primaryScreenIndex();
// The screen `window` is on, else the primary one; empty when there is no screen.
ScreenInfo screenInfoOf(const QWidget& window);
// The screen called `name`; nullptr when none is.
QScreen* screenNamed(const QString& name);

}  // namespace vexal::shell
