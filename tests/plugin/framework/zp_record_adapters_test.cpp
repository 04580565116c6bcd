// The typed adapters of a product's records, seen through the plug-in as a host sees them: how
// each kind turns normalised values into product values and texts and reads typed texts back, and
// which adapter a record gets.
#include "plugin/framework/zp_record_adapters.h"

#include "core/zp_exception.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* const kModes[3] = {"Linear", "Soft", "Hard"};
uint8_t sSectionOn = 1;

ZpString CountText(const ZpEffectParameter&, double value, void*)
{
    return ZpString::FromInteger(static_cast<int64_t>(value)) + ZpString(" voices");
}

class KindsProduct : public ZpAudioEffectPlugin
{
public:
    enum
    {
        kSquare,
        kSteps,
        kVoices,
        kMode,
        kLock,
        kSection,
        kSilentSection,
        kLabel,
        kCount
    };
    KindsProduct()
    {
        ZpEffectParameter::SetupFloat(mRecords[kSquare], "Square", "Square", "", 0.0, 100.0, 25.0, "{0.1} %");
        mRecords[kSquare].mCurve = 1;
        ZpEffectParameter::SetupInteger(mRecords[kSteps], "Steps", "Steps", 0, 10, 4);
        ZpEffectParameter::SetupInteger(mRecords[kVoices], "Voices", "Voices", 1, 49, 1);
        mRecords[kVoices].mValueToText = &CountText;
        ZpEffectParameter::SetupEnumeration(mRecords[kMode], "Mode", "Mode", kModes, 3, 0);
        ZpEffectParameter::SetupBoolean(mRecords[kLock], "Lock", "Lock", false);
        mRecords[kSection].mKind = kZpParameterSection;
        mRecords[kSection].mName = "Tone";
        mRecords[kSection].mKey = "Tone";
        mRecords[kSection].mSection = ZpEffectParameter::Section{&sSectionOn, 1, 1, nullptr};
        mRecords[kSilentSection].mKind = kZpParameterSection;
        mRecords[kSilentSection].mName = "Notes";
        mRecords[kLabel].mKind = kZpParameterText;
        mRecords[kLabel].mKey = "Label";
        for (ZpEffectParameter& record : mRecords)
            record.mFlags |= kZpParameterExposed;
        mDescription.mRecords = mRecords;
        mDescription.mRecordCount = kCount;
    }
    int32_t InitProcessing(int32_t, int32_t) override { return 0; }
    void ProcessAudio(ZpHostTimeInfo*, float**, float**, int32_t) override {}
    ZpEffectParameter mRecords[kCount];
};

struct Fixture
{
    Fixture()
        : plugin("Kinds", &ZpProductInterface<KindsProduct>)
    {
        plugin.Initialize();
        product = static_cast<KindsProduct*>(plugin.GetProduct());
    }
    int32_t Index(const char* key) { return plugin.FindParameterIndex(key); }
    ZpAudioEffectPluginToAudioPluginAdapter plugin;
    KindsProduct* product = nullptr;
};

} // namespace

TEST(ZpRecordAdapters, EachKindGetsItsOwnAdapterAndType)
{
    Fixture f;
    struct Case
    {
        const char* key;
        int32_t type;
    } cases[] = {{"Square", 1}, {"Steps", 2}, {"Voices", 2}, {"Mode", 3}, {"Lock", 4}, {"Tone", 4}};
    for (const Case& c : cases)
    {
        const int32_t index = f.Index(c.key);
        ASSERT_GE(index, 0) << c.key;
        EXPECT_EQ(f.plugin.GetParameterType(index), c.type) << c.key;
        int32_t local = -1;
        ZpAudioPlugin::AutomationAdapter* adapter = f.plugin.FindAdapter(index, &local);
        ASSERT_NE(adapter, nullptr);
        EXPECT_EQ(adapter->mParameterCount, 1) << c.key;
    }
    // The numbering follows the table; the section without a switch and the text are none.
    int32_t local5 = -1;
    EXPECT_EQ(f.Index("Square"), 0);
    EXPECT_EQ(f.Index("Tone"), 5);
    EXPECT_EQ(f.Index("Notes"), -1);
    EXPECT_EQ(f.Index("Label"), -1);
    EXPECT_NE(dynamic_cast<ZpSectionRecordAdapter*>(f.plugin.FindAdapter(5, &local5)), nullptr);
}

TEST(ZpRecordAdapters, NormalisedValuesBecomeProductValues)
{
    Fixture f;
    KindsProduct& p = *f.product;
    struct Case
    {
        const char* key;
        double x;
        double product;    // the record's value afterwards
        double normalised; // GetParameter afterwards
    } cases[] = {
        // Square curve over 0 ... 100.
        {"Square", 0.5, 25.0, 0.5},
        {"Square", 1.0, 100.0, 1.0},
        // Integers are truncated: 0.95 of 0 ... 10 is 9, the top is reached at 1.
        {"Steps", 0.95, 9.0, 0.9},
        {"Steps", 0.99, 9.0, 0.9},
        {"Steps", 1.0, 10.0, 1.0},
        {"Steps", 0.0, 0.0, 0.0},
        // Enumerations in equal bins of a third.
        {"Mode", 0.5, 1.0, 0.5},
        {"Mode", 0.3, 0.0, 0.0},
        {"Mode", 0.34, 1.0, 0.5},
        {"Mode", 0.66, 1.0, 0.5},
        {"Mode", 0.67, 2.0, 1.0},
        {"Mode", 1.0, 2.0, 1.0},
        {"Lock", 0.3, 0.0, 0.0},
        {"Lock", 0.5, 1.0, 1.0},
        {"Tone", 0.2, 0.0, 0.0},
        {"Tone", 0.7, 1.0, 1.0},
    };
    for (const Case& c : cases)
    {
        const int32_t index = f.Index(c.key);
        f.plugin.SetParameter(index, c.x);
        const ZpEffectParameter& r = p.mRecords[index];
        const double value = r.mKind == kZpParameterReal      ? r.mReal.mValue
                             : r.mKind == kZpParameterInteger ? r.mInteger.mValue
                             : r.mKind == kZpParameterEnumeration
                                 ? r.mEnumeration.mValue
                                 : (r.mKind == kZpParameterBoolean ? r.mBoolean.mValue : sSectionOn);
        EXPECT_DOUBLE_EQ(value, c.product) << c.key << " " << c.x;
        EXPECT_NEAR(f.plugin.GetParameter(index), c.normalised, 1e-12) << c.key << " " << c.x;
    }
    // Every integer the host reads back sets the same integer again (k / 48 times 48 may come out
    // just below k).
    const int32_t voices = f.Index("Voices");
    for (int32_t k = 1; k <= 49; k++)
    {
        p.mRecords[KindsProduct::kVoices].mInteger.mValue = k;
        f.plugin.SetParameter(voices, f.plugin.GetParameter(voices));
        EXPECT_EQ(p.mRecords[KindsProduct::kVoices].mInteger.mValue, k);
    }
    // A curved record's default goes through the inverse curve, so a host's reset lands on the
    // default itself (25 of 0..100 squared: 0.5, not 0.25, which would set 6.25).
    const int32_t square = f.Index("Square");
    EXPECT_DOUBLE_EQ(f.plugin.GetParameterDefaultValue(square), 0.5);
    f.plugin.SetParameter(square, f.plugin.GetParameterDefaultValue(square));
    EXPECT_DOUBLE_EQ(p.mRecords[KindsProduct::kSquare].mReal.mValue, p.mRecords[KindsProduct::kSquare].mReal.mDefault);
    EXPECT_DOUBLE_EQ(f.plugin.GetParameterDefaultValue(f.Index("Steps")), 0.4);
}

TEST(ZpRecordAdapters, TextsAndTypedTextsFollowTheKind)
{
    Fixture f;
    struct Case
    {
        const char* key;
        double x;
        const char* text; // GetParameterValueNameFrom01
    } shown[] = {
        {"Square", 0.5, "25.0 %"}, {"Steps", 0.95, "9"},     {"Voices", 0.5, "25 voices"},
        {"Mode", 0.5, "Soft"},     {"Mode", 1.0, "Hard"},    {"Lock", 0.3, "Off"},
        {"Lock", 0.5, "On"},       {"Tone", 1.0, "On"},
    };
    for (const Case& c : shown)
        EXPECT_EQ(f.plugin.GetParameterValueNameFrom01(f.Index(c.key), c.x).ToUTF8String(), c.text)
            << c.key << " " << c.x;
    struct Parse
    {
        const char* key;
        const char* text;
        double normalised;
    } typed[] = {
        {"Square", "25", 0.5},  {"Steps", "3.7", 0.3}, {"Mode", "hARD", 1.0}, {"Mode", "soft", 0.5},
        {"Lock", "on", 1.0},    {"Lock", "Off", 0.0},  {"Tone", "OFF", 0.0},  {"Steps", "12", 1.0},
    };
    for (const Parse& c : typed)
        EXPECT_NEAR(f.plugin.ParseParameterValueName(f.Index(c.key), ZpString(c.text)), c.normalised, 1e-12)
            << c.key << " " << c.text;
    // A name that matches no item selects the first; a number text without a number leaves the
    // parameter where it is.
    const int32_t mode = f.Index("Mode");
    f.plugin.SetParameter(mode, 0.5);
    EXPECT_DOUBLE_EQ(f.plugin.ParseParameterValueName(mode, ZpString("Square")), 0.0);
    const int32_t steps = f.Index("Steps");
    f.plugin.SetParameter(steps, 0.3);
    EXPECT_NEAR(f.plugin.ParseParameterValueName(steps, ZpString("many")), 0.3, 1e-12);
    // The current value's text.
    f.plugin.SetParameter(f.Index("Voices"), 1.0);
    EXPECT_EQ(f.plugin.GetParameterValueName(f.Index("Voices")).ToUTF8String(), "49 voices");
}

namespace {

uint8_t sToneOn = 1;

// Sections, group texts and ramps: "Input"; a heading "Filter" without a switch, under which
// "Cutoff" (group "Band") and "Taps" stand; "Drive" ends the section; the switched section "Tone";
// "Plain" without pattern or callback.
class SectionsProduct : public ZpAudioEffectPlugin
{
public:
    enum
    {
        kInput,
        kFilter,
        kCutoff,
        kTaps,
        kDrive,
        kTone,
        kPlain,
        kCount
    };
    SectionsProduct()
    {
        using P = ZpEffectParameter;
        P::SetupFloat(mRecords[kInput], "Input", "in", "", 0.0, 1.0, 0.5);
        mRecords[kFilter].mKind = kZpParameterSection;
        mRecords[kFilter].mName = "Filter";
        P::SetupFloat(mRecords[kCutoff], "Cutoff", "cut", "", 0.0, 100.0, 50.0);
        mRecords[kCutoff].mGroupText = "Band";
        mRecords[kCutoff].mFlags = kZpParameterTransitions;
        P::SetupInteger(mRecords[kTaps], "Taps", "taps", 0, 10, 0);
        mRecords[kTaps].mFlags = kZpParameterTransitions;
        // Its settings key is another parameter's ID: the ID wins.
        P::SetupFloat(mRecords[kDrive], "Drive", "Input", "", 0.0, 1.0, 0.0);
        mRecords[kDrive].mMoreFlags |= 0x08;
        mRecords[kTone].mKind = kZpParameterSection;
        mRecords[kTone].mName = "Tone";
        mRecords[kTone].mKey = "tone";
        mRecords[kTone].mSection = ZpEffectParameter::Section{&sToneOn, 1, 1, nullptr};
        P::SetupFloat(mRecords[kPlain], "Plain", "plain", "", 0.0, 10.0, 0.0);
        mRecords[kPlain].mMoreFlags |= 0x08;
        for (ZpEffectParameter& record : mRecords)
            record.mFlags |= kZpParameterExposed;
        mDescription.mRecords = mRecords;
        mDescription.mRecordCount = kCount;
    }
    int32_t InitProcessing(int32_t, int32_t) override { return 0; }
    void ProcessAudio(ZpHostTimeInfo*, float**, float**, int32_t) override {}
    ZpEffectParameter mRecords[kCount];
};

struct SectionsFixture
{
    SectionsFixture()
        : plugin("Sections", &ZpProductInterface<SectionsProduct>)
    {
        plugin.Initialize();
        product = static_cast<SectionsProduct*>(plugin.GetProduct());
    }
    ZpAudioEffectPluginToAudioPluginAdapter plugin;
    SectionsProduct* product = nullptr;
};

std::string Utf8(const ZpString& text)
{
    return text.ToUTF8String();
}

} // namespace

TEST(ZpRecordAdapters, NamesCarryTheSectionAndIDsTheGroupText)
{
    SectionsFixture f;
    ZpAudioEffectPluginToAudioPluginAdapter& p = f.plugin;
    struct Case
    {
        int32_t index;
        const char* name;    // adapter GetName
        const char* bare;    // GetParameterNameWithoutSection
        const char* section; // GetParameterSection
        const char* id;      // GetParameterID
        const char* host;    // GetParameterName
    } cases[] = {
        {0, "Input", "Input", "", "Input", "Input"},
        // The heading without a switch makes no parameter but names the section.
        {1, "Cutoff (Filter)", "Cutoff", "Band - Filter", "Band Cutoff (Filter)", "Band - Filter Cutoff (Filter)"},
        {2, "Taps (Filter)", "Taps", "Filter", "Taps (Filter)", "Filter Taps (Filter)"},
        // More flag 0x08 ends the section.
        {3, "Drive", "Drive", "", "Drive", "Drive"},
        // A switched section carries its own name as section.
        {4, "Tone (Tone)", "Tone", "Tone", "Tone (Tone)", "Tone Tone (Tone)"},
        {5, "Plain", "Plain", "", "Plain", "Plain"},
    };
    // Then the multi-parameters' own.
    int32_t after = -1;
    EXPECT_EQ(dynamic_cast<ZpRecordAdapterBase*>(p.FindAdapter(6, &after)), nullptr);
    for (const Case& c : cases)
    {
        int32_t local = -1;
        ZpAudioPlugin::AutomationAdapter* adapter = p.FindAdapter(c.index, &local);
        ASSERT_NE(adapter, nullptr);
        EXPECT_EQ(Utf8(adapter->GetName(local)), c.name);
        EXPECT_EQ(Utf8(p.GetParameterNameWithoutSection(c.index)), c.bare);
        EXPECT_EQ(Utf8(p.GetParameterSection(c.index)), c.section) << c.name;
        EXPECT_EQ(Utf8(p.GetParameterID(c.index)), c.id);
        EXPECT_EQ(Utf8(p.GetParameterName(c.index)), c.host);
        EXPECT_EQ(p.FindParameterIndex(ZpString(c.id)), c.index) << c.id;
    }
    // Keys stored before the IDs were the names (the records' settings keys) still find their
    // parameter; one that is now another parameter's ID finds that one; unknown keys find none.
    struct Stored
    {
        const char* key;
        int32_t index;
    } stored[] = {{"in", 0},    {"cut", 1},         {"taps", 2},    {"tone", 4},    {"plain", 5},
                  {"Input", 0}, {"Band 1 cut", -1}, {"Cutoff", -1}, {"nothing", -1}};
    for (const Stored& s : stored)
        EXPECT_EQ(p.FindParameterIndex(ZpString(s.key)), s.index) << s.key;
}

TEST(ZpRecordAdapters, EarlierKeysOfStoredLinksAndMappingsResolveToTheNewIDs)
{
    SectionsFixture f;
    ZpAudioEffectPluginToAudioPluginAdapter& p = f.plugin;
    // Mappings as an earlier version stored them, by settings key: found, and then stored by ID.
    p.mControllers[1].mKey = "cut";
    p.mControllers[1].ResolveKey();
    EXPECT_EQ(p.mControllers[1].mParameterIndex, 1);
    EXPECT_EQ(Utf8(p.mControllers[1].mKey), "Band Cutoff (Filter)");
    p.mNoteControllers[0].mKey = "taps";
    p.mNoteControllers[0].ResolveKey();
    EXPECT_EQ(p.mNoteControllers[0].mParameterIndex, 2);
    EXPECT_EQ(Utf8(p.mNoteControllers[0].mKey), "Taps (Filter)");
    ZpMultiParameter& multi = p.GetMultiParameter(0);
    multi.AddLink().mKey = "plain";
    multi.ResolveKeys(true);
    EXPECT_EQ(multi.GetLink(multi.GetLinkCount() - 1).mParameterIndex, 5);
    EXPECT_EQ(Utf8(multi.GetLink(multi.GetLinkCount() - 1).mKey), "Plain");
}

TEST(ZpRecordAdapters, FloatingTextsWithoutPatternShowSixDecimals)
{
    SectionsFixture f;
    // Python: "%.6f" % v.
    struct Case
    {
        double x;
        const char* text;
    } cases[] = {{0.0123456789, "0.123457"}, {0.5, "5.000000"}, {1.0 / 3.0, "3.333333"}};
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(f.plugin.GetParameterValueNameFrom01(5, c.x)), c.text) << c.x;
}

TEST(ZpRecordAdapters, InterpolatingRecordsTakeWritesIntoThePendingValue)
{
    SectionsFixture f;
    ZpAudioEffectPluginToAudioPluginAdapter& p = f.plugin;
    ZpEffectParameter* records = f.product->mRecords;
    struct Case
    {
        int32_t index;
        ZpEffectParameter& record;
    } cases[] = {{1, records[SectionsProduct::kCutoff]}, {2, records[SectionsProduct::kTaps]}};
    auto current = [](const ZpEffectParameter& r) {
        return r.mKind == kZpParameterReal ? r.mReal.mValue : r.mInteger.mValue;
    };
    auto pending = [](const ZpEffectParameter& r) {
        return r.mKind == kZpParameterReal ? r.mReal.mPending : r.mInteger.mPending;
    };
    for (const Case& c : cases)
    {
        const double scale = c.index == 1 ? 100.0 : 10.0;
        int32_t local = -1;
        ZpAudioPlugin::AutomationAdapter* adapter = p.FindAdapter(c.index, &local);
        EXPECT_TRUE(adapter->IsInterpolated(local));
        p.SetParameter(c.index, 0.2);
        adapter->SetInterpolating(local, true);
        EXPECT_NE(c.record.mFlags & kZpParameterInterpolating, 0);
        EXPECT_DOUBLE_EQ(pending(c.record), 0.2 * scale);
        p.SetParameter(c.index, 0.6);
        EXPECT_DOUBLE_EQ(pending(c.record), 0.6 * scale);
        EXPECT_DOUBLE_EQ(current(c.record), 0.2 * scale);
        EXPECT_NEAR(p.GetParameter(c.index), 0.2, 1e-12); // the current value, also now
        adapter->SetInterpolating(local, false);
        EXPECT_EQ(c.record.mFlags & kZpParameterInterpolating, 0);
        EXPECT_DOUBLE_EQ(pending(c.record), 0.2 * scale);
        p.SetParameter(c.index, 0.6);
        EXPECT_DOUBLE_EQ(current(c.record), 0.6 * scale);
    }
}

TEST(ZpRecordAdapters, BlockRampsMoveTheCurrentValueAndEndOnAValueWrittenMeanwhile)
{
    SectionsFixture f;
    ZpAudioEffectPluginToAudioPluginAdapter& p = f.plugin;
    ZpEffectParameter& cutoff = f.product->mRecords[SectionsProduct::kCutoff];
    ZpEffectParameter& taps = f.product->mRecords[SectionsProduct::kTaps];
    p.SetParameter(1, 0.2);
    p.SetParameter(2, 0.0);
    EXPECT_FALSE(p.InterpolationPrepare(1024)); // the first block only takes the start values
    // 0.1 across 1024 samples in four sub-blocks: start, + 0.025, + 0.05, + 0.075, target; the
    // integer 0 ... 10 moves from 0 to 10 in truncated steps. The product sees the ramp in the
    // current value while the host's value waits in the pending one.
    p.SetParameter(1, 0.3);
    p.SetParameter(2, 1.0);
    ASSERT_TRUE(p.InterpolationPrepare(1024));
    EXPECT_DOUBLE_EQ(cutoff.mReal.mValue, 20.0);
    EXPECT_DOUBLE_EQ(cutoff.mReal.mPending, 30.0);
    EXPECT_EQ(taps.mInteger.mValue, 0);
    EXPECT_EQ(taps.mInteger.mPending, 10);
    const double ramp[] = {22.5, 25.0, 27.5};
    const int32_t steps[] = {2, 5, 7};
    for (int32_t k = 0; k < 3; k++)
    {
        p.InterpolationProcess(256);
        EXPECT_NEAR(cutoff.mReal.mValue, ramp[k], 1e-9) << k;
        EXPECT_EQ(taps.mInteger.mValue, steps[k]) << k;
    }
    p.InterpolationFinish();
    EXPECT_NEAR(cutoff.mReal.mValue, 30.0, 1e-9);
    EXPECT_EQ(taps.mInteger.mValue, 10);
    EXPECT_EQ(cutoff.mFlags & kZpParameterInterpolating, 0);
    EXPECT_EQ(taps.mFlags & kZpParameterInterpolating, 0);
    // A value written during a ramp (GUI, mapping) lands in the pending value and ends the ramp.
    p.SetParameter(1, 0.5);
    ASSERT_TRUE(p.InterpolationPrepare(1024));
    p.InterpolationProcess(256);
    EXPECT_NEAR(cutoff.mReal.mValue, 35.0, 1e-9);
    p.SetParameter(1, 0.9);
    EXPECT_NEAR(cutoff.mReal.mValue, 35.0, 1e-9);
    p.InterpolationProcess(256);
    EXPECT_NEAR(cutoff.mReal.mValue, 90.0, 1e-9);
    EXPECT_EQ(cutoff.mFlags & kZpParameterInterpolating, 0);
    p.InterpolationProcess(256);
    p.InterpolationFinish();
    EXPECT_NEAR(cutoff.mReal.mValue, 90.0, 1e-9);
    EXPECT_NEAR(p.GetParameter(1), 0.9, 1e-12);
}

TEST(ZpRecordAdapters, IntegersKeepTheValueAHostReadsBack)
{
    // 0.29 x 100 is 28.999999999999996 in doubles (Python: 0.29 * 100): bare truncation gives 28.
    SectionsFixture f;
    ZpEffectParameter& taps = f.product->mRecords[SectionsProduct::kTaps];
    taps.mInteger.mMaximum = 100;
    struct Case
    {
        double x;
        int32_t value;
    } cases[] = {{0.29, 29}, {0.57, 57}, {0.58, 58}, {0.999, 99}, {1.0, 100}, {0.0, 0}};
    for (const Case& c : cases)
    {
        f.plugin.SetParameter(2, c.x);
        EXPECT_EQ(taps.mInteger.mValue, c.value) << c.x;
    }
}

namespace {

// An exposed action record (kind 6) after a floating one.
class ActionProduct : public ZpAudioEffectPlugin
{
public:
    ActionProduct()
    {
        ZpEffectParameter::SetupFloat(mRecords[0], "Gain", "gain", "", 0.0, 1.0, 0.5);
        mRecords[1].mKind = kZpParameterAction;
        mRecords[1].mName = "Reset";
        for (ZpEffectParameter& record : mRecords)
            record.mFlags |= kZpParameterExposed;
        mDescription.mRecords = mRecords;
        mDescription.mRecordCount = 2;
    }
    int32_t InitProcessing(int32_t, int32_t) override { return 0; }
    void ProcessAudio(ZpHostTimeInfo*, float**, float**, int32_t) override {}
    ZpEffectParameter mRecords[2];
};

intptr_t ActionInterface(void* effect, int32_t code, ZpPluginArguments* arguments)
{
    return ZpProductInterface<ActionProduct>(effect, code, arguments);
}

} // namespace

TEST(ZpRecordAdapters, AnExposedRecordOfAnotherKindAbortsTheBuild)
{
    ZpAudioEffectPluginToAudioPluginAdapter plugin("Actions", &ActionInterface);
    try
    {
        plugin.Initialize();
        FAIL() << "no exception";
    }
    catch (const ZpException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8String(), "Invalid plugin parameter type.");
    }
    // The adapter made before it stays registered and goes with the plug-in.
    ASSERT_EQ(plugin.GetAdapterCount(), 1);
    EXPECT_EQ(dynamic_cast<ZpFloatRecordAdapter*>(plugin.GetAdapter(0))->GetRecordIndex(), 0);
}
