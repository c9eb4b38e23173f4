#include "shell/preview_picture.h"

#include <gtest/gtest.h>

using namespace vexal::shell;

TEST(PreviewPicture, SizeKeepsTheProportionsWithinBounds) {
    struct Case {
        const char* name;
        QSize source;
        int wanted;
        QSize expected;
    };
    const Case cases[] = {
        {"a panel-wide picture of a full HD TV", {1920, 1080}, 400, {400, 225}},
        {"a 5:4 monitor", {1280, 1024}, 400, {400, 320}},
        {"never wider than the cap", {3840, 2160}, 5000, {640, 360}},
        {"never narrower than the floor", {1920, 1080}, 3, {32, 18}},
        {"zero or negative asks for the floor", {1920, 1080}, -10, {32, 18}},
        {"never wider than the source", {200, 100}, 400, {200, 100}},
        {"a very wide strip keeps one row", {4000, 2}, 400, {400, 1}},
        {"an empty window gives nothing", {0, 0}, 400, {}},
        {"a window without height gives nothing", {1920, 0}, 400, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(previewSize(c.source, c.wanted), c.expected) << c.name;
}

TEST(PreviewPicture, DataUrlCarriesTheBytesInBase64) {
    EXPECT_EQ(pictureDataUrl("image/jpeg", QByteArray("\xFF\xD8\xFF", 3)),
              "data:image/jpeg;base64,/9j/");
    EXPECT_EQ(pictureDataUrl("image/png", {}), "data:image/png;base64,");
}
