#include "log.h"

#include <QTest>

using namespace vt;

namespace {

struct CapturedLine {
    QtMsgType type;
    QString text;
};
QList<CapturedLine> captured;

void capture(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    captured.append({type, text});
}

// A chain of maps in which the innermost holds {"token": "t", "note": "n"} at the given depth.
Json nestedTo(int depth)
{
    Json value = {{"token", "t"}, {"note", "n"}};
    for (int i = 0; i < depth; ++i)
        value = Json{{"child", value}};
    return value;
}

} // namespace

class LogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        captured.clear();
        qInstallMessageHandler(capture);
    }
    void cleanup() { qInstallMessageHandler(nullptr); }

    void eventsAreWrittenCharacterForCharacter()
    {
        Log::warn("api request failed",
                  Json{{"method", "GET"}, {"path", "/v1/promoter/catalog"}, {"status", 500}});
        Log::info("voice consent recorded", Json{{"version", "promoter-consent/2026-06"},
                                                 {"sample_ref", "local:voice:lx3k9a"},
                                                 {"ts", 1765000000000}});
        QCOMPARE(captured.size(), 2);
        QCOMPARE(captured[0].type, QtWarningMsg);
        QCOMPARE(
            captured[0].text,
            QStringLiteral(
                R"([vt-desktop] api request failed {"method":"GET","path":"/v1/promoter/catalog","status":500})"));
        QCOMPARE(captured[1].type, QtInfoMsg);
        QCOMPARE(
            captured[1].text,
            QStringLiteral(
                R"([vt-desktop] voice consent recorded {"version":"promoter-consent/2026-06","sample_ref":"local:voice:lx3k9a","ts":1765000000000})"));
    }

    void levelsAndOptionalData()
    {
        Log::error("no data");
        Log::info("null data", Json(nullptr));
        Log::warn("scalar", Json("text"));
        QCOMPARE(captured.size(), 3);
        QCOMPARE(captured[0].type, QtCriticalMsg);
        QCOMPARE(captured[0].text, QStringLiteral("[vt-desktop] no data"));
        QCOMPARE(captured[1].text, QStringLiteral("[vt-desktop] null data null"));
        QCOMPARE(captured[2].text, QStringLiteral(R"([vt-desktop] scalar "text")"));
    }

    void redaction_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("authorization header") << R"({"Authorization":"Bearer x","method":"GET"})"
                                              << R"({"Authorization":"[redacted]","method":"GET"})";
        QTest::newRow("api key with dash")
            << R"({"api-key":"k","apikey":"k","api_key":"k"})"
            << R"({"api-key":"[redacted]","apikey":"[redacted]","api_key":"[redacted]"})";
        QTest::newRow("chat and owner ids")
            << R"({"chat_id":1,"chatid":2,"owner_id":3,"ownerId":4})"
            << R"({"chat_id":"[redacted]","chatid":"[redacted]","owner_id":"[redacted]","ownerId":"[redacted]"})";
        QTest::newRow("access within accessibility") << R"({"accessibility":true})"
                                                     << R"({"accessibility":"[redacted]"})";
        QTest::newRow("system records")
            << R"({"access_token":"a","refresh_token":"r","token_type":"Bearer","ref_voice_b64":"v","voice_engine":"e","voice_fell_back":false,"requisites":"card","device_id":"d","idempotency_key":"i","method":"POST","path":"/p","status":1,"version":"v","sample_ref":"s","ts":2})"
            << R"({"access_token":"[redacted]","refresh_token":"[redacted]","token_type":"[redacted]","ref_voice_b64":"[redacted]","voice_engine":"[redacted]","voice_fell_back":"[redacted]","requisites":"[redacted]","device_id":"d","idempotency_key":"i","method":"POST","path":"/p","status":1,"version":"v","sample_ref":"s","ts":2})";
        QTest::newRow("sensitive key holding a map")
            << R"({"secret":{"a":1},"PRIVATE_KEY":[1]})"
            << R"({"secret":"[redacted]","PRIVATE_KEY":"[redacted]"})";
        QTest::newRow("list of maps")
            << R"([{"password":"p","n":1},{"n":2,"Refresh":"r"}])"
            << R"([{"password":"[redacted]","n":1},{"n":2,"Refresh":"[redacted]"}])";
        QTest::newRow("innermost map at depth 6")
            << QString::fromStdString(nestedTo(6).dump())
            << R"({"child":{"child":{"child":{"child":{"child":{"child":{"token":"[redacted]","note":"n"}}}}}}})";
        QTest::newRow("map at depth 7 replaced whole")
            << QString::fromStdString(nestedTo(7).dump())
            << R"({"child":{"child":{"child":{"child":{"child":{"child":{"child":"[redacted]"}}}}}}})";
        QTest::newRow("string") << R"("token")"
                                << R"("token")";
        QTest::newRow("number") << "42"
                                << "42";
        QTest::newRow("boolean") << "true"
                                 << "true";
    }

    void redaction()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const Json value = Json::parse(input.toStdString());
        const Json before = value;
        QCOMPARE(QString::fromStdString(redactForLog(value).dump()), expected);
        QVERIFY(value == before); // the value handed in is left alone
    }
};

QTEST_GUILESS_MAIN(LogTest)
#include "tst_log.moc"
