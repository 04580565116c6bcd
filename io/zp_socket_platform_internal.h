#pragma once

#include <cstdint>
#include <string>

// Platform side of the sockets (zp_socket_platform_win32.cpp on WinSock, _posix.cpp on BSD
// sockets). Handles are pointer-sized; kZpNoSocket marks none. Addresses are IPv4 in network byte
// order (first byte in memory = first number of the dotted form).
namespace ZpLibraryInternals {

using ZpSocketHandle = intptr_t;
inline constexpr ZpSocketHandle kZpNoSocket = -1;

// Results of send and receive besides a byte count.
inline constexpr int32_t kZpSocketClosed = 0;
inline constexpr int32_t kZpSocketError = -1;
inline constexpr int32_t kZpSocketTimeout = -2;

// Starts the socket library once per process (thread-safe); false when it cannot be started.
bool ZpSocketStartup();
ZpSocketHandle ZpSocketCreateTCP();
void ZpSocketClose(ZpSocketHandle socket);
// Starts connecting without waiting: 1 connected, kZpSocketTimeout while it is under way (then
// ZpSocketConnectWait until it ends), kZpSocketError on failure.
int32_t ZpSocketConnectStart(ZpSocketHandle socket, uint32_t address, uint16_t port);
// Waits at most timeoutMs for the connection that ZpSocketConnectStart began: 1 connected (the
// socket is blocking again), kZpSocketTimeout still under way, kZpSocketError failed.
int32_t ZpSocketConnectWait(ZpSocketHandle socket, int32_t timeoutMs);
// Sends at most count bytes once the socket is writable; a count, kZpSocketError or kZpSocketTimeout.
int32_t ZpSocketSend(ZpSocketHandle socket, const void* data, int32_t count, int32_t timeoutMs);
// Receives at most count bytes once data arrive; a count, kZpSocketClosed, kZpSocketError or
// kZpSocketTimeout.
int32_t ZpSocketReceive(ZpSocketHandle socket, void* buffer, int32_t count, int32_t timeoutMs);
// IPv4 address and official name of a host name; false when it cannot be resolved.
bool ZpSocketResolve(const std::string& name, uint32_t& address, std::string& officialName);
bool ZpSocketHostName(std::string& name);

} // namespace ZpLibraryInternals
