/*
 * Runs zlib over an inner stream: Write deflates the caller's bytes and passes the output on, Read
 * pulls compressed blocks and inflates them into the caller's buffer. One z_stream carries the
 * state between calls, and input left over from one Read waits in mWork for the next. A
 * compressing stream goes through Initialize, Write, Finish and Close in that order; Finish frees
 * the state, and by that Close knows the compression was ended. mTotal counts uncompressed bytes
 * in both directions.
 */
#include "io/zp_zlib_stream.h"

#include <algorithm>

#include <zlib.h>

#include "io/zp_io_internal.h"

using namespace ZpLibraryInternals;

namespace {

constexpr int32_t kBlock = 4096;

} // namespace

ZpZLibStream::ZpZLibStream(ZpStream* inner, bool compress, int32_t quality)
{
    Initialize(inner, compress, quality);
}

ZpZLibStream::~ZpZLibStream()
{
    // An unfinished compression is dropped quietly: a destructor cannot report it.
    ReleaseState();
}

int32_t ZpZLibStream::QualityToLevel(int32_t quality)
{
    // Quality 100 gives 99 / 10 = 9, 11 gives 1, and 0 to 10 give 0; the clamp covers values
    // outside 0-100.
    const int32_t level = (quality - 1) / 10;
    return level < 0 ? 0 : (level > 9 ? 9 : level);
}

void ZpZLibStream::ReleaseState()
{
    if (mState == nullptr)
        return;
    // The end call must match the init call, so mCompress may not change while a state exists.
    if (mCompress)
        deflateEnd(mState);
    else
        inflateEnd(mState);
    delete mState;
    mState = nullptr;
}

void ZpZLibStream::Initialize(ZpStream* inner, bool compress, int32_t quality)
{
    // Runs while mCompress still describes the old state. An unfinished compression throws here,
    // before any member is changed.
    Close();
    mCompress = compress;
    mInner = inner;
    mTotal = 0;
    mEnded = false;
    mLimitReached = false;
    if (inner == nullptr)
        return;
    // Zeroed by the parentheses: null allocator fields make zlib use its default allocator, and
    // inflateInit finds no input yet.
    mState = new z_stream_s();
    if (compress)
    {
        if (deflateInit(mState, QualityToLevel(quality)) != Z_OK)
        {
            delete mState;
            mState = nullptr;
            mInner = nullptr;
            ZpThrowIo(kZpErrorOpen, "Could not initialize deflating.");
        }
    }
    else if (inflateInit(mState) != Z_OK)
    {
        delete mState;
        mState = nullptr;
        mInner = nullptr;
        ZpThrowIo(kZpErrorOpen, "Could not initialize inflating.");
    }
}

void ZpZLibStream::Close()
{
    if (mInner == nullptr)
        return;
    // Throws before anything is released, so Finish can still be called afterwards.
    if (mCompress && mState != nullptr)
        ZpThrowIoUntranslated(kZpErrorStreamContent, "ZLIB stream has not been terminated.");
    ReleaseState();
    mInner = nullptr;
}

ZpStream* ZpZLibStream::GetSubStream()
{
    return mInner;
}

void ZpZLibStream::Write(const void* data, int32_t count)
{
    if (count <= 0)
        return;
    if (!mCompress || mState == nullptr)
        ThrowNotImplemented("write to stream");
    mState->next_in = static_cast<Bytef*>(const_cast<void*>(data));
    mState->avail_in = uInt(count);
    // Output uses the second half of mWork; Read keeps its input in the first.
    uint8_t* output = mWork + kBlock;
    // A full block means deflate may hold more output. Once it leaves room, it has taken all the
    // input, so no pointer into the caller's data is needed after the return.
    do
    {
        mState->next_out = output;
        mState->avail_out = kBlock;
        deflate(mState, Z_NO_FLUSH);
        const int32_t produced = kBlock - int32_t(mState->avail_out);
        if (produced > 0)
            mInner->Write(output, produced);
    } while (mState->avail_out == 0);
    mTotal += count;
}

void ZpZLibStream::Finish()
{
    if (!mCompress || mState == nullptr)
        return;
    uint8_t output[kBlock];
    mState->next_in = nullptr;
    mState->avail_in = 0;
    int result;
    do
    {
        mState->next_out = output;
        mState->avail_out = kBlock;
        // Z_FINISH gives Z_OK while more output is waiting and Z_STREAM_END once the trailer is
        // out.
        result = deflate(mState, Z_FINISH);
        const int32_t produced = kBlock - int32_t(mState->avail_out);
        if (produced > 0)
            mInner->Write(output, produced);
    } while (result == Z_OK);
    ReleaseState();
}

int32_t ZpZLibStream::Read(void* buffer, int32_t count)
{
    if (count <= 0 || mEnded)
        return 0;
    if (mCompress || mState == nullptr)
        ThrowNotImplemented("read from stream");
    mState->next_out = static_cast<Bytef*>(buffer);
    mState->avail_out = uInt(count);
    uint8_t* input = mWork;
    while (mState->avail_out > 0)
    {
        // Refilled only when used up, since an earlier Read may have left input here.
        if (mState->avail_in == 0)
        {
            const int32_t n = mInner->Read(input, kBlock);
            // The data ended before the compressed stream did.
            if (n <= 0)
                ZpThrowIo(kZpErrorGeneral, "Source compressed stream has invalid content.");
            mState->next_in = input;
            mState->avail_in = uInt(n);
        }
        const int result = inflate(mState, Z_SYNC_FLUSH);
        // Counted from the start of this call, not of this round, which is why mTotal is added to
        // only on return.
        const int32_t produced = count - int32_t(mState->avail_out);
        // With a limit of 100 and mTotal at 90, 10 more bytes pass and 11 throw.
        if (mTotal + produced > mOutputLimit)
        {
            mLimitReached = true;
            ZpThrowIo(kZpErrorStreamContent, "Decompressed data exceed the size limit.");
        }
        if (result == Z_STREAM_END)
        {
            mEnded = true;
            mTotal += produced;
            return produced;
        }
        // Z_BUF_ERROR with input and room left means no progress is possible.
        if (result != Z_OK && (result != Z_BUF_ERROR || mState->avail_in != 0))
            ZpThrowIo(kZpErrorStreamContent, "Source compressed stream has invalid content.");
    }
    mTotal += count;
    return count;
}

int64_t ZpZLibStream::GetPosition()
{
    return mTotal;
}

void ZpZLibStream::Flush()
{
    if (mInner != nullptr)
        mInner->Flush();
}

int64_t ZpZLibStream::GetReadBound()
{
    if (mEnded)
        return 0;
    if (mCompress || mState == nullptr)
        return -1;
    int64_t bound = mOutputLimit - mTotal;
    const int64_t input = mInner->GetReadBound();
    // A negative bound means the inner stream cannot tell, and the output limit alone counts. With
    // 10 bytes to come and none waiting, the bound is at most 10 * 1032 + 65536 = 75856.
    if (input >= 0)
    {
        // What the state already holds (its bit buffer, a match still to copy) adds a little.
        constexpr int64_t kMaxExpansion = 1032;
        constexpr int64_t kHeld = 65536;
        bound = std::min(bound, (input + int64_t(mState->avail_in)) * kMaxExpansion + kHeld);
    }
    // The limit may have been set below mTotal; a negative result would read as unknown.
    return std::max<int64_t>(bound, 0);
}

bool ZpZLibStream::IsEnd()
{
    if (mInner == nullptr)
        return true;
    return mEnded || mInner->IsEnd();
}
