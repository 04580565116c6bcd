/*
 * Checks an envelope, a list of points within an x range and a y range: storing to and loading
 * from XML, the clean-up of bad or colliding points, sorting, level fitting and list queries. Load
 * takes text through the parser and the serializer into an envelope, while RoundTrip writes one
 * into an element and reads it back. Exact outcomes are checked on small hand-made lists.
 * Normalize and Sort also run on thousands of generated lists with fixed seeds, where the checks
 * are rules that must hold for whatever list came up.
 */
#include "gui/graphs/models/zp_envelope.h"

#include "io/zp_stream.h"
#include "io/zp_xml_item.h"
#include "io/zp_xml_serializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// A document's root element parsed from text.
std::unique_ptr<ZpXmlItem> Parse(const std::string& text)
{
    auto root = std::make_unique<ZpXmlItem>();
    ZpMemoryStream stream;
    stream.Write(text.data(), static_cast<int32_t>(text.size()));
    // Writing leaves the position behind the text, so without this the load would start reading at
    // the end.
    stream.Seek(0, kZpSeekBegin);
    // EXPECT, because a fatal ASSERT needs a function that returns void; after a failed load the
    // root is still returned and the test goes on.
    EXPECT_TRUE(root->LoadFromStream(stream));
    return root;
}

ZpEnvelope Load(const std::string& text)
{
    auto root = Parse(text);
    ZpEnvelope envelope;
    // The serializer gets a raw pointer, so root has to outlive the Serialize call; false selects
    // loading.
    ZpXmlSerializer s(false, root.get());
    envelope.Serialize(s);
    return envelope;
}

ZpEnvelope RoundTrip(ZpEnvelope& envelope)
{
    ZpXmlItem element("Envelope");
    ZpXmlSerializer store(true, &element);
    envelope.Serialize(store);
    // Loading bounds x by the range of the envelope loaded into, so it must match the source. With
    // a maxx of 1, the points at 1.25 to 1.75 in RoundTripKeepsEveryPointField would not come back
    // where they were.
    ZpEnvelope loaded(envelope.minx, envelope.maxx, envelope.miny, envelope.maxy);
    ZpXmlSerializer load(false, &element);
    loaded.Serialize(load);
    return loaded;
}

TEST(ZpEnvelope, RoundTripKeepsEveryPointField)
{
    ZpEnvelope e(0.0, 2.0, -1.0, 1.0);
    e.DrawingMode = true;
    e.SnapToGridY = true;
    const int32_t types[] = {0, 1, 2, 3, 4, 5, 6, 7};
    for (int32_t i = 0; i < 8; ++i)
    {
        ZpEnvelopePoint& p = e.AddPoint(0.25 * i, std::sin(i) * 0.9);
        p.Type = types[i];
        p.c = -0.5 + 0.125 * i;
        p.cx = 0.3 - 0.1 * i;
        // The conditional binds weaker than the |, so even points get 0x0C, odd ones 0x18 and the
        // last one 0x18 | 0x01 = 0x19.
        p.flags = static_cast<uint8_t>(i % 2 == 0 ? 0x0C : 0x18 | (i == 7 ? 0x01 : 0));
        p.SmoothX1 = 0.05 * i;
        // Even points have the lock sides bit 0x04, under which SmoothX2 is not stored and comes
        // back as SmoothX1, so the two must be equal here. Odd points carry a value of their own.
        p.SmoothX2 = i % 2 == 0 ? p.SmoothX1 : 0.5;
        p.SmoothingType = i % 2;
    }
    const ZpEnvelope back = RoundTrip(e);
    EXPECT_TRUE(back.DrawingMode);
    EXPECT_FALSE(back.SnapToGridX);
    EXPECT_TRUE(back.SnapToGridY);
    ASSERT_EQ(back.GetCount(), 8);
    for (int32_t i = 0; i < 8; ++i)
    {
        const ZpEnvelopePoint& a = e[i];
        const ZpEnvelopePoint& b = back[i];
        // Numbers are written with twelve decimals, so a level such as sin(1) * 0.9 can come back
        // off by up to 5e-13.
        EXPECT_NEAR(a.x, b.x, 1e-12);
        EXPECT_NEAR(a.y, b.y, 1e-12);
        EXPECT_NEAR(a.c, b.c, 1e-12);
        EXPECT_NEAR(a.cx, b.cx, 1e-12);
        EXPECT_NEAR(a.SmoothX1, b.SmoothX1, 1e-12);
        EXPECT_NEAR(a.SmoothX2, b.SmoothX2, 1e-12);
        EXPECT_EQ(a.flags, b.flags);
        EXPECT_EQ(a.Type, b.Type);
        EXPECT_EQ(a.SmoothingType, b.SmoothingType);
    }
}

TEST(ZpEnvelope, StoredAttributes)
{
    ZpEnvelope e;
    ZpEnvelopePoint& p = e.AddPoint(0.0, 0.0);
    p.SmoothX2 = 0.7; // skipped: lock sides is set
    e.AddPoint(1.0, 0.5).Type = kZpEnvelopeStairs;
    ZpXmlItem element("Envelope");
    element.SetAttributeInt("DrawingMode", 1); // a clear flag removes the attribute
    ZpXmlSerializer s(true, &element);
    e.Serialize(s);
    EXPECT_FALSE(element.HasAttribute("DrawingMode"));
    ASSERT_EQ(element.GetSubItemCount(), 2);
    ZpXmlItem* first = element.GetSubItem(0);
    EXPECT_EQ(first->GetName().CompareNoCase("Point"), 0);
    // Zero coordinates and an untouched c leave no attribute, so loading has to supply the same
    // values when they are missing.
    EXPECT_FALSE(first->HasAttribute("x"));
    EXPECT_FALSE(first->HasAttribute("y"));
    EXPECT_FALSE(first->HasAttribute("c"));
    EXPECT_FALSE(first->HasAttribute("SmoothX2"));
    // Mode names count from one and the fields from zero: Type 1 is written as "Mode 2",
    // SmoothingType 0 as "Mode 1".
    EXPECT_EQ(first->GetAttribute("Type", ""), ZpString("Mode 2"));
    EXPECT_EQ(first->GetAttribute("Flags", ""), ZpString("12"));
    EXPECT_EQ(first->GetAttribute("SmoothingType", ""), ZpString("Mode 1"));
    EXPECT_EQ(element.GetSubItem(1)->GetAttribute("Type", ""), ZpString("Stairs"));
    EXPECT_EQ(element.GetSubItem(1)->GetAttribute("y", ""), ZpString("0.500000000000"));
}

TEST(ZpEnvelope, LegacyAttributesLoad)
{
    const ZpEnvelope e = Load("<Envelope>"
                              "<Point x=\"0.1\" fixed=\"1\"/>"
                              "<Point x=\"0.2\" c=\"0.5\"/>"
                              "<Point x=\"0.3\" Type=\"stairs\" c=\"3\" cx=\"-7\"/>"
                              "<Point x=\"0.4\" Type=\"Spline\" SmoothingType=\"MODE 2\"/>"
                              "<Point x=\"0.5\" Flags=\"3\" fixed=\"0\" SmoothX1=\"0.25\" SmoothX2=\"0.75\"/>"
                              "<Point x=\"0.6\" Flags=\"4\" SmoothX1=\"0.25\" SmoothX2=\"0.75\"/>"
                              "</Envelope>");
    ASSERT_EQ(e.GetCount(), 6);
    // The default 0x0C plus the bit 0x01 from fixed="1". The points stand in ascending x in the
    // text, so sorting keeps their indexes.
    EXPECT_EQ(e[0].flags, 0x0D);
    EXPECT_EQ(e[0].Type, kZpEnvelopeMode2); // no "c": type 1
    EXPECT_EQ(e[1].flags, 0x0C);
    EXPECT_EQ(e[1].Type, kZpEnvelopeMode3); // a "c": type 2
    EXPECT_EQ(e[2].Type, kZpEnvelopeStairs);
    EXPECT_EQ(e[2].c, 1.0);
    EXPECT_EQ(e[2].cx, -1.0);
    EXPECT_EQ(e[3].Type, 0); // names no type
    EXPECT_EQ(e[3].SmoothingType, 1);
    // Given both attributes, Flags decides: fixed="0" does not clear bit 0x01.
    EXPECT_EQ(e[4].flags, 3);
    EXPECT_EQ(e[4].SmoothX2, 0.75);
    EXPECT_EQ(e[5].SmoothX2, 0.25); // lock sides: SmoothX2 follows SmoothX1
}

TEST(ZpEnvelope, LoadingBoundsNumbersAndNeverLetsNaNThrough)
{
    // 1e999 is beyond the largest double, about 1.8e308, while 1e300 is a valid number far outside
    // 0 to 1, so overflow and plain excess are both covered.
    const ZpEnvelope e = Load("<Envelope>"
                              "<Point x=\"nan\" y=\"inf\" c=\"nan\"/>"
                              "<Point x=\"1e999\" y=\"-1e999\" SmoothX1=\"1e300\" Flags=\"0\" SmoothX2=\"-5\"/>"
                              "</Envelope>");
    ASSERT_EQ(e.GetCount(), 2);
    for (int32_t i = 0; i < 2; ++i)
    {
        const ZpEnvelopePoint& p = e[i];
        for (double v : {p.x, p.y, p.c, p.cx, p.SmoothX1, p.SmoothX2})
            EXPECT_TRUE(std::isfinite(v));
        EXPECT_GE(p.x, 0.0);
        EXPECT_LE(p.x, 1.0);
        EXPECT_GE(p.SmoothX1, 0.0);
        EXPECT_LE(p.SmoothX1, 1.0);
        EXPECT_GE(p.SmoothX2, 0.0);
    }
    EXPECT_EQ(e[1].x, 1.0);
    EXPECT_EQ(e[1].SmoothX1, 1.0);
    // Flags="0" clears lock sides, so SmoothX2 counts for itself and -5 is raised to 0; locked, it
    // would have followed SmoothX1 to 1.0.
    EXPECT_EQ(e[1].SmoothX2, 0.0);
    // NaN set by code is placed at the low ends of the ranges by Normalize.
    ZpEnvelope f(0.0, 1.0, -1.0, 1.0);
    f.AddPoint(0.5, std::nan(""));
    f.AddPoint(std::nan(""), 0.5).SmoothX1 = std::nan("");
    f.Normalize();
    ASSERT_EQ(f.GetCount(), 2);
    // The NaN position of the second point becomes 0.0 and sorts ahead of 0.5, so the two points
    // trade places.
    EXPECT_EQ(f[0].x, 0.0);
    EXPECT_EQ(f[0].y, 0.5);
    EXPECT_EQ(f[0].SmoothX1, 0.0);
    EXPECT_EQ(f[1].y, -1.0);
}

TEST(ZpEnvelope, LoadingSortsAndSeparates)
{
    const ZpEnvelope e = Load("<Envelope><Point x=\"0.8\"/><Point x=\"0.2\"/><Point x=\"0.5\" y=\"1\"/>"
                              "<Point x=\"0.5\"/></Envelope>");
    ASSERT_EQ(e.GetCount(), 4);
    EXPECT_EQ(e[0].x, 0.2);
    // Neighbouring doubles just above 0.5 are about 1.1e-16 apart, so rounding the moved point to
    // the nearest one stays within the tolerance.
    EXPECT_NEAR(e[2].x - e[1].x, 1e-10, 1e-16);
    EXPECT_EQ(e[3].x, 0.8);
    // A point at maxx that has to move right of its fixed predecessor is removed.
    ZpEnvelope f;
    f.Reset(0.0, 1.0);
    f.AddPoint(1.0, 0.5);
    f.Normalize();
    ASSERT_EQ(f.GetCount(), 2);
    // Level 1.0 belongs to the end point made by Reset; 0.5 here would mean that the wrong one of
    // the two was removed.
    EXPECT_EQ(f[1].y, 1.0);
}

// Invariants of Normalize: in range, ascending, movable points apart from both neighbours.
void ExpectNormalized(const ZpEnvelope& e, const std::string& where)
{
    for (int32_t i = 0; i < e.GetCount(); ++i)
    {
        const ZpEnvelopePoint& p = e[i];
        // A NaN fails both comparisons and is caught as well. ASSERT leaves just this helper, so
        // the calling test still runs its next checks.
        ASSERT_TRUE(p.x >= e.minx && p.x <= e.maxx) << where << " x " << p.x;
        ASSERT_TRUE(p.y >= e.miny && p.y <= e.maxy) << where << " y " << p.y;
        if (i > 0)
        {
            ASSERT_LE(e[i - 1].x, p.x) << where << " order at " << i;
            // Two fixed points may share a position, since neither can give way.
            if (!p.IsXFixed() || !e[i - 1].IsXFixed())
            {
                // Slightly less than the gap of 1e-10, because the rounded positions can differ by
                // a hair less than that.
                ASSERT_GE(p.x - e[i - 1].x, 0.999e-10) << where << " gap at " << i;
            }
        }
    }
}

TEST(ZpEnvelope, NormalizeReachesItsInvariantsOnRandomLists)
{
    std::mt19937 gen(2024);
    std::uniform_int_distribution<int> count(0, 12), slot(0, 8), flagPick(0, 5);
    std::uniform_real_distribution<double> level(-1.5, 1.5);
    const uint8_t flagChoices[] = {0x0C, 0x00, 0x01, 0x03, 0x40, 0x0D};
    for (int round = 0; round < 3000; ++round)
    {
        ZpEnvelope e(0.0, 1.0, -1.0, 1.0);
        const int n = count(gen);
        for (int i = 0; i < n; ++i)
        {
            // Few distinct positions (also outside the range), so that points collide often.
            const double x = slot(gen) / 8.0 * 1.2 - 0.1;
            // Slots 0 to 8 give -0.1 to 1.1 in steps of 0.15, and levels reach 1.5 beyond a range
            // that ends at 1, so both coordinates need bounding.
            e.AddPoint(x, level(gen)).flags = flagChoices[flagPick(gen)];
        }
        int fixedBefore = 0;
        for (int32_t i = 0; i < e.GetCount(); ++i)
            fixedBefore += e[i].IsXFixed() ? 1 : 0;
        // The text is for the failure message. std::to_string prints six decimals, so points 1e-10
        // apart look equal in it.
        std::string before;
        for (int32_t i = 0; i < e.GetCount(); ++i)
            before += std::to_string(e[i].x) + "/" + std::to_string(e[i].flags) + " ";
        e.Normalize();
        std::string after;
        for (int32_t i = 0; i < e.GetCount(); ++i)
            after += std::to_string(e[i].x) + "/" + std::to_string(e[i].flags) + " ";
        ExpectNormalized(e, "round " + std::to_string(round) + " " + before + " -> " + after);
        int fixedAfter = 0;
        for (int32_t i = 0; i < e.GetCount(); ++i)
            fixedAfter += e[i].IsXFixed() ? 1 : 0;
        // This includes fixed points that started at -0.1 or 1.1: they are moved into the range,
        // not dropped.
        EXPECT_EQ(fixedAfter, fixedBefore) << "fixed points are never removed";
        // A second pass changes nothing.
        std::vector<double> xs;
        for (int32_t i = 0; i < e.GetCount(); ++i)
            xs.push_back(e[i].x);
        e.Normalize();
        // The sizes are compared first, since the loop below indexes xs by the envelope's count.
        ASSERT_EQ(static_cast<size_t>(e.GetCount()), xs.size());
        for (int32_t i = 0; i < e.GetCount(); ++i)
            ASSERT_EQ(e[i].x, xs[static_cast<size_t>(i)]) << round;
    }
}

TEST(ZpEnvelope, SortIsStableAndPutsFullyLockedPointsLast)
{
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> count(0, 10), slot(0, 4), pick(0, 2);
    // Of these 0x03 alone has both low bits; 0x01 is locked in part and must sort like an unlocked
    // point.
    const uint8_t flagChoices[] = {0x0C, 0x03, 0x01};
    for (int round = 0; round < 2000; ++round)
    {
        ZpEnvelope e;
        const int n = count(gen);
        for (int i = 0; i < n; ++i)
        {
            ZpEnvelopePoint& p = e.AddPoint(slot(gen) * 0.25, i); // y records the original order
            p.flags = flagChoices[pick(gen)];
        }
        e.Sort();
        ASSERT_EQ(e.GetCount(), n);
        for (int32_t i = 1; i < e.GetCount(); ++i)
        {
            const ZpEnvelopePoint& a = e[i - 1];
            const ZpEnvelopePoint& b = e[i];
            ASSERT_LE(a.x, b.x);
            // Exact comparison works, as the positions are multiples of 0.25, which doubles hold
            // without rounding.
            if (a.x == b.x)
            {
                const bool aLocked = (a.flags & 3) == 3, bLocked = (b.flags & 3) == 3;
                ASSERT_FALSE(aLocked && !bLocked) << round;
                if (aLocked == bLocked)
                {
                    ASSERT_LT(a.y, b.y) << "stable order " << round;
                }
            }
        }
    }
}

TEST(ZpEnvelope, SortEndsWithTwoFullyLockedPointsAtOnePosition)
{
    // Such a pair used to swap in every pass, so the sort never ended.
    ZpEnvelope e;
    e.AddPoint(1.0, 0.0).flags = 0x03;
    e.AddPoint(1.0, 1.0).flags = 0x03;
    e.AddPoint(0.5, 2.0);
    e.Sort();
    // The levels tell the points apart: 2, 0, 1 means that the locked pair kept its order of
    // insertion. A sort that does not end shows as a hang, not as a failed check.
    EXPECT_EQ(e[0].y, 2.0);
    EXPECT_EQ(e[1].y, 0.0);
    EXPECT_EQ(e[2].y, 1.0);
}

TEST(ZpEnvelope, FitLevelsToRangeMapsLowestAndHighestOntoTheRange)
{
    ZpEnvelope e(0.0, 1.0, 2.0, 4.0);
    e.AddPoint(0.0, 7.0);
    e.AddPoint(0.5, 1.0);
    e.AddPoint(0.75, 3.0);
    e.AddPoint(1.0, 5.0);
    e.FitLevelsToRange();
    EXPECT_EQ(e[0].y, 7.0); // the first point keeps its level
    EXPECT_DOUBLE_EQ(e[1].y, 2.0);
    // The first point still counts for the span: lowest 1, highest 7. So 3 becomes 2 + 2 * (3 - 1)
    // / 6, about 2.67, and 5 becomes about 3.33.
    EXPECT_DOUBLE_EQ(e[2].y, 2.0 + 2.0 * (2.0 / 6.0));
    EXPECT_DOUBLE_EQ(e[3].y, 2.0 + 2.0 * (4.0 / 6.0));
    ZpEnvelope flat(0.0, 1.0, 0.0, 1.0);
    flat.AddPoint(0.0, 0.3);
    flat.AddPoint(1.0, 0.3);
    flat.FitLevelsToRange();
    // Highest minus lowest is 0 here, which cannot serve as a divisor, so the levels stay.
    EXPECT_EQ(flat[1].y, 0.3);
}

TEST(ZpEnvelope, ListOperations)
{
    ZpEnvelope e;
    e.AddPoint(0.0, 0.0);
    e.AddPoint(0.5, 1.0);
    e.AddPoint(1.0, 0.0);
    struct Case
    {
        double x;
        int32_t segment;
    };
    // A position on a point belongs to the segment that starts there: 0.5 gives 1. Before the
    // first point the answer is -1, and at the last one it is the point count, 3.
    for (const Case& c : {Case{-0.1, -1}, Case{0.0, 0}, Case{0.5, 1}, Case{0.7, 1}, Case{1.0, 3}})
        EXPECT_EQ(e.FindSegment(c.x), c.segment) << c.x;
    EXPECT_EQ(ZpEnvelope().FindSegment(0.5), 0);

    ZpEnvelope r;
    r.Reset(0.25, 0.75);
    ASSERT_EQ(r.GetCount(), 2);
    EXPECT_EQ(r[0].flags, 0x0D);
    EXPECT_EQ(r[1].x, 1.0);
    r.AddPoint(0.5, 0.5);
    r.SelectAll();
    EXPECT_EQ(r.CountSelected(), 3);
    r.DeleteSelected(); // the end points stay
    EXPECT_EQ(r.GetCount(), 2);
    r.DeselectAll();
    EXPECT_EQ(r.CountSelected(), 0);

    ZpEnvelope d;
    d.AddPoint(0.0, 0.5);
    d.AddPoint(0.0, 0.5);
    d.AddPoint(0.0, 0.6);
    d.AddPoint(1.0, 0.6);
    d.RemoveDuplicates();
    // The third point shares its position with the pair but has another level, so it is no
    // duplicate.
    EXPECT_EQ(d.GetCount(), 3);
    EXPECT_FALSE(d.IsFlatAt(0.5));
    EXPECT_TRUE(ZpEnvelope().IsFlatAt(0.5));

    // Smoothing areas: proportional points are symmetric, others mirror at the ends.
    ZpEnvelope s;
    s.AddPoint(0.0, 0.0);
    ZpEnvelopePoint& mid = s.AddPoint(0.2, 1.0);
    mid.SmoothX1 = 0.5;
    ZpEnvelopePoint& end = s.AddPoint(1.0, 0.0);
    end.flags = 0;
    end.SmoothX1 = 1.0;
    end.SmoothX2 = 0.5;
    double a = 0, b = 0;
    s.GetSmoothingArea(1, &a, &b);
    // The nearer neighbour is 0.2 away, and half of that times SmoothX1 gives 0.2 * 0.5 / 2 = 0.05
    // to both sides of 0.2.
    EXPECT_DOUBLE_EQ(a, 0.15);
    EXPECT_DOUBLE_EQ(b, 0.25);
    s.GetSmoothingArea(2, &a, &b);
    // With lock sides and the rest cleared, each side has its own factor. The gap to the left is
    // 0.8: 1 - 0.8 * 1.0 / 2 = 0.6. Nothing follows on the right, so the same gap is mirrored: 1 +
    // 0.8 * 0.5 / 2 = 1.2.
    EXPECT_DOUBLE_EQ(a, 0.6);
    EXPECT_DOUBLE_EQ(b, 1.2);
}

TEST(ZpEnvelopePoint, CurvatureText)
{
    struct Case
    {
        int32_t type;
        double c, cx;
        const char* text;
    };
    // Type 3 prints cx before c. Types 6 and 7 print a count, with the singular for 1, and a c of
    // 0 still makes one pulse. Type 4 has no text.
    const Case cases[] = {{0, 0.355, 0, "36%"},    {2, -0.5, 0, "-50%"},   {3, 0.2, -0.1, "-10% x 20%"},
                          {6, 0.3, 0, "6 stairs"}, {6, 0.1, 0, "1 stair"}, {7, 0.5, 0, "16 pulses"},
                          {7, 0.0, 0, "1 pulse"},  {4, 0.9, 0, ""}};
    for (const Case& c : cases)
    {
        ZpEnvelopePoint p;
        p.Type = c.type;
        p.c = c.c;
        p.cx = c.cx;
        EXPECT_EQ(p.GetCurvatureText(), ZpString(c.text)) << c.text;
    }
    EXPECT_EQ(ZpEnvelopeStepCount(0.3), 6);
    EXPECT_EQ(ZpEnvelopeStepCount(0.1), 1);
    EXPECT_EQ(ZpEnvelopeStepCount(0.25), 4);
}

} // namespace
