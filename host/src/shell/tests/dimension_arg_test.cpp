#include "shell/dimension_arg.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

using namespace vexal::shell;

namespace {

QJsonValue json(const char* text) {
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

}  // namespace

TEST(DimensionArg, ReadsLogicalAndPhysicalSizesAndRefusesEverythingElse) {
    struct Case {
        const char* value;
        std::optional<QSize> logicalAtOneAndAHalf;  // nullopt: refused
    };
    const Case cases[] = {
        {R"({"Logical": {"width": 400, "height": 300}})", QSize(400, 300)},
        {R"({"Physical": {"width": 600, "height": 450}})", QSize(400, 300)},
        {R"({"Physical": {"width": 601, "height": 0}})", QSize(401, 0)},
        {R"({"width": 400, "height": 300})", std::nullopt},
        {R"({"Logical": {"width": 400}})", std::nullopt},
        {R"({"Logical": {"width": -1, "height": 3}})", std::nullopt},
        {R"({"Logical": {"width": "400", "height": 300}})", std::nullopt},
        {R"({"Logical": {"width": 4, "height": 3}, "Physical": {"width": 4, "height": 3}})",
         std::nullopt},
        {R"({"Inches": {"width": 4, "height": 3}})", std::nullopt},
        {"null", std::nullopt},
        {"[400, 300]", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto read = readSizeArg(json(c.value));
        ASSERT_EQ(read.has_value(), c.logicalAtOneAndAHalf.has_value()) << c.value;
        if (read) EXPECT_EQ(logicalSize(*read, 1.5), *c.logicalAtOneAndAHalf) << c.value;
    }
}

TEST(DimensionArg, ReadsPositionsWithTheirUnit) {
    const auto logical = readPositionArg(json(R"({"Logical": {"x": -10, "y": 20}})"));
    ASSERT_TRUE(logical);
    EXPECT_EQ(logical->position, QPointF(-10, 20));
    EXPECT_FALSE(logical->physical);
    const auto physical = readPositionArg(json(R"({"Physical": {"x": 1920, "y": 0}})"));
    ASSERT_TRUE(physical);
    EXPECT_TRUE(physical->physical);
    EXPECT_FALSE(readPositionArg(json(R"({"Physical": {"x": 1920}})")));
    EXPECT_FALSE(readPositionArg(json(R"({"Logical": {"width": 1, "height": 2}})")));
}
