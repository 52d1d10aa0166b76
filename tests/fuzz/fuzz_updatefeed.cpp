// libFuzzer target for what the update feed reads from the network: the release manifest, the
// minisign public key and signature files (raw and in their base64 wrapping), and semantic
// versions. The first byte picks the reader, the rest is its input. Only UpdateError may leave a
// reader; anything else, a crash or a sanitizer report is a finding.

#include "minisign.h"
#include "semver.h"
#include "updateerror.h"
#include "updatemanifest.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace vt;

namespace {

// A public key of the format; the fuzzer's signatures are checked against it.
const MinisignPublicKey &fixedKey()
{
    static const MinisignPublicKey key =
        MinisignPublicKey::parse("untrusted comment: minisign public key 5A5A5A5A5A5A5A5A\n"
                                 "RWRaWlpaWlpaWlYj7s5C9KL/JvL2wBvBdccI+GmctbXBirmtVnbP0/C5\n");
    return key;
}

void readSemVer(std::string_view text)
{
    const auto version = SemVer::parse(text);
    if (!version)
        return;
    // What is written back reads as the same version, and the order agrees with itself.
    const auto again = SemVer::parse(version->toString());
    if (!again || *again != *version)
        std::abort();
    const SemVer running = *SemVer::parse("0.1.0");
    if ((*version < running) == (*version > running) && *version != running)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char *>(data) + 1, size - 1);
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    try {
        switch (data[0] % 6) {
        case 0: {
            const auto manifest = UpdateManifest::parse(bytes);
            manifest.packageFor({"linux-x86_64-tarball", "linux-x86_64"});
            break;
        }
        case 1:
            MinisignPublicKey::parse(text);
            break;
        case 2:
            verifyMinisign(fixedKey(), MinisignSignature::parse(text), bytes);
            break;
        case 3:
            MinisignPublicKey::fromBase64File(text);
            break;
        case 4:
            verifyMinisign(fixedKey(), MinisignSignature::fromBase64File(text), bytes);
            break;
        case 5:
            readSemVer(text);
            break;
        }
    } catch (const UpdateError &) {
    }
    return 0;
}
