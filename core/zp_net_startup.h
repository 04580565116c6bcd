#pragma once

// Starts the system's socket library (WinSock 2.2) once, on the first network use, never from a
// static initialiser or the library's entry routine. It is not cleaned up at unload: cleaning up
// under the loader lock can hang, and the process releases it at exit. Thread-safe. False when the
// system refuses (then every later call is false too).
bool ZpEnsureSockets();
