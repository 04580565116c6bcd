#include "plugin/framework/zp_audio_thread.h"

#include "core/zp_platform_win32.h"

#include <winternl.h>

#include <cstddef>

// Constant-initialised, so that a lookup before the module's start-up (or after its end) finds no
// slot and takes the thread-local.
uint32_t gZpAudioThreadSlot = TLS_OUT_OF_INDEXES;

namespace {

static_assert(offsetof(TEB, TlsSlots) == 0xE10, "the slots the quick lookup reads");

// The compiler's thread-locals are emulated here, each lookup taking a lock (about 15 ns): the
// state's address is kept in a slot of the system's own thread storage once the thread first looked
// it up. The state itself stays a thread-local, which ends with its thread.
thread_local ZpAudioThreadState tAudioThread;

struct SlotOwner
{
    SlotOwner() { gZpAudioThreadSlot = TlsAlloc(); }
    ~SlotOwner()
    {
        // The module goes: its index with it.
        const DWORD slot = gZpAudioThreadSlot;
        gZpAudioThreadSlot = TLS_OUT_OF_INDEXES;
        if (slot != TLS_OUT_OF_INDEXES)
            TlsFree(slot);
    }
} gSlotOwner;

} // namespace

ZpAudioThreadState& ZpLookUpAudioThreadState()
{
    const DWORD slot = gZpAudioThreadSlot;
    if (slot == TLS_OUT_OF_INDEXES)
        return tAudioThread;
    if (void* stored = TlsGetValue(slot))
        return *static_cast<ZpAudioThreadState*>(stored);
    ZpAudioThreadState& state = tAudioThread;
    TlsSetValue(slot, &state);
    return state;
}

bool ZpIsAudioThread()
{
    return ZpGetAudioThreadState().mDepth > 0;
}
