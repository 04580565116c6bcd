/*
 * Gives each thread its own scope depth, which the audio-thread test reads.
 */
#include "plugin/framework/zp_audio_thread.h"

namespace {

thread_local ZpAudioThreadState tAudioThread;

} // namespace

ZpAudioThreadState& ZpLookUpAudioThreadState()
{
    return tAudioThread;
}

bool ZpIsAudioThread()
{
    return tAudioThread.mDepth > 0;
}
