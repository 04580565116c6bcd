/*
 * Exercises the helpers around a plug-in's windows: peak search, the guard of a message loop's
 * thread, meter data, text joining, the parameter chooser and the bypass button handler. The
 * chooser tests need no window system: their fixture installs RunChooser as the modal runner,
 * which copies what the window holds into sRun and then makes the choice sRun asks for. A test
 * therefore sets its choice in sRun before it calls ZpSelectParameter and reads the recorded
 * window from it afterwards. ChooserPlugin supplies the six parameters whose indexes, 0 to 5, the
 * expectations name.
 */
#include "plugin/framework/zp_framework_helpers.h"

#include "core/zp_exception.h"
#include "gui/lists/zp_string_list_box.h"
#include "plugin/framework/zp_audio_plugin.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

TEST(ZpFrameworkHelpers, PeakOfEverySize)
{
    const float three[3] = {-0.5f, 0.25f, 0.1f};
    EXPECT_EQ(GetPeakAbs(three, 3), 0.5f);
    EXPECT_EQ(GetPeakAbs(three, 0), 0.0f);
    EXPECT_EQ(GetPeakAbs(nullptr, 5), 0.0f);
    // The peak sits in the last sample and is negative, so a search that dropped the remainder of
    // a length not divisible by its step would give 0.125 instead of 0.75.
    for (int n : {4, 5, 17, 1023})
    {
        std::vector<float> data(static_cast<size_t>(n), 0.125f);
        data[static_cast<size_t>(n - 1)] = -0.75f;
        EXPECT_EQ(GetPeakAbs(data.data(), n), 0.75f) << n;
    }
}

TEST(ZpMessageLoopGuard, CheckOnlyThrowsOnlyForAnotherThread)
{
    ZpMessageLoopCounter counter;
    {
        // The guard made with false is counted and holds the loop for this thread until the inner
        // scope ends; those made with true leave the count alone.
        ZpMessageLoopGuard loop(counter, false);
        EXPECT_EQ(counter.GetTotalCount(), 1);
        EXPECT_NO_THROW(ZpMessageLoopGuard(counter, true));
        bool thrown = false;
        // The exception is caught inside the thread, since one that left the thread function would
        // end the process. The flag is read after join(), so the two threads don't race on it.
        std::thread other([&]() {
            try
            {
                ZpMessageLoopGuard check(counter, true);
            }
            catch (const ZpException& e)
            {
                thrown = e.GetMessage().ToUTF8String() == "MessageLoopCounter not available.";
            }
        });
        other.join();
        EXPECT_TRUE(thrown);
    }
    EXPECT_EQ(counter.GetTotalCount(), 0);
    // With the count back at 0 no thread owns the loop, and the check passes from a foreign thread
    // too.
    std::thread free([&]() { EXPECT_NO_THROW(ZpMessageLoopGuard(counter, true)); });
    free.join();
}

TEST(ZpFrameworkHelpers, LevelMeterDataResets)
{
    // Static, because the member functions of a local class can't use the automatic variables of
    // the function around it.
    static bool deleted = false;
    class Owned : public ZpObject
    {
    public:
        ~Owned() override { deleted = true; }
    };
    {
        ZpLevelMeterData data;
        for (int32_t i = 0; i < ZpLevelMeterData::kGains; i++)
            EXPECT_EQ(data.mGains[i], 1.0);
        for (const auto& entry : data.mEntries)
        {
            EXPECT_FALSE(entry.mFlag);
            EXPECT_EQ(entry.mCount, 0);
            EXPECT_EQ(entry.mLimit, 0);
            EXPECT_EQ(entry.mPrevious, 0.0);
            EXPECT_EQ(entry.mCurrent, 0.0);
        }
        // {count, limit} -> flag after the reset: cleared only while the count stayed below the limit.
        const int32_t table[4][3] = {{2, 5, 0}, {5, 5, 1}, {7, 5, 1}, {0, 0, 1}};
        for (int32_t i = 0; i < 4; i++)
        {
            // The previous value 0.1 must be replaced by the current one. The current values 0.25,
            // 0.5, 0.75 and 1.0 are exact in binary, so the checks below can compare without a
            // tolerance.
            data.mEntries[i] = {true, table[i][0], table[i][1], 0.1, 0.25 * (i + 1)};
        }
        // The gains and the entries are reset apart: this 0.5 outlives ResetEntries() and goes
        // back to 1.0 with ResetGains().
        data.mGains[3] = 0.5;
        data.ResetEntries();
        for (int32_t i = 0; i < 4; i++)
        {
            EXPECT_EQ(data.mEntries[i].mFlag, table[i][2] != 0) << i;
            EXPECT_EQ(data.mEntries[i].mCount, 0);
            EXPECT_EQ(data.mEntries[i].mLimit, table[i][1]);
            EXPECT_EQ(data.mEntries[i].mPrevious, 0.25 * (i + 1));
            EXPECT_EQ(data.mEntries[i].mCurrent, 0.25 * (i + 1));
        }
        EXPECT_EQ(data.mGains[3], 0.5);
        data.ResetGains();
        EXPECT_EQ(data.mGains[3], 1.0);
        // The data owns the object, so the end of this scope runs the destructor that sets the
        // flag.
        data.mObject.reset(new Owned());
    }
    EXPECT_TRUE(deleted);
}

TEST(ZpFrameworkHelpers, JoinTextsAndPresetsFileName)
{
    struct Case
    {
        const char* first;
        const char* second;
        const char* joined;
    };
    // The separator appears just when both texts have characters; one empty text gives the other
    // one unchanged.
    const Case cases[] = {
        {"Band 1", "Gain", "Band 1 - Gain"}, {"", "Gain", "Gain"}, {"Band 1", "", "Band 1"}, {"", "", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(ZpJoinTexts(c.first, c.second).ToUTF8String(), c.joined) << c.first << "|" << c.second;
    EXPECT_EQ(ZpPresetsFileName("Abc").ToUTF8String(), "Abcpresets.xml");
    EXPECT_EQ(ZpPresetsFileName("").ToUTF8String(), "presets.xml");
}

namespace {

// Parameters with a name and a section each.
class SectionAdapter : public ZpAudioPlugin::AutomationAdapter
{
public:
    SectionAdapter(std::vector<std::pair<const char*, const char*>> parameters, bool temporary = false)
        : mParameters(std::move(parameters))
    {
        mParameterCount = static_cast<int32_t>(mParameters.size());
        mTemporary = temporary;
        mOrderKey = temporary ? 1 : 0;
    }
    // The index counts within this adapter. "Gain" is 0 here, while the plug-in's own index for it
    // is 3, after the three parameters of the first adapter.
    ZpString GetName(int32_t index) override { return mParameters[static_cast<size_t>(index)].first; }
    ZpString GetSection(int32_t index) override { return mParameters[static_cast<size_t>(index)].second; }

private:
    std::vector<std::pair<const char*, const char*>> mParameters;
};

class ChooserPlugin : public ZpAudioPlugin
{
public:
    ChooserPlugin()
    {
        // The order of adding gives the plug-in's indexes: Volume 0, Attack 1, Release 2, Gain 3,
        // Q 4, Link 5. The map is updated once, after the last adapter is in.
        AddAutomationAdapter(new SectionAdapter({{"Volume", ""}, {"Attack", "Env - Amp"}, {"Release", "Env - Amp"}}));
        auto* band = new SectionAdapter({{"Gain", ""}, {"Q", "Shape"}});
        band->mNamePrefix = "Band 1";
        AddAutomationAdapter(band);
        AddAutomationAdapter(new SectionAdapter({{"Link", ""}}, true));
        UpdateParameterMap();
    }
    void Process(float**, float**, int32_t) override {}
};

// What the runner saw, and what it does: choose the row of a parameter index (-1: leave the
// selection as it is, -2: no row) and end with a result.
struct ChooserRun
{
    int32_t runs = 0;
    int32_t choose = -1;
    int32_t result = kZpModalOK;
    std::string name;
    std::string title;
    std::string rootCaption;
    int32_t preselected = -1;
    std::vector<std::string> entries; // index: path of the node/name
};
// The runner is a plain function and can't carry state of its own, so the test and the runner meet
// in this variable. SetUp() replaces it before each test.
ChooserRun sRun;

std::string NodePath(const ZpTreeControlItem* node)
{
    // Climbs from the node to the root and puts each caption in front: "Amp", then "Env/Amp", then
    // "Global/Env/Amp". A null node gives an empty path.
    std::string path;
    for (; node != nullptr; node = node->mParent)
        path = node->GetText().ToUTF8String() + (path.empty() ? "" : "/" + path);
    return path;
}

int32_t RunChooser(ZpStringListBoxWithTreeWindow& window, ZpControl*)
{
    sRun.runs++;
    sRun.name = window.GetName().ToUTF8String();
    sRun.title = window.GetTitle().ToUTF8String();
    sRun.rootCaption = window.GetRoot()->GetText().ToUTF8String();
    // Read before the choice below changes the selection, so that it shows what ZpSelectParameter
    // preselected.
    sRun.preselected = window.GetSelectedValue();
    for (int32_t i = 0; i < window.GetEntryCount(); i++)
    {
        const auto& entry = window.GetEntry(i);
        EXPECT_EQ(entry.mValue, i);
        sRun.entries.push_back(NodePath(entry.mNode) + ":" + entry.mText.ToUTF8String());
    }
    if (sRun.choose >= 0)
        window.SelectValue(sRun.choose);
    else if (sRun.choose == -2)
        window.SetCurrentItem(-1);
    return sRun.result;
}

class ZpSelectParameterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        sRun = ChooserRun();
        ZpStringListBoxWithTreeWindow::SetModalRunner(&RunChooser);
    }
    // Takes the runner out again, so that a later test in the same process doesn't land in
    // RunChooser.
    void TearDown() override { ZpStringListBoxWithTreeWindow::SetModalRunner(nullptr); }
    ChooserPlugin mPlugin;
};

} // namespace

TEST_F(ZpSelectParameterTest, ListsEveryParameterUnderItsSection)
{
    sRun.choose = 4;
    EXPECT_EQ(ZpSelectParameter(mPlugin, nullptr, 1), 4);
    EXPECT_EQ(sRun.runs, 1);
    EXPECT_EQ(sRun.name, "ParameterSelector");
    EXPECT_EQ(sRun.title, "Select parameter");
    EXPECT_EQ(sRun.rootCaption, "Global");
    EXPECT_EQ(sRun.preselected, 1) << "the preselected parameter is chosen before the window is shown";
    // A section of two levels lies two levels below the root; the adapter's prefix is a level too;
    // the temporary adapter's parameter is listed as well.
    EXPECT_EQ(sRun.entries,
              (std::vector<std::string>{"Global:Volume", "Global/Env/Amp:Attack", "Global/Env/Amp:Release",
                                        "Global/Band 1:Gain", "Global/Band 1/Shape:Q", "Global:Link"}));
}

TEST_F(ZpSelectParameterTest, ResultsOfTheModalRun)
{
    struct Case
    {
        // A result other than kZpModalOK gives -1 whatever row is chosen. OK without a row gives
        // 0, which is not the -1 of a cancelled window.
        int32_t choose;
        int32_t result;
        int32_t expected;
    };
    const Case cases[] = {
        {-1, kZpModalOK, 2},     // OK keeps the preselected parameter
        {5, kZpModalOK, 5},      // the temporary adapter's parameter
        {0, kZpModalCancel, -1}, // Cancel
        {-2, kZpModalOK, 0},     // OK without a chosen row
        {3, 0, -1},              // anything but OK
    };
    for (const Case& c : cases)
    {
        sRun.choose = c.choose;
        sRun.result = c.result;
        EXPECT_EQ(ZpSelectParameter(mPlugin, nullptr, 2), c.expected) << c.choose << " " << c.result;
    }
    ZpStringListBoxWithTreeWindow::SetModalRunner(nullptr);
    EXPECT_EQ(ZpSelectParameter(mPlugin, nullptr, 2), -1) << "no window system: never a fake choice";
}

TEST_F(ZpSelectParameterTest, UnknownPreselectedThrowsBeforeTheWindowIsShown)
{
    // The valid indexes are 0 to 5, so -1 and 6 lie just outside at either end.
    for (int32_t preselected : {-1, 6, 1000})
    {
        try
        {
            ZpSelectParameter(mPlugin, nullptr, preselected);
            ADD_FAILURE() << "no exception for " << preselected;
        }
        catch (const ZpException& e)
        {
            EXPECT_EQ(e.GetMessage().ToUTF8String(), "Unknown item to set.");
            EXPECT_TRUE(e.GetContext().IsEmpty());
            EXPECT_EQ(e.GetCode(), 0);
        }
    }
    // The runner was not called once, so the exception comes before the modal run.
    EXPECT_EQ(sRun.runs, 0);
}

namespace {

class RecordingHostAdapter final : public ZpAudioPluginAdapter
{
public:
    void SendAutomation(int32_t, double) override {}
    void SendBypassAutomation(bool on) override { mSent.push_back(on); }
    void GenerateMIDIEvent(int32_t, const uint8_t*) override {}
    std::vector<bool> mSent;
};

} // namespace

TEST(ZpBypassButtonHandler, SendsTheBypassFlagWhenAHostAdapterIsSet)
{
    ChooserPlugin plugin;
    // The handler is made while the plug-in has no host adapter and still sends later. It looks up
    // the adapter and the bypass flag at the click, and it sends the flag as it stands without
    // turning it over.
    ZpBypassButtonHandler handler(plugin);
    ZpEvent<ZpOnNotifyParams> click;
    click.ConnectOperation<&ZpBypassButtonHandler::SendBypass>(&handler);
    EXPECT_TRUE(click.Fire(ZpOnNotifyParams{nullptr, nullptr})) << "no host adapter: nothing sent, no fault";

    RecordingHostAdapter host;
    plugin.mHostAdapter = &host;
    plugin.mBypass = true;
    click.Fire(ZpOnNotifyParams{nullptr, nullptr});
    plugin.mBypass = false;
    click.Fire(ZpOnNotifyParams{nullptr, nullptr});
    EXPECT_EQ(host.mSent, (std::vector<bool>{true, false}));
    // The host is declared after the plug-in and so destroyed first; clearing the pointer keeps
    // the plug-in's destructor from meeting a dead adapter.
    plugin.mHostAdapter = nullptr;
}
