// libFuzzer target for the subject read from an access token. When the first byte is even the rest
// is a token as received; when it is odd the rest is a subject, and the token is made here the
// way the platform makes one (base64url of the claims, padded or not, signed or not), so the
// reader must give that subject back exactly.

#include "json.h"
#include "pairing.h"
#include "utf8.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace vt;

namespace {

std::string base64Url(const std::string &bytes, bool padded)
{
    QByteArray::Base64Options options = QByteArray::Base64UrlEncoding;
    if (!padded)
        options |= QByteArray::OmitTrailingEquals;
    return QByteArray::fromStdString(bytes).toBase64(options).toStdString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t mode = data[0];
    const std::string rest(reinterpret_cast<const char *>(data) + 1, size - 1);
    if (mode % 2 == 0) {
        const auto subject = jwtSubject(rest);
        // A subject comes out of a JSON string, which only holds well-formed text.
        if (subject && !fuzz::isWellFormedUtf8(*subject))
            std::abort();
        return 0;
    }
    if (!fuzz::isWellFormedUtf8(rest))
        return 0;
    Json claims = Json::object();
    if (mode & 2)
        claims["iss"] = "vitrella";
    claims["sub"] = rest;
    if (mode & 4)
        claims["exp"] = 1767225600;
    std::string token = base64Url(R"({"alg":"HS256","typ":"JWT"})", true) + '.' +
                        base64Url(claims.dump(), (mode & 8) != 0);
    if (mode & 16)
        token += '.' + base64Url("signature bytes", false);
    const auto subject = jwtSubject(token);
    if (!subject || *subject != rest)
        std::abort();
    return 0;
}
