/*
 * Two string readers are checked here row by row: parsePairingCode, which splits a code at its
 * first colon, and jwtSubject, which reads the subject out of the middle piece of a token. Qt Test
 * runs each _data slot first and then hands its rows, one at a time, to the slot with the matching
 * name. Refusal looks different in the two: a bad code ends in an InputError, an unreadable token
 * in an empty optional. The rows mark this with an empty deviceId and an invalid QVariant.
 */
#include "error.h"
#include "pairing.h"

#include <QTest>

using namespace vt;

namespace {

// Without the flag Qt pads with '=' to a multiple of four: the 14 bytes of {"sub":"u-12"} take 19
// characters, or 20 when padded.
QString base64Url(const QByteArray &json, bool padded)
{
    QByteArray::Base64Options options = QByteArray::Base64UrlEncoding;
    if (!padded)
        options |= QByteArray::OmitTrailingEquals;
    return QString::fromLatin1(json.toBase64(options));
}

} // namespace

class PairingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pairingCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("deviceId"); // empty: the code is refused
        QTest::addColumn<QString>("refresh");
        QTest::newRow("plain") << "dev-1:rt-abc"
                               << "dev-1"
                               << "rt-abc";
        // The no-break space reaches the parser as two UTF-8 bytes, so trimming single ASCII
        // characters would not pass this row.
        QTest::newRow("white space and line break around") << " \t dev-1:rt-abc\r\n\u00a0"
                                                           << "dev-1"
                                                           << "rt-abc";
        QTest::newRow("colons inside the token") << "dev-1:rt:a:b"
                                                 << "dev-1"
                                                 << "rt:a:b";
        QTest::newRow("colon first") << ":rt-abc"
                                     << ""
                                     << "";
        QTest::newRow("colon last") << "dev-1:"
                                    << ""
                                    << "";
        QTest::newRow("colon last before white space") << "dev-1: \n"
                                                       << ""
                                                       << "";
        QTest::newRow("no colon") << "dev-1rt-abc"
                                  << ""
                                  << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }

    void pairingCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, deviceId);
        QFETCH(QString, refresh);
        try {
            const auto parsed = parsePairingCode(code.toStdString());
            QCOMPARE(QString::fromStdString(parsed.deviceId), deviceId);
            QCOMPARE(QString::fromStdString(parsed.refreshToken), refresh);
        } catch (const InputError &error) {
            // Throwing is right only in rows that expect refusal; in the others the error text is
            // printed as the reason for the failure.
            QVERIFY2(deviceId.isEmpty(), error.what());
            QCOMPARE(QString::fromStdString(error.message()),
                     QStringLiteral("Неверный код — скопируйте его целиком из бота"));
        }
    }

    void subject_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QVariant>("subject"); // invalid QVariant: null
        // Neither "h" nor "sig" is a real header or signature, so the rows pass only if the middle
        // piece alone decides the result.
        const auto token = [](const QByteArray &payload, bool padded = true) {
            return "h." + base64Url(payload, padded) + ".sig";
        };
        QTest::newRow("subject") << token(R"({"sub":"u-1","exp":1})") << QVariant("u-1");
        QTest::newRow("unpadded payload") << token(R"({"sub":"u-12"})", false) << QVariant("u-12");
        // The bytes BC 3F 3E in this payload encode to "vD8-", where ordinary base64 would have
        // '+'.
        QTest::newRow("url alphabet") << token(R"({"sub":"ü?>>"})", false) << QVariant("ü?>>");
        // An empty subject is still a subject, so the QVariant is valid and holds "".
        QTest::newRow("empty subject") << token(R"({"sub":""})") << QVariant("");
        QTest::newRow("two pieces") << "h." + base64Url(R"({"sub":"a"})", true) << QVariant("a");
        QTest::newRow("white space in payload") << "h.eyJzdWIi\nOiJ4In0.s" << QVariant("x");
        QTest::newRow("no dot") << "abc" << QVariant();
        QTest::newRow("empty payload") << "h..s" << QVariant();
        QTest::newRow("numeric subject") << token(R"({"sub":5})") << QVariant();
        QTest::newRow("no subject") << token(R"({"iss":"v"})") << QVariant();
        QTest::newRow("not JSON") << token("not json") << QVariant();
        QTest::newRow("array payload") << token(R"(["sub"])") << QVariant();
        // Five characters leave one over after a group of four, and its six bits cannot fill a
        // byte.
        QTest::newRow("length leaves 1") << "h.eyJzd.s" << QVariant();
        QTest::newRow("outside the alphabet") << "h.eyJ*dWIiOiJ4In0.s" << QVariant();
        QTest::newRow("padding inside") << "h.ey=J.s" << QVariant();
        QTest::newRow("invalid UTF-8") << token("{\"sub\":\"\xff\"}") << QVariant();
    }

    void subject()
    {
        QFETCH(QString, token);
        QFETCH(QVariant, subject);
        const auto result = jwtSubject(token.toStdString());
        // Presence is compared first; a mismatch leaves the slot before any value is read.
        QCOMPARE(result.has_value(), subject.isValid());
        if (result)
            QCOMPARE(QString::fromStdString(*result), subject.toString());
    }
};

QTEST_GUILESS_MAIN(PairingTest)
#include "tst_pairing.moc"
