/*
 * Computes SHA-256 with CNG and verifies RSA signatures by decoding the DER key with the CryptoAPI
 * and importing it into CNG. The incremental hash keeps its two handles in a heap object that
 * Begin creates and End destroys, so End has to be called exactly once for each state Begin
 * returned. Long input is cut into pieces, because BCryptHashData takes a 32-bit length.
 */
#include "setup/engine/zp_signature.h"

#include <windows.h>

#include <bcrypt.h>
#include <wincrypt.h>

bool ZpPlatformSha256(const uint8_t* data, size_t size, uint8_t digest[32])
{
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
        return false;
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool done = BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0));
    // Pieces are at most 1 GiB: 2.5 GiB goes in as 1, 1 and 0.5. With size 0 the loop is skipped
    // and the digest is that of empty input.
    while (done && size > 0)
    {
        const ULONG piece = size > 0x40000000u ? 0x40000000u : ULONG(size);
        done = BCRYPT_SUCCESS(BCryptHashData(hash, const_cast<PUCHAR>(data), piece, 0));
        data += piece;
        size -= piece;
    }
    done = done && BCRYPT_SUCCESS(BCryptFinishHash(hash, digest, 32, 0));
    if (hash != nullptr)
        BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return done;
}

namespace
{

// The handles of one running hash; the hash is destroyed before the algorithm it was created from
// is closed.
struct Sha256State
{
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
};

} // namespace

void* ZpPlatformSha256Begin()
{
    auto* state = new Sha256State;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&state->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
    {
        delete state;
        return nullptr;
    }
    if (!BCRYPT_SUCCESS(BCryptCreateHash(state->algorithm, &state->hash, nullptr, 0, nullptr, 0, 0)))
    {
        // The algorithm is already open at this point and has to be closed before the state
        // holding its handle goes.
        BCryptCloseAlgorithmProvider(state->algorithm, 0);
        delete state;
        return nullptr;
    }
    return state;
}

bool ZpPlatformSha256Update(void* state, const uint8_t* data, size_t size)
{
    auto* s = static_cast<Sha256State*>(state);
    while (size > 0)
    {
        const ULONG piece = size > 0x40000000u ? 0x40000000u : ULONG(size);
        // The state stays allocated after a failure; the caller still has to pass it to End.
        if (!BCRYPT_SUCCESS(BCryptHashData(s->hash, const_cast<PUCHAR>(data), piece, 0)))
            return false;
        data += piece;
        size -= piece;
    }
    return true;
}

bool ZpPlatformSha256End(void* state, uint8_t digest[32])
{
    auto* s = static_cast<Sha256State*>(state);
    // The result is kept until the cleanup is done, so a failed finish releases the handles too.
    const bool done = BCRYPT_SUCCESS(BCryptFinishHash(s->hash, digest, 32, 0));
    BCryptDestroyHash(s->hash);
    BCryptCloseAlgorithmProvider(s->algorithm, 0);
    delete s;
    return done;
}

bool ZpPlatformVerifyRsaSha256(const std::vector<uint8_t>& publicKeyDer, const uint8_t* data, size_t size,
                               const std::vector<uint8_t>& signature)
{
    // BCryptVerifySignature works on a digest, not on the data, so the data is hashed first.
    uint8_t digest[32];
    if (!ZpPlatformSha256(data, size, digest))
        return false;
    CERT_PUBLIC_KEY_INFO* info = nullptr;
    DWORD infoSize = 0;
    // The decoder allocates info itself because of the flag; LocalFree below releases it.
    if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, publicKeyDer.data(), DWORD(publicKeyDer.size()),
                             CRYPT_DECODE_ALLOC_FLAG, nullptr, &info, &infoSize))
        return false;
    bool valid = false;
    if (info->Algorithm.pszObjId != nullptr && lstrcmpA(info->Algorithm.pszObjId, szOID_RSA_RSA) == 0)
    {
        BCRYPT_KEY_HANDLE key = nullptr;
        if (CryptImportPublicKeyInfoEx2(X509_ASN_ENCODING, info, 0, nullptr, &key))
        {
            // The padding names the hash, since a PKCS #1 signature also encodes which digest was
            // signed.
            BCRYPT_PKCS1_PADDING_INFO padding{BCRYPT_SHA256_ALGORITHM};
            valid = BCRYPT_SUCCESS(BCryptVerifySignature(key, &padding, digest, 32,
                                                         const_cast<PUCHAR>(signature.data()),
                                                         ULONG(signature.size()), BCRYPT_PAD_PKCS1));
            BCryptDestroyKey(key);
        }
    }
    LocalFree(info);
    return valid;
}
