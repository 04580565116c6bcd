#include "plugin/framework/zp_audio_thread.h"

#include "core/zp_platform_win32.h"

namespace {

// The compiler's thread-locals are emulated here, each lookup taking a lock (about 15 ns): the
// state's address is kept in a slot of the system's own thread storage (about 3 ns to read) once
// the thread first looked it up. The state itself stays a thread-local, which ends with its thread.
thread_local ZpAudioThreadState tAudioThread;

// Constant-initialised, so that a lookup before the module's start-up (or after its end) finds no
// slot and takes the thread-local.
DWORD gSlot = TLS_OUT_OF_INDEXES;

struct SlotOwner
{
    SlotOwner() { gSlot = TlsAlloc(); }
    ~SlotOwner()
    {
        // The module goes: its index with it.
        const DWORD slot = gSlot;
        gSlot = TLS_OUT_OF_INDEXES;
        if (slot != TLS_OUT_OF_INDEXES)
            TlsFree(slot);
    }
} gSlotOwner;

} // namespace

ZpAudioThreadState& ZpGetAudioThreadState()
{
    const DWORD slot = gSlot;
    if (slot == TLS_OUT_OF_INDEXES)
        return tAudioThread;
    if (void* state = TlsGetValue(slot))
        return *static_cast<ZpAudioThreadState*>(state);
    ZpAudioThreadState& state = tAudioThread;
    TlsSetValue(slot, &state);
    return state;
}

bool ZpIsAudioThread()
{
    return ZpGetAudioThreadState().mDepth > 0;
}
