#pragma once

#include <QByteArray>

#include <optional>

namespace vt {

// Bytes from the operating system's cryptographic random source.
QByteArray randomBytes(int count);

// AES-256-GCM with a 12-byte IV, a 128-bit tag and no additional data. The ciphertext carries the
// tag at its end. Encryption throws vt::Error on a failure of the cipher; decryption answers
// nullopt for a wrong key, a damaged ciphertext or a tag that does not match. All three throw
// vt::Error when libcrypto cannot be read: nullopt never means that.
QByteArray encryptAesGcm(const QByteArray &key, const QByteArray &iv, const QByteArray &plain);
std::optional<QByteArray> decryptAesGcm(const QByteArray &key, const QByteArray &iv,
                                        const QByteArray &cipherAndTag);

} // namespace vt
