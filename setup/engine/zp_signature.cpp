/*
 * Turns bytes into SHA-256 hex text, decodes base64 and checks RSA signatures, leaving the
 * cryptography to the ZpPlatform functions. ZpSha256 owns one opaque hash state from its
 * constructor until FinishHex or the destructor hands it to ZpPlatformSha256End, which frees it.
 * Update only remembers a failure; FinishHex turns it into an exception.
 */
#include "setup/engine/zp_signature.h"

#include "core/zp_exception.h"

namespace
{

ZpString DigestHex(const uint8_t digest[32])
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 32; ++i)
    {
        // High half first: the byte 0x0a gives "0a".
        text.push_back(digits[digest[i] >> 4]);
        text.push_back(digits[digest[i] & 15]);
    }
    return ZpString::FromUTF8(text);
}

} // namespace

ZpSha256::ZpSha256()
    : mState(ZpPlatformSha256Begin())
{
    if (mState == nullptr)
        throw ZpException(ZpString("The SHA-256 digest could not be computed."));
}

ZpSha256::~ZpSha256()
{
    // Null after FinishHex, so the state is not freed twice. Otherwise End is called only to free
    // it, and the digest is dropped.
    if (mState != nullptr)
    {
        uint8_t digest[32];
        ZpPlatformSha256End(mState, digest);
    }
}

void ZpSha256::Update(const uint8_t* data, size_t size)
{
    // After one failed piece the later ones are skipped, since the digest could no longer cover
    // all the bytes.
    if (mState == nullptr || (!mFailed && !ZpPlatformSha256Update(mState, data, size)))
        mFailed = true;
}

ZpString ZpSha256::FinishHex()
{
    uint8_t digest[32];
    // End stands before the mFailed test so that it runs, and frees the state, even after a failed
    // piece.
    const bool done = mState != nullptr && ZpPlatformSha256End(mState, digest) && !mFailed;
    mState = nullptr;
    if (!done)
        throw ZpException(ZpString("The SHA-256 digest could not be computed."));
    return DigestHex(digest);
}

ZpString ZpSha256Hex(const uint8_t* data, size_t size)
{
    uint8_t digest[32];
    if (!ZpPlatformSha256(data, size, digest))
        throw ZpException(ZpString("The SHA-256 digest could not be computed."));
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : digest)
    {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 15]);
    }
    return ZpString::FromUTF8(text);
}

bool ZpDecodeBase64(const ZpString& text, std::vector<uint8_t>& out)
{
    out.clear();
    const int32_t length = text.GetLength();
    if (length % 4 != 0)
        return false;
    uint32_t bits = 0;
    int32_t pad = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t c = text.GetChar(i);
        int32_t value;
        if (c >= u'A' && c <= u'Z')
            value = c - u'A';
        else if (c >= u'a' && c <= u'z')
            value = c - u'a' + 26;
        else if (c >= u'0' && c <= u'9')
            value = c - u'0' + 52;
        else if (c == u'+')
            value = 62;
        else if (c == u'/')
            value = 63;
        else if (c == u'=' && i >= length - 2)
        {
            // Padding adds six zero bits and is accepted only in the last two places.
            value = 0;
            ++pad;
        }
        else
            return false;
        if (pad > 0 && c != u'=')
            return false;
        // Four characters of six bits make three bytes: "TWE=" gives 19, 22, 4 and 0, so 4D 61 00,
        // and the one padding byte is cut off at the end.
        bits = (bits << 6) | uint32_t(value);
        if (i % 4 == 3)
        {
            out.push_back(uint8_t(bits >> 16));
            out.push_back(uint8_t(bits >> 8));
            out.push_back(uint8_t(bits));
            bits = 0;
        }
    }
    out.resize(out.size() - size_t(pad));
    return true;
}

bool ZpVerifyRsaSha256(const ZpString& publicKeyBase64, const uint8_t* data, size_t size,
                       const std::vector<uint8_t>& signature)
{
    std::vector<uint8_t> key;
    if (!ZpDecodeBase64(publicKeyBase64, key) || key.empty() || signature.empty())
        return false;
    return ZpPlatformVerifyRsaSha256(key, data, size, signature);
}
