/*
 * Runs the online preset exchange and the note forms against a server on the loopback address,
 * then checks both the file left on disk and what the server says it received. The suite shares
 * one server and its port; a test without a server is skipped, or fails if an outside one was
 * announced. A test writes the local file, tells the server what to offer, runs the exchange in a
 * chosen server mode and reads the file again. Requests such as "/form" and "/upload" ask the
 * server for what it last got, so they have to follow the call they judge. The dates table at the
 * end needs no server.
 */
#include "zp_preset_test_support.h"

#include "plugin/editor/presets/zp_preset_exchange.h"

#include "gui/controls/zp_edit.h"
#include "gui/lists/dialogs/zp_note_windows.h"
#include "gui/window/zp_windows.h"
#include "io/zp_http_stream.h"
#include "plugin/editor/zp_editor_prompts.h"
#include "plugin/editor/zp_settings_window.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// The loopback exchange server (tests/data/plugin/editor/preset_exchange_server.py). Natively the
// suite starts it; under Wine a CTest fixture has started it and ZP_PRESET_EXCHANGE_PORT names
// its port file.
class PresetExchange : public ZpPresetFolderFixture
{
protected:
    // Runs once before the tests of the suite. A port of 0 means "no server", and sExternal tells
    // SetUp whether that is a failure or a reason to skip.
    static void SetUpTestSuite()
    {
        // With an announced server no process is started and sServer stays null, so
        // TearDownTestSuite leaves that server running.
        if (const char* file = std::getenv("ZP_PRESET_EXCHANGE_PORT"))
        {
            FILE* ports = fopen(file, "r");
            if (ports == nullptr || fscanf(ports, "%d", &sPort) != 1)
                sPort = 0;
            if (ports != nullptr)
                fclose(ports);
            sExternal = true;
            return;
        }
#ifndef _WIN32
        // Checks that python3 runs and has its zlib module. If not, the port stays 0 and the tests
        // are skipped.
        if (std::system("python3 -c 'import zlib' >/dev/null 2>&1") != 0)
            return;
        const char* data = std::getenv("ZP_TEST_DATA");
        const std::string script = std::string(data != nullptr ? data : "tests/data") +
                                   "/plugin/editor/preset_exchange_server.py";
        // The pipe carries the server's output. fscanf waits until the server has printed its
        // port, so no test can run before the port is known.
        sServer = popen(("python3 '" + script + "'").c_str(), "r");
        if (sServer == nullptr || fscanf(sServer, "%d", &sPort) != 1)
            sPort = 0;
#endif
    }
    static void TearDownTestSuite()
    {
        if (sServer == nullptr)
            return;
        // The server must be told to quit first, because pclose waits for the process to end. A
        // failed request is swallowed so that the pipe is still closed.
        try
        {
            Request("/quit", nullptr);
        }
        catch (const ZpException&)
        {
        }
#ifndef _WIN32
        pclose(sServer);
#endif
        sServer = nullptr;
    }
    void SetUp() override
    {
        // The base class goes first, and this class then adds its settings. A failed assertion or
        // a skip in SetUp keeps the test body from running, so the tests can rely on sPort.
        ZpPresetFolderFixture::SetUp();
        if (sExternal)
            ASSERT_NE(sPort, 0) << "no port in " << std::getenv("ZP_PRESET_EXCHANGE_PORT");
        else if (sPort == 0)
            GTEST_SKIP() << "python3 not available for the loopback server";
        mSettings.mEnabled = true;
        // Starting values for each test: 1 s for the timeout within 5 s for the whole run. Tests
        // about time set their own.
        mSettings.mTimeoutMs = 1000;
        mSettings.mDeadlineMs = 5000;
    }
    // Talks to the server directly, beside the code under test, and returns the whole reply. Null
    // fields send a request without a form. It is static because TearDownTestSuite needs it when
    // no fixture object exists.
    static std::string Request(const char* path, const ZpAttributeList* fields)
    {
        ZpHTTPStream http;
        http.SetTimeout(5000);
        http.PreparePost("127.0.0.1", path, fields, uint16_t(sPort));
        http.SendRequest(0);
        std::string body;
        char buffer[4096];
        int32_t n;
        // Read fills at most one buffer, so the loop goes on until it returns 0 or less; a reply
        // may arrive in several pieces.
        while ((n = http.Read(buffer, int32_t(sizeof(buffer)))) > 0)
            body.append(buffer, size_t(n));
        return body;
    }
    // Stores the document the server will hand out for the id "Test", the same id that Exchange
    // passes.
    static void Offer(const std::string& xml)
    {
        ZpAttributeList fields;
        fields.Add(new ZpAttribute{"id", "Test"});
        fields.Add(new ZpAttribute{"xml", ZpString::FromUTF8(xml)});
        Request("/set", &fields);
    }
    // The mode becomes the first part of the path, and the server picks its behaviour from it:
    // "ok" answers properly, "truncated" or "stall" misbehave. One server can so serve all the
    // cases.
    static std::string Address(const char* mode)
    {
        return "http://127.0.0.1:" + std::to_string(sPort) + "/" + mode + "/zponlinepresetexchange.php";
    }
    ZpPresetExchangeResult Exchange(const char* mode, bool consent = false)
    {
        return ZpExchangePresetsOnline(mPath, "Testpresets", "Test", ZpString::FromUTF8(Address(mode)), mSettings,
                                       consent, mProgress);
    }
    // The server answers "none" when the last exchange uploaded nothing.
    static std::string Uploaded() { return Request("/upload?id=Test", nullptr); }
    // Loads the file anew on each call, so it shows what was saved and not what the exchange held
    // in memory. A missing attribute reads as "(none)", which keeps it apart from an empty one.
    std::string Attribute(const char* name) const
    {
        return Reload()->GetRoot()->GetAttribute(name, "(none)").ToUTF8String();
    }
    // Gives "name#index" for each preset in document order, as in "Mine#0"; a "-" after the #
    // means that the preset carries no ExchangeIndex.
    std::vector<std::string> PresetNames() const
    {
        auto document = Reload();
        std::vector<ZpXmlItem*> presets;
        ZpCollectPresetElements(document->GetRoot(), presets);
        std::vector<std::string> names;
        for (ZpXmlItem* preset : presets)
            names.push_back(preset->GetAttribute("name", "?").ToUTF8String() + "#" +
                            preset->GetAttribute("ExchangeIndex", "-").ToUTF8String());
        return names;
    }

    ZpPresetExchangeSettings mSettings;
    // Not owned: tests point it at a local object. A new fixture object is made for each test, so
    // the pointer does not reach the next one.
    ZpPresetExchangeProgress* mProgress = nullptr;
    // Static, as the server outlives the single tests and its port is needed by all of them.
    static FILE* sServer;
    static bool sExternal;
    static int sPort;
};

FILE* PresetExchange::sServer = nullptr;
bool PresetExchange::sExternal = false;
int PresetExchange::sPort = 0;

class CountingProgress : public ZpPresetExchangeProgress
{
public:
    bool Report(const ZpString& line, int32_t stage) override
    {
        lines.push_back(line.ToUTF8String());
        maxStage = std::max(maxStage, stage);
        // Returning false asks for a cancel, and the call numbered cancelAt is the first to do so:
        // with 1 the very first report cancels. The default of 1 << 30 is out of reach for these
        // runs.
        return ++calls < cancelAt;
    }
    std::vector<std::string> lines;
    int32_t calls = 0;
    int32_t cancelAt = 1 << 30;
    // Starts below 0 so that even a run that got no further than stage 0 can be told from one that
    // reported nothing.
    int32_t maxStage = -1;
};

using Kind = ZpPresetExchangeResult::Kind;

} // namespace

// The root's ExchangeIndex is the first index not yet seen. With 5 stored, "Seen" (4) is old while
// "L2" (5) is new. The highest index offered is 9, so 10 is stored, and 10 is also the mark given
// to the presets added.
TEST_F(PresetExchange, FullCycleMergesUploadsMarksAndRemembers)
{
    WriteFile(mPath, "<Testpresets ExchangeIndex=\"5\"><preset name=\"Mine\" value=\"1\"/>"
                     "<preset name=\"Preset 3\"/><Directory Name=\"Bass\"><preset name=\"Fat\"/></Directory>"
                     "<preset name=\"Old\" ExchangeIndex=\"2\"/></Testpresets>");
    Offer("<presets><preset name=\"mine\" ExchangeIndex=\"7\"/><preset name=\"New\" ExchangeIndex=\"9\"/>"
          "<preset name=\"Seen\" ExchangeIndex=\"4\"/><preset name=\"NoIndex\"/>"
          "<Directory Name=\"bass\"><preset name=\"Deep\" ExchangeIndex=\"6\"/></Directory>"
          "<Directory Name=\"Lead\"><preset name=\"L1\" ExchangeIndex=\"8\"/><Directory Name=\"In\">"
          "<preset name=\"L2\" ExchangeIndex=\"5\"/></Directory></Directory>"
          "<Directory><preset name=\"Hidden\" ExchangeIndex=\"9\"/></Directory></presets>");
    CountingProgress progress;
    mProgress = &progress;
    const ZpPresetExchangeResult result = Exchange("ok");
    ASSERT_EQ(result.mKind, Kind::kDone);
    // New, Deep, L1 and L2; not "mine" (same name ignoring case), not the ones seen before, not the
    // nameless folder's.
    EXPECT_EQ(result.mAdded, 4);
    EXPECT_EQ(Attribute("ExchangeIndex"), "10");
    ZpDateTime last;
    EXPECT_NO_THROW(last.Parse(ZpString::FromUTF8(Attribute("LastOnlineExchange"))));
    // "Deep" lands behind "Fat" because the offered folder "bass" is matched with the local "Bass"
    // ignoring case; "Lead" has no counterpart and comes at the end with its inner folder. Local
    // presets without a mark get 0, even "Preset 3", which is held back from the upload, and "Old"
    // keeps its 2.
    const std::vector<std::string> expected = {"Mine#0", "Preset 3#0", "Fat#0", "Deep#10", "Old#2",
                                               "New#10", "L1#10", "L2#10"};
    EXPECT_EQ(PresetNames(), expected);
    // The upload: the local presets never offered, without default names; the form as sent.
    const std::string uploaded = Uploaded();
    EXPECT_NE(uploaded.find("name=\"Mine\""), std::string::npos) << uploaded;
    EXPECT_NE(uploaded.find("name=\"Fat\""), std::string::npos) << uploaded;
    EXPECT_EQ(uploaded.find("Preset 3"), std::string::npos) << uploaded;
    // "Old" already carries an index and "New" has just come from the server, so neither is sent.
    EXPECT_EQ(uploaded.find("Old"), std::string::npos) << uploaded;
    EXPECT_EQ(uploaded.find("New"), std::string::npos) << uploaded;
    EXPECT_EQ(Request("/form", nullptr), "id=Test\ncmd=send\n");
    EXPECT_EQ(progress.lines.front(), "Searching for internet connection for online preset exchange");
    EXPECT_EQ(progress.maxStage, 5);

    // The next run uploads nothing (everything is marked) and adds nothing.
    Offer("<presets><preset name=\"New\" ExchangeIndex=\"9\"/></presets>");
    const ZpPresetExchangeResult again = Exchange("ok");
    EXPECT_EQ(again.mAdded, 0);
    EXPECT_EQ(Uploaded(), "none");
    EXPECT_EQ(Attribute("ExchangeIndex"), "10");
}

TEST_F(PresetExchange, PlainHexDownloadAndHugeIndexesAreHandled)
{
    // The stored value is the highest index plus one, which sets the limit. 2147483647 + 1 would
    // not fit a signed 32-bit number, so "A" counts as having no index; "B" gives 2147483646 + 1 =
    // 2147483647, which just fits. "12abc" is not read as 12. That leaves "B" as the one preset
    // added.
    Offer("<presets><preset name=\"A\" ExchangeIndex=\"2147483647\"/><preset name=\"B\" ExchangeIndex=\"2147483646\"/>"
          "<preset name=\"C\" ExchangeIndex=\"12abc\"/></presets>");
    const ZpPresetExchangeResult result = Exchange("plainhex");
    ASSERT_EQ(result.mKind, Kind::kDone);
    // Indexes that do not fit count as missing; the top stays representable.
    EXPECT_EQ(Attribute("ExchangeIndex"), "2147483647");
    EXPECT_EQ(result.mAdded, 1);
}

TEST_F(PresetExchange, ServerFailuresThrowKeepPresetsAndRememberTheAttempt)
{
    const std::string local = "<Testpresets ExchangeIndex=\"3\"><preset name=\"Keep\" ExchangeIndex=\"0\"/></Testpresets>";
    // Caps a reply at 1 << 20 = 1,048,576 bytes for this test.
    mSettings.mMaxReplyBytes = 1 << 20;
    struct Case
    {
        const char* mode;
        const char* offer;
    } cases[] = {
        {"5xx", nullptr},       {"empty", nullptr},    {"truncated", nullptr}, {"oversized", nullptr},
        {"bomb", nullptr},      {"blackhole", nullptr},
        {"ok", "<presets><preset ExchangeIndex=\"9\"/></presets>"},
        {"ok", "<presets/>"},
        {"ok", "<presets>"},
    };
    for (const Case& c : cases)
    {
        // Written afresh in each round. The date saved by the round before would otherwise satisfy
        // the LastOnlineExchange check below.
        WriteFile(mPath, local);
        if (c.offer != nullptr)
            Offer(c.offer);
        const auto start = std::chrono::steady_clock::now();
        try
        {
            Exchange(c.mode);
            ADD_FAILURE() << c.mode << " did not throw";
        }
        catch (const ZpException& e)
        {
            EXPECT_EQ(e.GetMessage().ToUTF8String(), "Could not access the preset exchange server.") << c.mode;
        }
        // Four seconds is less than the 5 s deadline of the whole run, so a server that never
        // answers has to be given up through the 1 s timeout.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4)) << c.mode;
        EXPECT_EQ(PresetNames(), std::vector<std::string>{"Keep#0"}) << c.mode;
        EXPECT_EQ(Attribute("ExchangeIndex"), "3") << c.mode;
        // The failed attempt is dated in the file, while the presets and the index stay as they
        // were.
        EXPECT_NE(Attribute("LastOnlineExchange"), "(none)") << c.mode;
    }
    // Refused connection.
    WriteFile(mPath, local);
    // The reference here is a port where no server is expected to listen, so the connection itself
    // fails before any reply.
    EXPECT_THROW(ZpExchangePresetsOnline(mPath, "Testpresets", "Test", "http://127.0.0.1:1/zponlinepresetexchange.php",
                                         mSettings, false, nullptr),
                 ZpException);
    EXPECT_EQ(PresetNames(), std::vector<std::string>{"Keep#0"});
}

// Here the download succeeds and the upload is turned down. The file must then be the same byte
// for byte, without the merged "New" and without a date for the attempt. "Mine" stays unmarked on
// disk and so can still be sent by a later run.
TEST_F(PresetExchange, RefusedUploadSavesNothing)
{
    const std::string local = "<Testpresets><preset name=\"Mine\"/></Testpresets>";
    WriteFile(mPath, local);
    Offer("<presets><preset name=\"New\" ExchangeIndex=\"1\"/></presets>");
    EXPECT_THROW(Exchange("refuse"), ZpException);
    EXPECT_EQ(ReadFile(mPath), local);
}

TEST_F(PresetExchange, OptInDamagedFileAndCancelLeaveEverythingAlone)
{
    Offer("<presets><preset name=\"New\" ExchangeIndex=\"1\"/></presets>");
    mSettings.mEnabled = false;
    ZpAttributeList marker;
    marker.Add(new ZpAttribute{"id", "marker"});
    // Plants a known form on the server. If the disabled exchange sent anything, the "/form"
    // request further down would return that instead of the marker; looking at the local file
    // alone could not prove it.
    Request("/marker/zponlinepresetexchange.php", &marker);
    EXPECT_EQ(Exchange("ok").mKind, Kind::kNotEnabled);
    EXPECT_FALSE(ZpPathExists(mPath));
    EXPECT_EQ(Request("/form", nullptr), "id=marker\n") << "nothing was sent";
    // "Exchange now!" is consent enough.
    EXPECT_EQ(Exchange("ok", true).mAdded, 1);

    mSettings.mEnabled = true;
    // The text breaks off inside a tag. The run has to stop without saving, as a save would
    // replace what the user might still recover from the file.
    const std::string damaged = "<Testpresets><preset name=\"x\"";
    WriteFile(mPath, damaged);
    EXPECT_EQ(Exchange("ok").mKind, Kind::kDamagedFile);
    EXPECT_EQ(ReadFile(mPath), damaged);

    const std::string local = "<Testpresets><preset name=\"Mine\"/></Testpresets>";
    // Cancels at each of the first four reports in turn. Wherever the run stops, the file keeps
    // its exact bytes, so not even the attempt is dated. mProgress is set again in each round
    // because the object of the round before is gone.
    for (int32_t cancelAt : {1, 2, 3, 4})
    {
        WriteFile(mPath, local);
        CountingProgress progress;
        progress.cancelAt = cancelAt;
        mProgress = &progress;
        EXPECT_EQ(Exchange("ok").mKind, Kind::kCancelled) << cancelAt;
        EXPECT_EQ(ReadFile(mPath), local) << cancelAt;
    }
}

TEST_F(PresetExchange, NoteFormAndHashAreCheckedByTheServer)
{
    const std::string address = "http://127.0.0.1:" + std::to_string(sPort) + "/note/submitnoteprog.php";
    ZpNoteSettings settings;
    settings.mCheckMultiplier = 7919;
    settings.mPersonalConfirmed = true;
    const ZpString subject = ZpNoteSubject("ZpEqualizer");
    EXPECT_EQ(subject.ToUTF8String(), "ZPEQUALIZER (PROG)");
    // The check text depends on the year, and the server tests the hash made with it, so the
    // current UTC year goes in here. The failing case below uses a fixed one.
    const ZpString check = ZpMakeSubmissionCheckText(settings.mCheckMultiplier, ZpDateTime::NowUTC().mYear);
    // The text contains '&', '=', a blank and a two-byte UTF-8 character. If one were sent without
    // escaping, the server would see other fields or another text.
    EXPECT_NO_THROW(ZpSubmitNote(ZpString::FromUTF8(address), subject, check, ZpString::FromUTF8("a&b=c d\xc3\xa9"),
                                 "me@example.org", settings));
    const std::string form = Request("/form", nullptr);
    const std::string fields = "email=me@example.org\ntext=a&b=c d\xc3\xa9\nsubject=ZPEQUALIZER (PROG)\nhash=";
    EXPECT_EQ(form.substr(0, fields.size()), fields);
    // Beyond the known fields there are 33 characters: a hash of 32 and the end of its line.
    EXPECT_EQ(form.size(), fields.size() + 33) << form;
    EXPECT_NO_THROW(ZpSubmitNote(ZpString::FromUTF8(address), subject, check, "note", "", settings));
    // A wrong check text: the server's answer, as plain capped text.
    try
    {
        // With a multiplier of 1 the check text is plain 2026, which does not match what the
        // server expects.
        ZpSubmitNote(ZpString::FromUTF8(address), subject, ZpMakeSubmissionCheckText(1, 2026), "note", "", settings);
        ADD_FAILURE() << "no error";
    }
    catch (const ZpException& e)
    {
        const std::string message = e.GetMessage().ToUTF8String();
        EXPECT_EQ(message.rfind("Bad hash <b> x", 0), 0u) << message;
        // The server's answer ends up in a message for the user, so its length is bounded however
        // long the reply is.
        EXPECT_LE(e.GetMessage().GetLength(), 303);
    }
    // An empty text is refused with an exception; an empty e-mail, as sent above, is not.
    EXPECT_THROW(ZpSubmitNote(ZpString::FromUTF8(address), subject, check, "", "me", settings), ZpException);
    // Without the user's consent the address stays home (and the hash leaves it out).
    settings.mPersonalConfirmed = false;
    EXPECT_NO_THROW(ZpSubmitNote(ZpString::FromUTF8(address), subject, check, "note", "me@example.org", settings));
    EXPECT_EQ(Request("/form", nullptr).rfind("email=\ntext=note\n", 0), 0u);

    // A preset: the document as hexadecimal text, the author's details only with consent.
    ZpXmlItem document("Presets");
    // The name holds a character outside ASCII, so the hex text below also proves that the
    // document was written as UTF-8.
    document.AddSubItem("preset")->SetAttribute("name", ZpString::FromUTF8("Gr\xc3\xbcn"));
    const ZpNoteAuthor author{"Ann", "ann@example.org", "example.org", "Warm"};
    // Both values go through the same checks. Without consent the name, e-mail and web lines are
    // missing from the text, but the notes stay, since they belong to the preset and not to the
    // person.
    for (bool confirmed : {false, true})
    {
        settings.mPersonalConfirmed = confirmed;
        EXPECT_NO_THROW(ZpSubmitPreset(document, ZpString::FromUTF8(address), "ZPEQUALIZER (PRESET)", check,
                                       "Gruen.zppreset", author, settings));
        const std::string sent = Request("/form", nullptr);
        const std::string text = confirmed ? "text=TESTING PRESET\nName: Ann\nE-mail: ann@example.org\n"
                                             "WWW: example.org\nNotes: Warm\n"
                                           : "text=TESTING PRESET\nNotes: Warm\n";
        EXPECT_NE(sent.find(text), std::string::npos) << sent;
        // Comparing with confirmed tests both directions: the address has to be there with consent
        // and has to be absent without it.
        EXPECT_EQ(sent.find("email=ann@example.org") != std::string::npos, confirmed) << sent;
        EXPECT_NE(sent.find("attachementname=Gruen.zppreset\n"), std::string::npos) << sent;
        const size_t at = sent.find("attachementhex=");
        ASSERT_NE(at, std::string::npos) << sent;
        // The label "attachementhex=" is 15 characters long, so the value starts at + 15 and runs
        // to the end of that line.
        const std::string hex = sent.substr(at + 15, sent.find('\n', at) - at - 15);
        std::string xml;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            xml += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        EXPECT_NE(xml.find("encoding=\"utf-8\""), std::string::npos) << xml;
        EXPECT_NE(xml.find("<preset name=\"Gr\xc3\xbcn\"/>"), std::string::npos) << xml;
    }
    ZpXmlItem authorElement("Author");
    // An empty field leaves no attribute behind, so a reader can tell "not given" by its absence.
    // The notes become the element's value and not an attribute.
    ZpStoreNoteAuthor({"Ann", "", "example.org", "Warm"}, authorElement);
    EXPECT_EQ(authorElement.GetAttribute("Name", "-").ToUTF8String(), "Ann");
    EXPECT_FALSE(authorElement.HasAttribute("Email"));
    EXPECT_EQ(authorElement.GetValue().ToUTF8String(), "Warm");

    // Signed 32-bit arithmetic.
    EXPECT_EQ(ZpMakeSubmissionCheckText(2000000, 2026).ToUTF8String(), std::to_string(int32_t(uint32_t(2026u * 2000000u))));
}

// Servers that trickle, send 1-byte chunks or stall: the run ends at its deadline (the progress
// hears of every byte meanwhile, so a window can take Cancel), or within a second of the cancel
// flag that another thread sets; nothing of the local file changes but the attempt.
TEST_F(PresetExchange, SlowServersEndAtTheDeadlineOrOnCancel)
{
    using Clock = std::chrono::steady_clock;
    const std::string local = "<Testpresets ExchangeIndex=\"3\"><preset name=\"Keep\" ExchangeIndex=\"0\"/></Testpresets>";
    mSettings.mTimeoutMs = 1000;
    // The deadline covers the run as a whole. A server that keeps sending a few bytes does not run
    // into the 1 s timeout, so the deadline has to end it.
    mSettings.mDeadlineMs = 2000;
    for (const char* mode : {"trickle", "slowchunk", "stall"})
    {
        WriteFile(mPath, local);
        CountingProgress progress;
        mProgress = &progress;
        const auto start = Clock::now();
        try
        {
            Exchange(mode);
            ADD_FAILURE() << mode << " did not throw";
        }
        catch (const ZpException& e)
        {
            EXPECT_EQ(e.GetMessage().ToUTF8String(), "Could not access the preset exchange server.") << mode;
        }
        // The deadline is 2 s; without it these replies take 20 s and more. The rest is slack for a
        // loaded machine (3.9 s once, under ThreadSanitizer beside the other suites).
        const auto took = Clock::now() - start;
        EXPECT_LT(took, std::chrono::milliseconds(6000)) << mode;
        // "stall" is left out because a server that stops sending gives the progress little to
        // report.
        if (std::string(mode) != "stall")
        {
            EXPECT_GE(progress.calls, 5) << mode << ": the progress hears of the bytes as they come";
        }
        EXPECT_EQ(PresetNames(), std::vector<std::string>{"Keep#0"}) << mode;
    }

    // Timeout and deadline are both raised to 30 s so that neither can end the run within the 4 s
    // allowed below; the flag is then the one thing that can.
    mSettings.mDeadlineMs = 30000;
    mSettings.mTimeoutMs = 30000;
    for (const char* mode : {"trickle", "stall"})
    {
        WriteFile(mPath, local);
        // Atomic because another thread writes it while the exchange reads it. The settings hold
        // its address, so it has to live until Exchange has returned and the thread is joined.
        std::atomic<bool> cancel{false};
        mSettings.mCancel = &cancel;
        // Without a progress object the run cannot learn of the cancel through Report; the flag
        // has to be enough.
        mProgress = nullptr;
        std::thread user([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            cancel = true;
        });
        const auto start = Clock::now();
        // A cancel is a result and not an exception, unlike the deadline above. It also leaves no
        // date of the attempt in the file.
        EXPECT_EQ(Exchange(mode).mKind, Kind::kCancelled) << mode;
        // Cancelled after 0.5 s, where the deadline would end it after 30 s.
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(4000)) << mode;
        // Must come before the end of the round: destroying a thread that is not joined ends the
        // program, and the thread still refers to cancel.
        user.join();
        EXPECT_EQ(ReadFile(mPath), local) << mode << ": a cancelled run saves nothing";
    }
}

// A refusal with a reason in its body: the reason is the message, as plain text.
TEST_F(PresetExchange, ANoteRefusedWithAReasonShowsTheReason)
{
    const std::string address = "http://127.0.0.1:" + std::to_string(sPort) + "/reason/submitnoteprog.php";
    ZpNoteSettings settings;
    try
    {
        ZpSubmitNote(ZpString::FromUTF8(address), ZpNoteSubject("ZpEqualizer"), "1", "note", "", settings);
        ADD_FAILURE() << "no error";
    }
    catch (const ZpException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8String(), "Notes from this address are  blocked.");
    }
}

// "Contact support": the address typed in the form goes along (the user wrote it to be answered),
// with the hash over it; an empty field stays empty.
TEST_F(PresetExchange, TheContactFormSendsTheAddressTheUserTyped)
{
    struct FormPrompts : ZpEditorPrompts
    {
        // Takes the place of the user: fills in the form and returns 1, on which the note is sent.
        // The cast to a reference throws if a window other than the note form is opened.
        int32_t RunModal(ZpControl& window, ZpControl*) override
        {
            auto& form = dynamic_cast<ZpNoteWindow&>(window);
            form.GetEmailEdit()->SetText(ZpString::FromUTF8(email));
            form.GetTextEdit()->SetText("Hello");
            return 1;
        }
        // Messages are collected instead of shown, so the test does not wait for a click and can
        // check how the sending ended.
        void Inform(const ZpString& text, ZpControl*) override { told.push_back(text.ToUTF8String()); }
        void Error(const ZpString& text, ZpControl*) override { errors.push_back(text.ToUTF8String()); }
        std::string email;
        std::vector<std::string> told, errors;
    } prompts;
    // The window list, the prompts and the maker site are global. They are set here for the test
    // and put back at its end.
    ZpSetWindows(nullptr);
    auto* windows = new ZpWindows(nullptr, nullptr);
    ZpSetWindows(windows);
    ZpSetEditorPrompts(&prompts);
    // A copy of the whole site, of which just host and port are changed, so that the form goes to
    // the loopback server and the other values stay in use.
    const ZpMakerSite saved = ZpGetMakerSite();
    ZpMakerSite site = saved;
    site.mHost = "127.0.0.1";
    site.mPort = uint16_t(sPort);
    ZpSetMakerSite(site);
    for (const char* email : {"me@example.org", ""})
    {
        prompts.email = email;
        // Cleared in each round because one message is expected per sending. The errors are kept,
        // so one from the first round would fail the second as well.
        prompts.told.clear();
        ZpContactSupport("ZpEqualizer", nullptr);
        // The server checks the hash over the address it receives.
        EXPECT_EQ(prompts.errors, std::vector<std::string>{}) << email;
        EXPECT_EQ(prompts.told.size(), 1u) << email;
        EXPECT_EQ(Request("/form", nullptr).rfind("email=" + std::string(email) + "\ntext=Hello\n", 0), 0u) << email;
    }
    ZpSetMakerSite(saved);
    ZpSetEditorPrompts(nullptr);
    // The global pointer is reset before the object is deleted, so nothing can reach the dead
    // windows through it.
    ZpSetWindows(nullptr);
    delete windows;
}

// With an interval of 7 days the exact boundary is not yet due: from noon on the 27th, noon on the
// 20th is still in time and one second earlier is due. A date that cannot be read, does not exist
// or lies in the future makes the exchange due and is removed from the root. Otherwise a date far
// ahead would hold the exchange back until then.
TEST(PresetExchangeDue, LastExchangeDatesAsTable)
{
    ZpDateTime now;
    now.Parse("2026-12-27 12:00:00");
    struct Case
    {
        const char* last;
        bool due;
        bool kept;
    } cases[] = {
        {"2026-12-20 12:00:00", false, true}, {"2026-12-20 11:59:59", true, true}, {"2026-12-27 11:00:00", false, true},
        {"yesterday", true, false},           {"2027-01-01 00:00:00", true, false}, {"2026-13-40 00:00:00", true, false},
        {nullptr, true, false},
    };
    for (const Case& c : cases)
    {
        ZpXmlItem root("r");
        // The null row leaves the attribute out altogether, as in a file that has not been
        // exchanged yet; that is due at once.
        if (c.last != nullptr)
            root.SetAttribute("LastOnlineExchange", c.last);
        EXPECT_EQ(ZpIsPresetExchangeDue(root, 7, now), c.due) << (c.last ? c.last : "none");
        // Asking whether an exchange is due can change the element, so the attribute is checked
        // after the call.
        EXPECT_EQ(root.HasAttribute("LastOnlineExchange"), c.kept) << (c.last ? c.last : "none");
    }
}
