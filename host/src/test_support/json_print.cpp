#include "test_support/json_print.h"

#include <QJsonDocument>

void PrintTo(const QJsonValue& v, std::ostream* os) {
    // Wrapped in an array, since a document cannot hold a bare string or number.
    *os << QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).constData();
}
void PrintTo(const QJsonObject& v, std::ostream* os) { PrintTo(QJsonValue(v), os); }
void PrintTo(const QJsonArray& v, std::ostream* os) { PrintTo(QJsonValue(v), os); }
