// The typed adapters of a product's records, seen through the plug-in as a host sees them: how
// each kind turns normalised values into product values and texts and reads typed texts back, and
// which adapter a record gets.
#include "plugin/framework/zp_record_adapters.h"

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

intptr_t KindsInterface(void* effect, int32_t code, ZpPluginArguments* arguments)
{
    if (effect == nullptr)
        effect = new KindsProduct();
    if (code == 7)
        return reinterpret_cast<intptr_t>(effect);
    return static_cast<KindsProduct*>(effect)->Dispatch(code, arguments);
}

struct Fixture
{
    Fixture()
        : plugin("Kinds", &KindsInterface)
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
    EXPECT_DOUBLE_EQ(f.plugin.GetParameterDefaultValue(f.Index("Square")), 0.5);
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
    // A name that matches no item, or a text without a number, leaves the parameter where it is.
    const int32_t mode = f.Index("Mode");
    f.plugin.SetParameter(mode, 0.5);
    EXPECT_DOUBLE_EQ(f.plugin.ParseParameterValueName(mode, ZpString("Square")), 0.5);
    // The current value's text.
    f.plugin.SetParameter(f.Index("Voices"), 1.0);
    EXPECT_EQ(f.plugin.GetParameterValueName(f.Index("Voices")).ToUTF8String(), "49 voices");
}
