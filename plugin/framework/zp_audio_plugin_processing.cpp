// The audio road of the host-facing plug-in: silence during re-initialisation, denormal control,
// the processing lock, pointer completion, bypass with latency compensation, oversampling, host
// modes, the channel-mode stage and sub-blocks with parameter ramps.
#include "plugin/framework/zp_audio_plugin.h"

#include "core/zp_exception.h"
#include "dsp/kernels/zp_vector_kernels.h"
#include "gui/graphs/models/zp_signal_generator.h"
#include "platform/ipp/zp_ipp_core.h"
#include "platform/ipp/zp_ipp_vector.h"
#include "plugin/framework/zp_multi_parameter.h"
#include "plugin/framework/zp_plugin_contract.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <xmmintrin.h>

namespace {

// Every write of the SSE mode goes through this one instruction. With an instruction for each of
// the block's writes, some 3 % of the placements of the code in physical memory cost some 50 ns
// more a block on a Zen 3 processor (more placements with more such instructions), and only when
// the writes change the mode (tools/mode-switch-placement.sh shows it without this code); one
// instruction for all shows it in none. It shares a page with the usual block and the entry that
// calls it: called from another page, it costs a few nanoseconds more in some placements. It has a
// 64-byte line of its own, the usual block starting on the next one: with the block's first
// instructions on its line, a shorter block (one without the processing lock's entry) had each
// switch of the mode cost some 15 ns more in every placement, and the same block on a line of its
// own in none.
// The products' ProcessAudio follow them (ZP_BLOCK_CODE).
#if defined(_WIN32)
#define ZP_MODE_PAGE [[gnu::section(".text$zpblock1")]]
// An empty part of the code ahead of the two, aligned to a page, starts them on one (the linker
// places the parts of .text named after a '$' together, sorted by name).
__asm__(".section .text$zpblock0,\"xr\"\n\t.p2align 12\n\t.text");
#else
#define ZP_MODE_PAGE ZP_BLOCK_CODE
#endif

// Never copied: not inlined, not cloned (clang knows only the first).
#if defined(__clang__)
#define ZP_ONE_COPY [[gnu::noinline]]
#else
#define ZP_ONE_COPY [[gnu::noipa]]
#endif

[[gnu::aligned(64)]] ZP_MODE_PAGE ZP_ONE_COPY void WriteMode(unsigned int mode)
{
    // Straight from the argument (the intrinsic copies it to a slot of its own first).
    __asm__ volatile("ldmxcsr %0" : : "m"(mode));
}

// Sets flush-to-zero and denormals-are-zero for one block and gives the host its own mode back,
// also when the product changed it during the block. The block starts in the mode the last block
// found the host in, with the two bits, so that the product's first instructions do not wait for
// this block's read of the control register (reading it costs far more than writing it on some
// machines, and what follows a write waits for it). Only when the read shows that the host's mode
// moved (beyond the sticky exception flags, which no computation reads) is it written again. At
// the end the host's mode is written back without a second read.
class DenormalGuard
{
public:
    explicit DenormalGuard(std::atomic<uint32_t>& hostMode)
        : mSaved(_mm_getcsr())
    {
        const unsigned int last = hostMode.load(std::memory_order_relaxed);
        if ((last & kFlushBits) != kFlushBits)
            WriteMode(last | kFlushBits);
        if (((mSaved ^ last) & ~kExceptionFlags) != 0) [[unlikely]]
        {
            WriteMode(mSaved | kFlushBits);
            hostMode.store(mSaved, std::memory_order_relaxed);
        }
    }
    ~DenormalGuard() { WriteMode(mSaved); }
    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;

private:
    static constexpr unsigned int kFlushBits = 0x8040u;      // flush-to-zero | denormals-are-zero
    static constexpr unsigned int kExceptionFlags = 0x003Fu; // sticky, set by the arithmetic
    unsigned int mSaved;
};

// Out of line: its vector stores inline would have the usual block realign its stack every time
// (the win32 build realigns a function that holds vector values).
[[gnu::noinline]] void ResetMeterGains(ZpMeterData& meters)
{
    meters.ResetGains();
}

// Leaves the processing lock's block at the end of the scope.
struct BlockHold
{
    ZpProcessingLock& lock;
    const ZpProcessingLock::Ticket& ticket;
    ~BlockHold() { lock.LeaveBlock(ticket); }
};

void CopySamples(const float* source, float* destination, int32_t count)
{
    if (source != destination && source != nullptr && destination != nullptr)
        std::memmove(destination, source, static_cast<size_t>(count) * sizeof(float));
}

// Channel pointers group by group (slots is a multiple of 8): fixed-size copies the compiler
// inlines, where a copy of a variable length is a library call.
void CopyGroups(float* const* source, float** destination, int32_t slots)
{
    for (int32_t k = 0; k < slots; k += 8)
        std::memcpy(destination + k, source + k, 8 * sizeof(float*));
}

// Whether every group has both channels of a stereo pair.
bool StereoGroupsComplete(float* const* pointers, int32_t groups)
{
    bool complete = true;
    for (int32_t g = 0; g < groups; g++)
        complete &= (pointers[8 * g] != nullptr) & (pointers[8 * g + 1] != nullptr);
    return complete;
}

} // namespace

void ZpAudioPlugin::SetHostTransport(bool given, bool playing, double samplePosition)
{
    const bool known = given && std::isfinite(samplePosition) && samplePosition >= 0.0;
    mBlockPosition = known ? samplePosition : -1.0;
    if (!known || !playing)
    {
        mHostPlaying = false;
        if (mRestartPending)
            mRestartPosition = mBlockPosition;
        return;
    }
    // A start, or a position half a sample or more away from where the last block ended.
    if (!mHostPlaying || !(std::abs(samplePosition - mExpectedPosition) < 0.5))
        mRestartPending = mRestartStarted = true;
    if (mRestartPending)
        mRestartPosition = samplePosition;
    mHostPlaying = true;
}

void ZpAudioPlugin::MarkShapeChanged(ZpSignalGenerator* generator, AutomationAdapter* adapter)
{
    if (generator == nullptr)
        return;
    for (int32_t i = 0; i < mChangedShapeCount; i++)
        if (mChangedShapes[i].mGenerator == generator)
            return;
    if (mChangedShapeCount == kMaxChangedShapes)
        RenderChangedShapes(true);
    if (mChangedShapeCount < kMaxChangedShapes)
        mChangedShapes[mChangedShapeCount++] = {generator, adapter};
}

void ZpAudioPlugin::RenderMarkedShapes(bool force)
{
    const bool costlyDue = force || mShapeClock >= mShapeInterval;
    const bool plainDue = force || mPlainShapeClock >= mPlainShapeInterval;
    if (mChangedShapeCount == 0 || (!costlyDue && !plainDue))
        return;
    int32_t kept = 0;
    bool costlyRendered = false, plainRendered = false;
    for (int32_t i = 0; i < mChangedShapeCount; i++)
    {
        const ChangedShape shape = mChangedShapes[i];
        const bool costly = shape.mGenerator->IsCostly();
        if (!(costly ? costlyDue : plainDue) || !shape.mGenerator->RenderPrepared())
        {
            mChangedShapes[kept++] = shape;
            continue;
        }
        (costly ? costlyRendered : plainRendered) = true;
        if (shape.mAdapter != nullptr)
            shape.mAdapter->ShapeRendered();
    }
    mChangedShapeCount = kept;
    if (costlyRendered)
        mShapeClock = 0;
    if (plainRendered)
        mPlainShapeClock = 0;
}

void ZpAudioPlugin::RunPendingRestart()
{
    mRestartPending = false;
    mShapeClock = mShapeInterval;
    mPlainShapeClock = mPlainShapeInterval;
    const bool started = mRestartStarted;
    mRestartStarted = false;
    TransportRestarted(mRestartPosition, started);
}

void ZpAudioPlugin::WriteSilence(float** outputs, int32_t count)
{
    if (outputs == nullptr)
        return;
    const int32_t slots = std::min(GetOutputGroupCount() * 8, kChannelSlots);
    for (int32_t k = 0; k < std::max(slots, 8); k++)
        if (outputs[k] != nullptr)
            std::memset(outputs[k], 0, static_cast<size_t>(count) * sizeof(float));
}

void ZpAudioPlugin::FillChannelPointers(float** pointers, int32_t hostChannels, int32_t groups)
{
    const int32_t p = mChannelsPerGroup;
    // The usual case: the host gives every channel of every group.
    if (hostChannels >= p)
    {
        bool complete = true;
        for (int32_t g = 0; g < groups && complete; g++)
            for (int32_t c = 0; c < p && c < 8; c++)
                complete = complete && pointers[8 * g + c] != nullptr;
        if (complete)
            return;
    }
    for (int32_t g = 0; g < groups; g++)
    {
        float** group = pointers + 8 * g;
        const int32_t n = hostChannels;
        if (n > 0 && n < p)
        {
            for (int32_t c = 1; c < n; c++)
                if (group[c] == nullptr)
                    group[c] = group[c - 1];
            for (int32_t c = n; c < p && c < 8; c++)
                group[c] = group[n - 1];
        }
        else
        {
            for (int32_t c = 1; c < p && c < 8; c++)
                if (group[c] == nullptr)
                    group[c] = group[c - 1];
        }
    }
}

int32_t ZpAudioPlugin::EventOffset(const DeferredEvent& event)
{
    // The decoder takes raw MIDI one sample early (ProcessMIDIEvent).
    return event.mKind == 0 ? std::max(event.mOffset - 1, 0) : event.mOffset;
}

void ZpAudioPlugin::DeliverEvent(const DeferredEvent& event, int32_t offset)
{
    if (event.mKind == 0)
    {
        ProcessMIDIEvent(offset > 0 ? offset + 1 : 0, event.mBytes);
        return;
    }
    const int32_t delta = ToProcessingOffset(offset);
    ProcessNotePerform(delta, mUsesHostTime ? TimeAt(delta) : 0.0, event.mChannel, event.mNote, event.mVelocity,
                       event.mKind == 1);
}

void ZpAudioPlugin::HostMIDIEvent(int32_t offset, const uint8_t* bytes)
{
    const ZpAudioThreadScope audio;
    if (bytes == nullptr)
        return;
    DeferredEvent event{std::max(offset, 0), {bytes[0], bytes[1], bytes[2]}, 0, 0, 0, 0.0};
    QueueOrDeliver(event, audio.GetThreadKey());
}

void ZpAudioPlugin::QueueOrDeliver(const DeferredEvent& event, uintptr_t thread)
{
    // Events reach the plug-in under the processing lock, so that they never meet a state that
    // another thread is changing; while another thread holds it, they wait for the block.
    // An event later in the coming block waits for the sub-block that holds its offset; one at
    // its start (or one the full queue has no room for) arrives at once.
    const bool room = mDeferredCount < kMaxDeferredEvents;
    ZpProcessingLock::Ticket ticket;
    if ((EventOffset(event) == 0 || !room) && mProcessingLock.EnterBlock(ticket, thread))
    {
        DeliverEvent(event, 0);
        mProcessingLock.LeaveBlock(ticket);
        return;
    }
    if (room)
        mDeferred[mDeferredCount++] = event;
}

int32_t ZpAudioPlugin::NextEventBoundary(int32_t done, int32_t count) const
{
    int32_t next = count;
    for (int32_t i = 0; i < mDeferredCount; i++)
    {
        const int64_t at = static_cast<int64_t>(EventOffset(mDeferred[i]) - mPieceStart) * std::max(mBlockFactor, 1);
        if (at > done && at < next)
            next = static_cast<int32_t>(at);
    }
    return next;
}

void ZpAudioPlugin::DeliverEventsAt(int32_t done)
{
    if (mDeferredCount == 0)
        return;
    // Host samples from the host block's start to this sub-block, rounded up.
    const int32_t factor = std::max(mBlockFactor, 1);
    const int32_t at = mPieceStart + (done + factor - 1) / factor;
    DeliverDeferredEvents(at, at + 1);
}

void ZpAudioPlugin::HostNoteEvent(int32_t offset, int32_t channel, int32_t note, double velocity, bool on)
{
    const ZpAudioThreadScope audio;
    DeferredEvent event{std::max(offset, 0), {0, 0, 0}, static_cast<int8_t>(on ? 1 : 2), channel, note, velocity};
    QueueOrDeliver(event, audio.GetThreadKey());
}

void ZpAudioPlugin::DeliverDeferredEvents(int32_t start, int32_t end)
{
    // In the host's order; the rest keep theirs.
    int32_t kept = 0;
    for (int32_t i = 0; i < mDeferredCount; i++)
    {
        const DeferredEvent event = mDeferred[i];
        const int32_t offset = EventOffset(event);
        if (offset < end)
            DeliverEvent(event, std::max(offset - start, 0));
        else
            mDeferred[kept++] = event;
    }
    mDeferredCount = kept;
}

void ZpAudioPlugin::AddAutomationPoint(int32_t index, int32_t offset, double value)
{
    if (!std::isfinite(value))
        return;
    value = std::clamp(value, 0.0, 1.0);
    AutomationCurve* curve = nullptr;
    for (int32_t i = 0; i < mCurveCount && curve == nullptr; i++)
        if (mCurves[i].mIndex == index)
            curve = &mCurves[i];
    if (mPointCount == kMaxAutomationPoints || (curve == nullptr && mCurveCount == kMaxAutomationCurves))
    {
        // No room: the value applies at once, as it would without sample accuracy.
        SetParameterIfChanged(index, value);
        return;
    }
    if (curve == nullptr)
    {
        const AdapterUse use(*this);
        int32_t local = 0;
        AutomationAdapter* adapter = FindAdapter(index, &local);
        if (adapter == nullptr)
            return;
        const double start = adapter->GetValue(local);
        curve = &mCurves[mCurveCount++];
        *curve = AutomationCurve{index, -1, -1, start, start, adapter->IsInterpolated(local)};
    }
    AutomationPoint& point = mPoints[mPointCount];
    point = AutomationPoint{std::max(offset, 0), value, -1};
    if (curve->mLast >= 0)
    {
        point.mOffset = std::max(point.mOffset, mPoints[curve->mLast].mOffset);
        mPoints[curve->mLast].mNext = mPointCount;
    }
    else
        curve->mFirst = mPointCount;
    curve->mLast = mPointCount++;
}

double ZpAudioPlugin::CurveAt(const AutomationCurve& curve, double position) const
{
    double previousOffset = 0.0;
    double previousValue = curve.mStart;
    for (int32_t i = curve.mFirst; i >= 0; i = mPoints[i].mNext)
    {
        const AutomationPoint& point = mPoints[i];
        if (position <= point.mOffset)
        {
            if (position == point.mOffset || point.mOffset <= previousOffset)
                return point.mValue;
            return previousValue +
                   (point.mValue - previousValue) * (position - previousOffset) / (point.mOffset - previousOffset);
        }
        previousOffset = point.mOffset;
        previousValue = point.mValue;
    }
    return previousValue;
}

void ZpAudioPlugin::ApplyCurveValue(AutomationCurve& curve, double value)
{
    if (value == curve.mApplied)
        return;
    curve.mApplied = value;
    WriteNow(curve.mIndex, value, false, false);
}

void ZpAudioPlugin::SetParameterNow(int32_t index, double value, bool silent)
{
    WriteNow(index, value, silent, true);
}

void ZpAudioPlugin::WriteNow(int32_t index, double value, bool silent, bool always)
{
    if (!std::isfinite(value))
        return;
    value = std::clamp(value, 0.0, 1.0);
    const AdapterUse use(*this);
    int32_t local = 0;
    AutomationAdapter* adapter = FindAdapter(index, &local);
    if (adapter == nullptr)
        return;
    // The value becomes the current one, not a pending target: the pipeline's own ramp towards a
    // host write of this parameter stands aside first, and the next block sees no change to ramp.
    InterpolationEntry* entry =
        static_cast<size_t>(index) < mInterpolation.size() ? &mInterpolation[static_cast<size_t>(index)] : nullptr;
    if (entry != nullptr && !entry->mInterpolated)
        entry = nullptr;
    if (entry != nullptr && entry->mMoving)
        adapter->SetInterpolating(local, false);
    if (always || std::abs(adapter->GetValue(local) - value) > 1e-7)
        adapter->SetValue(local, value, silent);
    if (entry != nullptr)
    {
        entry->mMoving = false;
        entry->mStart = entry->mTarget = entry->mCurrent = adapter->GetValue(local);
        entry->mStamp = adapter->GetValueStamp(local);
        entry->mStamped = true;
        mInterpolationIdle = false;
    }
}

void ZpAudioPlugin::ApplyCurves(int32_t start, int32_t end)
{
    const double scale = 1.0 / std::max(mBlockFactor, 1);
    for (int32_t i = 0; i < mCurveCount; i++)
    {
        AutomationCurve& curve = mCurves[i];
        const double position = mPieceStart + (curve.mRamped ? end : start) * scale;
        ApplyCurveValue(curve, CurveAt(curve, position));
    }
}

int32_t ZpAudioPlugin::NextCurveBoundary(int32_t done, int32_t count) const
{
    int32_t next = count;
    for (int32_t i = 0; i < mPointCount; i++)
    {
        const int64_t at = static_cast<int64_t>(mPoints[i].mOffset - mPieceStart) * std::max(mBlockFactor, 1);
        if (at > done && at < next)
            next = static_cast<int32_t>(at);
    }
    return next;
}

void ZpAudioPlugin::FlushAutomation()
{
    for (int32_t i = 0; i < mCurveCount; i++)
        ApplyCurveValue(mCurves[i], mPoints[mCurves[i].mLast].mValue);
    mCurveCount = 0;
    mPointCount = 0;
}

void ZpAudioPlugin::ComputeShape()
{
    // The channel shape follows from a few fields (two divisions).
    mShapeKey = CurrentShape();
    mBlockInCount = GetInputChannelsPerGroup();
    mBlockOutCount = GetOutputChannelsPerGroup();
    mBlockInGroups = GetInputGroupCount();
    mBlockOutGroups = GetOutputGroupCount();
    mPlainStereo = mBlockInGroups == 1 && mBlockOutGroups == 1 && mChannelsPerGroup == 2 && mBlockInCount == 2 &&
                   mBlockOutCount == 2 && mChannelMode == 0 && mHostInputChannels >= 2 && mHostOutputChannels >= 2 &&
                   !mAccumulating && !mNeedsSeparateInputs;
}

void ZpAudioPlugin::AllowQuietBlocks(int32_t count, const QuietBlock& block)
{
    const bool watch = count > mInterpolationBlockSize;
    const size_t stamps = watch ? mStampWatch.size() : 0;
    if (mChangedShapeCount != 0 || mShapeClock < mShapeInterval || mPlainShapeClock < mPlainShapeInterval ||
        stamps > static_cast<size_t>(kQuietStamps))
        return;
    std::copy(mStampWatch.begin(), mStampWatch.begin() + static_cast<std::ptrdiff_t>(stamps), mQuietStamps);
    mQuietStampCount = static_cast<int32_t>(stamps);
    mQuietWatch = watch;
    mQuietBlock = block;
    mQuietCount = block.mProduct != nullptr ? count : 0;
}

[[gnu::aligned(64)]] ZP_MODE_PAGE bool ZpAudioPlugin::ProcessUsualBlock(float** inputs, float** outputs,
                                                                        int32_t count) noexcept
{
    // ZpGuardEntry's handlers, written out: its closure would hand the arguments over in memory.
    try
    {
        if (mReinitialising.load() > 0)
            return false;
        // The mode first: the product's first instructions wait for its write, and the checks
        // before them run meanwhile.
        DenormalGuard denormals(mHostMode);
        const ZpAudioThreadScope audio;
        ZpProcessingLock::Ticket ticket;
        if (!mProcessingLock.EnterBlock(ticket, audio.GetThreadKey()))
            return false;
        const BlockHold hold{mProcessingLock, ticket};
        const uint32_t changes = mBlockChanges.load(std::memory_order_acquire);
        const bool bypass = mBypass.load(std::memory_order_relaxed);
        if (((changes ^ mQuietChanges) | static_cast<uint32_t>(count ^ mQuietCount) |
             static_cast<uint32_t>(mDeferredCount | mChangedShapeCount)) == 0 &&
            !(mRestartPending | bypass) && inputs[0] != nullptr && inputs[1] != nullptr && outputs[0] != nullptr &&
            outputs[1] != nullptr && QuietRampsIdle())
        {
            const QuietBlock& quiet = mQuietBlock;
            quiet.mProduct->ProcessAudio(quiet.mTime, inputs, outputs, count);
            if (quiet.mMeters != nullptr)
                ResetMeterGains(*quiet.mMeters);
            mQuietBlocks++;
            return true;
        }
        mQuietChanges = changes;
        mQuietCount = 0;
        // What other threads change under the lock is read under it.
        UpdateShape();
        RunTransportRestart();
        if (!mPlainStereo || count > mMaxBlock || mUpsampling != 1 || bypass ||
            inputs[0] == nullptr || inputs[1] == nullptr || outputs[0] == nullptr || outputs[1] == nullptr)
            return false;
        mSlots = 8;
        mPieceStart = 0;
        mBlockFactor = 1;
        mBlockChannelMode = 0;
        // Events later in the block take the general road, which cuts the block at them.
        if (mDeferredCount > 0 && NextEventBoundary(0, count) < count)
            return false;
        // Events that waited for the lock arrive before the block, those past its end after it.
        if (mDeferredCount > 0)
            DeliverDeferredEvents(0, count);
        ProcessPlainBlock(inputs, outputs, count);
        if (mDeferredCount > 0)
            DeliverDeferredEvents(0, 0x7FFFFFFF);
        return true;
    }
    catch (const ZpException&)
    {
        return true;
    }
    catch (...)
    {
        ZpReportUnexpectedException("ZpAudioPlugin::ProcessAudio");
        return true;
    }
}

ZP_MODE_PAGE void ZpAudioPlugin::ProcessAudio(float** inputs, float** outputs, int32_t count, bool replacing)
{
    // Where the next block continues when the transport plays on.
    mExpectedPosition = mBlockPosition >= 0.0 && count > 0 ? mBlockPosition + count : -1.0;
    mBlockPosition = -1.0;
    // The usual block: one stereo group given in full, no automation curve, nothing to cut, no
    // mode, no oversampling. The host adapter's arrays go to the product as they are (the general
    // road copies them and would change nothing in them). Declined, the block takes the general
    // road.
    if (replacing && inputs != nullptr && outputs != nullptr && count > 0 && mCurveCount == 0 &&
        ProcessUsualBlock(inputs, outputs, count))
        return;
    ProcessGeneralBlock(inputs, outputs, count, replacing);
}

void ZpAudioPlugin::ProcessGeneralBlock(float** inputs, float** outputs, int32_t count, bool replacing)
{
    const ZpAudioThreadScope audio;
    // Events still waiting when the block ends (a silent block, offsets past its end) arrive at its
    // last piece's start.
    int32_t pieceStart = 0;
    struct Flush
    {
        ZpAudioPlugin& plugin;
        int32_t& start;
        ~Flush()
        {
            plugin.mPieceStart = 0;
            if (plugin.mCurveCount > 0)
                plugin.FlushAutomation();
            // Under the lock; while another thread holds it they wait for the next block.
            ZpProcessingLock::Ticket ticket;
            if (plugin.mDeferredCount > 0 && plugin.mProcessingLock.EnterBlock(ticket))
            {
                plugin.DeliverDeferredEvents(start, 0x7FFFFFFF);
                plugin.mProcessingLock.LeaveBlock(ticket);
            }
        }
    } flush{*this, pieceStart};
    ZpGuardEntry("ZpAudioPlugin::ProcessAudio", [&]() {
        if (outputs == nullptr || count <= 0)
            return;
        // Silence: zeros in replacing mode; an accumulating host keeps what its outputs hold.
        if (mReinitialising.load() > 0)
        {
            if (replacing)
                WriteSilence(outputs, count);
            return;
        }
        DenormalGuard denormals(mHostMode);
        // Another thread holds the lock only for a short copy: the block waits for it rather than
        // come out silent. A longer change raises the re-initialisation counter first (also while
        // this block already waits), and then the block is silent at once.
        ZpProcessingLock::Ticket ticket;
        for (ZpSpinWait wait; !mProcessingLock.EnterBlock(ticket); wait.Step())
            if (mReinitialising.load() > 0)
            {
                if (replacing)
                    WriteSilence(outputs, count);
                return;
            }
        const BlockHold hold{mProcessingLock, ticket};
        // The usual block after this one checks everything again.
        mQuietCount = 0;

        UpdateShape();
        RunTransportRestart();
        // Local pointer arrays over the slots in use: the host's arrays are never written, and
        // long host blocks are cut to the reserved buffer length.
        const int32_t inSlots = std::max(mBlockInGroups, 1) * 8;
        const int32_t outSlots = std::max(mBlockOutGroups, 1) * 8;
        const int32_t slots = std::max(inSlots, outSlots);
        mSlots = slots;
        float* in[kChannelSlots];
        float* out[kChannelSlots];
        if (inputs != nullptr)
        {
            CopyGroups(inputs, in, inSlots);
            std::fill(in + inSlots, in + slots, nullptr);
        }
        else
            std::fill(in, in + slots, nullptr);
        CopyGroups(outputs, out, outSlots);
        std::fill(out + outSlots, out + slots, nullptr);
        if (out[0] == nullptr)
            return;
        // Stereo groups that the host gives in full, the usual case, need no completion.
        const bool stereo = mChannelsPerGroup == 2;
        if (!stereo || mHostInputChannels < 2 || !StereoGroupsComplete(in, mBlockInGroups))
            FillChannelPointers(in, mHostInputChannels, mBlockInGroups);
        if (!stereo || mHostOutputChannels < 2 || !StereoGroupsComplete(out, mBlockOutGroups))
            FillChannelPointers(out, mHostOutputChannels, mBlockOutGroups);
        mPieceStart = 0;
        // Events that waited for the lock arrive before the block; later ones at their sub-block.
        if (mDeferredCount > 0)
            DeliverDeferredEvents(0, 1);
        if (count <= mMaxBlock)
        {
            ProcessLocked(inputs != nullptr ? in : nullptr, out, count, replacing);
            return;
        }
        // Each piece starts where the song is by then, and gets the MIDI that falls in it.
        const double position = mTime.mSongPosition;
        const double beatsPerSample = mTime.mTempo / (std::max(mHostSampleRate, 1) * 60.0);
        int32_t done = 0;
        while (done < count)
        {
            const int32_t n = std::min(count - done, mMaxBlock);
            pieceStart = mPieceStart = done;
            if (mUsesHostTime)
                mTime.mSongPosition = position + done * beatsPerSample;
            if (done > 0 && mDeferredCount > 0)
                DeliverDeferredEvents(done, done + 1);
            float* pieceIn[kChannelSlots];
            float* pieceOut[kChannelSlots];
            for (int32_t k = 0; k < slots; k++)
            {
                pieceIn[k] = in[k] != nullptr ? in[k] + done : nullptr;
                pieceOut[k] = out[k] != nullptr ? out[k] + done : nullptr;
            }
            ProcessLocked(inputs != nullptr ? pieceIn : nullptr, pieceOut, n, replacing);
            done += n;
        }
    });
}

void ZpAudioPlugin::ProcessPlainBlock(float** inputs, float** outputs, int32_t count)
{
    BeforeProcessing(inputs, outputs, count, true);
    if (count <= std::max(mSubBlockLimit, 1) && (count <= mInterpolationBlockSize || InterpolationIdle()))
    {
        Process(inputs, outputs, count);
        AfterProcessing(inputs, outputs, count, true);
    }
    else
        ProcessLocked(inputs, outputs, count, true, true);
}

void ZpAudioPlugin::ProcessLocked(float** inputs, float** outputs, int32_t count, bool replacing, bool prepared)
{
    const int32_t inCount = mBlockInCount;
    const int32_t outCount = mBlockOutCount;
    const int32_t inGroups = mBlockInGroups;
    const int32_t outGroups = mBlockOutGroups;
    const int32_t maxCount = std::max(inCount, outCount);
    const int32_t maxGroups = std::max(inGroups, outGroups);

    if (!prepared)
        BeforeProcessing(inputs, outputs, count, replacing);

    if (mBypass.load())
    {
        const int32_t groups = inputs != nullptr ? std::min(inGroups, outGroups) : 0;
        // Completed slots share their left neighbour's buffer. Walking right to left, a slot reads
        // a shared input before the neighbour's in-place pass writes it, and a shared output is
        // written once, by the slot that owns it; either way no signal is delayed twice.
        for (int32_t g = 0; g < groups; g++)
            for (int32_t c = outCount - 1; c >= 0; c--)
            {
                const int32_t k = 8 * g + c;
                if (outputs[k] == nullptr || (c > 0 && outputs[k] == outputs[k - 1]))
                    continue;
                if (inputs[k] == nullptr)
                {
                    if (replacing)
                        std::memset(outputs[k], 0, static_cast<size_t>(count) * sizeof(float));
                    continue;
                }
                if (replacing)
                {
                    if (mBypassDelay[k].IsEmpty())
                        CopySamples(inputs[k], outputs[k], count);
                    else
                        mBypassDelay[k].Process(inputs[k], outputs[k], count);
                    continue;
                }
                // An accumulating host gets the dry signal added to its outputs.
                const float* dry = inputs[k];
                if (!mBypassDelay[k].IsEmpty())
                {
                    mBypassDelay[k].Process(inputs[k], mScratch[k].data(), count);
                    dry = mScratch[k].data();
                }
                VectorAdd(outputs[k], dry, count);
            }
        if (replacing)
            for (int32_t g = groups; g < outGroups; g++)
                for (int32_t c = 0; c < outCount; c++)
                    if (outputs[8 * g + c] != nullptr)
                        std::memset(outputs[8 * g + c], 0, static_cast<size_t>(count) * sizeof(float));
        return;
    }

    mBlockChannelMode = mChannelMode;
    const int32_t factor = GetEffectiveUpsampling();
    bool oversampled = factor > 1 && inputs != nullptr;
    for (int32_t g = 0; oversampled && g < std::max(maxGroups, 1); g++)
        for (int32_t c = 0; c < outCount; c++)
        {
            const ZpOversamplingChannel* channel = mOversampling[8 * g + c].get();
            if (channel == nullptr || channel->mFactor != factor || channel->mHostRate != mHostSampleRate ||
                channel->mHighQuality != mHighQuality)
                oversampled = false; // out of date until the next InitProcessing
        }
    mBlockFactor = oversampled ? factor : 1;
    if (oversampled)
    {
        for (int32_t k = 0; k < mSlots; k++)
            mWorkInputs[k] = mWorkOutputs[k] = nullptr;
        for (int32_t g = 0; g < std::max(maxGroups, 1); g++)
            for (int32_t c = 0; c < outCount; c++)
            {
                const int32_t k = 8 * g + c;
                ZpOversamplingChannel& channel = *mOversampling[k];
                // A missing input group is up-sampled as silence.
                channel.Upsample(g < inGroups ? inputs[k] : nullptr, count);
                mWorkInputs[k] = channel.GetUpBuffer();
                mWorkOutputs[k] = channel.GetWorkBuffer();
            }
        ProcessChannelMode(mWorkInputs, mWorkOutputs, count * factor, true);
        // Every output group is written: the product worked on all of them.
        const int32_t written = std::max(outGroups, 1);
        for (int32_t g = 0; g < written; g++)
            for (int32_t c = 0; c < outCount; c++)
                mOversampling[8 * g + c]->Downsample(outputs[8 * g + c], count, !replacing);
        const double clip = GetOutputClipLevel();
        if (clip >= 0.0)
            for (int32_t g = 0; g < written; g++)
                for (int32_t c = 0; c < outCount; c++)
                    if (outputs[8 * g + c] != nullptr)
                        VectorClamp(outputs[8 * g + c], count, static_cast<float>(-clip), static_cast<float>(clip));
    }
    else if (replacing)
    {
        float** in = inputs;
        // In place, an accumulating product would see its inputs cleared with the outputs, and
        // input slots completed from a host with fewer channels would read an output the product
        // already wrote.
        if (inputs != nullptr && inputs[0] == outputs[0] &&
            (mNeedsSeparateInputs || mBlockChannelMode != 0 || mAccumulating ||
             (mHostInputChannels > 0 && mHostInputChannels < mChannelsPerGroup)))
        {
            for (int32_t k = 0; k < mSlots; k++)
                mWorkInputs[k] = nullptr;
            for (int32_t g = 0; g < maxGroups; g++)
                for (int32_t c = 0; c < maxCount; c++)
                {
                    const int32_t k = 8 * g + c;
                    if (g < inGroups && inputs[k] != nullptr)
                    {
                        CopySamples(inputs[k], mScratch[k].data(), count);
                        mWorkInputs[k] = mScratch[k].data();
                    }
                }
            in = mWorkInputs;
        }
        if (mAccumulating)
            for (int32_t g = 0; g < maxGroups; g++)
                for (int32_t c = 0; c < outCount; c++)
                    if (outputs[8 * g + c] != nullptr)
                        std::memset(outputs[8 * g + c], 0, static_cast<size_t>(count) * sizeof(float));
        ProcessChannelMode(in, outputs, count, in != inputs);
        inputs = in;
    }
    else if (mAccumulating && mBlockChannelMode == 0)
    {
        ProcessChannelMode(inputs, outputs, count, false);
    }
    else
    {
        // The result is made apart and then added: a channel mode's decoding and pass-through
        // would otherwise also work on what the host's outputs held.
        for (int32_t k = 0; k < mSlots; k++)
            mWorkInputs[k] = k < maxGroups * 8 ? mScratch[k].data() : nullptr;
        if (mAccumulating)
            for (int32_t g = 0; g < maxGroups; g++)
                for (int32_t c = 0; c < outCount; c++)
                    std::memset(mWorkInputs[8 * g + c], 0, static_cast<size_t>(count) * sizeof(float));
        ProcessChannelMode(inputs, mWorkInputs, count, false);
        for (int32_t g = 0; g < maxGroups; g++)
            for (int32_t c = 0; c < outCount; c++)
            {
                const int32_t k = 8 * g + c;
                if (outputs[k] != nullptr && mWorkInputs[k] != nullptr)
                    VectorAdd(outputs[k], mWorkInputs[k], count);
            }
    }
    AfterProcessing(inputs, outputs, count, replacing);
}

void ZpAudioPlugin::Pass(int32_t group, float* source, float* destination, int32_t count)
{
    if (source == nullptr || destination == nullptr)
        return;
    ZpSampleDelayLine& line = mPassThrough[group & (kGroups - 1)];
    if (line.IsEmpty())
        CopySamples(source, destination, count);
    else
        line.Process(source, destination, count);
}

void ZpAudioPlugin::ProcessChannelMode(float** inputs, float** outputs, int32_t count, bool inputsOwned)
{
    const int32_t mode = mBlockChannelMode;
    const int32_t inGroups = mBlockInGroups;
    const bool encode = mode != 0 && inputs != nullptr && GetInputChannelCount() > 0 &&
                        std::min(ActiveChannels(), Mode().mOutputs) == 2 && inputs[0] != nullptr &&
                        inputs[1] != nullptr && inputs[0] != inputs[1] && outputs[0] != outputs[1] &&
                        outputs[0] != nullptr && outputs[1] != nullptr;
    const int32_t slots = mSlots;
    // Encoding exchanges pointers, so it works on copies; otherwise the caller's arrays (already
    // the pipeline's own) are used as they are.
    float* inCopy[kChannelSlots];
    float* outCopy[kChannelSlots];
    float** in = inputs;
    float** out = outputs;
    if (encode)
    {
        CopyGroups(inputs, inCopy, slots);
        CopyGroups(outputs, outCopy, slots);
        in = inCopy;
        out = outCopy;
        for (int32_t g = 0; g < inGroups; g++)
        {
            float*& l = in[8 * g];
            float*& r = in[8 * g + 1];
            if (l == nullptr || r == nullptr || out[8 * g] == nullptr || out[8 * g + 1] == nullptr)
                continue;
            // The host's input buffers are read only: encoding writes into the pipeline's own
            // pair of the group unless the inputs are already the pipeline's copies.
            float* mid = l;
            float* side = r;
            if (!inputsOwned && mode >= 3 && mode <= 6)
            {
                mid = mEncodeScratch[2 * g].data();
                side = mEncodeScratch[2 * g + 1].data();
            }
            switch (mode)
            {
            case 2:
                std::swap(l, r);
                std::swap(out[8 * g], out[8 * g + 1]);
                break;
            case 3:
            case 5:
                EncodeMidSide(mid, side, l, r, count);
                l = mid;
                r = side;
                break;
            case 4:
                EncodeMidSide(mid, side, l, r, count);
                l = side;
                r = mid;
                std::swap(out[8 * g], out[8 * g + 1]);
                break;
            case 6:
                ippsMulC_32f(r, -1.0f, side, count);
                r = side;
                break;
            default:
                break;
            }
        }
    }

    int32_t limit = std::max(mSubBlockLimit, 1);
    bool ramped = false;
    if (count > mInterpolationBlockSize && !InterpolationIdle())
    {
        ramped = InterpolationPrepare(count);
        if (ramped)
            limit = std::min(limit, std::max(mInterpolationBlockSize, 1));
    }
    const bool automated = mCurveCount > 0;
    // Events inside the block take effect at the sub-block that starts at their offset.
    const bool events = mDeferredCount > 0 && NextEventBoundary(0, count) < count;
    if (count <= limit && !automated && !events)
    {
        Process(in, out, count);
    }
    else
    {
        // Sub-blocks of count / ceil(count / limit) samples and what is left, cut again at the
        // automation points.
        const int32_t pieces = count > limit ? (limit + count - 1) / limit : 1;
        const int32_t length = count / pieces;
        int32_t passed = 0; // even boundaries passed
        auto evenBoundary = [&]() {
            return static_cast<int32_t>(std::min<int64_t>(int64_t{passed + 1} * length, count));
        };
        double position = 0.0, beatsPerSample = 0.0;
        if (mUsesHostTime)
        {
            position = mTime.mSongPosition;
            beatsPerSample = mTime.mTempo / (std::max(mSampleRate, 1) * 60.0);
        }
        float* pieceIn[kChannelSlots];
        float* pieceOut[kChannelSlots];
        int32_t done = 0;
        while (done < count)
        {
            int32_t end = evenBoundary();
            if (automated)
                end = std::min(end, NextCurveBoundary(done, count));
            if (events)
                end = std::min(end, NextEventBoundary(done, count));
            const bool last = end >= count;
            const int32_t take = end - done;
            for (int32_t k = 0; k < slots; k++)
            {
                pieceIn[k] = in != nullptr && in[k] != nullptr ? in[k] + done : nullptr;
                pieceOut[k] = out[k] != nullptr ? out[k] + done : nullptr;
            }
            if (mUsesHostTime)
                mTime.mSongPosition = position;
            if (events && done > 0)
                DeliverEventsAt(done);
            if (automated)
                ApplyCurves(done, end);
            Process(in != nullptr ? pieceIn : nullptr, pieceOut, take);
            done = end;
            if (done == evenBoundary())
                passed++;
            if (!last)
            {
                position += take * beatsPerSample;
                if (ramped)
                    InterpolationProcess(take);
            }
        }
    }
    if (ramped)
        InterpolationFinish();

    if (!encode)
        return;
    for (int32_t g = 0; g < inGroups; g++)
    {
        float* l = in[8 * g];
        float* r = in[8 * g + 1];
        float* ol = out[8 * g];
        float* orr = out[8 * g + 1];
        if (l == nullptr || r == nullptr || ol == nullptr || orr == nullptr)
            continue;
        switch (mode)
        {
        case 1:
            Pass(g, r, orr, count);
            PassThroughHook(orr, count, 1);
            break;
        case 2:
            Pass(g, r, orr, count);
            PassThroughHook(orr, count, 1);
            break;
        case 3:
            Pass(g, r, orr, count);
            PassThroughHook(orr, count, 1);
            DecodeMidSide(ol, orr, ol, orr, count);
            break;
        case 4:
            Pass(g, r, orr, count);
            PassThroughHook(orr, count, 1);
            // Pointers exchanged back: ol is the left output again.
            DecodeMidSide(orr, ol, orr, ol, count);
            break;
        case 5:
            DecodeMidSide(ol, orr, ol, orr, count);
            break;
        default:
            break;
        }
    }
}
