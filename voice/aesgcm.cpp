#include "aesgcm.h"

#include "error.h"

#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace vt {
namespace {

constexpr int kTagBytes = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext()
{
    return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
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
    if (RAND_bytes(bytes(out), count) != 1)
        throw Error("Error", "the cryptographic random source failed");
    return out;
}

QByteArray encryptAesGcm(const QByteArray &key, const QByteArray &iv, const QByteArray &plain)
{
    auto ctx = newContext();
    QByteArray out(plain.size() + kTagBytes, Qt::Uninitialized);
    int written = 0;
    int last = 0;
    const bool ok =
        key.size() == 32 && ctx &&
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(iv.size()), nullptr) == 1 &&
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(iv)) == 1 &&
        EVP_EncryptUpdate(ctx.get(), bytes(out), &written, bytes(plain), int(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx.get(), bytes(out) + written, &last) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes,
                            bytes(out) + written + last) == 1;
    if (!ok)
        throw Error("Error", "voice encryption failed");
    out.resize(written + last + kTagBytes);
    return out;
}

std::optional<QByteArray> decryptAesGcm(const QByteArray &key, const QByteArray &iv,
                                        const QByteArray &cipherAndTag)
{
    if (key.size() != 32 || cipherAndTag.size() < kTagBytes)
        return std::nullopt;
    const qsizetype cipherBytes = cipherAndTag.size() - kTagBytes;
    QByteArray tag = cipherAndTag.right(kTagBytes);
    auto ctx = newContext();
    QByteArray out(cipherBytes, Qt::Uninitialized);
    int written = 0;
    int last = 0;
    const bool ok =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(iv.size()), nullptr) == 1 &&
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(iv)) == 1 &&
        EVP_DecryptUpdate(ctx.get(), bytes(out), &written, bytes(cipherAndTag), int(cipherBytes)) ==
            1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, bytes(tag)) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), bytes(out) + written, &last) == 1;
    if (!ok)
        return std::nullopt;
    out.resize(written + last);
    return out;
}

} // namespace vt
