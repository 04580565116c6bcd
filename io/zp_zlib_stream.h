#pragma once

#include "io/zp_stream.h"

struct z_stream_s;

// Compresses what is written into an inner stream, or decompresses what is read from one, in the
// zlib format. Never owns the inner stream. A compressing stream is ended with Finish.
class ZpZLibStream : public ZpStream
{
public:
    // Decompression stops with an error beyond this many bytes, so that a small hostile input
    // cannot expand without bound; a 32-bit host can hold this much, and copies of it.
    static constexpr int64_t kDefaultOutputLimit = int64_t(64) << 20;

    ZpZLibStream(ZpStream* inner, bool compress, int32_t quality);
    ~ZpZLibStream() override;

    // Closes first; a null inner stream leaves the stream unattached. Quality 0-100 maps to the
    // deflate levels 0-9 ((quality - 1) / 10).
    void Initialize(ZpStream* inner, bool compress, int32_t quality);

    ZpStream* GetSubStream() override;
    void Write(const void* data, int32_t count) override;
    int32_t Read(void* buffer, int32_t count) override;
    int64_t GetPosition() override;
    void Flush() override;
    bool IsEnd() override;
    // Inflating: the output limit's remainder, and no more than the input still to come can expand
    // to (deflate expands at most 1032 to 1).
    int64_t GetReadBound() override;

    virtual void Close();
    // Writes the remaining compressed bytes and the trailer; once after the last Write.
    virtual void Finish();

    void SetOutputLimit(int64_t limit) { mOutputLimit = limit; }
    // True once a read stopped at the output limit.
    bool IsOutputLimitReached() const { return mLimitReached; }
    static int32_t QualityToLevel(int32_t quality);

private:
    void ReleaseState();

    bool mCompress = false;
    ZpStream* mInner = nullptr;   // not owned
    z_stream_s* mState = nullptr; // owns
    bool mEnded = false;
    int64_t mTotal = 0;
    int64_t mOutputLimit = kDefaultOutputLimit;
    bool mLimitReached = false;
    uint8_t mWork[8192];
};
