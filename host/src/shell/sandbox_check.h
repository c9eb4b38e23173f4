#pragma once
// Whether the page renderers can start inside Chromium's sandbox here. Where they cannot, the
// host ends at start with one line saying why and what to do, before any window opens: a window
// whose renderer cannot start would stay blank.
#include "platform/sandbox_system.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vexal::shell {

// True when whoever started the process switched the sandbox off the ways Qt WebEngine reads:
// QTWEBENGINE_DISABLE_SANDBOX set (to anything), or --no-sandbox in QTWEBENGINE_CHROMIUM_FLAGS
// or among the arguments.
bool sandboxSwitchedOff(bool disableVariableSet, const QString& chromiumFlags,
                        const QStringList& arguments);

// Why the renderers cannot start, or nullopt when they can (or the sandbox is switched off).
std::optional<QString> sandboxProblem(const SandboxSystem& system, bool switchedOff);

}  // namespace vexal::shell
