#include "shell/once_responder.h"
#include "shell/json_text.h"

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonObject>

using vexal::shell::OnceResponder;

namespace {
struct Answer {
    bool ok;
    QJsonValue value;
};
}  // namespace

TEST(OnceResponder, PassesOnlyTheFirstAnswer) {
    std::vector<Answer> got;
    {
        OnceResponder r(
            [&](bool ok, const QJsonValue& v) {
                got.push_back({ok, v});
            },
            "unanswered");
        r.resolve(42);
        r.reject(QStringLiteral("late"));
        r.resolve(7);
        EXPECT_TRUE(r.answered());
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].ok);
    EXPECT_EQ(got[0].value, QJsonValue(42));
}

TEST(OnceResponder, RejectsWhenDroppedWithoutAnswer) {
    std::vector<Answer> got;
    auto r = std::make_shared<OnceResponder>(
        [&](bool ok, const QJsonValue& v) {
            got.push_back({ok, v});
        },
        "command x gave no answer");
    auto kept = r;  // an asynchronous command holds the responder for a while
    r.reset();
    EXPECT_TRUE(got.empty());
    kept.reset();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].ok);
    EXPECT_EQ(got[0].value, QJsonValue("command x gave no answer"));
}

TEST(JsonText, EveryKindOfValueBecomesJsonText) {
    const struct {
        QJsonValue value;
        const char* text;
    } cases[] = {
        {QJsonValue(), "null"},
        {QJsonValue(QJsonValue::Undefined), "null"},
        {true, "true"},
        {42, "42"},
        {-1.5, "-1.5"},
        {QStringLiteral("Command x not allowed by ACL"), "\"Command x not allowed by ACL\""},
        {QStringLiteral("Sesión \"expirada\"\n"), "\"Sesión \\\"expirada\\\"\\n\""},
        // Strings with nothing to escape are quoted as they are; the rest are escaped.
        {QStringLiteral(""), "\"\""},
        {QStringLiteral("QUJD+/9=~ !"), "\"QUJD+/9=~ !\""},
        {QStringLiteral("back\\slash\t"), "\"back\\\\slash\\t\""},
        {QStringLiteral("\x7f\x01"), "\"\x7f\\u0001\""},
        {QJsonArray{1, "a"}, "[1,\"a\"]"},
        {QJsonObject{{"label", "main"}}, "{\"label\":\"main\"}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vexal::shell::toJsonText(c.value), QString::fromUtf8(c.text));
}

TEST(JsonText, ArgumentsMustBeAnObject) {
    using vexal::shell::parseArgs;
    EXPECT_EQ(parseArgs(""), QJsonObject{});
    EXPECT_EQ(parseArgs("{\"a\":1}"), (QJsonObject{{"a", 1}}));
    EXPECT_EQ(parseArgs("[1]"), std::nullopt);
    EXPECT_EQ(parseArgs("\"x\""), std::nullopt);
    EXPECT_EQ(parseArgs("{oops"), std::nullopt);
}
