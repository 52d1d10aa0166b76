#include "error.h"
#include "money.h"

#include <QRegularExpression>
#include <QTest>

#include <set>

using namespace vt;

class MoneyTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("cents"); // empty: "invalid money string"
        QTest::newRow("whole") << "12"
                               << "1200";
        QTest::newRow("one fraction digit") << "12.5"
                                            << "1250";
        QTest::newRow("two fraction digits") << "12.05"
                                             << "1205";
        QTest::newRow("one cent") << "0.01"
                                  << "1";
        QTest::newRow("negative with spaces") << "  -3.5 "
                                              << "-350";
        QTest::newRow("leading zeros") << "007"
                                       << "700";
        QTest::newRow("minus zero") << "-0"
                                    << "0";
        QTest::newRow("minus zero cents") << "-0.00"
                                          << "0";
        QTest::newRow("no-break spaces and tabs") << "\u00a0\t5\u3000\ufeff"
                                                  << "500";
        QTest::newRow("30 digits") << "123456789012345678901234567890"
                                   << "12345678901234567890123456789000";
        QTest::newRow("three fraction digits") << "12.345"
                                               << "";
        QTest::newRow("decimal comma") << "1,5"
                                       << "";
        QTest::newRow("plus sign") << "+1"
                                   << "";
        QTest::newRow("no whole part") << ".5"
                                       << "";
        QTest::newRow("no fraction digits") << "5."
                                            << "";
        QTest::newRow("grouped") << "1 000"
                                 << "";
        QTest::newRow("exponent") << "1e3"
                                  << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("white space only") << " \t\n"
                                          << "";
        QTest::newRow("minus alone") << "-"
                                     << "";
        QTest::newRow("Arabic-Indic digits") << "\u0661\u0662"
                                             << "";
    }

    void parse()
    {
        QFETCH(QString, input);
        QFETCH(QString, cents);
        const std::string text = input.toStdString();
        QCOMPARE(isMoneyString(text), !cents.isEmpty());
        if (cents.isEmpty()) {
            for (auto call : {+[](const std::string &t) { parseMoneyCents(t); },
                              +[](const std::string &t) { isPositiveMoney(t); },
                              +[](const std::string &t) { formatMoney(t); }}) {
                try {
                    call(text);
                    QFAIL("accepted");
                } catch (const InputError &error) {
                    QCOMPARE(error.message(), std::string("invalid money string"));
                }
            }
            return;
        }
        QCOMPARE(QString::fromStdString(parseMoneyCents(text).toString()), cents);
    }

    void format_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("expected");
        QTest::newRow("millions") << "1234567.5"
                                  << ""
                                  << "1 234 567,50";
        QTest::newRow("roubles") << "1234.56"
                                 << "₽"
                                 << "1 234,56 ₽";
        QTest::newRow("negative") << "-1234.5"
                                  << "RUB"
                                  << "-1 234,50 RUB";
        QTest::newRow("zero") << "0"
                              << ""
                              << "0,00";
        QTest::newRow("three digits") << "999"
                                      << ""
                                      << "999,00";
        QTest::newRow("four digits") << "1000"
                                     << ""
                                     << "1 000,00";
        QTest::newRow("negative half") << "-0.5"
                                       << ""
                                       << "-0,50";
        QTest::newRow("minus zero") << "-0"
                                    << ""
                                    << "0,00";
        QTest::newRow("one cent") << "0.01"
                                  << ""
                                  << "0,01";
        QTest::newRow("empty currency") << "100"
                                        << ""
                                        << "100,00";
        QTest::newRow("30 digits") << "123456789012345678901234567890"
                                   << ""
                                   << "123 456 789 012 345 678 901 234 567 890,00";
    }

    void format()
    {
        QFETCH(QString, input);
        QFETCH(QString, currency);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(formatMoney(input.toStdString(), currency.toStdString())),
                 expected);
    }

    void positive()
    {
        QVERIFY(isPositiveMoney("0.01"));
        QVERIFY(!isPositiveMoney("0"));
        QVERIFY(!isPositiveMoney("0.00"));
        QVERIFY(!isPositiveMoney("-1"));
        QVERIFY(isPositiveMoney(" 5 "));
    }

    void idempotencyKeysAreFreshVersion4Uuids()
    {
        static const QRegularExpression shape(
            "^payout:[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
        std::set<std::string> seen;
        for (int i = 0; i < 100; ++i) {
            const auto key = newIdempotencyKey("payout");
            QVERIFY2(shape.match(QString::fromStdString(key)).hasMatch(), key.c_str());
            seen.insert(key);
        }
        QCOMPARE(seen.size(), std::size_t(100));
    }
};

QTEST_GUILESS_MAIN(MoneyTest)
#include "tst_money.moc"
