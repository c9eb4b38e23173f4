// Readable Qt JSON values in the tests' failure messages (gtest finds these by argument lookup).
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <ostream>

void PrintTo(const QJsonValue& v, std::ostream* os);
void PrintTo(const QJsonObject& v, std::ostream* os);
void PrintTo(const QJsonArray& v, std::ostream* os);
