#include "plugin/framework/zp_audio_thread.h"

#include "core/zp_platform_win32.h"

#include <winternl.h>

namespace {

// The compiler's thread-locals are emulated here, each lookup taking a lock (about 15 ns): the
// state's address is kept in a slot of the system's own thread storage once the thread first looked
// it up. The state itself stays a thread-local, which ends with its thread.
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

// The first 64 slots lie in the thread's environment block (its TlsSlots): read there, a slot costs
// two loads, where TlsGetValue is two calls deep and clears the last error on the way. The block's
// address is its thread information block's Self field, at fs:0x18 in a 32-bit process.
void* ReadSlot(DWORD slot)
{
#if defined(__i386__)
    if (slot < 64)
    {
        const TEB* teb;
        __asm__("movl %%fs:0x18, %0" : "=r"(teb));
        return teb->TlsSlots[slot];
    }
#endif
    return TlsGetValue(slot);
}

} // namespace

ZpAudioThreadState& ZpGetAudioThreadState()
{
    const DWORD slot = gSlot;
    if (slot == TLS_OUT_OF_INDEXES)
        return tAudioThread;
    void* const stored = ReadSlot(slot);
    if (stored != nullptr)
        return *static_cast<ZpAudioThreadState*>(stored);
    ZpAudioThreadState& state = tAudioThread;
    TlsSetValue(slot, &state);
    return state;
}

bool ZpIsAudioThread()
{
    return ZpGetAudioThreadState().mDepth > 0;
}
