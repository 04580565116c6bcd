#pragma once

#include <atomic>
#include <chrono>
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

// A stream over a TCP socket. Every connect, send and receive waits at most the time-out, never
// beyond the deadline when one is set, and looks at the cancel flag every kCancelSliceMs while it
// waits.
class ZpSocketStream : public ZpStream, public ZpNetEntity
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int32_t kDefaultTimeoutMs = 30000;
    static constexpr int32_t kCancelSliceMs = 100;

    ZpSocketStream();
    ~ZpSocketStream() override;

    // Returns what has arrived (at least one byte, at most count) once anything has; -1 when the
    // peer closed or the connection failed. A time-out or the deadline throws "The network
    // connection timed out.", the cancel flag "The network request has been cancelled." (code 512).
    int32_t Read(void* buffer, int32_t count) override;
    void Write(const void* data, int32_t count) override;
    void CloseSocket();

    // The longest wait for one connect, send or receive (negative: no limit of its own).
    void SetTimeout(int32_t milliseconds) { mTimeoutMs = milliseconds; }
    int32_t GetTimeout() const { return mTimeoutMs; }
    // No wait lasts beyond the deadline, whatever arrives meanwhile.
    void SetDeadline(Clock::time_point deadline)
    {
        mDeadline = deadline;
        mHasDeadline = true;
    }
    void ClearDeadline() { mHasDeadline = false; }
    // Another thread sets the flag to end the transfers (null: none).
    void SetCancelFlag(const std::atomic<bool>* flag) { mCancel = flag; }
    bool IsCancelRequested() const { return mCancel != nullptr && mCancel->load(); }

protected:
    // Milliseconds the next wait of a transfer that began waiting at since may last: the time-out
    // left, cut at the deadline and, with a cancel flag, to one slice. Throws when the flag is set
    // or no time is left.
    int32_t NextWait(Clock::time_point since) const;

    intptr_t mSocket;
    int32_t mTimeoutMs = kDefaultTimeoutMs;
    Clock::time_point mDeadline{};
    bool mHasDeadline = false;
    const std::atomic<bool>* mCancel = nullptr;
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
