#pragma once
// What is downloaded is run with the installer's rights, so it is checked first: SHA-256 digests
// and RSA-SHA256 (PKCS #1 v1.5) signatures with the publisher's public key, through the system's
// cryptography (libcrypto natively, CNG on Windows).

#include <cstdint>
#include <vector>

#include "core/zp_string.h"

// Lower-case hexadecimal SHA-256 of the bytes.
ZpString ZpSha256Hex(const uint8_t* data, size_t size);

// Standard base64 (padding required, no line breaks inside); false for anything else.
bool ZpDecodeBase64(const ZpString& text, std::vector<uint8_t>& out);

// True when signature is a valid RSA-SHA256 signature of data under the key, given as base64 of
// its DER SubjectPublicKeyInfo. A malformed key or signature is simply not valid.
bool ZpVerifyRsaSha256(const ZpString& publicKeyBase64, const uint8_t* data, size_t size,
                       const std::vector<uint8_t>& signature);

// The platform parts (zp_signature_posix.cpp, zp_signature_win32.cpp).
bool ZpPlatformSha256(const uint8_t* data, size_t size, uint8_t digest[32]);
bool ZpPlatformVerifyRsaSha256(const std::vector<uint8_t>& publicKeyDer, const uint8_t* data, size_t size,
                               const std::vector<uint8_t>& signature);
