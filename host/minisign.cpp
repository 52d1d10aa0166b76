/*
 * Parses minisign public keys and signatures and checks a package's bytes against them with
 * libsodium. The fromBase64File functions unwrap an outer base64 layer and hand the text to parse,
 * which splits it into lines, decodes the binary fields and checks their lengths and algorithm
 * letters before copying them out. verifyMinisign takes both results and requires the same key id,
 * a valid signature over the data and a valid global signature over signature and trusted comment.
 * The library's functions are reached through sodium(), and a check that fails throws UpdateError.
 */
#include "minisign.h"

#include "systemlibrary.h"
#include "updateerror.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <sodium.h>
#include <vector>

namespace vt {

namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
// The minisign tool's own limits on a trusted comment and on what it reads of a file.
constexpr std::size_t kMaxTrustedComment = 8192;
constexpr std::size_t kMaxFileText = 64 * 1024;

// libsodium, read when an update's signature is first read.
struct Sodium {
    SystemLibrary library{"libsodium.so.23"};
    VT_SYSTEM_ENTRY(sodium_init);
    VT_SYSTEM_ENTRY(sodium_base642bin);
    VT_SYSTEM_ENTRY(crypto_generichash);
    VT_SYSTEM_ENTRY(crypto_sign_verify_detached);
};

const Sodium &sodium()
{
    const Sodium &entries = requiredSystemEntries<Sodium>([](const std::string &reason) {
        return UpdateError("The signature library could not be read: " + reason);
    });
    static std::once_flag once;
    // sodium_init must succeed before the other entries are used. It returns 1 when the library is
    // already initialised, so only negative values are failures. If the callable throws, call_once
    // leaves the flag unset and a later call tries again.
    std::call_once(once, [&entries] {
        if (entries.sodium_init() < 0)
            throw UpdateError("The signature library could not start");
    });
    return entries;
}

// Strict base64 with padding: any other character, or text left over, is no encoding.
std::optional<std::vector<unsigned char>> decodeBase64(std::string_view text)
{
    const Sodium &lib = sodium();
    // Room for three bytes per four characters plus one spare group: the 56 characters of a
    // 42-byte public key get 45 bytes.
    std::vector<unsigned char> out(text.size() / 4 * 3 + 3);
    std::size_t length = 0;
    const char *end = nullptr;
    // Given an end pointer, sodium_base642bin can stop at a foreign character and still report
    // success, so comparing that pointer with the text's end is what rejects trailing characters.
    if (lib.sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length,
                              &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    out.resize(length);
    return out;
}

// The lines of a file as the minisign tool reads them: split at "\n", a "\r" before it dropped;
// blank lines after the last line of the format are allowed, nothing else.
std::vector<std::string_view> linesOf(std::string_view text, std::size_t expected, const char *what)
{
    if (text.size() > kMaxFileText)
        throw UpdateError(std::string(what) + " is too long");
    std::vector<std::string_view> lines;
    // The views point into the caller's text, which must outlive them. A final newline leaves
    // nothing to split and so adds no blank line: "a\nb\n" gives two lines.
    while (!text.empty()) {
        const auto at = text.find('\n');
        auto line = text.substr(0, at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        text = at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
    }
    // Blank lines are dropped only beyond the expected count, so an empty line within the format
    // still reaches the parser's own checks.
    while (lines.size() > expected && lines.back().empty())
        lines.pop_back();
    if (lines.size() != expected)
        throw UpdateError(std::string(what) + " does not have " + std::to_string(expected) +
                          " lines");
    return lines;
}

// The caller must have checked that bytes holds at least offset + N elements; nothing here does.
template<std::size_t N>
void copyInto(std::array<unsigned char, N> &out, const std::vector<unsigned char> &bytes,
              std::size_t offset)
{
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), N, out.begin());
}

std::string fileTextOf(std::string_view base64, const char *what)
{
    // Bounds the input before decoding allocates: 65536 * 4 / 3 + 4 is 87385 characters. That can
    // decode to slightly more than 64 KiB, so linesOf applies the exact limit afterwards.
    if (base64.size() > kMaxFileText * 4 / 3 + 4)
        throw UpdateError(std::string(what) + " is too long");
    const auto bytes = decodeBase64(base64);
    if (!bytes)
        throw UpdateError(std::string(what) + " is not valid base64");
    return std::string(bytes->begin(), bytes->end());
}

} // namespace

MinisignPublicKey MinisignPublicKey::parse(std::string_view fileText)
{
    const auto lines = linesOf(fileText, 2, "The public key");
    if (!lines[0].starts_with(kUntrustedPrefix))
        throw UpdateError("The public key does not start with an untrusted comment");
    const auto bytes = decodeBase64(lines[1]);
    // 42 bytes: two algorithm letters, the key id from offset 2 and the key from offset 10. The
    // exact size keeps the copies below in range.
    if (!bytes || bytes->size() != 2 + 8 + 32)
        throw UpdateError("The public key line is not a minisign key");
    if ((*bytes)[0] != 'E' || (*bytes)[1] != 'd')
        throw UpdateError("The public key is not an Ed25519 key");
    MinisignPublicKey key;
    copyInto(key.keyId, *bytes, 2);
    copyInto(key.key, *bytes, 10);
    return key;
}

MinisignPublicKey MinisignPublicKey::fromBase64File(std::string_view base64)
{
    return parse(fileTextOf(base64, "The public key"));
}

MinisignSignature MinisignSignature::parse(std::string_view fileText)
{
    const auto lines = linesOf(fileText, 4, "The signature");
    if (!lines[0].starts_with(kUntrustedPrefix))
        throw UpdateError("The signature does not start with an untrusted comment");
    const auto bytes = decodeBase64(lines[1]);
    // 74 bytes, so the 64-byte signature copied from offset 10 ends exactly at the last one.
    if (!bytes || bytes->size() != 2 + 8 + 64)
        throw UpdateError("The signature line is not a minisign signature");
    MinisignSignature signature;
    if ((*bytes)[0] == 'E' && (*bytes)[1] == 'D')
        signature.prehashed = true;
    else if ((*bytes)[0] == 'E' && (*bytes)[1] == 'd')
        signature.prehashed = false;
    else
        throw UpdateError("The signature's algorithm is not supported");
    copyInto(signature.keyId, *bytes, 2);
    copyInto(signature.signature, *bytes, 10);
    if (!lines[2].starts_with(kTrustedPrefix))
        throw UpdateError("The signature has no trusted comment");
    // The prefix is cut off because the global signature covers the comment's text alone; linesOf
    // has already removed a carriage return at its end.
    const auto comment = lines[2].substr(kTrustedPrefix.size());
    if (comment.size() > kMaxTrustedComment)
        throw UpdateError("The signature's trusted comment is too long");
    signature.trustedComment = std::string(comment);
    const auto global = decodeBase64(lines[3]);
    if (!global || global->size() != 64)
        throw UpdateError("The signature's global signature is not valid");
    copyInto(signature.globalSignature, *global, 0);
    return signature;
}

MinisignSignature MinisignSignature::fromBase64File(std::string_view base64)
{
    return parse(fileTextOf(base64, "The signature"));
}

void verifyMinisign(const MinisignPublicKey &key, const MinisignSignature &signature,
                    const QByteArray &data)
{
    const Sodium &lib = sodium();
    // Gives a mismatched key its own message before any data is hashed; the proof of origin lies
    // in the two signature checks below.
    if (signature.keyId != key.keyId)
        throw UpdateError("The package was signed with another key");

    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    int verified = -1;
    if (signature.prehashed) {
        // The maximum size is 64 bytes, the BLAKE2b-512 digest that the format signs. The length
        // is an input to the hash, so a shorter one would not be a prefix of this digest.
        std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
        lib.crypto_generichash(digest.data(), digest.size(), bytes,
                               static_cast<std::size_t>(data.size()), nullptr, 0);
        verified = lib.crypto_sign_verify_detached(signature.signature.data(), digest.data(),
                                                   digest.size(), key.key.data());
    } else {
        verified =
            lib.crypto_sign_verify_detached(signature.signature.data(), bytes,
                                            static_cast<std::size_t>(data.size()), key.key.data());
    }
    if (verified != 0)
        throw UpdateError("The package's signature does not verify");

    // The trusted comment is signed together with the signature: a changed comment, or a
    // signature taken from another file's, fails here.
    std::vector<unsigned char> signed_(signature.signature.begin(), signature.signature.end());
    // Signature first, then comment, in the order they were signed: a 20-byte comment makes an
    // 84-byte message.
    signed_.insert(signed_.end(), signature.trustedComment.begin(), signature.trustedComment.end());
    if (lib.crypto_sign_verify_detached(signature.globalSignature.data(), signed_.data(),
                                        signed_.size(), key.key.data()) != 0)
        throw UpdateError("The signature's trusted comment does not verify");
}

} // namespace vt
