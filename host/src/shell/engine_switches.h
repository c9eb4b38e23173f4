#pragma once
// The Chromium switches the host gives Qt WebEngine at start-up, through
// QTWEBENGINE_CHROMIUM_FLAGS (read when the web engine starts, after the host has set it).
//
// Process model: every window shows a page of the app's one origin, so with
// --process-per-site they all share one renderer process instead of one each. A display
// window then costs the page's own memory (DOM, script heap, layers) without a renderer's
// fixed cost, about 20 MiB less per display on a venue PC with four TVs (bench/measure/
// scale.mjs). The price is isolation: when the shared renderer dies every window reloads its
// page at once, which the windows already do for a renderer of their own (ShellWindow's
// recovery), and which e2e/tests/shared-renderer.test.mjs checks with two displays.
#include <QByteArray>

namespace vexal::shell {

// The process model switch the host adds.
inline constexpr const char* kProcessModelSwitch = "--process-per-site";

// `fromEnvironment`: QTWEBENGINE_CHROMIUM_FLAGS as the environment gave it (empty when unset).
// Returns it with the host's process model added, unless it already chooses a process model
// of its own (an operator's or a test's choice wins).
QByteArray withEngineSwitches(const QByteArray& fromEnvironment);

}  // namespace vexal::shell
