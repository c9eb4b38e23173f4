/*
 * Hands a page's calls to the sink given at construction, and drops them when that sink is empty.
 */
#include "shell/qt_bridge.h"

namespace vexal::shell {

Bridge::Bridge(QString label, int frameCeiling, InvokeSink sink, QObject* parent)
    : QObject(parent),
      label_(std::move(label)),
      frameCeiling_(frameCeiling),
      sink_(std::move(sink)) {}

void Bridge::invoke(const QString& command, const QString& argsJson, int id) {
    if (sink_) sink_(command, argsJson, id);
}

}  // namespace vexal::shell
