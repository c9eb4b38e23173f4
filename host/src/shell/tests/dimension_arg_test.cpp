/*
 * Checks how sizes and positions sent as JSON are read, and how sizes convert to logical pixels.
 * One table gives whole size arguments with the result expected at a ratio of 1.5; another gives
 * bare numbers, each tried as logical and as physical, in a position, in a size and alone. A
 * refusal shows as an empty optional.
 */
#include "shell/dimension_arg.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

using namespace vexal::shell;

namespace {

// The text is wrapped in an array because the test values include a bare null. Text that does not
// parse comes back as Undefined, so a mistyped case would look like a refusal.
QJsonValue json(const char* text) {
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

}  // namespace

TEST(DimensionArg, ReadsLogicalAndPhysicalSizesAndRefusesEverythingElse) {
    struct Case {
        const char* value;
        std::optional<QSize> logicalAtOneAndAHalf;  // nullopt: refused
    };
    // At 1.5, 600 x 450 device pixels make 400 x 300 logical ones, and 601 / 1.5 = 400.67 rounds
    // to 401. Zero is a valid size; a missing, negative or text member, two units at once or an
    // unknown unit is refused.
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
        // Stops here on a mismatch, so both optionals hold a value where they are dereferenced
        // below.
        ASSERT_EQ(read.has_value(), c.logicalAtOneAndAHalf.has_value()) << c.value;
        if (read) {
            EXPECT_EQ(logicalSize(*read, 1.5), *c.logicalAtOneAndAHalf) << c.value;
        }
    }
}

TEST(DimensionArg, ReadsPositionsWithTheirUnit) {
    // A position takes -10, while a size refuses -1.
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

// Numbers a page may send in a size or a position, and what the window commands make of them.
// Out of range, non-finite or (for device pixels) fractional numbers are refused, never
// converted: a float beyond int has no int value.
TEST(DimensionArg, RefusesNumbersNoWindowCanHave) {
    struct Case {
        double value;
        bool logical;       // accepted in a Logical size or position
        bool physical;      // accepted in a Physical one
        bool negativeSize;  // only meaningful for positions
    };
    const double inf = std::numeric_limits<double>::infinity();
    // kMaxPixels passes, but one pixel or half a pixel more fails. 2147483648 and -2147483649 lie
    // just outside a 32-bit int. denorm_min is above zero but not whole, so only the logical unit
    // takes it; -0.0 equals zero and so passes as a size.
    const Case cases[] = {
        {0, true, true, false},
        {1920, true, true, false},
        {kMaxPixels, true, true, false},
        {-kMaxPixels, true, true, true},
        {-1920, true, true, true},  // a monitor left of the primary one
        {333.5, true, false, false},
        {0.5, true, false, false},
        {-0.0, true, true, false},
        {kMaxPixels + 1, false, false, false},
        {-kMaxPixels - 1, false, false, true},
        {kMaxPixels + 0.5, false, false, false},
        {2147483648.0, false, false, false},
        {-2147483649.0, false, false, true},
        {9.2e18, false, false, false},
        {1e308, false, false, false},
        {-1e308, false, false, true},
        {std::numeric_limits<double>::denorm_min(), true, false, false},
        {inf, false, false, false},
        {-inf, false, false, true},
        {std::nan(""), false, false, false},
    };
    for (const Case& c : cases) {
        const auto name = [&](bool physical) {
            // std::to_string prints six decimals, so denorm_min appears as 0.000000 in a failure
            // message.
            return std::string(physical ? "Physical " : "Logical ") + std::to_string(c.value);
        };
        for (const bool physical : {false, true}) {
            const bool ok = physical ? c.physical : c.logical;
            EXPECT_EQ(pixelNumber(QJsonValue(c.value), physical).has_value(), ok) << name(physical);
            const QString unit = physical ? "Physical" : "Logical";
            // The other member is a plain 10, so only c.value can cause a refusal.
            const QJsonObject at{{unit, QJsonObject{{"x", c.value}, {"y", 10}}}};
            const QJsonObject size{{unit, QJsonObject{{"width", 10}, {"height", c.value}}}};
            EXPECT_EQ(readPositionArg(at).has_value(), ok) << name(physical);
            // -1920 is a good coordinate but no height, which is what negativeSize takes out.
            EXPECT_EQ(readSizeArg(size).has_value(), ok && !c.negativeSize) << name(physical);
            if (const auto s = readSizeArg(size)) {
                // Every accepted size converts to a window size on any monitor ratio.
                for (const double dpr : {0.5, 1.0, 1.5, 3.0}) {
                    const QSize logical = logicalSize(*s, dpr);
                    EXPECT_GE(logical.height(), 0) << name(physical);
                    // The smallest ratio, 0.5, doubles the largest size, hence the factor 2.
                    EXPECT_LE(logical.height(), 2 * kMaxPixels) << name(physical);
                }
            }
        }
        EXPECT_EQ(physicalPixel(QJsonValue(c.value)).has_value(), c.physical) << c.value;
    }
    // Numbers as text, booleans or null are no numbers.
    for (const QJsonValue& v :
         {QJsonValue("1920"), QJsonValue(true), QJsonValue(), QJsonValue(QJsonArray{1})})
        EXPECT_FALSE(physicalPixel(v));
    // Checks the converted value, sign included, not just that there is one.
    EXPECT_EQ(physicalPixel(QJsonValue(-1920.0)), -1920);
}
