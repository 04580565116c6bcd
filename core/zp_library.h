#pragma once

#include "core/zp_lock.h"
#include "core/zp_memory.h"
#include "core/zp_module.h"
#include "core/zp_string.h"
#include "core/zp_thread.h"

#include <atomic>
#include <cstdint>

// Library-wide state of one deliverable, written during start-up and read without locks after.

extern std::atomic<ZpModule*> ZpModuleInstance;
// This shared library's instance handle (null in a program and before attach).
extern void* ZpLibraryInstanceHandle;
extern bool ZpCpuHasSSE;
extern bool ZpCpuHasSSE2;
extern bool ZpCpuHasSSE3;
extern bool ZpCpuHasSSSE3;
extern bool ZpCpuHasSSE41;
extern bool ZpCpuHasSSE42;
// State of the library's random numbers, seeded from the millisecond clock at load.
extern uint32_t ZpRandomSeed;
extern const double ZpLog10MinFrequency; // log10(20)
extern const double ZpLog10MaxFrequency; // log10(20000)
// 440 x 2^(1/4) Hz: the note C that note names and MIDI conversions refer to.
extern const double ZpNoteReferenceFrequency;

// The resource pack the deliverable carries (null and 0 when none); set by the deliverable.
struct ZpEmbeddedResourcePackData
{
    const uint8_t* data = nullptr;
    int32_t size = 0;
};
extern ZpEmbeddedResourcePackData ZpEmbeddedResourcePack;

// seed = seed * 214013 + 2531011; returns (seed >> 16) & 0x7fff.
int32_t ZpRandom();

// Reads the processor's features (CPUID leaf 1) into the ZpCpuHas flags.
void ZpDetectCpuFeatures();

// The entry routine's work: attach records the features and the instance handle; detach sets
// ZpLibraryUnloading and destroys the module (processTerminating: the process is ending, other
// threads are already gone, and nothing is torn down).
void ZpLibraryAttach(void* instanceHandle);
void ZpLibraryDetach(bool processTerminating);

// Makes the deliverable's module (ZpModule by default).
using ZpModuleFactory = ZpModule* (*)();
void ZpSetModuleFactory(ZpModuleFactory factory);

// Called at the start of every plug-in creation: creates and initialises the module once, also
// when several threads call it together. Returns the module (null when it could not be made).
// ZpModuleInstance is set only once the module's Initialize has finished.
ZpModule* ZpEnsureModule();
// The module; on the thread that runs the module's Initialize, also the module being initialised.
ZpModule* ZpGetCurrentModule();
// Deletes the module (under the module lock).
void ZpDestroyModuleInstance();
// Re-entrant lock held while the module is created, initialised or destroyed. Code that counts
// users of the module and destroys it with the last one takes it around count and destruction.
ZpLock& ZpGetModuleLock();
// Loads the embedded resource pack into the module's resources.
void ZpLoadGlobalResources(ZpModule* module);

// Argument of ZpLibraryDLLInitialize.
struct ZpLibraryInitBlock
{
    ZpAllocatorHooks* hooks;
    ZpSynchronizer* eventLock;
    ZpString moduleName;
};

// Lets an application share its allocator and event lock with this library. The hand-over takes
// effect only before this library created its module (before that, nothing was allocated through
// the hooks that the module or its objects would later free); afterwards the hooks and lock stay
// as they are. Creates and initialises the module when none exists; returns it (null on failure).
ZpModule* ZpLibraryInitialize(ZpLibraryInitBlock* block);
