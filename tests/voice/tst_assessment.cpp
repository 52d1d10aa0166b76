/*
 * Checks assessSample() at the edges of its duration and level rules. Each row of rules_data()
 * feeds one run of rules(), which compares the reasons, the warnings, the verdict and the echoed
 * duration. Reasons reject a sample, while warnings leave it acceptable. A separate test pins the
 * conversion from average RMS to decibels.
 */
#include "assessment.h"

#include <QTest>

using namespace vt;

namespace {

const QString tooShort = "Запись короче 20 секунд. Запишите 30–60 секунд в тихой комнате.";
const QString shortish = "Короткая запись — для лучшего качества клона ближе к 30–60 секундам.";
const QString tooLong = "Слишком длинная запись — достаточно 30–60 секунд.";
// Compared word for word, and tst_microphone.cpp spells out the same sentence, so a rewording has
// to reach both.
const QString tooQuiet =
    "Слишком тихо или много фонового шума. Подойдите ближе к микрофону, уберите шум.";
const QString loud = "Громковато — возможны искажения. Немного отодвиньтесь от микрофона.";

// Inverse of level = 20 * log10(rms): -20 dB gives 0.1, and -3 dB gives about 0.708.
double rmsFor(double db)
{
    return std::pow(10.0, db / 20);
}

} // namespace

class AssessmentTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rules_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("avgRms");
        QTest::addColumn<QStringList>("reasons");
        QTest::addColumn<QStringList>("warnings");
        const double fine = rmsFor(-20);
        QTest::newRow("19.9 s") << 19.9 << fine << QStringList{tooShort} << QStringList{};
        QTest::newRow("exactly 20 s") << 20.0 << fine << QStringList{} << QStringList{shortish};
        QTest::newRow("exactly 30 s") << 30.0 << fine << QStringList{} << QStringList{};
        QTest::newRow("exactly 90 s") << 90.0 << fine << QStringList{} << QStringList{};
        QTest::newRow("90.1 s") << 90.1 << fine << QStringList{} << QStringList{tooLong};
        QTest::newRow("75 s at -20 dB") << 75.0 << fine << QStringList{} << QStringList{};
        QTest::newRow("no readings") << 45.0 << 0.0 << QStringList{tooQuiet} << QStringList{};
        QTest::newRow("exactly -40 dB") << 45.0 << 0.01 << QStringList{} << QStringList{};
        // 20 * log10(0.0099) is about -40.09, so this falls just past the limit that 0.01 still
        // meets.
        QTest::newRow("just under -40 dB")
            << 45.0 << 0.0099 << QStringList{tooQuiet} << QStringList{};
        QTest::newRow("-6 dB") << 45.0 << 0.5011 << QStringList{} << QStringList{};
        // List comparison is ordered: the duration message must come before the level message,
        // here and in the warnings below.
        QTest::newRow("10 s of silence")
            << 10.0 << 0.0 << QStringList{tooShort, tooQuiet} << QStringList{};
        QTest::newRow("25 s at -3 dB")
            << 25.0 << rmsFor(-3) << QStringList{} << QStringList{shortish, loud};
    }
    void rules()
    {
        QFETCH(double, duration);
        QFETCH(double, avgRms);
        QFETCH(QStringList, reasons);
        QFETCH(QStringList, warnings);
        const auto result = assessSample(duration, avgRms);
        QCOMPARE(result.reasons, reasons);
        QCOMPARE(result.warnings, warnings);
        // Warnings must not affect the verdict: 25 s at -3 dB has two and is still ok.
        QCOMPARE(result.ok, reasons.isEmpty());
        QCOMPARE(result.durationSec, duration);
    }

    void levelInDecibels()
    {
        // Zero has no finite logarithm, so silence is expected at a floor of -100 dB.
        QCOMPARE(assessSample(40, 0).levelDb, -100.0);
        QCOMPARE(assessSample(40, 0.01).levelDb, -40.0);
        QCOMPARE(assessSample(40, 1).levelDb, 0.0);
    }
};

QTEST_GUILESS_MAIN(AssessmentTest)
#include "tst_assessment.moc"
