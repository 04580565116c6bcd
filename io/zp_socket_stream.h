#pragma once

#include <cstdint>

#include "core/zp_string.h"
#include "io/zp_stream.h"

// Starts the socket library once (lazily, thread-safe); throws "WinSock could not be
// initializated." (code 512) when it cannot be started.
void ZpNetStartup();

// Strict dotted quad "a.b.c.d" (each 0-255, 1-3 digits, nothing else) to an address in network
// byte order: 0 on success, 1 for anything else (a host name).
int32_t ZpParseIPv4(const ZpString& text, uint32_t& address);
ZpString ZpFormatIPv4(uint32_t address);

// One network host.
class ZpNetEntity
{
public:
    // Throws "Could not resolve network name \"{0}\"." (code 512).
    void Resolve(const ZpString& hostName);
    // Throws "Could not resolve host network name." (code 512).
    void ResolveLocalHost();

    uint32_t mValid = 0;
    ZpString mName;
    uint32_t mAddress = 0; // network byte order
};

// A stream over a TCP socket. Every send and receive waits at most the time-out.
class ZpSocketStream : public ZpStream, public ZpNetEntity
{
public:
    static constexpr int32_t kDefaultTimeoutMs = 30000;

    ZpSocketStream();
    ~ZpSocketStream() override;

    // Fills the buffer unless the peer closes first; returns the bytes read, -1 when none could be
    // read. A time-out throws (code 512).
    int32_t Read(void* buffer, int32_t count) override;
    void Write(const void* data, int32_t count) override;
    void CloseSocket();

    void SetTimeout(int32_t milliseconds) { mTimeoutMs = milliseconds; }
    int32_t GetTimeout() const { return mTimeoutMs; }

protected:
    intptr_t mSocket;
    int32_t mTimeoutMs = kDefaultTimeoutMs;
};

// A TCP client: resolves, connects (within the time-out) and then reads and writes.
class ZpTCPClient : public ZpSocketStream
{
public:
    ~ZpTCPClient() override;

    // A strict dotted quad is used as it is; anything else is resolved as a host name.
    void Connect(uint16_t port, const ZpString& host);
    void CreateSocket();
    void ConnectSocket(uint16_t port);

    ZpNetEntity mRemote;
    uint16_t mPort = 0;
};
