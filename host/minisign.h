#pragma once

#include <QByteArray>

#include <array>
#include <string>
#include <string_view>

namespace vt {

// Ed25519 signatures in the minisign format, checked with libsodium. Every parser throws
// UpdateError on anything that is not exactly the format.

// A public-key file: "untrusted comment: …", then base64 of "Ed" + key id (8) + key (32).
struct MinisignPublicKey {
    std::array<unsigned char, 8> keyId{};
    std::array<unsigned char, 32> key{};

    static MinisignPublicKey parse(std::string_view fileText);
    // The base64 text of a whole public-key file, as the feed's configuration holds it.
    static MinisignPublicKey fromBase64File(std::string_view base64);
};

// A signature file: "untrusted comment: …", base64 of the algorithm ("ED": over the BLAKE2b-512
// digest of the data, which the minisign tool writes by default; "Ed": over the data itself) +
// key id (8) + signature (64), "trusted comment: …", and base64 of the global signature (64) over
// the signature followed by the trusted comment.
struct MinisignSignature {
    bool prehashed = true;
    std::array<unsigned char, 8> keyId{};
    std::array<unsigned char, 64> signature{};
    std::string trustedComment;
    std::array<unsigned char, 64> globalSignature{};

    static MinisignSignature parse(std::string_view fileText);
    // The base64 text of a whole signature file, as a release manifest carries it.
    static MinisignSignature fromBase64File(std::string_view base64);
};

// Throws UpdateError unless the signature is by this key over these bytes and its trusted comment
// is the one signed with it.
void verifyMinisign(const MinisignPublicKey &key, const MinisignSignature &signature,
                    const QByteArray &data);

} // namespace vt
