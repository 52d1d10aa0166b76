/*
 * Seals and opens byte arrays with AES-256-GCM and supplies random bytes, calling libcrypto
 * through entries looked up at run time. The public functions reach those entries through
 * crypto(), which throws when they are unavailable. Both cipher functions make a fresh context per
 * call, so no cipher state passes from one call to the next. A sealed result is the ciphertext
 * followed by its 16-byte tag, the layout that decryption splits again.
 */
#include "aesgcm.h"

#include "error.h"
#include "systemlibrary.h"

#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace vt {
namespace {

constexpr int kTagBytes = 16;

// libcrypto, read when the voice is first sealed or opened.
struct Crypto {
    SystemLibrary library{"libcrypto.so.3"};
    VT_SYSTEM_ENTRY(EVP_CIPHER_CTX_new);
    VT_SYSTEM_ENTRY(EVP_CIPHER_CTX_free);
    VT_SYSTEM_ENTRY(EVP_CIPHER_CTX_ctrl);
    VT_SYSTEM_ENTRY(EVP_aes_256_gcm);
    VT_SYSTEM_ENTRY(EVP_EncryptInit_ex);
    VT_SYSTEM_ENTRY(EVP_EncryptUpdate);
    VT_SYSTEM_ENTRY(EVP_EncryptFinal_ex);
    VT_SYSTEM_ENTRY(EVP_DecryptInit_ex);
    VT_SYSTEM_ENTRY(EVP_DecryptUpdate);
    VT_SYSTEM_ENTRY(EVP_DecryptFinal_ex);
    VT_SYSTEM_ENTRY(RAND_bytes);
};

// Without the library the voice can be neither sealed nor opened: a failure, never a voice that
// looks damaged.
const Crypto &crypto()
{
    return requiredSystemEntries<Crypto>([](const std::string &reason) {
        return Error("Error", "voice encryption is unavailable: " + reason);
    });
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&::EVP_CIPHER_CTX_free)>;

// The deleter is the function found in the library. A failed allocation gives a null pointer,
// which both callers test before using it.
CipherContext newContext(const Crypto &c)
{
    return CipherContext(c.EVP_CIPHER_CTX_new(), c.EVP_CIPHER_CTX_free);
}

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

unsigned char *bytes(QByteArray &data)
{
    return reinterpret_cast<unsigned char *>(data.data());
}

} // namespace

QByteArray randomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    // RAND_bytes answers 1 only on success; anything else throws, so the uninitialised buffer is
    // not returned.
    if (crypto().RAND_bytes(bytes(out), count) != 1)
        throw Error("Error", "the cryptographic random source failed");
    return out;
}

QByteArray encryptAesGcm(const QByteArray &key, const QByteArray &iv, const QByteArray &plain)
{
    const Crypto &c = crypto();
    auto ctx = newContext(c);
    QByteArray out(plain.size() + kTagBytes, Qt::Uninitialized);
    int written = 0;
    int last = 0;
    // The chain stops at the first failing step, and its order matters: choose the cipher, set the
    // IV length, then load key and IV. The key size is tested first because OpenSSL reads 32 bytes
    // from a bare pointer. For 100 bytes of plain text, out holds 116: the update writes 100, the
    // final step 0, and the tag fills bytes 100 to 115.
    const bool ok =
        key.size() == 32 && ctx &&
        c.EVP_EncryptInit_ex(ctx.get(), c.EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        c.EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(iv.size()), nullptr) == 1 &&
        c.EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(iv)) == 1 &&
        c.EVP_EncryptUpdate(ctx.get(), bytes(out), &written, bytes(plain), int(plain.size())) ==
            1 &&
        c.EVP_EncryptFinal_ex(ctx.get(), bytes(out) + written, &last) == 1 &&
        c.EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes,
                              bytes(out) + written + last) == 1;
    if (!ok)
        throw Error("Error", "voice encryption failed");
    out.resize(written + last + kTagBytes);
    return out;
}

std::optional<QByteArray> decryptAesGcm(const QByteArray &key, const QByteArray &iv,
                                        const QByteArray &cipherAndTag)
{
    // Refusing input shorter than the tag keeps cipherBytes from going negative; exactly 16 bytes
    // stands for an empty plain text.
    if (key.size() != 32 || cipherAndTag.size() < kTagBytes)
        return std::nullopt;
    const Crypto &c = crypto();
    const qsizetype cipherBytes = cipherAndTag.size() - kTagBytes;
    QByteArray tag = cipherAndTag.right(kTagBytes);
    auto ctx = newContext(c);
    QByteArray out(cipherBytes, Qt::Uninitialized);
    int written = 0;
    int last = 0;
    // The expected tag must be set before the final step, which compares it. Until that succeeds
    // the bytes in out are unauthenticated, so a failure drops them.
    const bool ok =
        ctx &&
        c.EVP_DecryptInit_ex(ctx.get(), c.EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        c.EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(iv.size()), nullptr) == 1 &&
        c.EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(iv)) == 1 &&
        c.EVP_DecryptUpdate(ctx.get(), bytes(out), &written, bytes(cipherAndTag),
                            int(cipherBytes)) == 1 &&
        c.EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, bytes(tag)) == 1 &&
        c.EVP_DecryptFinal_ex(ctx.get(), bytes(out) + written, &last) == 1;
    if (!ok)
        return std::nullopt;
    out.resize(written + last);
    return out;
}

} // namespace vt
