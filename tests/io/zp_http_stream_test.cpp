/*
 * Checks the HTTP client and its URL helpers. The helpers are tested directly; the client talks to
 * a scripted local server whose path selects the behaviour, such as echoing the request,
 * redirecting, breaking the reply or sending slowly. A test prepares a request, which already
 * connects, then sends it with the number of redirects allowed, and finally reads status, headers
 * and body. Failures are compared as pairs of message and code: 512 for the connection, time-outs
 * and cancelling, 513 for faults in the reply. The server is shared by the whole suite.
 */
#include "io/zp_http_stream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/io/zp_io_test_util.h"

using namespace ZpIoTest;

TEST(ZpHTTPStream, URLHelpers)
{
    ZpString host, path;
    uint16_t port = 0;
    ZpSplitURL("http://www.example.org:8080/a/b.php?x=1", host, path, port);
    EXPECT_EQ(host.ToUTF8String() + " " + path.ToUTF8String() + " " + std::to_string(port),
              "www.example.org /a/b.php?x=1 8080");
    // The variables still hold the previous result, port 8080 included, so this also shows that
    // missing parts are set to their defaults: path "/" and port 80.
    ZpSplitURL("example.org", host, path, port);
    EXPECT_EQ(host.ToUTF8String() + " " + path.ToUTF8String() + " " + std::to_string(port), "example.org / 80");
    // A colon without a number counts as no port.
    ZpSplitURL("http://example.org:/x", host, path, port);
    EXPECT_EQ(port, 80);

    EXPECT_EQ(ZpURLEncode("a b&c").ToUTF8String(), "a%20b%26c");
    // Every character as its UTF-8 bytes: e acute is two bytes, an emoji four.
    EXPECT_EQ(ZpURLEncode(U16(u"\u00e9\U0001F600")).ToUTF8String(), "%C3%A9%F0%9F%98%80");
    // Unlike ZpURLEncode, this keeps the characters that structure a path and its query, here the
    // slash, question mark, equals sign and ampersand.
    EXPECT_EQ(ZpURLEscapePath(U16(u"/my presets/x.php?a=\u00e9&b")).ToUTF8String(), "/my%20presets/x.php?a=%C3%A9&b");
    // Line breaks are escaped too; left raw, they would end the request line and start a new
    // header line.
    EXPECT_EQ(ZpURLEscapePath("/a\r\nb").ToUTF8String(), "/a%0D%0Ab");
}

TEST(ZpHTTPStream, LiteralAddressesAreStrictDottedQuads)
{
    const std::pair<const char*, bool> cases[] = {
        {"192.168.0.10", true}, {"0.0.0.0", true},   {"255.255.255.255", true},
        {"256.1.1.1", false},   {"1.2.3", false},    {"1.2.3.4.5", false},
        {"1.2.3.4 ", false},    {" 1.2.3.4", false}, {"1.2.3.-4", false},
        {"01.2.3.0004", false}, {"1..2.3", false},   {"example.org", false},
        {"1.2.3.4x", false},    {"", false}};
    for (const auto& [text, literal] : cases)
    {
        uint32_t address = 0;
        // ZpParseIPv4 returns 0 on success. Surrounding blanks, signs, padded numbers and a wrong
        // count of parts are refused instead of being read leniently.
        EXPECT_EQ(ZpParseIPv4(text, address) == 0, literal) << text;
    }
    uint32_t address = 0;
    ASSERT_EQ(ZpParseIPv4("192.168.0.10", address), 0);
    EXPECT_EQ(ZpFormatIPv4(address).ToUTF8String(), "192.168.0.10");
    // The address is kept in network byte order: its first byte in memory is the first number of
    // the quad, whatever the machine's own byte order.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&address);
    EXPECT_EQ(bytes[0], 192);
    EXPECT_EQ(bytes[3], 10);
}

namespace {

// The scripted Python server on 127.0.0.1 (tests/data/io/http_test_server.py). Natively the suite
// starts it; under Wine a CTest fixture has started it and ZP_HTTP_TEST_PORTS names its ports file.
class HttpServer : public testing::Test
{
protected:
    // Finds or starts the server once for the suite. Afterwards sPort is 0 if there is no usable
    // server, and SetUp decides whether that means a failure or a skip.
    static void SetUpTestSuite()
    {
        if (const char* file = std::getenv("ZP_HTTP_TEST_PORTS"))
        {
            FILE* ports = fopen(file, "r");
            if (ports == nullptr || fscanf(ports, "%d %d", &sPort, &sOtherPort) != 2)
                sPort = 0;
            if (ports != nullptr)
                fclose(ports);
            // Set even if the ports could not be read, so that a broken fixture fails the tests
            // instead of skipping them.
            sExternal = true;
            return;
        }
        if (!HavePython())
            return;
        // The quotes keep a data path with blanks in one piece for the shell.
        sServer = popen(("python3 '" + DataPath("http_test_server.py") + "'").c_str(), "r");
        // The server prints its two ports when it starts, and fscanf waits for them. If that
        // fails, sServer stays set so that the process is still closed at the end.
        if (sServer == nullptr || fscanf(sServer, "%d %d", &sPort, &sOtherPort) != 2)
            sPort = 0;
    }
    static void TearDownTestSuite()
    {
        // The fixture's server stays for the fixture to stop.
        if (sServer == nullptr)
            return;
        // pclose waits for the child to exit, so the server has to be told to quit first. An
        // exception from this request is ignored because pclose must be reached in any case.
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
    }
    void SetUp() override
    {
        // The fixture's server must be there; natively a missing python3 skips.
        if (sExternal)
            ASSERT_NE(sPort, 0) << "no ports in " << std::getenv("ZP_HTTP_TEST_PORTS");
        else if (sPort == 0)
            GTEST_SKIP() << "python3 not available for the local server";
    }
    // Reads until the body ends. The small buffer makes longer bodies take several reads, at least
    // 13 for one of 10000 bytes. Exceptions pass through to the caller.
    static std::string body(ZpHTTPStream& http)
    {
        std::string out;
        char buffer[777];
        int32_t n;
        while ((n = http.Read(buffer, int32_t(sizeof(buffer)))) > 0)
            out.append(buffer, size_t(n));
        return out;
    }
    static uint16_t port() { return uint16_t(sPort); }

    // Null unless this process started the server, which is how the teardown knows whether there
    // is one to stop.
    static FILE* sServer;
    static bool sExternal;
    static int sPort;
    // Second port of the same server. A redirect to it counts as going to another host.
    static int sOtherPort;
};

FILE* HttpServer::sServer = nullptr;
bool HttpServer::sExternal = false;
int HttpServer::sPort = 0;
int HttpServer::sOtherPort = 0;

// Builds the form fields in the given order. The caller owns the returned list; the tests keep it
// in a unique_ptr and lend the stream a raw pointer.
ZpAttributeList* fields(std::initializer_list<std::pair<const char*, std::u16string>> pairs)
{
    auto* list = new ZpAttributeList();
    for (const auto& [name, value] : pairs)
        list->Add(new ZpAttribute{name, U16(value)});
    return list;
}

} // namespace

TEST_F(HttpServer, SendsExactGetAndPostRequests)
{
    // One form serves both requests below, so it has to outlive them and stay unchanged. The city
    // mixes ASCII with letters of two UTF-8 bytes.
    std::unique_ptr<ZpAttributeList> form(fields({{"name", u"a b"}, {"id", u"7"}, {"city", u"\u0141\u00f3d\u017a"}}));
    // Every line of the request ends in CR LF.
    const std::string hostLine = "Host: 127.0.0.1:" + std::to_string(port()) + "\r\n";
    ZpHTTPStream get;
    get.PrepareGet("127.0.0.1", "/echo/my presets/x.php", form.get(), port());
    ASSERT_TRUE(get.SendRequest(1));
    EXPECT_EQ(get.GetStatus(), 200);
    // The echo path sends the request back as the body, so the exact bytes on the wire can be
    // compared. For a GET the fields follow the path as a query.
    EXPECT_EQ(body(get), "GET /echo/my%20presets/x.php?name=a%20b&id=7&city=%C5%81%C3%B3d%C5%BA HTTP/1.0\r\n" +
                             hostLine + "Connection: Close\r\n\r\n");

    ZpHTTPStream post;
    post.PreparePost("127.0.0.1", "/echo", form.get(), port());
    ASSERT_TRUE(post.SendRequest(1));
    const std::string formBody = "name=a%20b&id=7&city=%C5%81%C3%B3d%C5%BA";
    // Content-Length counts the body after escaping: 40 bytes here, although the unescaped text is
    // much shorter.
    EXPECT_EQ(body(post), "POST /echo HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                              std::to_string(formBody.size()) + "\r\n" + hostLine + "Connection: Close\r\n\r\n" +
                              formBody);
}

TEST_F(HttpServer, FollowsRedirectsSafely)
{
    ZpHTTPStream relative;
    relative.PrepareGet("127.0.0.1", "/dir/sub/relative", nullptr, port());
    ASSERT_TRUE(relative.SendRequest(1));
    // The redirect is resolved against the directory of the requested path and ends up one level
    // above /dir/sub.
    EXPECT_EQ(body(relative).substr(0, 33), "GET /dir/echo-relative?x=1 HTTP/1");
    // The headers are those of the final reply.
    EXPECT_FALSE(relative.HasHeader("Location"));

    ZpHTTPStream absolute;
    absolute.PrepareGet("127.0.0.1", "/dir/absolute", nullptr, port());
    ASSERT_TRUE(absolute.SendRequest(1));
    EXPECT_EQ(body(absolute).substr(0, 27), "GET /echo-absolute HTTP/1.0");

    ZpHTTPStream none;
    none.PrepareGet("127.0.0.1", "/dir/absolute", nullptr, port());
    // With no redirects allowed, the redirect itself is the result: the call returns false and the
    // status stays readable.
    EXPECT_FALSE(none.SendRequest(0));
    EXPECT_EQ(none.GetStatus(), 301);

    // A POST redirected to another host continues as a GET without the form data.
    std::unique_ptr<ZpAttributeList> form(fields({{"secret", u"s3cret"}}));
    ZpHTTPStream post;
    post.PreparePost("127.0.0.1", "/to-other", form.get(), port());
    ASSERT_TRUE(post.SendRequest(1));
    const std::string request = body(post);
    EXPECT_EQ(request.substr(0, 20), "GET /other-host HTTP");
    EXPECT_EQ(request.find("s3cret"), std::string::npos);
    // The reply names the port it came from, which proves that the second server port answered.
    EXPECT_EQ(post.GetHeader("X-Port").ToUTF8String(), std::to_string(sOtherPort));

    ZpHTTPStream post307;
    post307.PreparePost("127.0.0.1", "/to-other-307", form.get(), port());
    // Status 307 demands that the POST be repeated with its body. The client does not send form
    // data on to another host, so it stops at the redirect.
    EXPECT_FALSE(post307.SendRequest(1));
    EXPECT_EQ(post307.GetStatus(), 307);

    ZpHTTPStream https;
    https.PrepareGet("127.0.0.1", "/to-https", nullptr, port());
    // A redirect to https is not followed; it ends as an unsuccessful request, not as an
    // exception.
    EXPECT_FALSE(https.SendRequest(1));
}

TEST_F(HttpServer, BodiesByLengthChunksAndClose)
{
    ZpHTTPStream length;
    length.PrepareGet("127.0.0.1", "/length", nullptr, port());
    ASSERT_TRUE(length.SendRequest(1));
    EXPECT_EQ(length.GetSize(), 42);
    EXPECT_EQ(length.GetHeader("Content-Length").ToUTF8String(), "42");
    EXPECT_EQ(length.GetHeader("x-mixed").ToUTF8String(), "spaced value");
    EXPECT_EQ(body(length), std::string(42, 'x'));

    ZpHTTPStream chunked;
    chunked.PrepareGet("127.0.0.1", "/chunked", nullptr, port());
    ASSERT_TRUE(chunked.SendRequest(1));
    // The chunk sizes and separators are removed, leaving only the joined data.
    EXPECT_EQ(body(chunked), "hello, world");

    ZpHTTPStream close;
    close.PrepareGet("127.0.0.1", "/close", nullptr, port());
    ASSERT_TRUE(close.SendRequest(1));
    // Without a length or chunks, the end of the connection marks the end of the body.
    EXPECT_EQ(body(close), std::string(10000, 'y'));

    ZpHTTPStream missing;
    missing.PrepareGet("127.0.0.1", "/missing", nullptr, port());
    // False means only that the request did not succeed. The error page can still be read.
    EXPECT_FALSE(missing.SendRequest(1));
    EXPECT_EQ(missing.GetStatus(), 404);
    EXPECT_EQ(body(missing), "not here");
    // Asking for an absent header throws, so optional headers need HasHeader first.
    EXPECT_EQ(Catch([&] { missing.GetHeader("Location"); }),
              std::make_pair(std::string("Requested HTTP header not found."), 513));

    ZpHTTPStream big;
    // The limit takes effect while the body is read: SendRequest still succeeds, and the error
    // comes once too much has arrived.
    big.SetMaxBodySize(50000);
    big.PrepareGet("127.0.0.1", "/big", nullptr, port());
    ASSERT_TRUE(big.SendRequest(1));
    EXPECT_EQ(Catch([&] { body(big); }), std::make_pair(std::string("HTTP reply body too large."), 513));

    ZpHTTPStream shortBody;
    shortBody.PrepareGet("127.0.0.1", "/short", nullptr, port());
    ASSERT_TRUE(shortBody.SendRequest(1));
    // A connection that closes before the promised length is an error, so a truncated body cannot
    // pass for a complete one.
    EXPECT_EQ(Catch([&] { body(shortBody); }), std::make_pair(std::string("The HTTP reply body ended early."), 513));
}

TEST_F(HttpServer, BrokenRepliesAndTimeOuts)
{
    const std::pair<const char*, std::string> cases[] = {
        {"/noheader", "Invalid HTTP reply header."},
        {"/nostatus", "Invalid HTTP reply header line."},
        {"/badline", "ZpHTTPStream invalid HTTP reply header line."},
        {"/hugeheader", "HTTP reply header too large."},
        {"/longline", "HTTP reply header too large."},
    };
    for (const auto& [path, message] : cases)
    {
        ZpHTTPStream http;
        http.PrepareGet("127.0.0.1", path, nullptr, port());
        // These faults lie in the reply header, which SendRequest reads, so it is this call that
        // throws.
        EXPECT_EQ(Catch([&] { http.SendRequest(1); }), std::make_pair(message, 513)) << path;
    }
    ZpHTTPStream slow;
    slow.SetTimeout(300);
    slow.PrepareGet("127.0.0.1", "/slow", nullptr, port());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Catch([&] { slow.SendRequest(1); }),
              std::make_pair(std::string("The network connection timed out."), 512));
    // The upper bounds are far above the configured time-outs to leave room for a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

    // A header sent one byte at a time cannot hold the request beyond the time-out either.
    ZpHTTPStream drip;
    // Single bytes keep arriving, so a limit on each wait alone would never expire. The second has
    // to cover the whole header.
    drip.SetTimeout(1000);
    drip.PrepareGet("127.0.0.1", "/drip", nullptr, port());
    const auto dripStart = std::chrono::steady_clock::now();
    EXPECT_EQ(Catch([&] { drip.SendRequest(1); }),
              std::make_pair(std::string("The network connection timed out."), 512));
    EXPECT_LT(std::chrono::steady_clock::now() - dripStart, std::chrono::milliseconds(2500));

    // Nothing listens on a closed port: the failure names the dotted address.
    ZpHTTPStream refused;
    // The connection is made by PrepareGet, so this fails before SendRequest is called.
    const auto failure = Catch([&] { refused.PrepareGet("127.0.0.1", "/", nullptr, 1); });
    EXPECT_EQ(failure,
              std::make_pair(std::string("Could not connect to a TCP server (host 127.0.0.1, port 1, code -1)."), 512));
}

// Slow senders: a read returns what has arrived, the request deadline holds however the bytes
// trickle in, and the cancel flag ends any wait within a slice.
TEST_F(HttpServer, SlowSendersNeverHoldTheCaller)
{
    using Clock = std::chrono::steady_clock;
    ZpHTTPStream trickle;
    trickle.PrepareGet("127.0.0.1", "/trickle", nullptr, port());
    ASSERT_TRUE(trickle.SendRequest(1));
    char buffer[16384];
    auto start = Clock::now();
    // The buffer could hold the whole body, but the read must not wait to fill it. Fewer than the
    // six bytes prove that it returned early.
    const int32_t first = trickle.Read(buffer, int32_t(sizeof(buffer)));
    EXPECT_GE(first, 1);
    EXPECT_LT(first, 6);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(800));
    // The maximum keeps a negative result from turning into a huge unsigned length.
    std::string rest(buffer, size_t(std::max(first, 0)));
    rest += body(trickle);
    EXPECT_EQ(rest, "abcdef");

    // A byte every 0.3 s restarts no clock: the request ends at its deadline, plain or chunked.
    for (const char* path : {"/trickle-forever", "/slow-chunks"})
    {
        ZpHTTPStream slow;
        // Two limits: one second for a single wait and two for the whole request. With a byte
        // every 0.3 s the first never expires, so the second must end the request.
        slow.SetTimeout(1000);
        slow.SetRequestTimeout(2000);
        start = Clock::now();
        slow.PrepareGet("127.0.0.1", path, nullptr, port());
        ASSERT_TRUE(slow.SendRequest(1)) << path;
        int32_t reads = 0;
        const auto failure = Catch([&] {
            // The loop is expected to end by exception. If the body simply finished, the
            // comparison below would fail.
            while (slow.Read(buffer, int32_t(sizeof(buffer))) > 0)
                ++reads;
        });
        EXPECT_EQ(failure, std::make_pair(std::string("The network connection timed out."), 512)) << path;
        const auto took = Clock::now() - start;
        // The lower bound shows that the two-second deadline ended the request and not the shorter
        // wait limit.
        EXPECT_GE(took, std::chrono::milliseconds(1900)) << path;
        EXPECT_LT(took, std::chrono::milliseconds(3000)) << path;
        // About six bytes fit into two seconds at this pace; three leaves room for delays.
        EXPECT_GE(reads, 3) << path << ": every byte is handed on as it comes";
    }

    // A stalled body and the cancel flag set by another thread: the read ends within a second.
    std::atomic<bool> cancel{false};
    ZpHTTPStream stalled;
    stalled.SetCancelFlag(&cancel);
    stalled.PrepareGet("127.0.0.1", "/stall", nullptr, port());
    ASSERT_TRUE(stalled.SendRequest(1));
    // The delay lets the read below block first, so the flag has to end a wait already in
    // progress.
    std::thread user([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel = true;
    });
    start = Clock::now();
    EXPECT_EQ(Catch([&] { stalled.Read(buffer, int32_t(sizeof(buffer))); }),
              std::make_pair(std::string("The network request has been cancelled."), 512));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    user.join();
    // Set before the request: nothing is connected.
    ZpHTTPStream late;
    // The flag is still set from the stalled read, so PrepareGet gives up before connecting.
    late.SetCancelFlag(&cancel);
    EXPECT_EQ(Catch([&] { late.PrepareGet("127.0.0.1", "/echo", nullptr, port()); }),
              std::make_pair(std::string("The network request has been cancelled."), 512));
}
