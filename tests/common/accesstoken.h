#pragma once

// A JWT-shaped access token whose payload holds the given claims; header and signature are
// placeholders, as the client reads only the subject.

#include <QByteArray>

#include <string>

namespace vt::test {

inline std::string accessTokenWithClaims(const QByteArray &claims)
{
    return "h." +
           claims.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
               .toStdString() +
           ".s";
}

} // namespace vt::test
