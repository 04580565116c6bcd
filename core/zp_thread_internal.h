#pragma once

#include <cstdint>

class ZpThread;

// System side of ZpThread, one implementation per platform. Handles are opaque.
void* ZpCreateSuspendedSystemThread(ZpThread* thread);
void ZpResumeSystemThread(void* handle);
bool ZpSetSystemThreadPriority(void* handle, int32_t systemPriority);
// True when the thread ended within the time (-1: without limit).
bool ZpWaitSystemThread(void* handle, int32_t milliseconds);
void ZpTerminateSystemThread(void* handle);
// Releases the handle of an ended (or terminated) thread.
void ZpCloseSystemThread(void* handle);
// Releases the handle of the calling thread itself, which goes on to end on its own.
void ZpDetachSystemThread(void* handle);
bool ZpIsCurrentSystemThread(void* handle);
// Inside a catch-all handler: rethrows when the exception is the platform's thread cancellation,
// which must unwind the thread completely.
void ZpRethrowIfThreadCancellation();
