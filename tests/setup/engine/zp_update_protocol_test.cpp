/*
 * Exercises update and installer download code against a scripted HTTP server on the loopback,
 * plus a few checks that need no server. UpdateServer finds the server's port and keeps it in
 * statics that its derived fixtures share. UpdateTarget adds an installation on disk with its log,
 * and Mirrors adds a download definition and a target file. Most tests run a call through
 * Message(), which turns a ZpException into comparable text, then look at the files, the log or
 * the requests the server recorded. Time-outs and the retry budget are process-wide, so a test
 * that shortens them has to put them back.
 */
#include "setup/engine/zp_update_protocol.h"

#include "core/zp_exception.h"
#include "io/zp_http_stream.h"
#include "setup/engine/zp_signature.h"
#include "setup/engine/zp_update_manager.h"
#include "core/zp_file_system.h"
#include "core/zp_path.h"
#include "setup/engine/zp_file_operations.h"
#include "setup/engine/zp_installation_log.h"
#include "setup/engine/zp_mirror_download.h"
#include "setup/engine/zp_uninstall.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <atomic>
#include <thread>

namespace
{

std::string U(const ZpString& s)
{
    return s.ToUTF8String();
}

// The scripted update server (tests/data/setup/update_test_server.py) on 127.0.0.1. Natively the
// suite starts it; under Wine a CTest fixture has, and ZP_UPDATE_TEST_PORTS names its ports file.
class UpdateServer : public testing::Test
{
protected:
    // GoogleTest runs this once for each suite, so UpdateServer, UpdateTarget and Mirrors each get
    // their own server process when it is started here. The script's first output must be its
    // port: fscanf waits for that number, which also means that no request is sent before the
    // server has announced itself. A port of 0 afterwards stands for "no server", and SetUp() acts
    // on it.
    static void SetUpTestSuite()
    {
        if (const char* file = std::getenv("ZP_UPDATE_TEST_PORTS"))
        {
            // Set before the ports file is opened, so that an unreadable file counts as a broken
            // fixture and not as a machine without Python.
            sExternal = true;
            FILE* ports = fopen(file, "r");
            if (ports == nullptr || fscanf(ports, "%d", &sPort) != 1)
                sPort = 0;
            if (ports != nullptr)
                fclose(ports);
            return;
        }
#ifdef _WIN32
        // Under Wine the fixture's server is the only one.
        sServer = nullptr;
#else
        // An empty Python program is run first, because popen() starts a shell and succeeds even
        // when the shell then finds no python3. Returning here leaves sPort at 0 and sServer null.
        if (std::system("python3 -c '' >/dev/null 2>&1") != 0)
            return;
        const char* data = std::getenv("ZP_TEST_DATA");
        const std::string script = std::string(data != nullptr ? data : "tests/data") + "/setup/update_test_server.py";
        sServer = popen(("python3 '" + script + "'").c_str(), "r");
        if (sServer == nullptr || fscanf(sServer, "%d", &sPort) != 1)
            sPort = 0;
#endif
    }
    static void TearDownTestSuite()
    {
#ifndef _WIN32
        // Null for an external server too, so a server that this process did not start is left
        // running.
        if (sServer == nullptr)
            return;
        // pclose() waits for the child to exit, so the script is asked to quit first; otherwise
        // the wait would last as long as the script goes on serving. An exception is dropped,
        // since the server may end before it has answered completely.
        if (sPort != 0)
        {
            try
            {
                ZpHTTPStream http;
                http.PrepareGet("127.0.0.1", "/quit", nullptr, uint16_t(sPort));
                http.SendRequest(0);
            }
            catch (const ZpException&)
            {
            }
        }
        pclose(sServer);
        sServer = nullptr;
#endif
    }
    // Without a port the two ways of starting differ: an external server that was promised is a
    // failure, while a lacking local Python only skips the test. Reading the log at the end
    // empties it, so a test sees just its own requests.
    void SetUp() override
    {
        if (sExternal)
            ASSERT_NE(sPort, 0) << "no port in " << std::getenv("ZP_UPDATE_TEST_PORTS");
        else if (sPort == 0)
            GTEST_SKIP() << "python3 not available for the local server";
        requestLog();
    }

    static ZpUpdateServer server(const std::string& dir)
    {
        ZpXmlItem log("setup");
        log.SetAttribute("updateaddress", ZpString::FromUTF8("127.0.0.1:" + std::to_string(sPort) + dir));
        return ZpGetUpdateServer(log);
    }
    // The request heads the server received since the last call, separated by "\n--\n".
    static std::string requestLog() { return get("/log"); }
    // The server's publisher key.
    static ZpString publicKey() { return ZpString::FromUTF8(get("/publickey")); }
    // Reads in pieces of up to 512 bytes until Read() returns 0 or less. The bytes are appended by
    // count, not as a C string, so binary replies such as the mirrors' raw file keep their zero
    // bytes.
    static std::string get(const char* path)
    {
        ZpHTTPStream http;
        http.PrepareGet("127.0.0.1", path, nullptr, uint16_t(sPort));
        http.SendRequest(0);
        std::string out;
        char buffer[512];
        int32_t n;
        while ((n = http.Read(buffer, int32_t(sizeof(buffer)))) > 0)
            out.append(buffer, size_t(n));
        return out;
    }
    static std::string host() { return "Host: 127.0.0.1:" + std::to_string(sPort); }

    // The pipe to the script that SetUpTestSuite() started; null if the server is external or was
    // not started.
    static FILE* sServer;
    static bool sExternal;
    static int sPort;
};

FILE* UpdateServer::sServer = nullptr;
bool UpdateServer::sExternal = false;
int UpdateServer::sPort = 0;

// Lets a table state success and failure in the same column: a call that returns gives "no error".
// Only ZpException is turned into text; another exception type passes through and fails the test.
template <class Action>
std::string Message(Action action)
{
    try
    {
        action();
    }
    catch (const ZpException& e)
    {
        return U(e.GetMessage());
    }
    return "no error";
}

} // namespace

// The directory of the address ends in exactly one slash before the "?", whether it was written
// with a slash, without one, or left out. The port is 80 unless the address names one.
TEST(UpdateProtocol, ServerAddressFromTheLog)
{
    struct Case
    {
        const char* address;
        const char* host;
        const char* prefix;
        int port;
    };
    const Case cases[] = {
        {"updates.example.org/updates", "updates.example.org", "/updates/?", 80},
        {"updates.example.org/updates/", "updates.example.org", "/updates/?", 80},
        {"updates.example.org", "updates.example.org", "/?", 80},
        {"127.0.0.1:8080/dir", "127.0.0.1", "/dir/?", 8080},
    };
    for (const Case& c : cases)
    {
        ZpXmlItem log("setup");
        log.SetAttribute("updateaddress", c.address);
        // An id is present as well, to show that the address wins: none of the expected prefixes
        // has a "name=" field.
        log.SetAttribute("id", "ignored");
        const ZpUpdateServer server = ZpGetUpdateServer(log);
        EXPECT_EQ(U(server.host), c.host) << c.address;
        EXPECT_EQ(U(server.prefix), c.prefix) << c.address;
        EXPECT_EQ(server.port, c.port) << c.address;
    }

    // The bundle id goes into the query encoded, so that it cannot add fields of its own.
    ZpXmlItem log("setup");
    // Without an address the id selects the default host. The prefix then ends in "&" instead of
    // "?", because it already carries a field and the request text, such as "op=getindex", is
    // appended to it directly.
    log.SetAttribute("id", "bundle&op=x y");
    const ZpUpdateServer server = ZpGetUpdateServer(log);
    EXPECT_EQ(U(server.host), kZpUpdateServerHost);
    EXPECT_EQ(server.port, 80);
    EXPECT_EQ(U(server.prefix), "/downloadupdate/?name=bundle%26op%3Dx%20y&");

    // With neither an address nor an id there is nothing to ask, and the call must throw instead
    // of falling back to a default.
    ZpXmlItem bare("setup");
    EXPECT_EQ(Message([&] { ZpGetUpdateServer(bare); }), "Sorry. This software does not support automatic updates.");
}

// Only the last extension is cut: "pack one.v2.dat" becomes "pack one.v2", and the dot that stays
// is encoded as %2E. A name without a dot is used whole. Encoding "&" and "=" keeps a file name
// from turning the request into another operation.
TEST(UpdateProtocol, PackageRequestEncodesTheNameWithoutItsExtension)
{
    const std::pair<const char*, const char*> cases[] = {
        {"update.dat", "op=getupdate&updatename=update"},
        {"pack one.v2.dat", "op=getupdate&updatename=pack%20one%2Ev2"},
        {"a&op=getindex", "op=getupdate&updatename=a%26op%3Dgetindex"},
        {"noext", "op=getupdate&updatename=noext"},
    };
    for (const auto& [file, request] : cases)
    {
        ZpXmlItem entry("update");
        entry.SetAttribute("filename", file);
        EXPECT_EQ(U(ZpUpdatePackageRequest(entry)), request) << file;
    }
}

// The rows 256 and 65536 have zeros in their low 8 and 16 bits, so a kind narrowed to one or two
// bytes would be read as 0 and the add-on taken for an update.
TEST(UpdateProtocol, AnyNonZeroKindIsAnAddOn)
{
    const std::pair<const char*, bool> cases[] = {{"0", false}, {"1", true}, {"256", true}, {"-1", true},
                                                  {"65536", true}, {"", false}};
    for (const auto& [kind, addOn] : cases)
    {
        ZpXmlItem entry("update");
        // The attribute is set only for a text that is not empty, so that a row can also stand for
        // an entry that lacks it.
        if (kind[0] != 0)
            entry.SetAttribute("package", kind);
        EXPECT_EQ(ZpIsAddOnPackage(entry), addOn) << kind;
    }
}

TEST_F(UpdateServer, IndexRequestLinesAndSelection)
{
    ZpXmlItem index;
    const ZpString key = publicKey();
    // Empties the log again after the key was fetched, so that the comparison below sees the index
    // request and the signature request alone, in the order they were sent.
    requestLog();
    ZpRequestUpdateIndex(server("/dir"), key, index);
    // The heads as sent, CR LF line ends included (the log drops the last one).
    EXPECT_EQ(requestLog(), "GET /dir/?op=getindex HTTP/1.0\r\n" + host() + "\r\nConnection: Close\r\n--\n" +
                                "GET /dir/?op=getindexsignature HTTP/1.0\r\n" + host() + "\r\nConnection: Close\r");

    // The log is dated 2026-01-01 and already records an add-on of 2026-02-02. Against it the
    // index must yield one update and one add-on, delivered in separate lists.
    ZpXmlItem log("setup");
    log.SetAttribute("time", "2026-01-01 10:00:00");
    log.AddSubItem("package")->SetAttribute("time", "2026-02-02 02:02:02");
    std::vector<ZpXmlItem*> updates;
    std::vector<ZpXmlItem*> packages;
    ZpSelectUpdateEntries(index, log, updates, packages);
    // ASSERT and not EXPECT, because the next line indexes the vector and must not run on an empty
    // one.
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(U(updates[0]->GetAttribute("name", "")), "New");
    ASSERT_EQ(packages.size(), 1u);
    EXPECT_EQ(U(packages[0]->GetAttribute("name", "")), "Pack one");

    // The package with a blank in its file name.
    ZpMemoryStream body;
    ZpDownloadUpdatePackage(server("/dir"), *packages[0], body, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(body.GetData()), size_t(body.GetSize())), "PACK");
    EXPECT_EQ(requestLog(),
              "GET /dir/?op=getupdate&updatename=pack%20one HTTP/1.0\r\n" + host() + "\r\nConnection: Close\r");
}

TEST_F(UpdateServer, DownloadFailuresAreReported)
{
    const std::string notDownloaded = "Could not download a file from the update server.";
    const std::string damaged = "The update has not been downloaded correctly. Please try again.";
    const std::string unsigned_ = "The update index is not signed by the publisher. Nothing has been installed.";
    const std::string mismatch =
        "The update package does not match the publisher's signed index. Nothing has been installed.";
    const ZpString key = publicKey();
    ZpXmlItem index;
    // The accepted counterpart to the refusals below: five entries arrive, which shows that key
    // and signature do work together on this server.
    ZpRequestUpdateIndex(server("/r5"), key, index);
    EXPECT_EQ(index.GetSubItemCount(), 5);
    const std::pair<const char*, std::string> indexCases[] = {
        {"/r6", notDownloaded},
        {"/missing", notDownloaded},
        {"/notxml", "Could not connect the server. Please try again later."},
        // An index beyond 1 MiB is refused before it is read.
        {"/huge", "The reply of the update server is too large."},
        {"/tampered", unsigned_},
        {"/unsigned", unsigned_},
        {"/otherkey", unsigned_},
    };
    for (const auto& [dir, message] : indexCases)
    {
        // A new item for each directory, which must still be empty after the refusal: entries of
        // an index that failed its check must not reach the caller, even though an exception is
        // thrown.
        ZpXmlItem refused;
        EXPECT_EQ(Message([&] { ZpRequestUpdateIndex(server(dir), key, refused); }), message) << dir;
        EXPECT_EQ(refused.GetSubItemCount(), 0) << dir;
    }
    EXPECT_EQ(Message([&] { ZpRequestUpdateIndex(server("/dir"), ZpString(), index); }),
              "Updates cannot be verified: the installation has no publisher key.");

    // SHA-256 of "NEW!" (Python's hashlib).
    const char* newDigest = "775653072817f6d0c39da9f29b7747925c12b57a0dd5414463423915c3f07555";
    struct Case
    {
        const char* file;
        const char* size;
        const char* digest;
        const char* message;
    };
    // A wrong length is reported as a damaged download; only a body of the announced size gets the
    // message about the signed index. The last row repeats the digest in capitals, so the
    // comparison has to ignore case.
    const Case cases[] = {
        {"short.dat", "4", newDigest, damaged.c_str()}, // announced 4 bytes, sends 2
        {"long.dat", "4", newDigest, damaged.c_str()},  // 8 bytes for an entry of 4
        {"new.dat", "6", newDigest, damaged.c_str()},   // 4 bytes for an entry of 6
        {"gone.dat", "4", newDigest, notDownloaded.c_str()},
        {"evil.dat", "4", newDigest, mismatch.c_str()}, // other bytes of the right size
        {"new.dat", "4", nullptr, mismatch.c_str()},    // an entry without digest
        {"new.dat", "4", newDigest, "no error"},
        {"new.dat", "4", "775653072817F6D0C39DA9F29B7747925C12B57A0DD5414463423915C3F07555", "no error"},
    };
    for (const Case& c : cases)
    {
        ZpXmlItem entry("update");
        entry.SetAttribute("filename", c.file);
        entry.SetAttribute("size", c.size);
        if (c.digest != nullptr)
            entry.SetAttribute("sha256", c.digest);
        ZpMemoryStream body;
        EXPECT_EQ(Message([&] { ZpDownloadUpdatePackage(server("/dir"), entry, body, nullptr); }), c.message)
            << c.file << " " << c.size;
    }
}

// Every request of the update roles ends at the time-out when the server accepts and never
// answers: the index, a package, a mirror's information and the uninstall note.
TEST_F(UpdateServer, EveryRequestEndsAtTheTimeOut)
{
    EXPECT_EQ(ZpGetUpdateTimeout(), 30000);
    // Fetched before the clock runs, so that the time measured for a case holds the stalled
    // request and not the one for the key.
    const ZpString key = publicKey();
    get("/notedelay?10");
    ZpSetUpdateTimeout(300);
    ZpXmlItem entry("update");
    entry.SetAttribute("filename", "new.dat");
    entry.SetAttribute("size", "4");
    ZpXmlItem information("downloadinformation");
    information.SetAttribute("filename", "setup-full.exe");
    information.AddSubItem("mirror")->SetValue(
        ZpString::FromUTF8("http://127.0.0.1:" + std::to_string(sPort) + "/mirror/stall/"));
    ZpUninstallNoteSite site;
    site.host = "127.0.0.1";
    site.port = uint16_t(sPort);
    // The actions capture the locals above by reference and run only in the loop below, so key,
    // entry, information and site have to stay alive until it ends.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"index", [&] { ZpXmlItem index; ZpRequestUpdateIndex(server("/stall"), key, index); }},
        {"package", [&] { ZpMemoryStream body; ZpDownloadUpdatePackage(server("/stall"), entry, body, nullptr); }},
        {"mirror", [&] { ZpFindMirror(information); }},
        {"note", [&] { ZpSendUninstallNote(site, ZpString("Zp Bundle"), ZpString("note")); }},
    };
    for (const auto& [what, request] : cases)
    {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_NE(Message(request), "no error") << what;
        // Three seconds is ten times the 300 ms set above but a tenth of the 30 s default, so a
        // request that ignored the setting would be noticed.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << what;
    }
    // Both settings outlive this test, the time-out in the process and the delay in the server, so
    // they are put back for the tests that follow. The checks above are EXPECTs, which do not
    // return early and skip this.
    ZpSetUpdateTimeout(kZpUpdateTimeoutMs);
    get("/notedelay?0");
}

// A server that trickles cannot hold a request beyond its deadline; the server record's cancel
// flag (the window that closes) ends a stalled one within a second.
TEST_F(UpdateServer, TricklingAndCancelledRequestsEnd)
{
    using Clock = std::chrono::steady_clock;
    const ZpString key = publicKey();
    ZpSetUpdateTimeout(300);
    // The index may carry 1 MiB: 300 ms times 8.
    EXPECT_EQ(ZpUpdateRequestDeadline(kZpUpdateIndexMaxBytes), 2400);
    auto start = Clock::now();
    EXPECT_NE(Message([&] { ZpXmlItem index; ZpRequestUpdateIndex(server("/trickle"), key, index); }), "no error");
    // A peer that keeps sending small pieces can keep a time-out on single reads from running out,
    // so the limit has to cover the whole request. The bound is that deadline of 2400 ms plus 1100
    // ms of slack.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(3500));
    // Back to the default before the cancel checks: with 30 s to go, only the flag can end the
    // stalled request inside the bound used below.
    ZpSetUpdateTimeout(kZpUpdateTimeoutMs);

    // Atomic because one thread sets it while another polls it. The server record holds just a
    // pointer, so the flag must live longer than the requests made through that record.
    std::atomic<bool> cancel{false};
    ZpUpdateServer stalled = server("/stall");
    stalled.cancel = &cancel;
    std::thread closing([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel = true;
    });
    start = Clock::now();
    EXPECT_EQ(Message([&] { ZpXmlItem index; ZpRequestUpdateIndex(stalled, key, index); }),
              "The network request has been cancelled.");
    // The flag is raised after about 300 ms and the request has one second to notice it, which
    // makes 1300 ms.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1300));
    // A thread object destroyed while still joinable ends the process. After the join the flag
    // stays set, so the package request below starts out cancelled and must report that too.
    closing.join();
    ZpXmlItem entry("update");
    entry.SetAttribute("filename", "new.dat");
    entry.SetAttribute("size", "4");
    ZpMemoryStream body;
    EXPECT_EQ(Message([&] { ZpDownloadUpdatePackage(stalled, entry, body, nullptr); }),
              "The network request has been cancelled.");
}

TEST(UpdateProtocol, UnreachableServerGivesTheConnectionMessage)
{
    ZpXmlItem log("setup");
    // Port 1 on the loopback: nothing listens there.
    log.SetAttribute("updateaddress", "127.0.0.1:1/dir");
    ZpXmlItem index;
    // The key is just some valid Base64 text: the connection fails before there is anything to
    // verify with it.
    const std::string message = Message([&] { ZpRequestUpdateIndex(ZpGetUpdateServer(log), ZpString("Zm9v"), index); });
    // rfind() with position 0 tests for a prefix, since the message may go on after this sentence.
    EXPECT_EQ(message.rfind("Could not connect to the update server.", 0), 0u) << message;
}

TEST(UpdateSignature, Sha256AndBase64AgainstPublishedValues)
{
    // FIPS 180-2's vectors, the million "a" hashed in uneven pieces as a large file is.
    {
        ZpSha256 abc;
        abc.Update(reinterpret_cast<const uint8_t*>("abc"), 3);
        EXPECT_EQ(U(abc.FinishHex()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        const std::string a(1000000, 'a');
        ZpSha256 million;
        // 7777 is not a multiple of SHA-256's 64-byte block, so blocks are split across calls and
        // the hash has to carry the remainder over. The million bytes take 129 calls, the last
        // with 4544 bytes; min() keeps that one inside the string.
        for (size_t at = 0; at < a.size(); at += 7777)
            million.Update(reinterpret_cast<const uint8_t*>(a.data()) + at, std::min<size_t>(7777, a.size() - at));
        EXPECT_EQ(U(million.FinishHex()), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
        ZpSha256 empty;
        EXPECT_EQ(U(empty.FinishHex()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    }
    // FIPS 180-2 examples.
    const std::string million(1000000, 'a');
    const std::pair<std::string, const char*> digests[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {million, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // The same values through the one-call function, which must agree with the piecewise class
    // above.
    for (const auto& [text, digest] : digests)
        EXPECT_EQ(U(ZpSha256Hex(reinterpret_cast<const uint8_t*>(text.data()), text.size())), digest)
            << text.size();

    // RFC 4648 examples and malformed texts.
    const std::pair<const char*, const char*> decoded[] = {
        {"", ""}, {"Zg==", "f"}, {"Zm8=", "fo"}, {"Zm9v", "foo"}, {"Zm9vYmFy", "foobar"},
        {"Zm9vYg", nullptr}, {"Zm9v YmFy", nullptr}, {"Zg=a", nullptr}, {"=Zm9", nullptr}, {"Zm9v\nYmFy", nullptr},
    };
    // A row with nullptr must be refused: padding left out, a blank or a line break inside, and
    // "=" in the first place or followed by more data. The decoder is therefore strict and does
    // not skip white space.
    for (const auto& [text, bytes] : decoded)
    {
        std::vector<uint8_t> out;
        const bool ok = ZpDecodeBase64(ZpString(text), out);
        EXPECT_EQ(ok, bytes != nullptr) << text;
        if (ok && bytes != nullptr)
        {
            EXPECT_EQ(std::string(out.begin(), out.end()), bytes) << text;
        }
    }
    const std::vector<uint8_t> signature(256, 1);
    // The first key is not Base64 at all, the second decodes to "foobar", which is no RSA key.
    // Both have to give false; an exception would fail the test.
    EXPECT_FALSE(ZpVerifyRsaSha256(ZpString("not a key"), nullptr, 0, signature));
    EXPECT_FALSE(ZpVerifyRsaSha256(ZpString("Zm9vYmFy"), nullptr, 0, signature));
}

namespace
{

// The folder of the prepared packages, and also where the tests build their installation and
// download folders. It is the current directory if the variable is not set.
std::string Archives()
{
    const char* dir = std::getenv("ZP_SETUP_ARCHIVES");
    return dir != nullptr ? dir : ".";
}

// A file that cannot be opened gives an empty string and no error, so a comparison with expected
// content fails in the usual way. Binary mode keeps line ends as they are, which matters for sizes
// and digests.
std::string ReadText(const ZpString& path)
{
    std::ifstream in(path.ToUTF8String(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The folder is created first because ofstream does not do that. The stream is a temporary,
// destroyed at the end of its statement, so the text is on disk when the function returns.
void WriteText(const ZpString& path, const std::string& text)
{
    ZpCreatePath(ZpExtractDirectory(path));
    std::ofstream(path.ToUTF8String(), std::ios::binary) << text;
}

// An installation with two lists (app, data), recorded on 2026-01-01, and the fixtures' packages
// with their sha256sum digests.
class UpdateTarget : public UpdateServer
{
protected:
    void SetUp() override
    {
        mMain = ZpNormalizePath(ZpString::FromUTF8(Archives() + "/update-target"));
        // Removes what an earlier test or run left here, since the tests expect the first edition
        // and a log without later updates.
        if (ZpPathExists(mMain))
            ZpDeletePath(mMain, false);
        mLog.SetName("install");
        mLog.SetAttribute("name", "Zp Update Test");
        mLog.SetAttribute("time", "2026-01-01 10:00:00");
        // The order matters: a package whose lists have no names is matched to these by position,
        // app first and data second.
        for (const char* list : {"app", "data"})
        {
            ZpXmlItem* files = mLog.AddSubItem("files");
            files->SetAttribute("enabled", "1");
            files->SetAttribute("currentpath", ZpJoinPath(mMain, list));
        }
        WriteText(ZpJoinPath(mMain, "app/readme.txt"), "readme, first edition\n");
        ZpWriteInstallationLog(mLog, mMain, false);
        std::ifstream sums(Archives() + "/packages.sha256");
        std::string digest, file;
        // The file is in the form "digest name" on each line, so the digest is read first.
        while (sums >> digest >> file)
            mDigests[file] = digest;
    }
    // Size and digest describe the package file on disk, not the bytes later given to apply(), so
    // a test can combine a correct entry with damaged content. The caller owns the entry and has
    // to keep it while raw pointers to it are in use.
    std::unique_ptr<ZpXmlItem> entry(const char* file, const char* time, const char* kind)
    {
        auto made = std::make_unique<ZpXmlItem>(ZpString("update"));
        ZpXmlItem& item = *made;
        item.SetAttribute("filename", file);
        item.SetAttribute("time", time);
        item.SetAttribute("package", kind);
        item.SetAttribute("name", file);
        item.SetAttributeInt64("size", int64_t(ReadText(ZpString::FromUTF8(Archives() + "/" + file)).size()));
        item.SetAttribute("sha256", ZpString::FromUTF8(mDigests[file]));
        return made;
    }
    // Hands the bytes straight to the install step, without a server or a download. It works on
    // mLog, so a successful call moves the in-memory log on for the next one.
    std::string apply(const ZpXmlItem& item, const std::string& bytes)
    {
        ZpMemoryStream package;
        package.Write(bytes.data(), int32_t(bytes.size()));
        ZpFileOperations engine;
        return Message([&] { ZpApplyUpdatePackage(mLog, mMain, item, package, engine, nullptr); });
    }
    static std::string archive(const char* file) { return ReadText(ZpString::FromUTF8(Archives() + "/" + file)); }
    // The log as raw text from disk, so that comparing two results shows any change in it.
    std::string saved() const { return ReadText(ZpInstallationLogPath(mMain)); }

    ZpString mMain;
    ZpXmlItem mLog;
    std::map<std::string, std::string> mDigests;
};

} // namespace

TEST_F(UpdateTarget, PackagesUpdateFilesAndAreRecordedInTheLog)
{
    const auto update = entry("package-update.dat", "2026-06-01 10:00:00", "0");
    EXPECT_EQ(apply(*update, archive("package-update.dat")), "no error");
    EXPECT_EQ(ReadText(ZpJoinPath(mMain, "app/readme.txt")), "readme, second edition\n");
    EXPECT_EQ(ReadText(ZpJoinPath(mMain, "app/added.txt")), "a file the update adds\n");
    ZpXmlItem log;
    // Read back from disk instead of looking at mLog, which proves that the new time was saved.
    log.LoadFromFile(ZpInstallationLogPath(mMain));
    EXPECT_EQ(U(log.GetAttribute("time", "")), "2026-06-01 10:00:00");
    // The entry's time now equals the one just recorded, and equal counts as installed.
    EXPECT_EQ(apply(*update, archive("package-update.dat")), "This update is already installed.");

    // An add-on with a kind above the low eight bits is still an add-on: appended, time kept.
    const auto addOn = entry("package-addon.dat", "2026-03-03 03:03:03", "256");
    // The add-on is dated 2026-03-03, before the log's 2026-06-01, and is still accepted: an
    // add-on is not measured against the time of the installation. That time must not go back to
    // March either, as checked below.
    EXPECT_EQ(apply(*addOn, archive("package-addon.dat")), "no error");
    EXPECT_EQ(ReadText(ZpJoinPath(mMain, "data/addon.txt")), "the add-on\n");
    log.LoadFromFile(ZpInstallationLogPath(mMain));
    EXPECT_EQ(U(log.GetAttribute("time", "")), "2026-06-01 10:00:00");
    ZpXmlItem* recorded = log.FindSubItem("package");
    ASSERT_NE(recorded, nullptr);
    EXPECT_EQ(U(recorded->GetAttribute("time", "")), "2026-03-03 03:03:03");
    EXPECT_EQ(U(recorded->GetAttribute("filename", "")), "package-addon.dat");
}

TEST_F(UpdateTarget, UnfitOrDamagedPackagesChangeNothing)
{
    const std::string before = saved();
    const std::string update = archive("package-update.dat");
    struct Case
    {
        const char* what;
        std::unique_ptr<ZpXmlItem> item;
        std::string bytes;
        const char* message;
    };
    // The four rows use the same installation in turn, so each refusal has to leave it as it was.
    // The last row has the very time of the installation, which shows that an entry must be
    // strictly newer.
    Case cases[] = {
        {"one list for two", entry("package-unpaired.dat", "2026-06-01 10:00:00", "0"), archive("package-unpaired.dat"),
         "The update package does not fit this installation. Nothing has been installed."},
        {"cut short", entry("package-update.dat", "2026-06-01 10:00:00", "0"), update.substr(0, update.size() / 2),
         "The update has not been downloaded correctly. Please try again."},
        {"not an archive", entry("package-update.dat", "2026-06-01 10:00:00", "0"), "garbage",
         "The update has not been downloaded correctly. Please try again."},
        {"not newer", entry("package-update.dat", "2026-01-01 10:00:00", "0"), update,
         "This update is already installed."},
    };
    for (Case& c : cases)
    {
        EXPECT_EQ(apply(*c.item, c.bytes), c.message) << c.what;
        EXPECT_EQ(ReadText(ZpJoinPath(mMain, "app/readme.txt")), "readme, first edition\n") << c.what;
        EXPECT_FALSE(ZpPathExists(ZpJoinPath(mMain, "app/added.txt"))) << c.what;
        EXPECT_EQ(saved(), before) << c.what;
    }
}

TEST_F(UpdateTarget, ATerminatedRunReportsHowManyEntriesWereApplied)
{
    const auto update = entry("package-update.dat", "2026-06-01 10:00:00", "0");
    const auto addOn = entry("package-addon.dat", "2026-03-03 03:03:03", "1");
    // Plain pointers; update and addOn keep the ownership and have to outlive the run.
    const std::vector<ZpXmlItem*> entries{update.get(), addOn.get()};
    ZpFileOperations engine;
    int asked = 0;
    // The question is answered "no" the first time (asked is 0) and "yes" the second time (asked
    // is 1). So the update is applied and the run stops ahead of the add-on, with applied at 1.
    ZpUpdateRunResult result = ZpApplyUpdates(mLog, mMain, server("/pkg"), entries, [&] { return asked++ == 1; },
                                              engine, nullptr);
    // Being stopped on request is not an error: the text stays empty and only the flag and the
    // count tell what happened.
    EXPECT_EQ(U(result.error), "");
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.applied, 1);
    EXPECT_EQ(U(ZpUpdateRunMessage(result)), "The update has been terminated: 1 of 2 entries have been installed.");
    EXPECT_EQ(ReadText(ZpJoinPath(mMain, "app/readme.txt")), "readme, second edition\n");
    EXPECT_FALSE(ZpPathExists(ZpJoinPath(mMain, "data/addon.txt")));

    // A second run with the entry that was left over completes the work, so a terminated run
    // leaves a state that can be continued. Without a callback there is nobody to stop it.
    result = ZpApplyUpdates(mLog, mMain, server("/pkg"), {addOn.get()}, nullptr, engine, nullptr);
    EXPECT_EQ(U(ZpUpdateRunMessage(result)), "Updates has been successfuly installed.");
    EXPECT_TRUE(ZpPathExists(ZpJoinPath(mMain, "data/addon.txt")));
}

namespace
{

// The server's mirrors of "setup-full.exe" (2.5 MiB and 123 bytes) and a target folder.
class Mirrors : public UpdateServer
{
protected:
    void SetUp() override
    {
        UpdateServer::SetUp();
        // A skip or a failed ASSERT in the base only returns from the base's SetUp(), so it has to
        // be checked here; otherwise the requests below would go to port 0.
        if (IsSkipped() || HasFatalFailure())
            return;
        const std::string folder = Archives() + "/download";
        ZpCreatePath(ZpString::FromUTF8(folder));
        mTarget = ZpNormalizePath(ZpString::FromUTF8(folder + "/setup-full.exe"));
        // A file that is already there would be taken as the start of a download to resume, so a
        // leftover from another test has to go.
        if (ZpPathExists(mTarget))
            ZpDeleteFile(mTarget);
        // The complete file as the server has it, the reference for the comparisons of content and
        // size.
        mRaw = get("/mirror-raw");
        std::istringstream digests(get("/mirror-digests"));
        digests >> mMd5 >> mSha256;
        mInfo.SetName("downloadinformation");
        mInfo.SetAttribute("filename", "setup-full.exe");
        mInfo.SetAttribute("sha256", ZpString::FromUTF8(mSha256));
        get("/mirror-log");
    }
    void mirrors(const std::vector<const char*>& names)
    {
        mInfo.RemoveSubItems("mirror");
        for (const char* name : names)
        {
            const std::string address = std::string(name).find(':') != std::string::npos
                                            ? std::string(name)
                                            : "http://127.0.0.1:" + std::to_string(sPort) + "/mirror/" + name + "/";
            mInfo.AddSubItem("mirror")->SetValue(ZpString::FromUTF8(address));
        }
    }
    std::string target() const { return ReadText(mTarget); }
    // The request kinds and starts the mirrors saw, one "kind start" per line.
    std::vector<std::string> mirrorLog()
    {
        std::vector<std::string> lines;
        std::istringstream log(get("/mirror-log"));
        for (std::string line; std::getline(log, line);)
            lines.push_back(line);
        return lines;
    }

    ZpXmlItem mInfo;
    ZpString mTarget;
    std::string mRaw, mMd5, mSha256;
};

// Answers "no" when the download asks whether to repair a file that is complete in length but
// wrong in content.
struct Declining : ZpDownloadObserver
{
    bool Repair() override { return false; }
};

} // namespace

TEST_F(Mirrors, TheFasterMirrorWinsAndUnusableOnesAreSkipped)
{
    // Slow and fast are tried in both orders, so the choice cannot come from the position in the
    // list. In the last row only the slow mirror is usable, and the three that fail before it must
    // not end the search.
    const std::pair<std::vector<const char*>, const char*> cases[] = {
        {{"slow", "fast"}, "/mirror/fast/"},
        {{"fast", "slow"}, "/mirror/fast/"},
        {{"zero", "notxml", "127.0.0.1:1/none", "slow"}, "/mirror/slow/"},
    };
    for (const auto& [names, path] : cases)
    {
        mirrors(names);
        const ZpMirror mirror = ZpFindMirror(mInfo);
        EXPECT_EQ(U(mirror.path), path);
        EXPECT_EQ(mirror.size, int64_t(mRaw.size()));
    }
    mirrors({"zero", "notxml", "127.0.0.1:1/none"});
    EXPECT_EQ(Message([&] { ZpFindMirror(mInfo); }),
              "No mirrors have been found. Please check your internet connection or try later.");

    // The definition's file name goes into the query encoded: one with a blank and "&op=" is
    // still one field.
    mirrors({"fast"});
    mInfo.SetAttribute("filename", "setup full&op=x.exe");
    EXPECT_EQ(ZpFindMirror(mInfo).size, int64_t(mRaw.size()));
}

// A mirror that stalls or trickles cannot hold the download: the attempts of a chunk end at the
// retry budget with the connection message, and the cancel flag (the window's Cancel, from the GUI
// thread) stops the run within a second, the verified chunks kept.
TEST_F(Mirrors, StallingMirrorsEndAtTheRetryBudgetOrOnCancel)
{
    using Clock = std::chrono::steady_clock;
    // The present values are kept and restored instead of assuming the defaults, since both
    // settings belong to the process.
    const int32_t timeout = ZpGetUpdateTimeout();
    const int32_t budget = ZpGetDownloadRetryBudget();
    ZpSetUpdateTimeout(400);
    ZpSetDownloadRetryBudget(1500);
    for (const char* name : {"stallchunk", "tricklechunk"})
    {
        mirrors({name});
        const ZpMirror mirror = ZpFindMirror(mInfo);
        ZpDownloadObserver observer;
        // Started after the mirror was found, so only the attempts to fetch the chunk are timed.
        const auto start = Clock::now();
        EXPECT_EQ(Message([&] { ZpDownloadFromMirror(mInfo, mirror, mTarget, observer); }),
                  "Connection has been lost. Please check your internet connection or try later.")
            << name;
        // The budget, plus at most one request's deadline begun just before it ended.
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2800)) << name;
        // Removed so that the second mirror starts from nothing and does not resume on what the
        // first run left.
        ZpDeleteFile(mTarget);
    }
    // Restored before the cancel part, so that the short limits cannot be what ends that run.
    ZpSetUpdateTimeout(timeout);
    ZpSetDownloadRetryBudget(budget);

    struct Flagged : ZpDownloadObserver
    {
        // The download gets a pointer to the observer's own flag, so the observer must outlive the
        // run. The flag is atomic because the user thread sets it while the download reads it.
        const std::atomic<bool>* GetCancelFlag() override { return &cancel; }
        std::atomic<bool> cancel{false};
    } observer;
    mirrors({"stallchunk"});
    const ZpMirror mirror = ZpFindMirror(mInfo);
    std::thread user([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        observer.cancel = true;
    });
    const auto start = Clock::now();
    // A cancelled download returns kStopped, unlike the update requests, which throw a message
    // about the cancelled network request.
    EXPECT_EQ(ZpDownloadFromMirror(mInfo, mirror, mTarget, observer), ZpDownloadOutcome::kStopped);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1300));
    user.join();
}

// The definition's "size" is the file's: a mirror that claims another is not used, the download
// stops at that size, and a file of another size is not run.
TEST_F(Mirrors, TheDefinitionsSizeIsTheFilesSize)
{
    mInfo.SetAttribute("size", ZpString::FromInteger(int64_t(mRaw.size())));
    mirrors({"bigger"});
    EXPECT_EQ(Message([&] { ZpFindMirror(mInfo); }),
              "No mirrors have been found. Please check your internet connection or try later.");
    // With a matching mirror second in the list, the one with the other size is passed over and
    // does not end the search.
    mirrors({"bigger", "fast"});
    const ZpMirror mirror = ZpFindMirror(mInfo);
    EXPECT_EQ(U(mirror.path), "/mirror/fast/");
    ZpDownloadObserver observer;
    // A mirror record that claims more (a resumed run's own, say) still gets the definition's size.
    ZpMirror claiming = mirror;
    // One chunk of 65536 bytes more than the file has. A download that went by this record would
    // ask beyond the end of the file.
    claiming.size += 65536;
    claiming.md5 = ZpString();
    EXPECT_EQ(ZpDownloadFromMirror(mInfo, claiming, mTarget, observer), ZpDownloadOutcome::kComplete);
    EXPECT_EQ(target(), mRaw);
    EXPECT_TRUE(ZpDownloadedFileVerified(mInfo, mTarget));
    // The content and its digest still match; one byte of difference in the stated size is enough
    // to refuse the file.
    mInfo.SetAttribute("size", ZpString::FromInteger(int64_t(mRaw.size()) + 1));
    EXPECT_FALSE(ZpDownloadedFileVerified(mInfo, mTarget));
    // A sign, a trailing letter and a hexadecimal prefix are all refused, so the size has to be
    // plain decimal digits. The invalid text must not be read as far as it goes, as 12 or 0.
    for (const char* bad : {"-1", "12x", "0x10"})
    {
        mInfo.SetAttribute("size", bad);
        EXPECT_EQ(Message([&] { ZpDownloadDefinedSize(mInfo); }), "The download definition's size is not valid.") << bad;
    }
}

TEST_F(Mirrors, ResumesAfterSomeChunksAndEndsWithTheWholeFile)
{
    // The first three chunks of 65536 bytes, 196608 in all, which is where the first request is
    // expected to start.
    WriteText(mTarget, mRaw.substr(0, 3 * 65536));
    mirrors({"fast"});
    ZpDownloadObserver observer;
    EXPECT_EQ(ZpDownloadFromMirror(mInfo, ZpFindMirror(mInfo), mTarget, observer), ZpDownloadOutcome::kComplete);
    EXPECT_TRUE(target() == mRaw);
    const std::vector<std::string> log = mirrorLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "chunk 196608");
    // The rounding up counts the short last chunk. The file has 2621563 bytes, so 2424955 are left
    // and need 38 requests. The equality also shows that no chunk was fetched twice and that no
    // hash or repair request was made.
    EXPECT_EQ(log.size(), size_t((mRaw.size() - 196608 + 65535) / 65536));
    EXPECT_TRUE(ZpDownloadedFileVerified(mInfo, mTarget));
}

TEST_F(Mirrors, ChunksWithWrongDigestsAreFetchedAgain)
{
    mirrors({"flaky"});
    ZpDownloadObserver observer;
    EXPECT_EQ(ZpDownloadFromMirror(mInfo, ZpFindMirror(mInfo), mTarget, observer), ZpDownloadOutcome::kComplete);
    EXPECT_TRUE(target() == mRaw);
    const std::vector<std::string> log = mirrorLog();
    // Four requests for the first chunk: three answers were rejected by their digest and the
    // fourth was kept. The other tests' mirrors need only one.
    EXPECT_EQ(std::count(log.begin(), log.end(), "chunk 0"), 4);
}

TEST_F(Mirrors, ADamagedRangeIsRepairedAndOnlyThatRangeFetched)
{
    std::string damaged = mRaw;
    // Damages 4900 bytes, all inside the range that starts at 1 MiB. XOR with a value other than
    // zero changes each of them, and the length stays the same, so only a comparison of digests
    // can find the damage.
    for (size_t i = 1048576 + 100; i < 1048576 + 5000; ++i)
        damaged[i] = char(damaged[i] ^ 0x5a);
    mirrors({"fast"});
    const ZpMirror mirror = ZpFindMirror(mInfo);

    WriteText(mTarget, damaged);
    Declining declining;
    // Without consent to the repair the file is left exactly as it was, and the result differs
    // from kComplete, so the caller can tell that the file is not usable.
    EXPECT_EQ(ZpDownloadFromMirror(mInfo, mirror, mTarget, declining), ZpDownloadOutcome::kUnrepaired);
    EXPECT_TRUE(target() == damaged);
    EXPECT_FALSE(ZpDownloadedFileVerified(mInfo, mTarget));

    ZpDownloadObserver observer;
    // Discards the requests of the declined run, so that the counts below belong to the repair
    // alone.
    mirrorLog();
    EXPECT_EQ(ZpDownloadFromMirror(mInfo, mirror, mTarget, observer), ZpDownloadOutcome::kComplete);
    EXPECT_TRUE(target() == mRaw);
    const std::vector<std::string> log = mirrorLog();
    // Digests are asked for in ranges of 1 MiB: the undamaged range at 0 is compared once and then
    // left alone.
    EXPECT_EQ(std::count(log.begin(), log.end(), "hash 0"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "hash 1048576"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "fix 1048576"), 1);
    // The damaged range is fetched as a whole in chunks of 65536 bytes, and 1048576 / 65536 gives
    // 16, although the damage lies within the first of them.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("fix ", 0) == 0; }),
              16);
    EXPECT_EQ(std::count(log.begin(), log.end(), "fix 0"), 0);
    EXPECT_TRUE(ZpDownloadedFileVerified(mInfo, mTarget));
}

TEST_F(Mirrors, OnlyTheDefinitionsVerifiedInstallerIsRun)
{
    // The mirror's own name for the file is not used.
    mirrors({"evilname"});
    ZpDownloadObserver observer;
    EXPECT_EQ(ZpDownloadFromMirror(mInfo, ZpFindMirror(mInfo), mTarget, observer), ZpDownloadOutcome::kComplete);
    EXPECT_TRUE(ZpDownloadedFileVerified(mInfo, mTarget));
    // An executable is started itself, so program is true and the path is the target. For the
    // payload below program is false, and the path names the data file to be opened by the wizard.
    ZpDownloadLaunch launch = ZpDownloadedLaunch(mInfo, mTarget);
    EXPECT_TRUE(launch.program);
    EXPECT_EQ(U(launch.path), U(mTarget));

    // A payload starts the wizard on itself, not on a "setup.dat" beside it.
    const ZpString payload = ZpJoinPath(ZpExtractDirectory(mTarget), "setup-full.dat");
    WriteText(payload, mRaw);
    WriteText(ZpJoinPath(ZpExtractDirectory(mTarget), "setup.dat"), "another payload");
    ZpXmlItem payloadInfo("downloadinformation");
    payloadInfo.SetAttribute("filename", "setup-full.dat");
    payloadInfo.SetAttribute("sha256", ZpString::FromUTF8(mSha256));
    launch = ZpDownloadedLaunch(payloadInfo, payload);
    EXPECT_FALSE(launch.program);
    EXPECT_EQ(U(launch.path), U(payload));

    // Only a plain file name ending in .exe or .dat is accepted, with capitals allowed. Slashes,
    // ".." and a drive letter are refused, because the name is joined to a folder and must not
    // lead out of it.
    const std::pair<const char*, bool> names[] = {{"setup-full.exe", true}, {"Setup.DAT", true}, {"notes.txt", false},
                                                  {"../setup.exe", false}, {"sub/setup.exe", false}, {"", false},
                                                  {"C:setup.exe", false}};
    for (const auto& [name, allowed] : names)
    {
        ZpXmlItem info("downloadinformation");
        info.SetAttribute("filename", name);
        EXPECT_EQ(Message([&] { ZpDownloadFileName(info); }) == "no error", allowed) << name;
    }

    ZpXmlItem other("downloadinformation");
    other.SetAttribute("filename", "setup-full.exe");
    EXPECT_FALSE(ZpDownloadedFileVerified(other, mTarget)); // no digest
    other.SetAttribute("sha256", ZpString::FromUTF8(std::string(64, '0')));
    EXPECT_FALSE(ZpDownloadedFileVerified(other, mTarget));
    // Cut to 1000 bytes, the file fails verification. The launch call makes that check itself, so
    // a caller that forgets to verify still cannot start the file.
    WriteText(mTarget, mRaw.substr(0, 1000));
    EXPECT_FALSE(ZpDownloadedFileVerified(mInfo, mTarget));
    EXPECT_EQ(Message([&] { ZpDownloadedLaunch(mInfo, mTarget); }),
              "The downloaded file could not be verified and is not started.");
}

namespace
{

// Turns the whole item into text, so that one comparison covers all its attributes and children.
std::string Serialized(ZpXmlItem& item)
{
    ZpMemoryStream out;
    item.SaveToStream(out, false, ZpString("utf-8"));
    return std::string(reinterpret_cast<const char*>(out.GetData()), size_t(out.GetSize()));
}

// The names of the "file" children of the log's list at index, in order.
std::vector<std::string> Listed(const ZpXmlItem& log, int32_t index)
{
    std::vector<std::string> names;
    int32_t seen = 0;
    for (int32_t i = 0; i < log.GetSubItemCount(); ++i)
    {
        const ZpXmlItem& files = *log.GetSubItem(i);
        // seen is only raised for children named "files", because the test before || already skips
        // the others. With the children package, files, files, index 1 therefore means the third
        // child.
        if (files.GetName() != ZpString("files") || seen++ != index)
            continue;
        for (int32_t k = 0; k < files.GetSubItemCount(); ++k)
            names.push_back(U(files.GetSubItem(k)->GetAttribute("name", "")));
    }
    return names;
}

} // namespace

// A package's lists merge into the log by path: the entries it writes replace the log's (with the
// MD5 of what was written, as md5sum gives it), the ones it does not name stay; lists with names
// pair by name. A package refused by its last entry changes neither the files nor the log, on
// disk or in memory.
TEST_F(UpdateTarget, PackagesMergeByPathAndTheLogFollowsTheFiles)
{
    // index is raised while the name is chosen, so the test in the inner loop sees 1 for the first
    // list and 2 for the second: app gets readme.txt and kept.txt, data gets data.txt. This takes
    // the log's children to be just these two lists.
    int32_t index = 0;
    for (int32_t i = 0; i < mLog.GetSubItemCount(); ++i)
    {
        ZpXmlItem& files = *mLog.GetSubItem(i);
        files.SetAttribute("name", index++ == 0 ? "app" : "data");
        for (const char* name : index == 1 ? std::vector<const char*>{"readme.txt", "kept.txt"}
                                           : std::vector<const char*>{"data.txt"})
        {
            ZpXmlItem* file = files.AddSubItem("file");
            file->SetAttribute("name", name);
            file->SetAttribute("op", "create");
        }
    }
    WriteText(ZpJoinPath(mMain, "app/kept.txt"), "kept\n");
    // Written again, so that the log on disk and the one in memory agree before they are compared
    // with their state after the refusal.
    ZpWriteInstallationLog(mLog, mMain, false);

    const std::string before = saved();
    const std::string inMemory = Serialized(mLog);
    const auto hostile = entry("package-hostile.dat", "2026-06-01 10:00:00", "0");
    EXPECT_EQ(apply(*hostile, archive("package-hostile.dat")), "Invalid file name (..\\..\\evil.dll) in the setup data.");
    EXPECT_EQ(ReadText(ZpJoinPath(mMain, "app/readme.txt")), "readme, first edition\n");
    EXPECT_EQ(saved(), before);
    // The log in memory counts as well: had the refused package been merged into it, the next
    // successful update would save those entries.
    EXPECT_EQ(Serialized(mLog), inMemory);

    const auto update = entry("package-update.dat", "2026-06-01 10:00:00", "0");
    EXPECT_EQ(apply(*update, archive("package-update.dat")), "no error");
    ZpXmlItem log;
    log.LoadFromFile(ZpInstallationLogPath(mMain));
    // The replaced entry keeps its place, the one the package does not name stays behind it, and
    // the new one goes to the end.
    EXPECT_EQ(Listed(log, 0), (std::vector<std::string>{"readme.txt", "kept.txt", "added.txt"}));
    EXPECT_EQ(Listed(log, 1), (std::vector<std::string>{"data.txt"}));
    std::vector<ZpXmlItem*> files;
    log.FindAllSubItems("file", files);
    std::map<std::string, std::string> digests;
    // A map by file name is enough here, since no name occurs in both lists.
    for (ZpXmlItem* file : files)
        digests[U(file->GetAttribute("name", ""))] = U(file->GetAttribute("md5", ""));
    EXPECT_EQ(digests["readme.txt"], "69EF82FB27F2EFC696424784504907D7");
    EXPECT_EQ(digests["added.txt"], "C3742553EAA47842E83FE68E70C61325");
    // kept.txt was recorded without an MD5 and the package does not write it, so it must not
    // receive one.
    EXPECT_EQ(digests["kept.txt"], "");
    EXPECT_EQ(ReadText(ZpJoinPath(mMain, "app/kept.txt")), "kept\n");

    // Named lists in the other order than the log's.
    const auto named = entry("package-named.dat", "2026-07-01 10:00:00", "0");
    // Dated after the update of 2026-06-01 that the log now holds, as it would otherwise be
    // refused as already installed.
    EXPECT_EQ(apply(*named, archive("package-named.dat")), "no error");
    EXPECT_EQ(ReadText(ZpJoinPath(mMain, "data/named.txt")), "a file the update adds\n");
    log.LoadFromFile(ZpInstallationLogPath(mMain));
    // Pairing by position would have put named.txt into the app list. It arrives in data, and the
    // app list below is the same as before.
    EXPECT_EQ(Listed(log, 1), (std::vector<std::string>{"data.txt", "named.txt"}));
    EXPECT_EQ(Listed(log, 0), (std::vector<std::string>{"readme.txt", "kept.txt", "added.txt"}));
}
