#pragma once
// The "event" family: a page registers and removes its listeners, and sends events to every
// window or to one label. The shell's own notifications (host_event) are never sent by a page.
#include "shell/command_table.h"
#include "shell/event_router.h"
#include "shell/event_sink.h"

namespace vexal::shell {

void addEventCommands(CommandTable& table, EventRouter& listeners, EventSink& events);

}  // namespace vexal::shell
