/*
 * Drives libbzip2 in one direction for each attached stream. When compressing, Write passes the
 * library's output through mOutput to the inner stream, and Finish drains what the library still
 * holds and frees the state; only then does Close succeed. When decompressing, Read refills mInput
 * from the inner stream until the caller's buffer is full or the compressed stream ends.
 * Initialize closes first and starts anew, so one object can serve several streams in turn. mTotal
 * counts uncompressed bytes in both directions.
 */
#include "setup/engine/zp_bzip_stream.h"

#include "core/zp_exception.h"

#include <bzlib.h>

#include <algorithm>

struct ZpBZIPState
{
    bz_stream stream{};
};

ZpBZIPStream::ZpBZIPStream(ZpStream* inner, bool compress, int32_t quality)
{
    Initialize(inner, compress, quality);
}

ZpBZIPStream::~ZpBZIPStream()
{
    // An unfinished compression is dropped quietly: a destructor cannot report it.
    ReleaseState();
}

// Integer division drops the remainder: quality 55 gives 54 / 10 = 5, quality 5 gives 0, raised to
// 1, and quality 100 gives 9.
int32_t ZpBZIPStream::QualityToBlockSize(int32_t quality)
{
    return std::clamp((quality - 1) / 10, 1, 9);
}

void ZpBZIPStream::ReleaseState()
{
    if (mState == nullptr)
        return;
    if (mCompress)
        BZ2_bzCompressEnd(&mState->stream);
    else
        BZ2_bzDecompressEnd(&mState->stream);
    delete mState;
    mState = nullptr;
}

void ZpBZIPStream::Initialize(ZpStream* inner, bool compress, int32_t quality)
{
    // Throws if an earlier compression is unfinished, leaving that stream attached. In the
    // constructor mInner is still null, so this returns at once.
    Close();
    mCompress = compress;
    mInner = inner;
    mTotal = 0;
    mEnded = false;
    if (inner == nullptr)
        return;
    mState = new ZpBZIPState();
    const int result = compress ? BZ2_bzCompressInit(&mState->stream, QualityToBlockSize(quality), 0, 30)
                                : BZ2_bzDecompressInit(&mState->stream, 0, 0);
    if (result != BZ_OK)
    {
        // After a failed init the library has nothing to end, so the state is deleted directly and
        // not through ReleaseState.
        delete mState;
        mState = nullptr;
        mInner = nullptr;
        ZpThrow(compress ? "Could not initialize deflating." : "Could not initialize inflating.", kZpErrorOpen);
    }
}

void ZpBZIPStream::Close()
{
    if (mInner == nullptr)
        return;
    if (mCompress && mState != nullptr)
        ZpThrow("BZIP2 stream has not been terminated.", kZpErrorStreamContent);
    ReleaseState();
    mInner = nullptr;
}

ZpStream* ZpBZIPStream::GetSubStream()
{
    return mInner;
}

void ZpBZIPStream::Write(const void* data, int32_t count)
{
    if (count <= 0)
        return;
    if (!mCompress || mState == nullptr)
        ThrowNotImplemented("write to stream");
    mState->stream.next_in = static_cast<char*>(const_cast<void*>(data));
    mState->stream.avail_in = static_cast<unsigned>(count);
    // The library may take input without giving output, so the loop ends when the input is
    // consumed; what stays inside comes out in later calls or in Finish.
    while (mState->stream.avail_in > 0)
    {
        mState->stream.next_out = mOutput;
        mState->stream.avail_out = sizeof(mOutput);
        if (BZ2_bzCompress(&mState->stream, BZ_RUN) < 0)
            ZpThrow("Data could not be compressed.", kZpErrorStreamContent);
        const int32_t produced = static_cast<int32_t>(sizeof(mOutput) - mState->stream.avail_out);
        if (produced > 0)
            mInner->Write(mOutput, produced);
    }
    mTotal += count;
}

void ZpBZIPStream::Finish()
{
    // Finishing frees the state, so a second call returns here and a later Write throws.
    if (!mCompress || mState == nullptr)
        return;
    mState->stream.next_in = nullptr;
    mState->stream.avail_in = 0;
    int result;
    do
    {
        mState->stream.next_out = mOutput;
        mState->stream.avail_out = sizeof(mOutput);
        result = BZ2_bzCompress(&mState->stream, BZ_FINISH);
        if (result < 0)
            ZpThrow("Data could not be compressed.");
        const int32_t produced = static_cast<int32_t>(sizeof(mOutput) - mState->stream.avail_out);
        if (produced > 0)
            mInner->Write(mOutput, produced);
    } while (result != BZ_STREAM_END);
    ReleaseState();
}

int32_t ZpBZIPStream::Read(void* buffer, int32_t count)
{
    if (count <= 0 || mEnded)
        return 0;
    if (mCompress || mState == nullptr)
        ThrowNotImplemented("read from stream");
    mState->stream.next_out = static_cast<char*>(buffer);
    mState->stream.avail_out = static_cast<unsigned>(count);
    while (mState->stream.avail_out > 0)
    {
        // Input left over from the previous Read is used up first: next_in and avail_in persist in
        // the state between calls.
        if (mState->stream.avail_in == 0)
        {
            const int32_t n = mInner->Read(mInput, sizeof(mInput));
            // The data ended before the compressed stream did: nothing more can come.
            if (n <= 0)
                ZpThrow("Source compressed stream has invalid content.", kZpErrorStreamContent);
            mState->stream.next_in = mInput;
            mState->stream.avail_in = static_cast<unsigned>(n);
        }
        const int result = BZ2_bzDecompress(&mState->stream);
        if (result < 0)
            ZpThrow("Source compressed stream has invalid content.", kZpErrorStreamContent);
        // Counts from the start of this call, while mTotal holds the earlier calls, so the sum is
        // the whole output so far.
        const int32_t produced = count - static_cast<int32_t>(mState->stream.avail_out);
        if (mTotal + produced > mOutputLimit)
            ZpThrow("Decompressed data exceed the size limit.", kZpErrorStreamContent);
        if (result == BZ_STREAM_END)
        {
            mEnded = true;
            mTotal += produced;
            return produced;
        }
    }
    mTotal += count;
    return count;
}

int64_t ZpBZIPStream::GetPosition()
{
    return mTotal;
}

void ZpBZIPStream::Flush()
{
    if (mInner != nullptr)
        mInner->Flush();
}

bool ZpBZIPStream::IsEnd()
{
    return mInner == nullptr || mEnded;
}
