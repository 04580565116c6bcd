/*
 * Computes SHA-256 and verifies RSA signatures with OpenSSL's EVP functions. The incremental hash
 * passes its EVP_MD_CTX around as an opaque pointer: Begin creates it, Update feeds it, and End
 * must be called once to free it, whatever the outcome.
 */
#include "setup/engine/zp_signature.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

bool ZpPlatformSha256(const uint8_t* data, size_t size, uint8_t digest[32])
{
    unsigned int length = 0;
    return EVP_Digest(data, size, digest, &length, EVP_sha256(), nullptr) == 1 && length == 32;
}

void* ZpPlatformSha256Begin()
{
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (context != nullptr && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1)
    {
        // A context that could not be initialised is freed here, because the caller gets null and
        // has nothing to pass to End.
        EVP_MD_CTX_free(context);
        context = nullptr;
    }
    return context;
}

bool ZpPlatformSha256Update(void* state, const uint8_t* data, size_t size)
{
    return EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(state), data, size) == 1;
}

bool ZpPlatformSha256End(void* state, uint8_t digest[32])
{
    auto* context = static_cast<EVP_MD_CTX*>(state);
    unsigned int length = 0;
    const bool done = EVP_DigestFinal_ex(context, digest, &length) == 1 && length == 32;
    EVP_MD_CTX_free(context);
    return done;
}

bool ZpPlatformVerifyRsaSha256(const std::vector<uint8_t>& publicKeyDer, const uint8_t* data, size_t size,
                               const std::vector<uint8_t>& signature)
{
    // d2i_PUBKEY moves the pointer it is given, so it gets a copy.
    const unsigned char* der = publicKeyDer.data();
    EVP_PKEY* key = d2i_PUBKEY(nullptr, &der, long(publicKeyDer.size()));
    if (key == nullptr)
        return false;
    bool valid = false;
    // Another key type, such as an elliptic curve key, would verify by a different scheme and is
    // refused.
    if (EVP_PKEY_base_id(key) == EVP_PKEY_RSA)
    {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        // Only 1 means a match; 0 is a mismatch and negative values are errors.
        if (context != nullptr && EVP_DigestVerifyInit(context, nullptr, EVP_sha256(), nullptr, key) == 1)
            valid = EVP_DigestVerify(context, signature.data(), signature.size(), data, size) == 1;
        EVP_MD_CTX_free(context);
    }
    EVP_PKEY_free(key);
    return valid;
}
