/*
 * The wire records are held here to exact issue lists, typed values and serialised bodies. For the
 * table-driven part, issues_data pairs a record name and a JSON body with the issues expected;
 * issuesOf runs the validator of that name and turns the error message back into JSON, and issues
 * compares the two as compact text. The other slots call validate and toJson directly, for the
 * values read, the keys dropped, the limit on listed issues and the order of keys in request
 * bodies.
 */
#include "wirerecords.h"

#include <QTest>

#include <functional>
#include <map>

using namespace vt;

namespace {

// Validates body as the named record and answers the issues, or [] when it passed.
Json issuesOf(const std::string &record, const Json &body)
{
    // Rows carry the record as text, but validate needs its type at compile time, so each name
    // maps to a wrapper for one instantiation. The table is built once, on the first call.
    static const std::map<std::string, std::function<void(const Json &)>> validators{
        {"AccessTokenResponse", [](const Json &b) { validate<AccessTokenResponse>(b); }},
        {"CatalogResponse", [](const Json &b) { validate<CatalogResponse>(b); }},
        {"GenerateResult", [](const Json &b) { validate<GenerateResult>(b); }},
        {"ClipMeta", [](const Json &b) { validate<ClipMeta>(b); }},
        {"Creative", [](const Json &b) { validate<Creative>(b); }},
        {"Balance", [](const Json &b) { validate<Balance>(b); }},
        {"Payout", [](const Json &b) { validate<Payout>(b); }},
        {"PayoutHistory", [](const Json &b) { validate<PayoutHistory>(b); }},
        {"PublishResult", [](const Json &b) { validate<PublishResult>(b); }},
    };
    try {
        // An unknown name throws std::out_of_range, which the handler below does not catch, so a
        // misspelt row fails instead of passing as [].
        validators.at(record)(body);
    } catch (const ValidationError &error) {
        Json issues = Json::parse(error.message());
        // QCOMPARE leaves its function with a bare return, which a function returning Json cannot
        // have; the lambda gives it a void one. A mismatch is still recorded as a failure, and the
        // issues are returned all the same. The check itself pins the message to a two-space
        // indent.
        [&] { QCOMPARE(error.message(), issues.dump(2)); }();
        return issues;
    }
    return Json::array();
}

// Holds just the five required fields, in the order the record is written back;
// undeclaredKeysAreDroppedAtEveryLevel relies on that order.
const char *kItem =
    R"({"campaign_id":"c1","brand_name":"Брусника","title":"Скидка","disclosure_label":"Реклама","jurisdiction":"RU"})";
const char *kBalance = R"({"user_id":"u-1","ai_credits":"10.00"})";
const char *kPayout =
    R"({"id":"p1","amount":"5","currency":"RUB","status":"paid","provider":"sbp","created_at":"2026-01-01"})";

} // namespace

class ValidationTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void issues_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected");

        const auto row = [](const char *name, const char *record, std::string body,
                            const char *expected) {
            QTest::newRow(name) << record << QString::fromStdString(body) << expected;
        };
        // In a merge patch null means "remove the key", so this can replace or add a value but
        // cannot set one to null.
        const auto patched = [](const char *base, const char *patch) {
            Json record = Json::parse(base);
            record.merge_patch(Json::parse(patch));
            return record;
        };
        const auto withItem = [&](const char *patch) { return patched(kItem, patch); };
        // Assigns null directly, because patched would delete the key and so test absence instead.
        const auto withNull = [](const char *key) {
            Json item = Json::parse(kItem);
            item[key] = nullptr;
            return item;
        };
        // The inner braces make a one-element array, which is why the expected paths begin with
        // "items",0.
        const auto catalog = [](const Json &item) { return Json{{"items", {item}}}.dump(); };

        // A whole number written with a fraction part passes as an integer: 3600.0 is accepted,
        // 3600.5 in the next row is not.
        row("token ok", "AccessTokenResponse",
            R"({"access_token":"t","token_type":"Bearer","expires_in":3600.0})", "[]");
        row("expires_in float", "AccessTokenResponse",
            R"({"access_token":"t","token_type":"Bearer","expires_in":3600.5})",
            R"([{"code":"invalid_type","expected":"integer","received":"float","path":["expires_in"],"message":"Expected integer, received float"}])");
        row("expires_in zero", "AccessTokenResponse",
            R"({"access_token":"t","token_type":"Bearer","expires_in":0})",
            R"([{"code":"too_small","minimum":0,"type":"number","inclusive":false,"exact":false,"path":["expires_in"],"message":"Number must be greater than 0"}])");
        // Once the value is a number, both checks run and both report: -1.5 is neither whole nor
        // above 0. A string, as in the next row, stops at the type and gives a single issue.
        row("expires_in both checks", "AccessTokenResponse",
            R"({"access_token":"t","token_type":"Bearer","expires_in":-1.5})",
            R"([{"code":"invalid_type","expected":"integer","received":"float","path":["expires_in"],"message":"Expected integer, received float"},
                {"code":"too_small","minimum":0,"type":"number","inclusive":false,"exact":false,"path":["expires_in"],"message":"Number must be greater than 0"}])");
        row("expires_in string", "AccessTokenResponse",
            R"({"access_token":"t","token_type":"Bearer","expires_in":"3600"})",
            R"([{"code":"invalid_type","expected":"number","received":"string","path":["expires_in"],"message":"Expected number, received string"}])");
        row("token_type case", "AccessTokenResponse",
            R"({"access_token":"t","token_type":"bearer","expires_in":60})",
            R"([{"code":"invalid_literal","expected":"Bearer","received":"bearer","path":["token_type"],"message":"Invalid literal value, expected \u0022Bearer\u0022"}])");
        // The delimiter j is needed because the text contains )" after "character(s", which would
        // end a plain raw string. The row also shows that a bad field does not stop the later ones
        // from being checked, and that absence is reported as "undefined".
        row("empty token, everything else missing", "AccessTokenResponse", R"({"access_token":""})",
            R"j([{"code":"too_small","minimum":1,"type":"string","inclusive":true,"exact":false,"path":["access_token"],"message":"String must contain at least 1 character(s)"},
                {"code":"invalid_type","expected":"string","received":"undefined","path":["token_type"],"message":"Required"},
                {"code":"invalid_type","expected":"number","received":"undefined","path":["expires_in"],"message":"Required"}])j");
        // A body of the wrong kind gives one issue with an empty path; its fields are not reported
        // as missing on top of that.
        row("record is an array", "AccessTokenResponse", "[]",
            R"([{"code":"invalid_type","expected":"object","received":"array","path":[],"message":"Expected object, received array"}])");

        row("description absent", "CatalogResponse", catalog(Json::parse(kItem)), "[]");
        // For this field null is as good as absent. That is not so for each optional field:
        // pending_credits of Balance may be left out, but null there is an issue.
        row("description and thumbnail null", "CatalogResponse", catalog(withNull("description")),
            "[]");
        row("thumbnail null", "CatalogResponse", catalog(withNull("thumbnail_url")), "[]");
        row("empty catalog", "CatalogResponse", R"({"items":[]})", "[]");
        row("description holds a number", "CatalogResponse",
            catalog(withItem(R"({"description":5})")),
            R"([{"code":"invalid_type","expected":"string","received":"number","path":["items",0,"description"],"message":"Expected string, received number"}])");
        // Issues from different items end up in one list, in item order, each with its own index
        // in the path.
        row("issues of two items", "CatalogResponse",
            Json{{"items", {withNull("title"), withItem(R"({"jurisdiction":"KZ"})")}}}.dump(),
            R"([{"code":"invalid_type","expected":"string","received":"null","path":["items",0,"title"],"message":"Expected string, received null"},
                {"code":"invalid_enum_value","options":["BY","RU","EU"],"received":"KZ","path":["items",1,"jurisdiction"],"message":"Invalid enum value. Expected 'BY' | 'RU' | 'EU', received 'KZ'"}])");
        // A value that is no string at all is a type issue, with the joined options as the
        // expected type; only a string outside the options gives invalid_enum_value.
        row("jurisdiction not a string", "CatalogResponse",
            catalog(withItem(R"({"jurisdiction":7})")),
            R"([{"code":"invalid_type","expected":"'BY' | 'RU' | 'EU'","received":"number","path":["items",0,"jurisdiction"],"message":"Expected 'BY' | 'RU' | 'EU', received number"}])");
        row("items missing", "CatalogResponse", "{}",
            R"([{"code":"invalid_type","expected":"array","received":"undefined","path":["items"],"message":"Required"}])");

        row("generation not ready", "GenerateResult",
            R"({"status":"queued","job_id":"j","voice_engine":"e","voice_fell_back":false})",
            R"([{"code":"invalid_literal","expected":"ready","received":"queued","path":["status"],"message":"Invalid literal value, expected \u0022ready\u0022"}])");
        row("generation flag as text", "GenerateResult",
            R"({"status":"ready","job_id":"j","voice_engine":"e","voice_fell_back":"no"})",
            R"([{"code":"invalid_type","expected":"boolean","received":"string","path":["voice_fell_back"],"message":"Expected boolean, received string"}])");
        row("clip without promo code", "ClipMeta",
            R"({"job_id":"j","brand_name":"b","campaign_title":"t","promo_code":null,"disclosure_label":"d","caption":"a\nb"})",
            "[]");
        // This status is free text, unlike that of Payout, which must be one of four words.
        row("creative with any status", "Creative",
            R"({"job_id":"j","campaign_id":"c","status":"в обработке","approved":true,"created_at":"2026"})",
            "[]");
        row("publication elsewhere", "PublishResult", R"({"status":"queued","permalink":"x"})",
            R"([{"code":"invalid_literal","expected":"published","received":"queued","path":["status"],"message":"Invalid literal value, expected \u0022published\u0022"}])");

        row("balance minimal", "Balance", kBalance, "[]");
        row("pending credits null", "Balance",
            R"({"user_id":"u-1","ai_credits":"10.00","pending_credits":null})",
            R"([{"code":"invalid_type","expected":"string","received":"null","path":["pending_credits"],"message":"Expected string, received null"}])");
        row("money as a number", "Balance", R"({"user_id":"u-1","ai_credits":10})",
            R"([{"code":"invalid_type","expected":"string","received":"number","path":["ai_credits"],"message":"Expected string, received number"}])");

        row("payout status unknown", "Payout", patched(kPayout, R"({"status":"lost"})").dump(),
            R"([{"code":"invalid_enum_value","options":["requested","settling","paid","rejected"],"received":"lost","path":["status"],"message":"Invalid enum value. Expected 'requested' | 'settling' | 'paid' | 'rejected', received 'lost'"}])");
        // The history is a bare array with no object around it, so the issue sits at the root.
        row("payout history object", "PayoutHistory", "{}",
            R"([{"code":"invalid_type","expected":"array","received":"object","path":[],"message":"Expected array, received object"}])");
        row("payout history empty", "PayoutHistory", "[]", "[]");
    }

    void issues()
    {
        QFETCH(QString, record);
        QFETCH(QString, body);
        QFETCH(QString, expected);
        const Json issues = issuesOf(record.toStdString(), Json::parse(body.toStdString()));
        // The expected text is parsed and dumped again, so its line breaks and escapes do not
        // matter, while the order of keys and of issues does.
        QCOMPARE(QString::fromStdString(issues.dump()),
                 QString::fromStdString(Json::parse(expected.toStdString()).dump()));
    }

    void undeclaredKeysAreDroppedAtEveryLevel()
    {
        Json item = Json::parse(kItem);
        // One undeclared key sits inside the item and "cursor" beside "items", so both levels are
        // covered.
        item["secret_extra"] = {{"nested", 1}};
        const auto catalog = validate<CatalogResponse>(Json{{"items", {item}}, {"cursor", "next"}});
        QCOMPARE(catalog.items.size(), std::size_t(1));
        const Json expected{{"items", {Json::parse(kItem)}}};
        // Writing the record back shows what was kept: the undeclared keys are gone, and the
        // absent description is left out instead of appearing as null.
        QCOMPARE(toJson(catalog).dump(), expected.dump());
        QVERIFY(!catalog.items[0].description.has_value());
        QCOMPARE(catalog.items[0].jurisdiction, Jurisdiction::RU);
    }

    void readsTypedValues()
    {
        const auto token = validate<AccessTokenResponse>(
            Json::parse(R"({"access_token":"a.b.c","token_type":"Bearer","expires_in":3600.0})"));
        // The JSON number is a float, but the field holds the integer 3600.
        QCOMPARE(token.expires_in, 3600);
        const auto history = validate<PayoutHistory>(Json::array({Json::parse(kPayout)}));
        QCOMPARE(history.at(0).status, PayoutStatus::Paid);
        QCOMPARE(wire::enumName(history.at(0).status), "paid");
    }

    // A small hostile answer, a thousand empty items, each missing all five required fields: the
    // first hundred issues are listed and the rest counted, so the message stays of bounded size.
    void manyIssuesAreListedUpToTheLimit()
    {
        Json items = Json::array();
        for (int i = 0; i < 1000; ++i)
            items.push_back(Json::object());
        const Json body{{"items", items}};
        const Json issues = issuesOf("CatalogResponse", body);
        // A thousand items with five issues each make 5000; 100 are listed and one closing entry
        // counts the other 4900, hence 101.
        QCOMPARE(issues.size(), std::size_t(101));
        QCOMPARE(issues[0]["path"].dump(), std::string(R"(["items",0,"campaign_id"])"));
        // With five issues an item, index 99 is 19 * 5 + 4: the fifth required field of item 19.
        QCOMPARE(issues[99]["path"].dump(), std::string(R"(["items",19,"jurisdiction"])"));
        // The closing entry belongs to no field, so its path is empty.
        QCOMPARE(issues[100].dump(), std::string(R"({"code":"custom","left_out":4900,"path":[],)"
                                                 R"("message":"4900 more issues not listed"})"));
        // The body is 3011 bytes, so the indented message has to stay under 150550.
        QVERIFY(issues.dump(2).size() < 50 * body.dump().size());
    }

    void emptyIssueListIsWrittenOnOneLine()
    {
        QCOMPARE(ValidationError({}).message(), std::string("[]"));
    }

    void requestBodiesAreCompactInTableOrder()
    {
        QCOMPARE(toJson(TokenExchangeRequest{"dev-1", "r:1"}).dump(),
                 std::string(R"({"device_id":"dev-1","refresh_token":"r:1"})"));
        QCOMPARE(toJson(GenerateRequest{"camp", "AAAA"}).dump(),
                 std::string(R"({"campaign_id":"camp","ref_voice_b64":"AAAA"})"));
        // An optional without a value is left out of the body, not written as null.
        QCOMPARE(toJson(PayoutRequest{"10.50", "payout:k", std::nullopt}).dump(),
                 std::string(R"({"amount":"10.50","idempotency_key":"payout:k"})"));
        QCOMPARE(toJson(JobIdBody{"j-1"}).dump(), std::string(R"({"job_id":"j-1"})"));
    }
};

QTEST_GUILESS_MAIN(ValidationTest)
#include "tst_validation.moc"
