#pragma once
// The response headers as the page receives them: [[name, value], ...].
#include <QByteArray>
#include <QByteArrayView>
#include <QJsonArray>
#include <QList>
#include <QPair>

namespace vexal::plugins {

// Converts the header pairs of a network reply. Header bytes are passed through one character
// per byte (Latin-1), as header values are bytes. The network layer joins repeated headers of
// one name into one value with ", " (the equivalent form in HTTP). Set-Cookie and Set-Cookie2
// are left out, as a browser's fetch() leaves them out: the cookie jar has taken them, and page
// scripts never read cookies.
QJsonArray responseHeaderPairs(const QList<QPair<QByteArray, QByteArray>>& rawPairs);

// Set-Cookie and Set-Cookie2, in any letter case.
bool isCookieSettingHeader(QByteArrayView name);

}  // namespace vexal::plugins
