#include "plugins/store_file_name.h"

#include <QStringView>

namespace vexal::plugins {
namespace {

using namespace Qt::StringLiterals;

// CON, PRN, AUX, NUL, COM<d>, LPT<d>, CONIN$, CONOUT$: the part of a name before its first
// dot, without trailing spaces, compared without regard to case.
bool isDeviceName(const QString& name) {
    QStringView base = QStringView(name);
    if (const qsizetype dot = base.indexOf(u'.'); dot >= 0) base = base.left(dot);
    while (base.endsWith(u' ')) base.chop(1);
    for (const QStringView device : {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"})
        if (base.compare(device, Qt::CaseInsensitive) == 0) return true;
    if (base.size() == 4 && (base.first(3).compare(u"COM", Qt::CaseInsensitive) == 0 ||
                             base.first(3).compare(u"LPT", Qt::CaseInsensitive) == 0)) {
        const char16_t digit = base[3].unicode();
        return (digit >= u'0' && digit <= u'9') || digit == 0x00b9 || digit == 0x00b2 ||
               digit == 0x00b3;
    }
    return false;
}

// "~" followed by a digit: the form of the generated short names ("SETTIN~1.BIN").
bool looksLikeShortName(const QString& name) {
    for (qsizetype i = 0; i + 1 < name.size(); ++i)
        if (name[i] == u'~' && name[i + 1].isDigit()) return true;
    return false;
}

}  // namespace

QString storeFileNameError(const QString& name) {
    if (name.isEmpty()) return u"store file name is empty"_s;
    if (name.startsWith(u'.')) return u"store file name must not begin with \".\": %1"_s.arg(name);
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u':')
            return u"store file name must be a plain file name: %1"_s.arg(name);
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return u"store file name contains a control character"_s;
        if (QStringView(u"<>\"|?*").contains(c))
            return u"store file name contains a character Windows does not allow: %1"_s.arg(name);
    }
    if (name.endsWith(u'.') || name.endsWith(u' '))
        return u"store file name must not end with \".\" or a space: %1"_s.arg(name);
    if (isDeviceName(name)) return u"store file name is a device name: %1"_s.arg(name);
    if (looksLikeShortName(name))
        return u"store file name must not have the form of a short name: %1"_s.arg(name);
    return {};
}

QString storeFileKey(const QString& name) {
    // One UTF-16 unit at a time, as Windows compares: up first, so that letters with two
    // lower forms ("s" and the long "ſ") meet, then down, so that lower-case names stay as
    // they are.
    QString key = name;
    for (QChar& c : key) c = c.toUpper().toLower();
    return key;
}

}  // namespace vexal::plugins
