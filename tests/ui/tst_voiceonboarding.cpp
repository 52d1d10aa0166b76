// The onboarding view-model without a window: what the review line says about a take, and the
// take's playback address.

#include "blobregistry.h"
#include "oggopusencoder.h"
#include "syntheticinput.h"
#include "voiceonboardingviewmodel.h"
#include "voicerecorder.h"
#include "voicestore.h"

#include <QTest>

#include <cmath>

using namespace vt;
using namespace vt::test;

class VoiceOnboardingTest : public QObject
{
    Q_OBJECT
private:
    SyntheticMicrophone m_microphone;
    ManualClock m_clock;
    VoiceStore m_store{nullptr, nullptr};
    BlobRegistry m_blobs;

    std::unique_ptr<VoiceOnboardingViewModel> model()
    {
        auto made = std::make_unique<VoiceOnboardingViewModel>(
            m_store, m_blobs,
            std::make_unique<VoiceRecorder>(
                [this] { return std::make_unique<SyntheticInput>(m_microphone); },
                [] { return std::make_unique<OggOpusEncoder>(); }, m_clock.function()));
        made->setBiometric(true);
        made->setVoluntary(true);
        made->setMarking(true);
        return made;
    }
    // A take of a steady signal whose RMS is exactly rms, read by the given number of frames.
    void take(VoiceOnboardingViewModel &m, double seconds, double rms, int frames)
    {
        m.start();
        QCOMPARE(m.phase(), VoiceOnboardingViewModel::Phase::Recording);
        m_microphone.push(std::vector<float>(4096, float(rms)));
        for (int i = 0; i < frames; ++i)
            m.frameStep();
        m_clock.ms += seconds * 1000;
        m.stop();
        QCOMPARE(m.phase(), VoiceOnboardingViewModel::Phase::Review);
    }

private Q_SLOTS:
    void init() { m_microphone = {}; }

    void reviewLine_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("rms");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("shownSeconds");
        QTest::addColumn<int>("shownDb");
        QTest::addColumn<bool>("levelReason");
        QTest::newRow("41.6 s at −23.4 dB")
            << 41.6 << std::pow(10, -23.4 / 20) << 3 << 42 << -23 << false;
        QTest::newRow("a half second rounds up") << 41.5 << 0.1 << 3 << 42 << -20 << false;
        QTest::newRow("just under 0 dB shows 0, not -0")
            << 35.0 << std::pow(10, -0.4 / 20) << 3 << 35 << 0 << false;
        QTest::newRow("no frame step ran") << 35.0 << 0.5 << 0 << 35 << -100 << true;
    }
    void reviewLine()
    {
        QFETCH(double, seconds);
        QFETCH(double, rms);
        QFETCH(int, frames);
        auto m = model();
        take(*m, seconds, rms, frames);
        QTEST(m->reviewSeconds(), "shownSeconds");
        QTEST(m->reviewLevelDb(), "shownDb");
        QTEST(m->reasons().join('\n').contains("Слишком тихо"), "levelReason");
    }

    void playbackAddressLivesWithTheReview()
    {
        auto m = model();
        take(*m, 31, 0.1, 2);
        QCOMPARE(m_blobs.count(), 1);
        const auto blob = m_blobs.get(m->playback());
        QVERIFY(blob && blob->bytes.startsWith("OggS"));
        QCOMPARE(blob->mimeType, "audio/ogg; codecs=opus");
        m.reset(); // the screen goes away in review
        QCOMPARE(m_blobs.count(), 0);
    }
};

QTEST_MAIN(VoiceOnboardingTest)
#include "tst_voiceonboarding.moc"
