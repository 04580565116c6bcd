#pragma once
// A window of fixed length on another stream.

#include "io/zp_stream.h"

class ZpSizeStream : public ZpStream
{
public:
    // A window of length bytes that begins at start of the inner stream (which stands there).
    ZpSizeStream(ZpStream* inner, bool ownsInner, bool seekable, int64_t start, int64_t length);
    ~ZpSizeStream() override;

    ZpStream* GetSubStream() override;
    // Writes what fits, then throws when not everything did.
    void Write(const void* data, int32_t count) override;
    // Reads at most the rest of the window, at the inner stream's current position.
    int32_t Read(void* buffer, int32_t count) override;
    // Clamps to 0 .. length; throws on a window that is not seekable.
    void Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override;
    void Flush() override;
    bool IsEnd() override;
    int64_t GetSize() override;
    bool IsOpen() override;

protected:
    ZpSizeStream() = default;
    // Deletes an owned inner stream and forgets it.
    void ReleaseInner();
    void SetWindow(ZpStream* inner, bool ownsInner, bool seekable, int64_t start, int64_t length);

    ZpStream* mInner = nullptr;
    bool mOwnsInner = false;
    bool mSeekable = false;
    int64_t mStart = 0;
    int64_t mPosition = 0;
    int64_t mLength = 0;
};
