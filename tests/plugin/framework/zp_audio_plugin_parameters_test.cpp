// The host-facing plug-in's parameter interface, channel queries, factory presets and the
// adapters' own operations (randomising, sending all values, temporary adapters).
#include "plugin/framework/zp_audio_plugin.h"

#include "core/zp_library.h"
#include "core/zp_module.h"
#include "io/zp_module_resources.h"
#include "io/zp_resource_library.h"
#include "io/zp_stream.h"
#include "io/zp_xml_item.h"
#include "io/zp_zlib_stream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Values 0..1 kept as they are, with a name, a section and a settable randomising switch.
class NamedAdapter : public ZpAudioPlugin::AutomationAdapter
{
public:
    // mNames is declared before mValues, so it is already filled when mValues takes its size from
    // it; the values start at 0.0. Swapping the two members would size the values from a list not
    // yet built. The destroyed counter is only pointed to, so it must outlive the adapter.
    NamedAdapter(std::vector<std::string> names, int* destroyed = nullptr)
        : mNames(std::move(names))
        , mValues(mNames.size(), 0.0)
        , mDestroyed(destroyed)
    {
        // Must equal the number of names: the accessors below index both lists without a range
        // check.
        mParameterCount = static_cast<int32_t>(mNames.size());
    }
    ~NamedAdapter() override
    {
        // Lets a test tell an adapter that was deleted from one that was merely taken out of the
        // plug-in.
        if (mDestroyed != nullptr)
            (*mDestroyed)++;
    }
    // The index counts within this adapter, not over the whole plug-in: an adapter whose two
    // parameters have the plug-in indexes 2 and 3 is asked for 0 and 1 here. The value is stored
    // unclamped, so a result outside 0..1 would show up in a test.
    void SetValue(int32_t index, double value, bool) override { mValues[static_cast<size_t>(index)] = value; }
    double GetValue(int32_t index) override { return mValues[static_cast<size_t>(index)]; }
    ZpString GetName(int32_t index) override { return ZpString::FromUTF8(mNames[static_cast<size_t>(index)]); }
    // The added word makes this text differ from GetName, so a test sees which of the two hooks
    // the plug-in asked.
    ZpString GetNameWithoutSection(int32_t index) override
    {
        ZpString name = "bare ";
        name.Append(GetName(index));
        return name;
    }
    bool CanRandomize() override { return mRandomizes; }

    std::vector<std::string> mNames;
    std::vector<double> mValues;
    bool mRandomizes = true;
    int* mDestroyed;
};

// Stands in for the host and keeps what the plug-in sends. The plug-in holds a plain pointer to
// it, so the pointer has to be cleared or the recorder kept alive while the plug-in may still call
// it.
class HostRecorder final : public ZpAudioPluginAdapter
{
public:
    HostRecorder() = default;
    ~HostRecorder() = default;
    void SendAutomation(int32_t index, double value) override { mSent.emplace_back(index, value); }
    void GenerateMIDIEvent(int32_t, const uint8_t*) override {}
    // The size is recorded even when the answer is false, which happens for a width of zero or
    // less.
    bool ChangeEditorSize(int32_t width, int32_t height) override
    {
        mSize = {width, height};
        return width > 0;
    }
    std::vector<std::pair<int32_t, double>> mSent;
    std::pair<int32_t, int32_t> mSize{0, 0};
};

class Plugin : public ZpAudioPlugin
{
public:
    // The channel layout is given by the lengths of the two name lists, one entry per channel; the
    // names themselves do not matter here.
    explicit Plugin(int32_t inputs = 2, int32_t outputs = 2)
    {
        mInputNames.assign(static_cast<size_t>(inputs), "in");
        mOutputNames.assign(static_cast<size_t>(outputs), "out");
    }
    void Process(float**, float**, int32_t) override {}
    // Counts the call, then runs the base version, so the plug-in is still set up as usual.
    void InitProcessing() override
    {
        mInitialisations++;
        ZpAudioPlugin::InitProcessing();
    }
    int32_t mInitialisations = 0;
};

std::string U8(const ZpString& text)
{
    return text.ToUTF8String();
}

// A resource pack with one resource: 12-byte header (0, index length, payload length), the index
// document and the payload.
std::vector<uint8_t> PackWith(const std::string& name, const std::string& content, bool compressed)
{
    // The payload is built first because the index below has to state its stored size.
    ZpMemoryStream payload;
    if (compressed)
    {
        ZpZLibStream zlib(&payload, true, 100);
        zlib.Write(content.data(), static_cast<int32_t>(content.size()));
        // The compressor may hold data back until it is finished, so this has to come before the
        // payload's size and bytes are read.
        zlib.Finish();
    }
    else
        payload.Write(content.data(), static_cast<int32_t>(content.size()));
    // The size is that of the stored bytes, after compression if there is any, not that of the
    // content. The name goes into the XML as it is, so it must not hold quotes or markup
    // characters.
    const std::string index = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<solution><resources><resource id=\"" +
                              name + "\" offset=\"0\" size=\"" + std::to_string(payload.GetSize()) +
                              "\" compressed=\"" + (compressed ? "1" : "0") + "\"/></resources></solution>\n";
    std::vector<uint8_t> out(12, 0);
    const auto indexLength = static_cast<uint32_t>(index.size());
    const auto payloadLength = static_cast<uint32_t>(payload.GetSize());
    // Both lengths are written lowest byte first, whatever the machine's byte order: an index of
    // 300 bytes (0x12C) gives 2C 01 00 00 in bytes 4 to 7. Bytes 0 to 3 keep the zero from the
    // vector's fill.
    for (int i = 0; i < 4; i++)
    {
        out[static_cast<size_t>(4 + i)] = static_cast<uint8_t>(indexLength >> (8 * i));
        out[static_cast<size_t>(8 + i)] = static_cast<uint8_t>(payloadLength >> (8 * i));
    }
    out.insert(out.end(), index.begin(), index.end());
    const auto* bytes = payload.GetData();
    out.insert(out.end(), bytes, bytes + payload.GetSize());
    return out;
}

// A preset without a name attribute shows up as "?" instead of failing the lookup.
std::vector<std::string> PresetNames(const ZpAudioPlugin& plugin)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < plugin.GetFactoryPresetCount(); i++)
        names.push_back(U8(plugin.GetFactoryPreset(i)->GetAttribute("name", "?")));
    return names;
}

// Three presets among four child elements: the one of another kind must be skipped without leaving
// a gap in the numbering, and the upper-case tag must count as a preset too.
const char* const kPresets = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                             "<presets><preset name=\"Warm\"/><comment/><preset name=\"Bright\"/>"
                             "<PRESET name=\"Loud\"/></presets>\n";

} // namespace

// The shown name puts " - " between prefix and section, the ID only a blank: "Band 2", "Filter"
// and "Gain" give "Band 2 - Filter Gain" and "Band 2 Filter Gain". With either part empty, its
// separator goes too and both texts are the same.
TEST(ZpAudioPlugin, ParameterTextsJoinPrefixSectionAndName)
{
    Plugin plugin;
    // No adapter: the hooks' texts and the neutral results.
    EXPECT_EQ(U8(plugin.GetParameterSection(0)), "");
    EXPECT_EQ(U8(plugin.GetParameterNameWithoutSection(0)), "");
    EXPECT_EQ(U8(plugin.GetParameterID(0)), "");
    EXPECT_EQ(plugin.GetParameter(0), 0.0);
    EXPECT_EQ(plugin.ParseParameterValueName(0, "3"), 0.0);

    struct Case
    {
        const char* prefix;
        const char* section;
        const char* sectionText;
        const char* name;
        const char* id;
    } cases[] = {
        {"", "", "", "Gain", "Gain"},
        {"", "Filter", "Filter", "Filter Gain", "Filter Gain"},
        {"Band 2", "", "Band 2", "Band 2 Gain", "Band 2 Gain"},
        {"Band 2", "Filter", "Band 2 - Filter", "Band 2 - Filter Gain", "Band 2 Filter Gain"},
    };
    for (const Case& c : cases)
    {
        Plugin p;
        // Adapters are owned by the plug-in unless mOwned is cleared, so nothing here deletes this
        // one.
        auto* adapter = new NamedAdapter({"Gain"});
        adapter->mNamePrefix = c.prefix;
        adapter->mSection = c.section;
        p.AddAutomationAdapter(adapter);
        p.UpdateParameterMap();
        EXPECT_EQ(U8(p.GetParameterSection(0)), c.sectionText) << c.prefix << "|" << c.section;
        EXPECT_EQ(U8(p.GetParameterName(0)), c.name) << c.prefix << "|" << c.section;
        EXPECT_EQ(U8(p.GetParameterID(0)), c.id) << c.prefix << "|" << c.section;
        EXPECT_EQ(U8(p.GetParameterNameWithoutSection(0)), "bare Gain");
        EXPECT_EQ(p.ParseParameterValueName(0, "0.25"), 0.25);
    }
}

TEST(ZpAudioPlugin, StoredKeysFindTheirParameterAgain)
{
    Plugin plugin;
    auto* plain = new NamedAdapter({"Mix", "Output"});
    auto* band = new NamedAdapter({"Frequency", "Gain"});
    band->mNamePrefix = "Band 1";
    auto* temporary = new NamedAdapter({"Drive"});
    temporary->mTemporary = true;
    plugin.AddAutomationAdapter(plain);
    plugin.AddAutomationAdapter(band);
    plugin.AddAutomationAdapter(temporary);
    plugin.UpdateParameterMap();
    // The adapters take the indexes 0-1, 2-3 and 4 in the order they were added. A prefixed
    // parameter is found with or without its prefix, so "Band 1 Gain" and "Gain" both give 3. A
    // mere beginning ("Outp") or a longer word ("Band 1 Frequencies") must not match.
    const std::pair<const char*, int32_t> cases[] = {
        {"Mix", 0},      {"Output", 1}, {"Band 1 Gain", 3}, {"Gain", 3},  {"Frequency", 2},
        {"Drive", 4},    {"", -1},      {"123", -1},        {"Outp", -1}, {"Band 1 Frequencies", -1},
        {"jjj zzz", -1},
    };
    for (const auto& [key, index] : cases)
        EXPECT_EQ(plugin.FindParameterIndex(key), index) << key;

    // Removing the temporary adapter: its key names nothing any more.
    plugin.DestroyTemporaryAutomationAdapters();
    // The map is rebuilt after the adapters change; the remaining parameters keep their indexes
    // because the removed one was numbered last.
    plugin.UpdateParameterMap();
    EXPECT_EQ(plugin.FindParameterIndex("Drive"), -1);
    EXPECT_EQ(plugin.FindParameterIndex("Gain"), 3);
}

TEST(ZpAudioPlugin, TemporaryAdaptersNeverMoveTheHostsIndexes)
{
    Plugin plugin;
    auto* temporary = new NamedAdapter({"Drive", "Tone"});
    temporary->mTemporary = true;
    temporary->mOrderKey = -1; // sorted before the others, yet numbered after them
    plugin.AddAutomationAdapter(new NamedAdapter({"Mix"}));
    plugin.AddAutomationAdapter(temporary);
    plugin.AddAutomationAdapter(new NamedAdapter({"Output", "Gain"}));
    plugin.UpdateParameterMap();
    // The first count leaves out the two temporary parameters, the total includes them: 1 + 2 = 3
    // against 3 + 2 = 5.
    EXPECT_EQ(plugin.GetParameterCount(), 3);
    EXPECT_EQ(plugin.GetTotalParameterCount(), 5);
    const std::pair<const char*, int32_t> expected[] = {
        {"Mix", 0}, {"Output", 1}, {"Gain", 2}, {"Drive", 3}, {"Tone", 4}};
    for (const auto& [key, index] : expected)
    {
        EXPECT_EQ(plugin.FindParameterIndex(key), index) << key;
        EXPECT_EQ(U8(plugin.GetParameterID(index)), key);
    }
    plugin.DestroyTemporaryAutomationAdapters();
    plugin.UpdateParameterMap();
    // The first three rows of the table hold without the temporary adapter as well, so an index
    // the host has stored still means the same parameter.
    for (int32_t i = 0; i < 3; i++)
        EXPECT_EQ(U8(plugin.GetParameterID(i)), expected[i].first);
    EXPECT_EQ(plugin.GetTotalParameterCount(), 3);
}

TEST(ZpAudioPlugin, ChannelQueriesFollowTheModeTable)
{
    struct Case
    {
        // The first three columns are set up, the other four are expected. With two active
        // channels, modes 1 to 3 have one main input while the group stays two wide; with one
        // active channel each of these numbers falls to 1.
        int32_t inputs;
        int32_t mode;
        int32_t active;
        int32_t mainInputs;
        int32_t processedInputs;
        int32_t inputsPerGroup;
        int32_t outputsPerGroup;
    } cases[] = {
        {2, 0, 2, 2, 2, 2, 2}, {2, 1, 2, 1, 1, 2, 2}, {2, 2, 2, 1, 1, 2, 2}, {2, 3, 2, 1, 1, 2, 2},
        {2, 3, 1, 1, 1, 1, 1}, {2, 5, 2, 2, 2, 2, 2}, {2, 6, 1, 1, 1, 1, 1}, {0, 3, 2, 0, 2, 0, 2},
        {0, 0, 2, 0, 2, 0, 2}, {8, 7, 8, 8, 8, 8, 8}, {8, 7, 2, 2, 2, 2, 2},
    };
    for (const Case& c : cases)
    {
        // At least two outputs, so that the rows without inputs still have channels to process:
        // they expect 0 main inputs but 2 processed ones.
        Plugin plugin(c.inputs, std::max(c.inputs, 2));
        plugin.SetChannelMode(c.mode);
        plugin.SetChannelCounts(c.active, c.active);
        EXPECT_EQ(plugin.GetMainInputChannels(), c.mainInputs) << c.mode << "/" << c.active;
        EXPECT_EQ(plugin.GetProcessedInputChannels(), c.processedInputs) << c.mode << "/" << c.active;
        EXPECT_EQ(plugin.GetInputChannelsPerGroup(), c.inputsPerGroup) << c.mode << "/" << c.active;
        EXPECT_EQ(plugin.GetOutputChannelsPerGroup(), c.outputsPerGroup) << c.mode << "/" << c.active;
    }

    // The larger count becomes the active count; the same counts again do not re-initialise.
    Plugin plugin;
    plugin.SetChannelCounts(1, 2);
    EXPECT_EQ(plugin.mActiveChannels, 2);
    EXPECT_EQ(plugin.mHostInputChannels, 1);
    // Taken after the first call, which may initialise; only the calls that follow are measured.
    const int32_t initialisations = plugin.mInitialisations;
    plugin.SetChannelCounts(1, 2);
    // The larger of 2 and 1 is again 2, so exchanging the counts leaves the active count alone and
    // needs no new initialisation.
    plugin.SetChannelCounts(2, 1);
    EXPECT_EQ(plugin.mInitialisations, initialisations);
    plugin.SetChannelCounts(0, 0); // nothing usable: one channel, never zero
    EXPECT_EQ(plugin.mActiveChannels, 1);
}

TEST(ZpAudioPlugin, AdaptersRandomiseSendAndGoWhenTemporary)
{
    Plugin plugin;
    HostRecorder host;
    plugin.mHostAdapter = &host;
    auto* adapter = new NamedAdapter({"A", "B"});
    plugin.AddAutomationAdapter(adapter);
    plugin.UpdateParameterMap();

    // Small amounts stay near the value and inside 0..1; amount 1 spreads over the whole range.
    double low = 1.0, high = 0.0;
    // The results are random, so the limits are checked over many rounds. From 0.95 an amount of
    // 0.2 may reach down to 0.75, while the upper end is cut at 1.0 instead of 1.15.
    for (int round = 0; round < 400; round++)
    {
        adapter->mValues = {0.95, 0.5};
        adapter->Randomize(0.2);
        EXPECT_GE(adapter->mValues[0], 0.75);
        EXPECT_LE(adapter->mValues[0], 1.0);
        EXPECT_NEAR(adapter->mValues[1], 0.5, 0.2 + 1e-12);
        adapter->Randomize(1.0);
        // Collects the extremes of the full-range results. If they are spread evenly, the chance
        // that 400 of them all miss the lowest twentieth is 0.95 to the power 400, about one in a
        // billion, so the checks after the loop do not fail by bad luck.
        low = std::min(low, adapter->mValues[0]);
        high = std::max(high, adapter->mValues[0]);
    }
    EXPECT_LT(low, 0.05);
    EXPECT_GT(high, 0.95);
    // With the switch off, even the full amount must leave the values exactly as set.
    adapter->mRandomizes = false;
    adapter->mValues = {0.3, 0.4};
    adapter->Randomize(1.0);
    EXPECT_EQ(adapter->mValues[0], 0.3);

    EXPECT_EQ(adapter->SendAllAutomation(), 2);
    ASSERT_EQ(host.mSent.size(), 2u);
    // This adapter was added first, so its own index 1 is also the plug-in's index 1.
    EXPECT_EQ(host.mSent[1], std::make_pair(1, 0.4));
    // Never added to a plug-in, so it has no host to send to and reports nothing sent.
    NamedAdapter loose({"X"});
    EXPECT_EQ(loose.SendAllAutomation(), 0);

    EXPECT_TRUE(plugin.ChangeEditorSize(640, 480));
    EXPECT_EQ(host.mSize, std::make_pair(640, 480));
    // The recorder is declared after the plug-in and is therefore destroyed before it; from here
    // on the plug-in no longer points to it.
    plugin.mHostAdapter = nullptr;
    EXPECT_FALSE(plugin.ChangeEditorSize(640, 480));

    // Temporary adapters go (deleted when owned); the others stay.
    int destroyed = 0;
    auto* owned = new NamedAdapter({"T1"}, &destroyed);
    owned->mTemporary = true;
    // Lives on the stack, so the plug-in must not delete it. Its own destructor raises the counter
    // at the end of the test, after the check for 1; the counter is declared earlier and is still
    // there then.
    NamedAdapter borrowed({"T2"}, &destroyed);
    borrowed.mTemporary = true;
    borrowed.mOwned = false;
    plugin.AddAutomationAdapter(owned);
    plugin.AddAutomationAdapter(&borrowed);
    plugin.UpdateParameterMap();
    EXPECT_EQ(plugin.GetParameterCount(), 2);
    EXPECT_EQ(plugin.GetAdapterCount(), 3);
    plugin.DestroyTemporaryAutomationAdapters();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(plugin.GetAdapterCount(), 1);
    EXPECT_EQ(plugin.UpdateParameterMap(), 0);
    EXPECT_EQ(plugin.GetParameterCount(), 2);
    EXPECT_EQ(U8(plugin.GetParameterName(1)), "B");
}

TEST(ZpAudioPlugin, CompactNameDropsBlanksAndControls)
{
    Plugin plugin;
    // The literal is split after \x01 because a hex escape takes in as many hex digits as follow:
    // joined, the E of "EQ" would become part of it. The last two bytes are one accented letter in
    // UTF-8, which must survive.
    plugin.mProductName = ZpString::FromUTF8("Zp Multi\tBand \x01"
                                             "EQ\xC3\xA9");
    EXPECT_EQ(U8(plugin.GetCompactName()), "ZpMultiBandEQ\xC3\xA9");
}

TEST(ZpAudioPlugin, FactoryPresetsFromTheModuleAndFromAFile)
{
    // Without a module or without the resource: no presets, and the plug-in works.
    ZpDestroyModuleInstance();
    {
        // The inner block ends this plug-in before a module is made below.
        Plugin plugin;
        EXPECT_EQ(plugin.GetFactoryPresetCount(), 0);
        EXPECT_EQ(plugin.GetFactoryPreset(0), nullptr);
        plugin.InitProcessing();
    }
    for (bool compressed : {false, true})
    {
        ZpModule* module = ZpEnsureModule();
        ASSERT_NE(module, nullptr);
        ZpResourceLibrary* resources = ZpGetModuleResourceLibrary(module);
        ASSERT_NE(resources, nullptr);
        // A valid pack whose resource has another name: the presets must be looked up by name, not
        // taken from whatever the pack holds.
        std::vector<uint8_t> other = PackWith("other", kPresets, compressed);
        ZpMemoryStream otherStream;
        otherStream.AttachBuffer(other.data(), static_cast<int32_t>(other.size()));
        resources->LoadFromMemory(otherStream);
        EXPECT_EQ(Plugin().GetFactoryPresetCount(), 0) << compressed;

        std::vector<uint8_t> pack = PackWith("zppresets", kPresets, compressed);
        ZpMemoryStream stream;
        stream.AttachBuffer(pack.data(), static_cast<int32_t>(pack.size()));
        resources->LoadFromMemory(stream);
        // Made after the second pack is loaded, so it finds the presets. It is still alive when
        // the module is destroyed below, so its own destruction must not need the module.
        Plugin plugin;
        EXPECT_EQ(PresetNames(plugin), (std::vector<std::string>{"Warm", "Bright", "Loud"})) << compressed;
        ZpDestroyModuleInstance();
    }

    // A preset file replaces them; a missing or damaged file keeps what there is.
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string good = (folder / "zp_factory_presets_good.xml").string();
    const std::string bad = (folder / "zp_factory_presets_bad.xml").string();
    // The unnamed stream is closed at the end of the statement, so the file is complete on disk
    // before it is loaded.
    std::ofstream(good, std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<presets><preset name=\"One\"/></presets>\n";
    // Breaks off inside an attribute value, so the document cannot be parsed as a whole.
    std::ofstream(bad, std::ios::binary) << "<?xml version=\"1.0\"?>\n<presets><preset name=\"Cut";
    Plugin plugin;
    plugin.LoadFactoryPresets(ZpString::FromUTF8(good));
    EXPECT_EQ(PresetNames(plugin), std::vector<std::string>{"One"});
    plugin.LoadFactoryPresets(ZpString::FromUTF8(bad));
    plugin.LoadFactoryPresets(ZpString::FromUTF8((folder / "zp_no_such_presets.xml").string()));
    plugin.LoadFactoryPresets(ZpString());
    EXPECT_EQ(PresetNames(plugin), std::vector<std::string>{"One"});
    std::remove(good.c_str());
    std::remove(bad.c_str());
}

TEST(ZpAudioPlugin, StoppingUpdatesDropsAnUndeliveredRefresh)
{
    // Posting happens some time after the request, so this polls for up to 300 x 10 ms = 3 s and
    // stops at the first pending entry. On a timeout it returns 0 and the caller's check fails.
    auto waitForPost = [](ZpEventProcessor& processor) {
        for (int i = 0; i < 300 && processor.GetPendingCount() == 0; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return processor.GetPendingCount();
    };
    // Declared before the plug-in, so it is destroyed after it and the plug-in's pointer stays
    // valid throughout.
    ZpEventProcessor processor; // never delivers
    Plugin plugin;
    auto* adapter = new NamedAdapter({"A"});
    plugin.AddAutomationAdapter(adapter);
    plugin.UpdateParameterMap();
    plugin.SetAutomationUpdateProcessor(&processor);
    ASSERT_TRUE(plugin.StartAutomationUpdates());
    plugin.NeedUpdateEditor(adapter);
    EXPECT_GT(waitForPost(processor), 0);
    // The only adapter is not temporary and survives this, so its refresh request must survive
    // too.
    plugin.DestroyTemporaryAutomationAdapters();
    plugin.UpdateParameterMap();
    // Still pending for the adapter that stayed: posted again.
    EXPECT_GT(waitForPost(processor), 0);
    // Since nothing delivers the posted refresh, the count can only drop to 0 by being taken back.
    // One left behind could reach a plug-in that is already gone.
    plugin.StopAutomationUpdates();
    EXPECT_EQ(processor.GetPendingCount(), 0);
}
