#pragma once
// The response headers as the page receives them: [[name, value], ...].
#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QPair>

namespace vexal::plugins {

// Converts the header pairs of a network reply. Header bytes are passed through one character
// per byte (Latin-1), as header values are bytes. The network layer joins repeated headers of
// one name into one value: with ", " (the equivalent form in HTTP) and, for Set-Cookie, with
// a line feed, which is split back here into one pair per cookie.
QJsonArray responseHeaderPairs(const QList<QPair<QByteArray, QByteArray>>& rawPairs);

}  // namespace vexal::plugins
