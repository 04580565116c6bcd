/*
 * Tests views that put a curved 0..1 scale over another value without keeping a number of their
 * own. Reading a position takes the square or fourth root of the inner position, and setting one
 * raises it back to that power. Steps move along the curved scale, while texts, storage and value
 * count are passed on to the inner value. A flag at construction decides whether the view deletes
 * that value.
 */
#include "gui/window/values/zp_value_scale.h"

#include "gui/window/values/zp_value_units.h"
#include "io/zp_xml_item.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using R = ZpValueRef<double>;

TEST(ZpValueScale, CurvedLawsTable)
{
    struct Case
    {
        double mInner; // normalised, inner double 0..1
        double mSqr;
        double mPower4;
    };
    for (const Case& c : {Case{0.25, 0.5, std::sqrt(0.5)}, Case{0.0, 0.0, 0.0}, Case{1.0, 1.0, 1.0},
                          Case{0.0625, 0.25, 0.5}, Case{0.01, 0.1, std::sqrt(0.1)}})
    {
        // Both views and the inner value work on this one variable, so writing through a view can
        // be checked directly. For 0.0625 the square view shows 0.25 and the fourth-power view
        // 0.5, and setting either position leads back to 0.0625.
        double number = c.mInner;
        ZpValueDouble inner(R::Of(number), 0.0, 1.0);
        ZpValueScaleSqr sqr(&inner, false);
        ZpValueScalePower<4> power(&inner, false);
        EXPECT_NEAR(sqr.Get01(), c.mSqr, 1e-12) << c.mInner;
        EXPECT_NEAR(power.Get01(), c.mPower4, 1e-12) << c.mInner;
        sqr.Set01(c.mSqr);
        EXPECT_NEAR(number, c.mInner, 1e-12);
        power.Set01(c.mPower4);
        EXPECT_NEAR(number, c.mInner, 1e-12);
    }
    ZpValueDouble inner(R::Own(0.0), 0.0, 1.0);
    ZpValueScaleSqr sqr(&inner, false);
    sqr.Set01(0.5);
    EXPECT_EQ(inner.GetNumber(), 0.25);
    ZpValueScalePower<4> power(&inner, false);
    power.Set01(0.5);
    EXPECT_EQ(inner.GetNumber(), 0.0625);
}

TEST(ZpValueScale, StepsAreThousandthsOfTheView)
{
    ZpValueDouble inner(R::Own(0.25), 0.0, 1.0);
    ZpValueScaleSqr sqr(&inner, false);
    // Ten steps add 0.01 to the view, not to the inner number: the root of 0.25 is 0.5, it becomes
    // 0.51, and 0.51 squared is 0.2601. Stepping the inner value would have given 0.26.
    EXPECT_TRUE(sqr.AddSteps(10));
    EXPECT_NEAR(sqr.Get01(), 0.51, 1e-12);
    EXPECT_NEAR(inner.GetNumber(), 0.2601, 1e-12);
    sqr.AddSteps(-1000);
    EXPECT_EQ(sqr.Get01(), 0.0);
    sqr.AddSteps(1000);
    EXPECT_EQ(sqr.Get01(), 1.0);
    ZpValueScalePower<4> power(&inner, false);
    power.AddSteps(-1000);
    EXPECT_EQ(inner.GetNumber(), 0.0);
}

TEST(ZpValueScale, TextsStorageAndIndexAreTheInnerValues)
{
    // The view takes ownership through the true flag, so this pointer may be used only while the
    // view exists.
    ZpValueVolume* volume = new ZpValueVolume(R::Own(0.5), 0.0, 1.0);
    ZpValueScalePower<4> view(volume, true);
    EXPECT_EQ(view.GetDisplayText().ToUTF8String(), "-6.02 dB");
    EXPECT_EQ(view.FormatValue().ToUTF8String(), "-6.02 dB");
    EXPECT_EQ(view.GetDisplayContent()->mText.ToUTF8String(), "-6.02 dB");
    EXPECT_EQ(view.GetDisplayContentFrom01(1.0)->mText.ToUTF8String(), "0.00 dB");
    EXPECT_EQ(view.GetDisplayContentFrom01(0.0)->mText.ToUTF8String(), "silence");
    EXPECT_TRUE(view.SetDisplayText("silence"));
    EXPECT_EQ(volume->GetNumber(), 0.0);
    EXPECT_EQ(view.Get01(), 0.0);
    view.SetDisplayText("-12 dB");
    ZpXmlItem item;
    view.Store(item);
    EXPECT_EQ(item.GetAttribute("value", "").ToUTF8String(),
              ZpString::FromDouble(volume->GetNumber(), 12).ToUTF8String());
    EXPECT_EQ(view.GetValueCount(), volume->GetValueCount());
    EXPECT_EQ(view.GetMenuColumnCount(), 0);
    // Ownership: a view without it leaves the inner value alive (the sanitizer build checks both).
    ZpValueDouble kept(R::Own(1.0), 0.0, 2.0);
    {
        ZpValueScaleSqr borrowed(&kept, false);
    }
    EXPECT_EQ(kept.GetNumber(), 1.0);
}

} // namespace
