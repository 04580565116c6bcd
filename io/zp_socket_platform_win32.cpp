#include "io/zp_socket_platform_internal.h"

#include "core/zp_net_startup.h"

#include <cstring>

#include "core/zp_platform_win32.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace ZpLibraryInternals {

namespace {

// 1 ready, 0 time-out, -1 error. Ready means the transfer that follows cannot block: a reset
// peer makes a socket readable (recv then reports it), so only a failed select or an exception
// condition alone is an error.
int waitFor(ZpSocketHandle socket, bool write, int32_t timeoutMs)
{
    fd_set set;
    FD_ZERO(&set);
    FD_SET(SOCKET(socket), &set);
    fd_set errors;
    FD_ZERO(&errors);
    FD_SET(SOCKET(socket), &errors);
    timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    const int r = select(0, write ? nullptr : &set, write ? &set : nullptr, &errors, timeoutMs < 0 ? nullptr : &limit);
    if (r < 0)
        return -1;
    if (r == 0)
        return 0;
    return FD_ISSET(SOCKET(socket), &set) ? 1 : -1;
}

} // namespace

bool ZpSocketStartup()
{
    // One start-up for the whole library, on first use, never cleaned up at unload.
    return ZpEnsureSockets();
}

ZpSocketHandle ZpSocketCreateTCP()
{
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    return s == INVALID_SOCKET ? kZpNoSocket : ZpSocketHandle(s);
}

void ZpSocketClose(ZpSocketHandle socket)
{
    if (socket != kZpNoSocket)
        closesocket(SOCKET(socket));
}

int32_t ZpSocketConnectStart(ZpSocketHandle socket, uint32_t address, uint16_t port)
{
    const SOCKET s = SOCKET(socket);
    u_long nonBlocking = 1;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    memcpy(&target.sin_addr, &address, 4);
    if (connect(s, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) == 0)
        return ZpSocketConnectWait(socket, 0);
    return WSAGetLastError() == WSAEWOULDBLOCK ? kZpSocketTimeout : kZpSocketError;
}

int32_t ZpSocketConnectWait(ZpSocketHandle socket, int32_t timeoutMs)
{
    // A failed connect shows in the exception set, a finished one as writable.
    const int ready = waitFor(socket, true, timeoutMs);
    if (ready == 0)
        return kZpSocketTimeout;
    if (ready < 0)
        return kZpSocketError;
    // Back to blocking mode; every transfer waits with its own time-out.
    u_long blocking = 0;
    ioctlsocket(SOCKET(socket), FIONBIO, &blocking);
    return 1;
}

int32_t ZpSocketSend(ZpSocketHandle socket, const void* data, int32_t count, int32_t timeoutMs)
{
    const int ready = waitFor(socket, true, timeoutMs);
    if (ready <= 0)
        return ready == 0 ? kZpSocketTimeout : kZpSocketError;
    const int n = send(SOCKET(socket), static_cast<const char*>(data), count, 0);
    return n == SOCKET_ERROR ? kZpSocketError : int32_t(n);
}

int32_t ZpSocketReceive(ZpSocketHandle socket, void* buffer, int32_t count, int32_t timeoutMs)
{
    // recv only on a readable socket: on a blocking socket it would otherwise wait without limit.
    const int ready = waitFor(socket, false, timeoutMs);
    if (ready < 0)
        return kZpSocketError;
    if (ready == 0)
        return kZpSocketTimeout;
    const int n = recv(SOCKET(socket), static_cast<char*>(buffer), count, 0);
    return n == SOCKET_ERROR ? kZpSocketError : int32_t(n);
}

bool ZpSocketResolve(const std::string& name, uint32_t& address, std::string& officialName)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* result = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &result) != 0 || result == nullptr)
        return false;
    const auto* in = reinterpret_cast<const sockaddr_in*>(result->ai_addr);
    memcpy(&address, &in->sin_addr, 4);
    officialName = result->ai_canonname != nullptr ? result->ai_canonname : name;
    freeaddrinfo(result);
    return true;
}

bool ZpSocketHostName(std::string& name)
{
    char buffer[256] = {};
    if (gethostname(buffer, sizeof(buffer) - 1) != 0)
        return false;
    name = buffer;
    return true;
}

} // namespace ZpLibraryInternals
