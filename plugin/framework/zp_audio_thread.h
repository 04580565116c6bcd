#pragma once

// Which thread is the audio thread: a thread inside a block of a plug-in or delivering its host
// events, in scopes that nest.
#include <cstdint>

// The calling thread's state on the audio side, one thread-local block: the depth of its audio
// scopes. Its address is the thread's key for the processing lock. The win32 build emulates
// thread-locals through a locked table, so a block looks it up once and passes it on.
struct ZpAudioThreadState
{
    int32_t mDepth = 0;
};
// The lookup itself; ZpGetAudioThreadState is its quick form.
ZpAudioThreadState& ZpLookUpAudioThreadState();
#if defined(_WIN32) && defined(__i386__)
// The win32 build keeps the state's address in a slot of the system's thread storage: the first 64
// slots lie in the thread's environment block (TlsSlots, at 0xE10 in a 32-bit one), read inline.
extern uint32_t gZpAudioThreadSlot;
inline ZpAudioThreadState& ZpGetAudioThreadState()
{
    const uint32_t slot = gZpAudioThreadSlot;
    if (slot < 64)
    {
        void* state;
        __asm__("movl %%fs:0xE10(,%1,4), %0" : "=r"(state) : "r"(slot));
        if (state != nullptr)
            return *static_cast<ZpAudioThreadState*>(state);
    }
    return ZpLookUpAudioThreadState();
}
#else
inline ZpAudioThreadState& ZpGetAudioThreadState()
{
    return ZpLookUpAudioThreadState();
}
#endif

// True on a thread inside an audio scope.
bool ZpIsAudioThread();

class ZpAudioThreadScope
{
public:
    ZpAudioThreadScope()
        : mState(ZpGetAudioThreadState())
    {
        mState.mDepth++;
    }
    ~ZpAudioThreadScope() { mState.mDepth--; }
    ZpAudioThreadScope(const ZpAudioThreadScope&) = delete;
    ZpAudioThreadScope& operator=(const ZpAudioThreadScope&) = delete;

    // The thread's key (ZpProcessingLock::ThreadKey), without looking it up again.
    uintptr_t GetThreadKey() const { return reinterpret_cast<uintptr_t>(&mState); }

private:
    ZpAudioThreadState& mState;
};
