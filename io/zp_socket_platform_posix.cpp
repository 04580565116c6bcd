/*
 * Implements the socket calls on BSD sockets by limiting each wait with poll and then making a
 * single connect check, send or recv. A connection starts in ZpSocketConnectStart, which makes the
 * socket non-blocking, and goes on in ZpSocketConnectWait, which makes it blocking again on
 * success. Failures come back as result codes; the errno value behind them is not passed on.
 */
#include "io/zp_socket_platform_internal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ZpLibraryInternals {

namespace {

// Waits until the socket is ready for events; 1 ready, 0 time-out, -1 error.
int waitFor(ZpSocketHandle socket, short events, int32_t timeoutMs)
{
    pollfd p{};
    p.fd = int(socket);
    p.events = events;
    for (;;)
    {
        // Any negative time-out becomes -1, which poll takes as no limit; 0 only tests the present
        // state.
        const int r = poll(&p, 1, timeoutMs < 0 ? -1 : timeoutMs);
        // After a signal the wait starts over with the full time-out: interrupted at 80 of 100 ms,
        // it can last 180 ms.
        if (r < 0 && errno == EINTR)
            continue;
        // POLLERR and POLLHUP also count as ready; the call that follows then reports the failure.
        return r < 0 ? -1 : (r == 0 ? 0 : 1);
    }
}

} // namespace

bool ZpSocketStartup()
{
    return true;
}

ZpSocketHandle ZpSocketCreateTCP()
{
    // SOCK_CLOEXEC keeps programs started through exec from inheriting the descriptor.
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    return s < 0 ? kZpNoSocket : ZpSocketHandle(s);
}

void ZpSocketClose(ZpSocketHandle socket)
{
    if (socket != kZpNoSocket)
        close(int(socket));
}

int32_t ZpSocketConnectStart(ZpSocketHandle socket, uint32_t address, uint16_t port)
{
    const int s = int(socket);
    // Without non-blocking mode connect itself would wait for the handshake, outside the caller's
    // time-out.
    fcntl(s, F_SETFL, fcntl(s, F_GETFL, 0) | O_NONBLOCK);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    // The address is already in network byte order and is copied as it is; only the port needs
    // htons.
    memcpy(&target.sin_addr, &address, 4);
    // An immediate success still passes through the wait function, because that is where blocking
    // mode is restored.
    if (connect(s, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) == 0)
        return ZpSocketConnectWait(socket, 0);
    return errno == EINPROGRESS ? kZpSocketTimeout : kZpSocketError;
}

int32_t ZpSocketConnectWait(ZpSocketHandle socket, int32_t timeoutMs)
{
    const int s = int(socket);
    const int ready = waitFor(socket, POLLOUT, timeoutMs);
    if (ready == 0)
        return kZpSocketTimeout;
    int error = 0;
    socklen_t length = sizeof(error);
    // A failed connect makes the socket writable too, so SO_ERROR has to tell success from
    // failure.
    if (ready < 0 || getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
        return kZpSocketError;
    // Back to blocking mode; every transfer waits with its own time-out.
    fcntl(s, F_SETFL, fcntl(s, F_GETFL, 0) & ~O_NONBLOCK);
    return 1;
}

int32_t ZpSocketSend(ZpSocketHandle socket, const void* data, int32_t count, int32_t timeoutMs)
{
    const int ready = waitFor(socket, POLLOUT, timeoutMs);
    if (ready <= 0)
        return ready == 0 ? kZpSocketTimeout : kZpSocketError;
    // With MSG_NOSIGNAL a closed peer gives an error result instead of SIGPIPE, which by default
    // ends the process.
    const ssize_t n = send(int(socket), data, size_t(count), MSG_NOSIGNAL);
    return n < 0 ? kZpSocketError : int32_t(n);
}

int32_t ZpSocketReceive(ZpSocketHandle socket, void* buffer, int32_t count, int32_t timeoutMs)
{
    const int ready = waitFor(socket, POLLIN, timeoutMs);
    if (ready <= 0)
        return ready == 0 ? kZpSocketTimeout : kZpSocketError;
    ssize_t n;
    do
        n = recv(int(socket), buffer, size_t(count), 0);
    while (n < 0 && errno == EINTR);
    // recv returns 0 when the peer has closed, which is already the value of kZpSocketClosed.
    return n < 0 ? kZpSocketError : int32_t(n);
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
    // The name is copied here because freeaddrinfo also frees ai_canonname.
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
