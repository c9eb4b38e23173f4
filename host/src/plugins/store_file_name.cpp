#include "plugins/store_file_name.h"

namespace vexal::plugins {

QString storeFileNameError(const QString& name) {
    if (name.isEmpty()) return QStringLiteral("store file name is empty");
    if (name.startsWith(u'.'))
        return QStringLiteral("store file name must not begin with \".\": %1").arg(name);
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u':')
            return QStringLiteral("store file name must be a plain file name: %1").arg(name);
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("store file name contains a control character");
    }
    return {};
}

}  // namespace vexal::plugins
