#include "shell/resize_edges.h"

#include <gtest/gtest.h>

using vexal::shell::ResizeBand;
using vexal::shell::resizeCursor;
using vexal::shell::resizeEdgesAt;

TEST(ResizeEdges, BandsAlongEachEdgeAndCornersTakeBothEdges) {
    const QSize size(500, 600);
    const ResizeBand band{6, 16};
    const struct {
        const char* name;
        QPoint pos;
        Qt::Edges expected;
    } cases[] = {
        {"the middle", {250, 300}, {}},
        {"just inside the left band", {5, 300}, Qt::LeftEdge},
        {"just past the left band", {6, 300}, {}},
        {"the right band's last pixel", {499, 300}, Qt::RightEdge},
        {"the right band's first pixel", {494, 300}, Qt::RightEdge},
        {"the top band", {250, 0}, Qt::TopEdge},
        {"the bottom band", {250, 597}, Qt::BottomEdge},
        {"the very corner", {0, 0}, Qt::TopEdge | Qt::LeftEdge},
        {"top band near the right corner", {490, 2}, Qt::TopEdge | Qt::RightEdge},
        {"right band near the bottom corner", {497, 590}, Qt::BottomEdge | Qt::RightEdge},
        {"left band near the bottom corner", {2, 585}, Qt::BottomEdge | Qt::LeftEdge},
        {"left band just past the corner stretch", {2, 16}, Qt::LeftEdge},
        {"outside the window", {-1, 300}, {}},
        {"outside below", {250, 600}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resizeEdgesAt(c.pos, size, band), c.expected);
    }
}

TEST(ResizeEdges, AWindowNarrowerThanTwoBandsResizesFromItsNearerHalf) {
    const ResizeBand band{6, 16};
    EXPECT_EQ(resizeEdgesAt({1, 1}, QSize(4, 4), band), Qt::TopEdge | Qt::LeftEdge);
    EXPECT_EQ(resizeEdgesAt({3, 3}, QSize(4, 4), band), Qt::BottomEdge | Qt::RightEdge);
    EXPECT_EQ(resizeEdgesAt({0, 50}, QSize(1, 100), band), Qt::LeftEdge);
}

TEST(ResizeEdges, CursorSaysWhichWay) {
    const struct {
        Qt::Edges edges;
        Qt::CursorShape cursor;
    } cases[] = {
        {{}, Qt::ArrowCursor},
        {Qt::LeftEdge, Qt::SizeHorCursor},
        {Qt::RightEdge, Qt::SizeHorCursor},
        {Qt::TopEdge, Qt::SizeVerCursor},
        {Qt::BottomEdge, Qt::SizeVerCursor},
        {Qt::TopEdge | Qt::LeftEdge, Qt::SizeFDiagCursor},
        {Qt::BottomEdge | Qt::RightEdge, Qt::SizeFDiagCursor},
        {Qt::TopEdge | Qt::RightEdge, Qt::SizeBDiagCursor},
        {Qt::BottomEdge | Qt::LeftEdge, Qt::SizeBDiagCursor},
    };
    for (const auto& c : cases) EXPECT_EQ(resizeCursor(c.edges), c.cursor) << int(c.edges);
}
