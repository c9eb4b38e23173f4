#pragma once
// The one line "greet" writes: "output " + name + "!" and a line feed. The name is the page's,
// so it is made harmless first: it cannot end the line early, start another one, move the
// cursor or flood the output.
#include <QByteArray>
#include <QString>

namespace vexal {

// Names longer than this many characters are cut there, marked with "…".
inline constexpr int kGreetNameLimit = 256;

// UTF-8 of the line. Control characters (C0, DEL, C1) and the Unicode line and paragraph
// separators are written as escapes ("\n", "\r", "\t", "\u{1b}"), and a backslash as "\\",
// so every name has one reading.
QByteArray greetLine(const QString& name);

}  // namespace vexal
