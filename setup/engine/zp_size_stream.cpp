/*
 * Passes reads and writes to an inner stream while limiting them to a window of fixed length.
 * Positions count from the window's start and stay between 0 and the length; only Seek adds the
 * start to reach the inner stream's own position. Reads and writes go to wherever the inner stream
 * stands, so moving it from outside puts the two out of step.
 */
#include "setup/engine/zp_size_stream.h"

#include "core/zp_exception.h"

#include <algorithm>

ZpSizeStream::ZpSizeStream(ZpStream* inner, bool ownsInner, bool seekable, int64_t start, int64_t length)
{
    SetWindow(inner, ownsInner, seekable, start, length);
}

ZpSizeStream::~ZpSizeStream()
{
    ReleaseInner();
}

void ZpSizeStream::SetWindow(ZpStream* inner, bool ownsInner, bool seekable, int64_t start, int64_t length)
{
    // The old inner stream goes first, so an owned stream must not be passed in again. No seek
    // follows, and a negative length becomes an empty window.
    ReleaseInner();
    mInner = inner;
    mOwnsInner = ownsInner;
    mSeekable = seekable;
    mStart = start;
    mPosition = 0;
    mLength = std::max<int64_t>(length, 0);
}

void ZpSizeStream::ReleaseInner()
{
    if (mOwnsInner && mInner != nullptr)
        delete mInner;
    // Cleared so that a second call, as from the destructor, deletes nothing.
    mInner = nullptr;
    mOwnsInner = false;
}

ZpStream* ZpSizeStream::GetSubStream()
{
    return mInner;
}

void ZpSizeStream::Write(const void* data, int32_t count)
{
    if (mInner == nullptr)
        ThrowNotImplemented("write to stream");
    // With length 10, position 8 and count 5, two bytes fit: they are written, the position
    // becomes 10, and the exception follows. A negative count writes nothing and does not throw.
    const int32_t fits = static_cast<int32_t>(std::clamp<int64_t>(mLength - mPosition, 0, std::max(count, 0)));
    if (fits > 0)
    {
        mInner->Write(data, fits);
        mPosition += fits;
    }
    if (fits < count)
        ZpThrow("The stream cannot be written, because its size is out of range.", kZpErrorStreamContent);
}

int32_t ZpSizeStream::Read(void* buffer, int32_t count)
{
    if (mInner == nullptr)
        return 0;
    const int32_t wanted = static_cast<int32_t>(std::clamp<int64_t>(mLength - mPosition, 0, std::max(count, 0)));
    if (wanted == 0)
        return 0;
    // The inner stream may deliver less than wanted; the position advances only by what came.
    const int32_t n = mInner->Read(buffer, wanted);
    if (n > 0)
        mPosition += n;
    return n;
}

void ZpSizeStream::Seek(int64_t offset, int32_t origin)
{
    if (!mSeekable)
        ZpThrow("Seeking operation is forbidden for the size-stream.", kZpErrorStreamContent);
    int64_t position = 0;
    switch (origin)
    {
    case kZpSeekBegin:
        position = offset;
        break;
    case kZpSeekCurrent:
        position = mPosition + offset;
        break;
    case kZpSeekEnd:
        position = mLength + offset;
        break;
    default:
        ZpThrowUntranslated("Invalid seek origin.", kZpErrorInvalidArgument);
    }
    // In a window of 100 bytes, -20 from the end gives 80 and the inner stream goes to start + 80;
    // an offset of +20 stops at 100.
    mPosition = std::clamp<int64_t>(position, 0, mLength);
    if (mInner != nullptr)
        mInner->Seek(mStart + mPosition, kZpSeekBegin);
}

int64_t ZpSizeStream::GetPosition()
{
    return mPosition;
}

void ZpSizeStream::Flush()
{
    if (mInner != nullptr)
        mInner->Flush();
}

bool ZpSizeStream::IsEnd()
{
    // Equality is enough, because the position never passes the length here.
    return mPosition == mLength;
}

int64_t ZpSizeStream::GetSize()
{
    return mLength;
}

bool ZpSizeStream::IsOpen()
{
    return mInner != nullptr;
}
