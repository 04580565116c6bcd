/*
 * Tests values that hold an index into a table of texts, either the identifiers of an enum or a
 * list supplied by the caller. The index is driven through its different routes, namely direct
 * setting, steps, a position on 0..1, typed text and XML attributes, and is then read back as text
 * or position. Much of the checking concerns the ends: indexes beyond the table, empty and
 * single-entry lists, and outside variables changed without the value's knowledge. Free parser
 * functions for identifiers are covered last.
 */
#include "gui/window/values/zp_value_enum.h"

#include "core/zp_exception.h"
#include "core/zp_string_list.h"
#include "io/zp_xml_item.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

std::string utf8(const ZpString& text)
{
    return text.ToUTF8String();
}

std::string shown(const ZpContent& content)
{
    return utf8(content->mText);
}

// Every identifier of E shown, read back, stored and loaded, and its place on 0..1.
template <class E>
void checkEveryMember(const char* name)
{
    ZpValueEnum<E> v;
    const int32_t n = v.GetValueCount();
    // The loop uses n for both the value and the identifier table, so a mismatch has to stop the
    // helper here.
    ASSERT_EQ(n, ZpGetIdentifierCount(ZpValueEnumTraits<E>::kSet)) << name;
    for (int32_t i = 0; i < n; ++i)
    {
        v.SetIndex(i);
        const ZpString text = v.GetDisplayText();
        EXPECT_EQ(utf8(text), utf8(ZpGetIdentifier(ZpValueEnumTraits<E>::kSet, i))) << name;
        EXPECT_EQ(utf8(v.GetText()), utf8(text));
        EXPECT_EQ(shown(v.GetIndexDisplayContent(i)), utf8(text));
        // With a single member n - 1 is zero and a position on 0..1 has no meaning, so the
        // division is skipped.
        if (n > 1)
        {
            EXPECT_DOUBLE_EQ(v.Get01(), static_cast<double>(i) / (n - 1)) << name;
            EXPECT_EQ(shown(v.GetDisplayContentFrom01(v.Get01())), utf8(text)) << name;
        }
        ZpXmlItem item;
        v.Store(item);
        // Moves to a different member first, the last one for index 0 and otherwise the first.
        // Without this a Load that did nothing would pass, because the index would still be i.
        v.SetIndex(i == 0 ? n - 1 : 0);
        v.Load(item);
        EXPECT_EQ(v.GetIndex(), i) << name << " " << utf8(text);
        v.SetIndex(i == 0 ? n - 1 : 0);
        // Typed text is matched without regard to case, so the upper-case form must find the same
        // member.
        v.SetDisplayText(text.ToUpper());
        EXPECT_EQ(v.GetIndex(), i) << name << " " << utf8(text);
        v.SetIndex(0);
        v.Set01(n > 1 ? static_cast<double>(i) / (n - 1) : 0.0);
        EXPECT_EQ(v.GetIndex(), n > 1 ? i : 0) << name;
    }
}

TEST(ZpValueEnum, EveryMemberOfEveryValueClass)
{
    checkEveryMember<ZpStdIcon>("stdicon");
    checkEveryMember<ZpStdBitmap>("stdbitmap");
    checkEveryMember<ZpStdCursor>("stdcursor");
    checkEveryMember<ZpStdFont>("stdfont");
    checkEveryMember<ZpStdColor>("stdcolor");
    checkEveryMember<ZpHorizontalObjectLayout>("horizontalobjectlayout");
    checkEveryMember<ZpVerticalObjectLayout>("verticalobjectlayout");
    checkEveryMember<ZpControlType>("controltype");
    checkEveryMember<ZpCaptionType>("captiontype");
    checkEveryMember<ZpModalValue>("modalvalue");
    checkEveryMember<ZpCheckBoxState>("checkboxstate");
    checkEveryMember<ZpSignalWindowType>("signalwindowtype");
    checkEveryMember<ZpThread::Priority>("threadpriority");
    checkEveryMember<ZpLocale::Language>("language");
    checkEveryMember<ZpLocale::Country>("country");
}

TEST(ZpValueEnum, StepsAndEnds)
{
    ZpValueEnum<ZpStdIcon> icon(ZpValueRef<int32_t>::Own(52));
    EXPECT_EQ(icon.GetValueCount(), 53);
    EXPECT_FALSE(icon.AddSteps(1));
    EXPECT_EQ(icon.GetIndex(), 52);
    icon.SetIndex(26);
    // The 53 icons span 52 intervals, so index 26 sits at 26 / 52 = 0.5.
    EXPECT_EQ(icon.Get01(), 0.5);
    EXPECT_TRUE(icon.Set01(1.0));
    EXPECT_EQ(icon.GetIndex(), 52);
    EXPECT_TRUE(icon.AddScaledSteps(-2, 30)) << "the exponent does not matter";
    EXPECT_EQ(icon.GetIndex(), 50);
    EXPECT_TRUE(icon.AddSteps(INT32_MIN));
    EXPECT_EQ(icon.GetIndex(), 0);
    EXPECT_TRUE(icon.Set01(2.0)) << "compared before clipping";
    EXPECT_EQ(icon.GetIndex(), 52);
    // NaN ends at the first index even though the value was built with 52. ZpValueNumber differs
    // here, as it returns to its default.
    icon.Set01(std::nan(""));
    EXPECT_EQ(icon.GetIndex(), 0);
}

TEST(ZpValueEnum, IndexesNeverReadOutsideTheTable)
{
    ZpValueEnum<ZpCaptionType> caption;
    EXPECT_TRUE(caption.SetIndex(99));
    EXPECT_EQ(caption.GetIndex(), 3) << "SetIndex clamps";
    EXPECT_EQ(utf8(caption.FormatValue()), "large");
    caption.SetIndex(-5);
    EXPECT_EQ(caption.GetIndex(), 0);
    // The lookup by index clamps its own argument: 99 shows the last of the four captions and -1
    // the first, while the stored index is not involved.
    EXPECT_EQ(shown(caption.GetIndexDisplayContent(99)), "large");
    EXPECT_EQ(shown(caption.GetIndexDisplayContent(-1)), "none");
    EXPECT_EQ(shown(caption.GetDisplayContentFrom01(7.0)), "large");
    EXPECT_EQ(shown(caption.GetDisplayContentFrom01(-7.0)), "none");
    // An outside variable moved behind the value's back shows nothing until clamped.
    int32_t variable = 2;
    ZpValueEnum<ZpCaptionType> over(ZpValueRef<int32_t>::Of(variable));
    // Writing the variable directly bypasses SetIndex, so the value can meet an index far outside
    // its table. FormatValue must return empty text then, and Clamp writes the corrected 3 back
    // into the variable.
    variable = 1000000;
    EXPECT_EQ(utf8(over.FormatValue()), "");
    over.Clamp();
    EXPECT_EQ(variable, 3);
    int32_t wild = -40;
    ZpValueEnum<ZpStdFont> font(ZpValueRef<int32_t>::Of(wild));
    EXPECT_EQ(wild, 0) << "the constructor clamps";
    EXPECT_TRUE(font.IsModified());
}

TEST(ZpValueEnum, LoadAndDefinition)
{
    struct Case
    {
        const char* mText; // null: no attribute
        int32_t mIndex;
    };
    // The three outcomes differ: a known name in either case selects its index, a text that
    // matches no caption gives 0, and a missing attribute restores the default 2.
    for (const Case& c : {Case{"large", 3}, Case{"LARGE", 3}, Case{"huge", 0}, Case{"", 0}, Case{nullptr, 2}})
    {
        ZpValueEnum<ZpCaptionType> v(ZpValueRef<int32_t>::Own(2));
        // Steps from the default 2 to 3, so that a result of 2 can come only from the default and
        // a result of 0 only from the failed match.
        v.AddSteps(1);
        ZpXmlItem item;
        if (c.mText != nullptr)
            item.SetAttribute("value", c.mText);
        v.Load(item);
        EXPECT_EQ(v.GetIndex(), c.mIndex) << (c.mText != nullptr ? c.mText : "(none)");
    }
    ZpValueEnum<ZpStdFont> font;
    ZpXmlItem definition;
    definition.SetAttribute("id", "font");
    definition.SetAttribute("value", "italic");
    font.LoadDefinition(definition);
    EXPECT_EQ(utf8(font.GetName()), "font");
    EXPECT_EQ(font.GetIndex(), 2);
    EXPECT_EQ(font.GetDefault(), 2) << "a value without default becomes the default";
    ZpXmlItem both;
    both.SetAttribute("default", "small");
    both.SetAttribute("value", "bold");
    // This item has no id, so the name set by the first definition stays and Store below still
    // writes to the attribute called font. With both attributes present, default (small, 3) and
    // value (bold, 1) are kept apart.
    font.LoadDefinition(both);
    EXPECT_EQ(font.GetIndex(), 1);
    EXPECT_EQ(font.GetDefault(), 3);
    EXPECT_TRUE(font.SetDefault());
    EXPECT_EQ(font.GetIndex(), 3);
    ZpXmlItem store;
    font.Store(store);
    EXPECT_EQ(utf8(store.GetAttribute("font", "")), "small");
}

TEST(ZpValueList, EntriesOfLiteralsAndStringLists)
{
    const char* const levels[] = {"Low", "Mid", "High"};
    ZpValueList<char*, char**, int> v(ZpValueRef<int32_t>::Own(0), levels, 3);
    EXPECT_TRUE(v.SetDisplayText("mid"));
    EXPECT_EQ(v.GetIndex(), 1);
    // Unlike Load on an enum value, which falls to 0 on an unknown name, typed text that matches
    // no entry is refused and the index stays where it was.
    EXPECT_FALSE(v.SetDisplayText("Top"));
    EXPECT_EQ(v.GetIndex(), 1);
    v.Set01(0.0);
    EXPECT_EQ(v.GetIndex(), 0);
    v.Set01(0.5);
    EXPECT_EQ(v.GetIndex(), 1);
    EXPECT_EQ(v.Get01(), 0.5);
    EXPECT_TRUE(v.SetIndex(7));
    EXPECT_EQ(v.GetIndex(), 2);
    EXPECT_EQ(utf8(v.GetText()), "High");
    EXPECT_EQ(shown(v.GetIndexDisplayContent(5)), "High") << "clamped into the list";
    // Positions round to the nearest entry: 0.4 * 2 = 0.8 becomes index 1. Truncation would show
    // Low.
    EXPECT_EQ(shown(v.GetDisplayContentFrom01(0.4)), "Mid");
    ZpXmlItem item;
    v.Store(item);
    // Index 0 ensures that the 2 read afterwards comes from the item.
    v.SetIndex(0);
    v.Load(item);
    EXPECT_EQ(v.GetIndex(), 2);
    ZpXmlItem definition;
    definition.SetAttribute("id", "level");
    definition.SetAttribute("value", "Low");
    v.LoadDefinition(definition);
    EXPECT_EQ(utf8(v.GetName()), "level");
    EXPECT_EQ(v.GetIndex(), 2) << "a list reads only its name from a definition";

    ZpStringList names;
    names.Add(ZpString("alpha"));
    names.Add(ZpString("beta"));
    ZpValueList<ZpString, ZpStringList&, int> list(ZpValueRef<int32_t>::Own(5), &names, 2);
    EXPECT_EQ(list.GetIndex(), 1) << "the constructor clamps";
    EXPECT_TRUE(list.SetDisplayText("ALPHA"));
    EXPECT_EQ(list.GetIndex(), 0);
    EXPECT_EQ(list.GetValueCount(), 2);

    // With no entries the index settles at 0, not at count - 1 = -1, and the null table must not
    // be read when the text is formatted.
    ZpValueList<char*, char**, int> empty(ZpValueRef<int32_t>::Own(3), nullptr, 0);
    EXPECT_EQ(empty.GetIndex(), 0);
    EXPECT_EQ(utf8(empty.FormatValue()), "");
    EXPECT_EQ(empty.Get01(), 0.0);
    EXPECT_FALSE(empty.AddSteps(1));
    const char* const single[] = {"Only"};
    ZpValueList<char*, char**, int> one(ZpValueRef<int32_t>::Own(0), single, 1);
    // One entry leaves no span to divide by, so the position is fixed at 0 and no position can
    // change the index.
    EXPECT_EQ(one.Get01(), 0.0);
    EXPECT_FALSE(one.Set01(1.0));
}

TEST(ZpValueEnum, NamedParsers)
{
    EXPECT_EQ(ZpParseStdFont("BOLD"), 1);
    // A name must match as a whole, so bolder does not count as bold. This parser answers an
    // unknown name with 0, whereas the bitmap fill parser below throws.
    EXPECT_EQ(ZpParseStdFont("bolder"), 0);
    EXPECT_EQ(ZpParseAlignment("left,top"), 5);
    EXPECT_EQ(ZpParseAlignment("xxx"), 7);
    // The order of the words matters: left,top is accepted above, the reverse is an error.
    EXPECT_THROW(ZpParseAlignment("top,left"), ZpException);
    EXPECT_THROW(ZpParseBitmapFill("tiles"), ZpException);
    EXPECT_EQ(ZpParseColorOpIndex(""), 1);
    EXPECT_EQ(utf8(ZpStdIconIdentifier(52)), "phone");
    // Index 52 is the last of the 53 icons; one past it and a negative index both give empty text.
    EXPECT_EQ(utf8(ZpStdIconIdentifier(53)), "");
    EXPECT_EQ(utf8(ZpStdIconIdentifier(-1)), "");
    // The longer name must win over its own prefix, lowpass, which has index 3.
    EXPECT_EQ(ZpParseEqualizerFilterType("lowpass6"), 5);
    EXPECT_EQ(ZpParseEqualizerFilterType("LowPass"), 3);
    EXPECT_EQ(ZpParseStdIcon("movedown"), 7);
    EXPECT_EQ(ZpParseStdIcon("moveup"), 6);
}

} // namespace
