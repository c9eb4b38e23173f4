/*
 * Builds the greeting by walking the name one code point at a time and escaping each before the
 * whole is encoded as UTF-8. The limit counts characters of the name, not the longer escapes they
 * may turn into.
 */
#include "startup/greet_line.h"

namespace vexal {

namespace {

void appendEscaped(QString& out, char32_t c) {
    switch (c) {
    case U'\\':
        out += QStringLiteral("\\\\");
        return;
    case U'\n':
        out += QStringLiteral("\\n");
        return;
    case U'\r':
        out += QStringLiteral("\\r");
        return;
    case U'\t':
        out += QStringLiteral("\\t");
        return;
    default:
        break;
    }
    // Lone surrogates too: they have no UTF-8 form of their own.
    const bool control = c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029 ||
                         (c >= 0xd800 && c <= 0xdfff);
    if (control) {
        out += QStringLiteral("\\u{%1}").arg(uint(c), 0, 16);
        return;
    }
    const char32_t one[] = {c};
    out += QString::fromUcs4(one, 1);
}

}  // namespace

QByteArray greetLine(const QString& name) {
    QString shown;
    qsizetype i = 0;
    for (int characters = 0; i < name.size() && characters < kGreetNameLimit; ++characters) {
        const QChar unit = name[i];
        // A surrogate pair is one character and is consumed whole, so the cut cannot split it; a
        // lone half takes the other branch and is escaped.
        if (unit.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            appendEscaped(shown, QChar::surrogateToUcs4(unit, name[i + 1]));
            i += 2;
        } else {
            appendEscaped(shown, unit.unicode());
            ++i;
        }
    }
    // Units remain only when the limit stopped the loop: 257 letters get the mark, 256 do not.
    if (i < name.size()) shown += QChar(0x2026);
    return "output " + shown.toUtf8() + "!\n";
}

}  // namespace vexal
