/*
 * Turns the platform's result codes into a blocking stream with a time-out, a deadline and
 * cancellation. ZpTCPClient::Connect replaces the socket, takes the remote address from a dotted
 * quad or a name lookup, and connects; Read and Write then use the same mSocket. All of them loop
 * over waits whose length NextWait computes, so a kZpSocketTimeout from the platform only means
 * another round. NextWait alone decides that the time is up or the request cancelled, and it
 * throws.
 */
#include "io/zp_socket_stream.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "io/zp_io_internal.h"
#include "io/zp_socket_platform_internal.h"

using namespace ZpLibraryInternals;

void ZpNetStartup()
{
    if (!ZpSocketStartup())
        ZpThrowIo(kZpErrorSocket, "WinSock could not be initializated.");
}

int32_t ZpParseIPv4(const ZpString& text, uint32_t& address)
{
    const int32_t n = text.GetLength();
    uint8_t parts[4];
    int32_t i = 0;
    for (int part = 0; part < 4; ++part)
    {
        if (part > 0)
        {
            if (i >= n || text[i] != u'.')
                return 1;
            ++i;
        }
        int32_t value = 0;
        int32_t digits = 0;
        // Up to four digits are taken so that a group such as "0001" is seen as too long and
        // refused. Leading zeros stay decimal: "010" gives 10.
        while (i < n && text[i] >= u'0' && text[i] <= u'9' && digits < 4)
        {
            value = value * 10 + (text[i] - u'0');
            ++digits;
            ++i;
        }
        if (digits == 0 || digits > 3 || value > 255)
            return 1;
        parts[part] = uint8_t(value);
    }
    // Anything after the fourth number, as in "1.2.3.4.5", makes the text a host name.
    if (i != n)
        return 1;
    // The address is written only on success; copying the bytes in text order gives network byte
    // order on any machine.
    memcpy(&address, parts, 4);
    return 0;
}

ZpString ZpFormatIPv4(uint32_t address)
{
    uint8_t parts[4];
    memcpy(parts, &address, 4);
    ZpString result = ZpString::FromInteger(parts[0]);
    for (int i = 1; i < 4; ++i)
    {
        result.AppendChar(u'.');
        result.Append(ZpString::FromInteger(parts[i]));
    }
    return result;
}

// ---------------------------------------------------------------- ZpNetEntity

void ZpNetEntity::Resolve(const ZpString& hostName)
{
    ZpNetStartup();
    uint32_t address = 0;
    std::string official;
    // Resolving into locals leaves the entity's former values in place when the lookup fails.
    if (!ZpSocketResolve(hostName.ToUTF8String(), address, official))
        ZpThrowIo(kZpErrorSocket, "Could not resolve network name \"{0}\".", hostName);
    mAddress = address;
    mName = ZpString::FromUTF8(official);
    mValid = 1;
}

void ZpNetEntity::ResolveLocalHost()
{
    ZpNetStartup();
    std::string name;
    if (!ZpSocketHostName(name))
        ZpThrowIo(kZpErrorSocket, "Could not resolve host network name.");
    Resolve(ZpString::FromUTF8(name));
}

// ---------------------------------------------------------------- ZpSocketStream

ZpSocketStream::ZpSocketStream()
    : mSocket(kZpNoSocket)
{
}

ZpSocketStream::~ZpSocketStream()
{
    CloseSocket();
}

void ZpSocketStream::CloseSocket()
{
    if (mSocket != kZpNoSocket)
        ZpSocketClose(mSocket);
    // Clearing the handle makes a repeated call harmless, such as the destructor's after a failed
    // connect.
    mSocket = kZpNoSocket;
}

// With a time-out of 30000 ms, 1000 ms already waited and a deadline 5000 ms away, the result is
// 5000; with a cancel flag it is 100, so the flag is looked at again after each slice.
int32_t ZpSocketStream::NextWait(Clock::time_point since) const
{
    if (IsCancelRequested())
        ZpThrowIo(kZpErrorSocket, "The network request has been cancelled.");
    const Clock::time_point now = Clock::now();
    // The start value stands for no limit and keeps the result within int32_t, since later steps
    // only lower it.
    int64_t wait = INT32_MAX;
    if (mTimeoutMs >= 0)
        wait = mTimeoutMs - std::chrono::duration_cast<std::chrono::milliseconds>(now - since).count();
    if (mHasDeadline)
        wait = std::min<int64_t>(wait, std::chrono::duration_cast<std::chrono::milliseconds>(mDeadline - now).count());
    // A deadline less than one millisecond away is cut to 0 and counts as passed.
    if (wait <= 0)
        ZpThrowIo(kZpErrorSocket, "The network connection timed out.");
    if (mCancel != nullptr)
        wait = std::min<int64_t>(wait, kCancelSliceMs);
    return int32_t(wait);
}

int32_t ZpSocketStream::Read(void* buffer, int32_t count)
{
    if (mSocket == kZpNoSocket)
        ZpThrowIo(kZpErrorSocket, "The network socket stream has not been initialized.");
    if (count <= 0)
        return 0;
    const Clock::time_point since = Clock::now();
    for (;;)
    {
        const int32_t n = ZpSocketReceive(mSocket, buffer, count, NextWait(since));
        if (n == kZpSocketTimeout)
            continue;
        // A closed peer and a failed connection both give -1; 0 is returned only for an empty
        // request.
        return n > 0 ? n : -1;
    }
}

void ZpSocketStream::Write(const void* data, int32_t count)
{
    if (mSocket == kZpNoSocket)
        ZpThrowIo(kZpErrorSocket, "Could not write to socket stream.");
    auto* bytes = static_cast<const uint8_t*>(data);
    int32_t sent = 0;
    Clock::time_point since = Clock::now();
    while (sent < count)
    {
        const int32_t n = ZpSocketSend(mSocket, bytes + sent, count - sent, NextWait(since));
        if (n == kZpSocketTimeout)
            continue;
        if (n <= 0)
        {
            if (sent == 0)
                ZpThrowIo(kZpErrorSocket, "All data were not sent before target disconnected.");
            ZpThrowIo(kZpErrorSocket, "Not all data have been sent.");
        }
        sent += n;
        // Progress restarts the time-out, so it limits each stall and not the whole write; only
        // the deadline bounds the total.
        since = Clock::now();
    }
}

// ---------------------------------------------------------------- ZpTCPClient

ZpTCPClient::~ZpTCPClient() = default;

void ZpTCPClient::CreateSocket()
{
    ZpNetStartup();
    mSocket = ZpSocketCreateTCP();
    if (mSocket == kZpNoSocket)
        ZpThrowIo(kZpErrorSocket, "Could not create TCP socket.");
    // The local host's name is informative only: a machine whose own name does not resolve can
    // still connect.
    try
    {
        ResolveLocalHost();
    }
    catch (const ZpException&)
    {
        mValid = 0;
    }
}

void ZpTCPClient::Connect(uint16_t port, const ZpString& host)
{
    // CreateSocket overwrites mSocket without closing it, so the old handle must be released
    // first.
    CloseSocket();
    CreateSocket();
    uint32_t address = 0;
    if (ZpParseIPv4(host, address) == 0)
    {
        mRemote.mAddress = address;
        mRemote.mName = host;
        mRemote.mValid = 1;
    }
    else
        mRemote.Resolve(host);
    ConnectSocket(port);
}

void ZpTCPClient::ConnectSocket(uint16_t port)
{
    // Port 0 keeps the port of the previous call.
    if (port != 0)
        mPort = port;
    const Clock::time_point since = Clock::now();
    int32_t state = ZpSocketConnectStart(mSocket, mRemote.mAddress, mPort);
    while (state == kZpSocketTimeout)
    {
        int32_t wait = 0;
        try
        {
            wait = NextWait(since);
        }
        catch (const ZpException&)
        {
            // A cancelled connect keeps its own exception. When the time is up, state still holds
            // kZpSocketTimeout, so the break leads to the general connect error below.
            const bool cancelled = IsCancelRequested();
            CloseSocket();
            if (cancelled)
                throw;
            break;
        }
        state = ZpSocketConnectWait(mSocket, wait);
    }
    if (state != 1)
    {
        // After a failure mSocket is kZpNoSocket, so a later Read or Write throws at once.
        CloseSocket();
        ZpThrowIo(kZpErrorSocket, "Could not connect to a TCP server (host {0}, port {1}, code {2}).",
                  ZpFormatIPv4(mRemote.mAddress), ZpString::FromInteger(mPort), ZpString::FromInteger(-1));
    }
}
