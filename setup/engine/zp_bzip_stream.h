#pragma once
// Compresses what is written into an inner stream, or decompresses what is read from one, in the
// bzip2 format; the counterpart of ZpZLibStream with the same shape. Never owns the inner stream.

#include "io/zp_stream.h"

// The bzip2 library's stream state, kept out of this header.
struct ZpBZIPState;

class ZpBZIPStream : public ZpStream
{
public:
    // Decompression stops with an error beyond this many bytes, so that a small hostile input
    // cannot expand without bound.
    static constexpr int64_t kDefaultOutputLimit = int64_t(1) << 31;

    ZpBZIPStream(ZpStream* inner, bool compress, int32_t quality);
    ~ZpBZIPStream() override;

    // Closes first; a null inner stream leaves the stream unattached. Quality 1-100 gives the block
    // size (quality - 1) / 10, within 1 .. 9.
    void Initialize(ZpStream* inner, bool compress, int32_t quality);

    ZpStream* GetSubStream() override;
    void Write(const void* data, int32_t count) override;
    // Stops at the end of the compressed stream; an input that ends before it, or damaged data,
    // throws "Source compressed stream has invalid content.".
    int32_t Read(void* buffer, int32_t count) override;
    int64_t GetPosition() override;
    void Flush() override;
    bool IsEnd() override;

    // Throws when a compression was not finished.
    virtual void Close();
    // Writes the rest of the compressed stream; once after the last Write.
    virtual void Finish();

    void SetOutputLimit(int64_t limit) { mOutputLimit = limit; }
    static int32_t QualityToBlockSize(int32_t quality);

private:
    void ReleaseState();

    bool mCompress = false;
    ZpStream* mInner = nullptr; // not owned
    ZpBZIPState* mState = nullptr; // owns
    bool mEnded = false;
    int64_t mTotal = 0;
    int64_t mOutputLimit = kDefaultOutputLimit;
    char mInput[4096];
    char mOutput[16384];
};
