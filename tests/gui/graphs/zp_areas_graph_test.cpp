// The areas graph: row layout of its bands (maximized, inverted, from the top), its document with
// defaults left out and untrusted values mended, and a golden of stacked bands.
#include "zp_graph_editor_fixture.h"

#include "gui/graphs/zp_areas_graph.h"
#include "gui/styles/zp_style_golden.h"

#include <cmath>

namespace {

using ZpAreas = ZpAreasGraphT<ZpValueFrequencyLog>;

class ZpAreasGraphTest : public ZpGraphEditorTest
{
protected:
    void SetUp() override
    {
        ZpGraphEditorTest::SetUp();
        MakeEditor(300, 200);
        editor->AddGraph(&graph, true);
        Show();
    }
    // An area from..to Hz in the rows.
    ZpAreas::Item& Add(const char* name, double from, double to, int32_t row, int32_t height, ZpColor color)
    {
        auto* item = new ZpAreas::Item;
        item->mName = ZpString(name);
        item->mFrom.SetNumber(std::log10(from));
        item->mTo.SetNumber(std::log10(to));
        item->mRow = row, item->mHeight = height, item->mColor = color;
        graph.mItems.Add(item);
        return *item;
    }
    // Rows of the plot where the column holds the band colour's red (painted over black).
    void Capture(ZpBitmap& buffer)
    {
        editor->Invalidate();
        ZpGraphEditorTest::Capture(buffer);
    }
    // First and last row of the plot whose pixel at column x differs from the empty paint.
    std::pair<int32_t, int32_t> BandRows(const ZpBitmap& with, const ZpBitmap& without, int32_t x)
    {
        int32_t first = -1, last = -1;
        const ZpRect& p = editor->GetPlotRect();
        for (int32_t y = p.top; y <= p.bottom; ++y)
        {
            const int32_t bx = editor->GetOriginX() + x, by = editor->GetOriginY() + y;
            if (with.GetPixel(bx, by).r != without.GetPixel(bx, by).r)
            {
                if (first < 0)
                    first = y;
                last = y;
            }
        }
        return {first - p.top, last - p.top};
    }
    int32_t Column(double hz) const
    {
        const ZpRect& p = editor->GetPlotRect();
        const double x01 = (std::log10(hz) - std::log10(20.0)) / 3.0;
        return int32_t((p.right - p.left) * x01) + p.left;
    }

    ZpAreas graph;
};

} // namespace

TEST_F(ZpAreasGraphTest, RowsFillThePlotFromTheChosenSide)
{
    ZpBitmap empty, with;
    Capture(empty);
    const ZpRect& p = editor->GetPlotRect();
    const int32_t h = p.bottom - p.top;
    // Rows 2..4 only: three rows fill the plot, row 2 at the bottom.
    Add("low", 100, 1000, 2, 1, ZpColor(0, 0, 255, 255));
    Add("high", 2000, 8000, 3, 2, ZpColor(255, 0, 0, 255));
    Capture(with);
    const double step = h / 3.0;
    struct Case
    {
        bool maximize, invert, fromTop;
        // Expected rows, in units of the step from the base line, of the two bands.
        double low0, low1, high0, high1;
    } cases[] = {
        {true, false, false, 0, 1, 1, 3},
        {true, true, false, 2, 3, 0, 2},
        {true, false, true, 0, 1, 1, 3},
    };
    for (const Case& c : cases)
    {
        graph.mMaximizeRows = c.maximize, graph.mInvertRows = c.invert, graph.mFromTop = c.fromTop;
        Capture(with);
        const auto low = BandRows(with, empty, Column(300)), high = BandRows(with, empty, Column(4000));
        // Plot rows (from the top) of a band from row a to row b counted from the base line.
        const auto expect = [&](double a, double b) {
            if (c.fromTop)
                return std::pair<int32_t, int32_t>{int32_t(std::floor(a * step + 0.5)),
                                                   int32_t(std::floor(b * step + 0.5))};
            return std::pair<int32_t, int32_t>{h - int32_t(std::floor(b * step + 0.5)),
                                               h - int32_t(std::floor(a * step + 0.5))};
        };
        EXPECT_EQ(low, expect(c.low0, c.low1)) << c.invert << c.fromTop;
        EXPECT_EQ(high, expect(c.high0, c.high1)) << c.invert << c.fromTop;
    }
    // Without maximizing, rows keep the row height from the base line.
    graph.mMaximizeRows = false, graph.mInvertRows = false, graph.mFromTop = false;
    Capture(with);
    EXPECT_EQ(BandRows(with, empty, Column(300)), (std::pair<int32_t, int32_t>{h - 60, h - 40}));

    // Switched-off items draw nothing, and with maximizing, nothing at all.
    graph.mMaximizeRows = true;
    for (ZpAreas::Item* item : graph.mItems)
        item->mFlags &= uint8_t(~ZpAreas::kCheckMask);
    Capture(with);
    EXPECT_EQ(BandRows(with, empty, Column(300)).first, -1 - p.top);
    EXPECT_EQ(BandRows(with, empty, Column(4000)).first, -1 - p.top);
}

TEST_F(ZpAreasGraphTest, DocumentLeavesOutDefaultsAndMendsBadValues)
{
    Add("Undefined", 100, 100, 0, 1, ZpColor(0, 0, 255, 100));
    ZpXmlItem stored(ZpString("Areas"));
    {
        ZpXmlSerializer s(true, &stored);
        graph.Serialize(s);
    }
    for (const char* name : {"RowHeight", "Alpha", "FromTop", "InvertRows"})
        EXPECT_FALSE(stored.HasAttribute(ZpString(name))) << name;
    EXPECT_TRUE(stored.HasAttribute(ZpString("MaximizeRows")));
    ZpXmlItem* item = stored.FindSubItem(ZpString("Item"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetAttribute(ZpString("Color"), ZpString()).ToUTF8String(), "FF000064");
    EXPECT_EQ(item->GetAttribute(ZpString("Enabled"), ZpString()).ToUTF8String(), "3");
    EXPECT_EQ(item->GetAttribute(ZpString("Name"), ZpString()).ToUTF8String(), "Undefined");

    // Loading: a document without "MaximizeRows" turns it off; bad numbers come back in range.
    ZpXmlItem doc(ZpString("Areas"));
    doc.SetAttribute(ZpString("RowHeight"), ZpString("100000"));
    doc.SetAttribute(ZpString("Alpha"), ZpString("1e999"));
    ZpXmlItem* a = doc.AddSubItem(ZpString("Item"));
    a->SetAttribute(ZpString("Row"), ZpString("2147483647"));
    a->SetAttribute(ZpString("Height"), ZpString("-5"));
    a->SetAttribute(ZpString("Color"), ZpString("00FF00"));
    a->AddSubItem(ZpString("Min"))->SetAttribute(ZpString("value"), ZpString("40"));
    ZpXmlItem* b = doc.AddSubItem(ZpString("Item"));
    b->SetAttribute(ZpString("Enabled"), ZpString("0"));
    for (int32_t i = 0; i < 2000; ++i)
        doc.AddSubItem(ZpString("Item"));
    ZpXmlSerializer s(false, &doc);
    graph.Serialize(s);
    EXPECT_FALSE(graph.mMaximizeRows);
    EXPECT_EQ(graph.mRowHeight, 64);
    EXPECT_TRUE(std::isfinite(graph.mAlpha) && graph.mAlpha <= 1.0);
    ASSERT_EQ(graph.mItems.GetCount(), kZpMaximumAreas);
    ZpAreas::Item& first = *graph.mItems[0];
    EXPECT_EQ(first.mRow, 16);
    EXPECT_EQ(first.mHeight, 1);
    EXPECT_DOUBLE_EQ(first.mFrom.GetNumber(), std::log10(20000.0));
    EXPECT_EQ(first.mColor.g, 255);
    EXPECT_EQ(first.mColor.a, 255);
    EXPECT_TRUE(first.IsEnabled()) << "\"Enabled\" defaults to 1";
    EXPECT_FALSE(graph.mItems[1]->IsEnabled());
    EXPECT_EQ(graph.mItems[1]->mColor.a, 255) << "a missing colour is opaque black";
    EXPECT_EQ(graph.mItems[1]->mColor.r, 0);
    // The paint copes with the maximal rows.
    ZpBitmap buffer;
    Capture(buffer);
}

TEST_F(ZpAreasGraphTest, StackedBandsMatchTheGolden)
{
    Add("Bass", 40, 250, 0, 1, ZpColor(0, 0, 255, 255));
    Add("Mids", 250, 4000, 1, 1, ZpColor(0, 200, 0, 255));
    Add("Air", 8000, 20000, 0, 2, ZpColor(255, 120, 40, 255));
    Add("Overlap", 3000, 150, 0, 3, ZpColor(200, 200, 200, 160)).mFlags &= 0xFC;
    Add("Over", 800, 1600, 0, 3, ZpColor(40, 220, 255, 200));
    ZpBitmap buffer;
    Capture(buffer);
    ZpExpectGoldenIn(buffer, "graphs", "areas_graph");
}
