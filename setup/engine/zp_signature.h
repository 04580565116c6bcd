#pragma once
// What is downloaded is run with the installer's rights, so it is checked first: SHA-256 digests
// and RSA-SHA256 (PKCS #1 v1.5) signatures with the publisher's public key, through the system's
// cryptography (libcrypto natively, CNG on Windows).

#include <cstdint>
#include <vector>

#include "core/zp_string.h"

// Lower-case hexadecimal SHA-256 of the bytes.
ZpString ZpSha256Hex(const uint8_t* data, size_t size);

// SHA-256 over bytes given in pieces, so that a large file is hashed block by block.
class ZpSha256
{
public:
    // Throws "The SHA-256 digest could not be computed." when the system's hash cannot be made.
    ZpSha256();
    ~ZpSha256();
    ZpSha256(const ZpSha256&) = delete;
    ZpSha256& operator=(const ZpSha256&) = delete;
    void Update(const uint8_t* data, size_t size);
    // Lower-case hexadecimal; the object takes no more data afterwards.
    ZpString FinishHex();

private:
    void* mState = nullptr;
    bool mFailed = false;
};

// Standard base64 (padding required, no line breaks inside); false for anything else.
bool ZpDecodeBase64(const ZpString& text, std::vector<uint8_t>& out);

// True when signature is a valid RSA-SHA256 signature of data under the key, given as base64 of
// its DER SubjectPublicKeyInfo. A malformed key or signature is simply not valid.
bool ZpVerifyRsaSha256(const ZpString& publicKeyBase64, const uint8_t* data, size_t size,
                       const std::vector<uint8_t>& signature);

// The platform parts (zp_signature_posix.cpp, zp_signature_win32.cpp). The incremental hash:
// null when it cannot be made; false when a piece or the end fails (the state is freed by End).
void* ZpPlatformSha256Begin();
bool ZpPlatformSha256Update(void* state, const uint8_t* data, size_t size);
bool ZpPlatformSha256End(void* state, uint8_t digest[32]);
bool ZpPlatformSha256(const uint8_t* data, size_t size, uint8_t digest[32]);
bool ZpPlatformVerifyRsaSha256(const std::vector<uint8_t>& publicKeyDer, const uint8_t* data, size_t size,
                               const std::vector<uint8_t>& signature);
