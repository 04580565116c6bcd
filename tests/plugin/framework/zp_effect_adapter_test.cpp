/*
 * Tests how plugin settings travel through a settings document, and how the effect adapter puts a
 * small test product behind a host's plugin interface. The document tests feed it XML and zlib
 * streams directly, good and bad. The adapter tests build a fresh instance through one helper,
 * then drive it as a host would with parameter writes, saved state, MIDI events and audio blocks.
 * The file-level state is the entry count that the chooser callback leaves for the last test.
 */
#include "gui/lists/zp_string_list_box.h"
#include "plugin/framework/zp_audio_thread.h"
#include "plugin/framework/zp_effect_adapter.h"
#include "support/zp_counting_hooks.h"
#include "tests/plugin/test_product/zp_test_product.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Initialize runs before the adapter is handed out, so callers can use its parameters and product
// at once. Each call gives an independent instance, which the round-trip test needs for its second
// plugin.
std::unique_ptr<ZpAudioEffectPluginToAudioPluginAdapter> MakePlugin()
{
    auto plugin = std::make_unique<ZpAudioEffectPluginToAudioPluginAdapter>("ZpTestProduct",
                                                                            &ZpTestProductAudioEffectPluginInterface);
    plugin->Initialize();
    return plugin;
}

// Store works in both directions: with true it writes the plugin's settings into the document,
// with false it applies the document to the plugin, as LoadState does.
std::vector<uint8_t> SaveState(ZpAudioEffectPluginToAudioPluginAdapter& plugin)
{
    ZpSettingsDocument document;
    plugin.Store(document, true);
    return document.Save();
}

// Bytes that the document refuses return false before Store is reached, so the plugin is untouched
// in that case.
bool LoadState(ZpAudioEffectPluginToAudioPluginAdapter& plugin, const std::vector<uint8_t>& bytes)
{
    ZpSettingsDocument document;
    if (!document.Load(bytes.data(), bytes.size()))
        return false;
    plugin.Store(document, false);
    return true;
}

// compressBound gives the worst-case length, so the buffer can hold the result whatever the text.
// compress2 then overwrites size with the length really used, and the resize cuts the unused tail,
// which would otherwise count as part of the stream.
std::vector<uint8_t> Deflate(const std::string& text)
{
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::vector<uint8_t> out(size);
    compress2(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()), 9);
    out.resize(size);
    return out;
}

} // namespace

TEST(ZpSettingsDocument, RoundTripIsByteIdenticalAndPlainXmlIsAccepted)
{
    ZpSettingsDocument document;
    document.SetReal("parameterGain", 1.5);
    // Covers the characters that XML must escape, plus a two-byte UTF-8 letter that has to pass
    // through as it is.
    document.SetText("parameterLabel", ZpString::FromUTF8("a<b & \"c\" \xC3\xA9"));
    document.SetInteger("Bypass", 1);
    const std::string xml = document.ToXml();
    // Attributes come out in name order and not in the order they were set: Bypass was set last
    // yet leads. A real is written with twelve decimals, so 1.5 becomes 1.500000000000. The fixed
    // order and format are what make byte comparison of saved states possible.
    EXPECT_EQ(xml, "<?xml version=\"1.0\" encoding=\"utf-8\"?><settings Bypass=\"1\" parameterGain=\"1.500000000000\" "
                   "parameterLabel=\"a&lt;b &amp; &quot;c&quot; \xC3\xA9\"/>");
    const std::vector<uint8_t> saved = document.Save();
    // The stream inflates to the XML text (zlib as the reference).
    std::vector<uint8_t> inflated(4096);
    // uncompress reads size as the buffer's capacity and replaces it with the inflated length,
    // which then bounds the comparison below.
    uLongf size = static_cast<uLongf>(inflated.size());
    ASSERT_EQ(uncompress(inflated.data(), &size, saved.data(), static_cast<uLong>(saved.size())), Z_OK);
    EXPECT_EQ(std::string(inflated.begin(), inflated.begin() + static_cast<std::ptrdiff_t>(size)), xml);
    ZpSettingsDocument loaded;
    ASSERT_TRUE(loaded.Load(saved.data(), saved.size()));
    EXPECT_EQ(loaded.Save(), saved);
    // Load takes uncompressed XML as well as a zlib stream, through the same call.
    ZpSettingsDocument plain;
    ASSERT_TRUE(plain.Load(reinterpret_cast<const uint8_t*>(xml.data()), xml.size()));
    EXPECT_EQ(plain.ToXml(), xml);
}

TEST(ZpSettingsDocument, SubElementsTravelAsTheyAre)
{
    // The point's attribute holds an escaped closing tag, so a reader that looked for the end of
    // the settings by plain text search would stop too early. Its attributes are also out of name
    // order, to show the reordering on output.
    const std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><settings a=\"1\"><Graph><point x=\"2\" "
                            "t=\"&lt;/settings\"/></Graph><Analyzer/></settings>";
    ZpSettingsDocument document;
    ASSERT_TRUE(document.ParseXml(xml.data(), xml.size()));
    EXPECT_EQ(document.GetRoot().GetSubItemCount(), 2);
    // Written as compact XML: attributes in name order, a line feed after each of the root's
    // sub-elements.
    EXPECT_EQ(document.ToXml(), "<?xml version=\"1.0\" encoding=\"utf-8\"?><settings a=\"1\"><Graph><point "
                                "t=\"&lt;/settings\" x=\"2\"/></Graph>\n<Analyzer/>\n</settings>");
    const std::vector<uint8_t> saved = document.Save();
    ZpSettingsDocument loaded;
    ASSERT_TRUE(loaded.Load(saved.data(), saved.size()));
    EXPECT_EQ(loaded.Save(), saved);
    // Blanks alone are no content; a document without any is the empty element.
    const std::string blank = "<settings a=\"1\">\n  </settings>";
    // Parsing into a document that already has content replaces it: the two sub-elements loaded
    // above are gone afterwards.
    ASSERT_TRUE(loaded.ParseXml(blank.data(), blank.size()));
    EXPECT_EQ(loaded.GetRoot().GetSubItemCount(), 0);
    EXPECT_EQ(loaded.ToXml(), "<?xml version=\"1.0\" encoding=\"utf-8\"?><settings a=\"1\"/>");
}

TEST(ZpSettingsDocument, MalformedTruncatedAndOversizedInputIsRefused)
{
    ZpSettingsDocument document;
    // A marker value: after each refused load it must still read 7, which shows that a failed Load
    // leaves the previous content in place.
    document.SetInteger("keep", 7);
    const std::string good = "<settings a=\"1\"><child x=\"2\"/></settings>";
    const std::vector<uint8_t> compressed = Deflate(good);
    // Empty input, fragments too short to be a whole stream, and the first half of a valid stream.
    // Text cases are added below: no XML, a wrong root name, an unclosed tag, a missing end tag,
    // and a root name run together with its attribute.
    std::vector<std::vector<uint8_t>> bad = {
        {},
        {0},
        {0x78, 0x9C},
        std::vector<uint8_t>(compressed.begin(),
                             compressed.begin() + static_cast<std::ptrdiff_t>(compressed.size() / 2)),
    };
    for (const char* text :
         {"garbage", "<other a=\"1\"/>", "<settings a=\"1\"", "<settings a=\"1\">no end", "<settingsa=\"1\"/>"})
        bad.emplace_back(text, text + std::strlen(text));
    // The library's reader takes these leniently; each loads as some document that saves and
    // loads again the same.
    for (const char* text : {"<settings a=1/>", "<settings a=\"&bogus;\"/>", "<settings a=\"&#0;\"/>",
                             "<settings a=\"x\"b=\"y\"/>", "<settings a=\"1\" A=\"2\"><c b=\"1\" b=\"2\"/></settings>"})
    {
        ZpSettingsDocument lenient;
        ASSERT_TRUE(lenient.Load(reinterpret_cast<const uint8_t*>(text), std::strlen(text))) << text;
        const std::vector<uint8_t> saved = lenient.Save();
        ZpSettingsDocument again;
        ASSERT_TRUE(again.Load(saved.data(), saved.size())) << text;
        // Whatever the lenient reading made of the text, one save settles it: loading and saving
        // again changes no byte.
        EXPECT_EQ(again.Save(), saved) << text;
    }
    for (const auto& bytes : bad)
    {
        EXPECT_FALSE(document.Load(bytes.data(), bytes.size())) << std::string(bytes.begin(), bytes.end());
        EXPECT_EQ(document.GetInteger("keep", 0), 7);
    }
    // A zlib bomb beyond the inflated cap is refused.
    const std::string huge = "<settings a=\"" + std::string(ZpSettingsDocument::kMaxInflatedSize + 10, 'x') + "\"/>";
    // A long run of one letter compresses to a small fraction of its length, so the size of the
    // compressed input gives no hint of the limit. The refusal has to come from the inflated size,
    // which the run alone exceeds by 10.
    const std::vector<uint8_t> bomb = Deflate(huge);
    EXPECT_FALSE(document.Load(bomb.data(), bomb.size()));
    ASSERT_TRUE(document.Load(compressed.data(), compressed.size()));
    EXPECT_EQ(document.GetInteger("a", 0), 1);
    // The attribute x sits on the child element, and lookups by name on the document see the
    // root's attributes.
    EXPECT_FALSE(document.Has("x"));
}

TEST(ZpSettingsDocument, NumbersAreRangeCheckedAndFiniteOnly)
{
    const char* text =
        "<settings big=\"99999999999999999999\" nan=\"nan\" inf=\"inf\" neg=\"-5\" real=\"2.5\" word=\"abc\"/>";
    ZpSettingsDocument document;
    ASSERT_TRUE(document.ParseXml(text, std::strlen(text)));
    // The number does not fit in 64 bits, so the caller's default 3 comes back and not a wrapped
    // or cut value.
    EXPECT_EQ(document.GetInteger("big", 3), 3);
    // A value outside the given range yields the default and is not clamped: -5 with 1..16 gives
    // 3, not 1. Without a range the next call returns -5.
    EXPECT_EQ(document.GetInteger("neg", 3, 1, 16), 3);
    EXPECT_EQ(document.GetInteger("neg", 3), -5);
    // A text that may parse as a floating-point number is still rejected when it is not finite, so
    // the default is returned.
    EXPECT_EQ(document.GetReal("nan", 0.25), 0.25);
    EXPECT_EQ(document.GetReal("inf", 0.25), 0.25);
    EXPECT_EQ(document.GetReal("real", 0.0), 2.5);
    EXPECT_EQ(document.GetInteger("word", 9), 9);
}

TEST(ZpAudioEffectPluginToAudioPluginAdapter, ProductBehindThePlugin)
{
    auto plugin = MakePlugin();
    EXPECT_EQ(ZpTestProduct::sLive, 1);
    EXPECT_EQ(plugin->GetParameterCount(), 5 + 4 + 11 + 20); // records, generator, envelope, multi-parameters
    EXPECT_EQ(plugin->GetParameterID(0).ToUTF8String(), "Gain");
    EXPECT_EQ(plugin->GetParameterType(2), kZpParameterEnumeration);
    // Gain runs from -24 to +24 dB, so the normalised default 0.5 is 0 dB, and 0.75 below is -24 +
    // 0.75 * 48 = +12 dB.
    EXPECT_DOUBLE_EQ(plugin->GetParameterDefaultValue(0), 0.5);
    EXPECT_EQ(plugin->GetReportedLatency(), ZpTestProduct::kLatency);
    plugin->SetParameter(0, 0.75); // +12 dB
    EXPECT_EQ(plugin->GetParameterValueName(0).ToUTF8String(), "+12.00 dB");
    EXPECT_EQ(plugin->GetParameterValueNameFrom01(2, 1.0).ToUTF8String(), "Hard");
    EXPECT_NEAR(plugin->ParseParameterValueName(2, "soft"), 0.5, 1e-12);
    // The product lives and dies with its adapter: the live count returns to 0 once the adapter is
    // gone.
    plugin.reset();
    EXPECT_EQ(ZpTestProduct::sLive, 0);
}

TEST(ZpAudioEffectPluginToAudioPluginAdapter, StateRoundTripIntoAFreshInstanceIsIdentical)
{
    auto first = MakePlugin();
    first->SetParameter(0, 0.3);
    first->SetParameter(1, 0.9);
    first->SetParameter(2, 1.0);
    first->SetParameter(3, 1.0);
    first->SetParameter(4, 0.4);
    first->SetChannelMode(3);
    first->mBypass = true;
    const std::vector<uint8_t> saved = SaveState(*first);
    auto second = MakePlugin();
    ASSERT_TRUE(LoadState(*second, saved));
    // Equal bytes cover everything that is stored. The checks after it read the live values, to
    // show that loading reached the plugin itself.
    EXPECT_EQ(SaveState(*second), saved);
    // Real values pass through decimal text with limited digits, hence a small tolerance and not
    // exact equality.
    for (int32_t i = 0; i < 5; i++)
        EXPECT_NEAR(second->GetParameter(i), first->GetParameter(i), 1e-9) << i;
    EXPECT_EQ(second->GetChannelMode(), 3);
    EXPECT_TRUE(second->mBypass.load());
}

TEST(ZpAudioEffectPluginToAudioPluginAdapter, LoadRangeChecksAndDefaults)
{
    auto plugin = MakePlugin();
    // Moves the gain off its default first, so the 0.0 expected below can only come from the load.
    plugin->SetParameter(0, 1.0);
    // Every attribute here is unusable, and the outcome depends on its kind: the gain falls back
    // to 0.0, the 1000 steps are limited to 16, and the unknown shape and channel mode names both
    // give 0.
    const char* text = "<settings parameterGain=\"nan\" parameterSteps=\"1000\" parameterShapeEnum=\"nothing\" "
                       "MaxLFOBlockSize=\"-4\" upsampling=\"99\" hqupsampling=\"0\" ChannelMode=\"Surround\"/>";
    ZpSettingsDocument document;
    ASSERT_TRUE(document.ParseXml(text, std::strlen(text)));
    plugin->Store(document, false);
    auto* product = static_cast<ZpTestProduct*>(plugin->GetProduct());
    EXPECT_EQ(product->mRecords[ZpTestProduct::kGain].mReal.mValue, 0.0);
    EXPECT_EQ(product->mRecords[ZpTestProduct::kSteps].mInteger.mValue, 16);
    EXPECT_EQ(product->mRecords[ZpTestProduct::kShape].mEnumeration.mValue, 0);
    EXPECT_EQ(plugin->mMaxLFOBlockSize, 256);
    EXPECT_EQ(plugin->GetChannelMode(), 0);
    EXPECT_LE(plugin->GetEffectiveUpsampling(), 16);
    // The re-initialisation finished: blocks are processed again.
    std::vector<float> left(64, 1.0f), right(64, 1.0f);
    // The remaining channel pointers are null by aggregate initialisation. Passing the same array
    // as input and output processes the block in place.
    float* pointers[128] = {left.data(), right.data()};
    plugin->ProcessAudio(pointers, pointers, 64);
    for (float y : left)
        EXPECT_TRUE(std::isfinite(y));
}

TEST(ZpAudioEffectPluginToAudioPluginAdapter, GainRampsAndMIDIDrivesTheLevel)
{
    auto plugin = MakePlugin();
    const int32_t n = 256;
    std::vector<float> left(n), right(n), outL(n), outR(n);
    float* in[128] = {left.data(), right.data()};
    float* out[128] = {outL.data(), outR.data()};
    // Refills the inputs with ones before each block, so an output sample reads directly as the
    // gain applied to it. Samples are taken at index 200 of 256, late in the block, to leave room
    // for a ramp.
    auto block = [&]() {
        std::fill(left.begin(), left.end(), 1.0f);
        std::fill(right.begin(), right.end(), 1.0f);
        plugin->ProcessAudio(in, out, n);
    };
    block();
    block();
    EXPECT_NEAR(outL[200], 1.0f, 1e-6);
    const uint8_t note[3] = {0x90, 60, 64};
    plugin->ProcessMIDIEvent(0, note);
    block();
    // Velocity 64 maps to (64 - 1) / 127, about 0.496.
    EXPECT_NEAR(outL[200], 63.0 / 127.0, 1e-6);
    // The highest pitch bend, both data bytes at their maximum. It multiplies the note's level by
    // 10^0.3, about 6 dB, so the output rises from about 0.496 to about 0.990.
    const uint8_t bend[3] = {0xE0, 0x7F, 0x7F};
    plugin->ProcessMIDIEvent(0, bend);
    block();
    EXPECT_NEAR(outR[200], 63.0 / 127.0 * std::pow(10.0, 0.3), 1e-5);
}

TEST(ZpAudioEffectPluginToAudioPluginAdapter, ProcessingAllocatesNothingOnceStarted)
{
    struct Case
    {
        int32_t factor;
        bool highQuality;
        int32_t mode;
    } cases[] = {{1, true, 0}, {1, true, 3}, {4, true, 0}, {8, false, 5}, {16, true, 4}};
    for (const Case& c : cases)
        for (bool inPlace : {true, false})
        {
            auto plugin = MakePlugin();
            plugin->SetMaxBlockSize(1024);
            plugin->SetUpsampling(c.factor, c.highQuality);
            plugin->SetChannelMode(c.mode);
            std::vector<float> left(1024, 0.5f), right(1024, -0.5f), outLeft(1024), outRight(1024);
            float* pointers[128] = {left.data(), right.data()};
            float* separate[128] = {outLeft.data(), outRight.data()};
            float** outputs = inPlace ? pointers : separate;
            plugin->ProcessAudio(pointers, outputs, 1024); // first block starts the ramps
            // Created after the setup and the first block, so what those allocate is not counted.
            ZpCountingHooks hooks;
            // Mixes full, tiny and odd block lengths. The last entry is cut to 1024 by the min
            // below, which is both the announced maximum and the length of the buffers.
            for (int32_t n : {1024, 1, 17, 256, 1000, 4096})
            {
                plugin->SetParameter(0, n % 2 == 0 ? 0.2 : 0.8); // a ramp in every block
                const uint8_t note[3] = {0x90, 64, 100};
                plugin->ProcessMIDIEvent(0, note);
                plugin->ProcessAudio(pointers, outputs, std::min(n, 1024));
            }
            EXPECT_EQ(hooks.GetAllocations(), 0)
                << "x" << c.factor << " mode " << c.mode << (inPlace ? " in place" : "");
            {
                // A control for the zero above: without it, hooks that counted nothing would also
                // pass. It must come after that check, since it raises the count.
                auto probe = std::make_unique<int>(1); // the hooks do see ordinary allocations
                EXPECT_GT(hooks.GetAllocations(), 0);
            }
        }
}

namespace {

int32_t sChooserEntries = 0;

// Takes the place of the modal loop: it notes how many entries were offered, picks value 1 and
// reports OK as if the user had confirmed. The count goes through a static because a plain
// function pointer can't carry captured state.
int32_t ChooseParameterOne(ZpStringListBoxWithTreeWindow& window, ZpControl*)
{
    sChooserEntries = window.GetEntryCount();
    window.SelectValue(1);
    return kZpModalOK;
}

} // namespace

// A host's write off the audio thread tells the product the record and product value before the
// edit step takes the processing lock, and deletes what the product made for it once the step has
// written the value and let the lock go; a silent write and one on the audio thread tell nothing.
TEST(ZpAudioEffectPluginToAudioPluginAdapter, AHostsWriteIsPreparedBeforeTheLockAndWhatItMadeGoesAfterIt)
{
    // Reports its own destruction through a callback, so the log shows when the adapter lets go of
    // what the product made.
    class Made : public ZpObject
    {
    public:
        explicit Made(std::function<void()> onDelete)
            : mOnDelete(std::move(onDelete))
        {
        }
        ~Made() override { mOnDelete(); }

    private:
        std::function<void()> mOnDelete;
    };
    auto plugin = MakePlugin();
    auto& product = *static_cast<ZpTestProduct*>(plugin->GetProduct());
    const ZpProcessingLock& lock = plugin->GetProcessingLock();
    std::vector<std::string> log;
    // Logs an event with two facts taken at that moment: whether this thread holds the processing
    // lock, and the value the record holds. Together they place the event before or after the
    // write, and inside or outside the lock.
    auto note = [&](const std::string& what) {
        log.push_back(what + (lock.IsHeldByCallingThread() ? " locked" : "") + " at " +
                      std::to_string(product.mRecords[ZpTestProduct::kSteps].mInteger.mValue.Load()));
    };
    product.mOnPrepareEdit = [&](int32_t record, double value) -> std::unique_ptr<ZpObject> {
        note("prepare " + std::to_string(record) + " " + std::to_string(static_cast<int>(value)));
        return std::make_unique<Made>([&] { note("delete"); });
    };
    // Records and host parameters are numbered separately, so the record is translated to its host
    // index before any write.
    const int32_t steps = plugin->ParameterIndexOfRecord(ZpTestProduct::kSteps);
    ASSERT_GE(steps, 0);
    plugin->SetParameter(steps, 0.4);          // 1 .. 16: 7
    plugin->SetParameterIfChanged(steps, 0.6); // 10
    // The first entry reads as record 4 about to become 7 while it still holds 4; the deletion
    // then sees 7 already written. No entry says "locked", so both steps ran outside the lock.
    EXPECT_EQ(log, (std::vector<std::string>{"prepare 4 7 at 4", "delete at 7", "prepare 4 10 at 7", "delete at 10"}));
    log.clear();
    plugin->SetParameter(steps, 0.2, true);
    {
        // Marks this thread as the audio thread until the block ends, so the two writes inside
        // take the path without preparation.
        const ZpAudioThreadScope audio;
        plugin->SetParameter(steps, 0.8);
        plugin->SetParameterIfChanged(steps, 0.4);
    }
    EXPECT_TRUE(log.empty());
    // The unannounced writes still took effect: the last one, 0.4, gives 1 + 0.4 * 15 = 7.
    EXPECT_EQ(product.mRecords[ZpTestProduct::kSteps].mInteger.mValue.Load(), 7);
}

TEST(ZpAudioEffectPluginToAudioPluginAdapter, SelectParameterRunsTheChooser)
{
    auto plugin = MakePlugin();
    EXPECT_EQ(plugin->SelectParameter(nullptr, 0), -1) << "no window system";
    // The runner is static and outlasts this plugin, so it is set back to null after the call to
    // keep it out of later tests.
    ZpStringListBoxWithTreeWindow::SetModalRunner(&ChooseParameterOne);
    EXPECT_EQ(plugin->SelectParameter(nullptr, 0), 1);
    ZpStringListBoxWithTreeWindow::SetModalRunner(nullptr);
    EXPECT_EQ(sChooserEntries, plugin->GetTotalParameterCount());
    // The callback selects value 1, which needs at least two entries to be a real choice.
    EXPECT_GT(sChooserEntries, 1);
}
