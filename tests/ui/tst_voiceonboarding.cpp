// The onboarding view-model without a window: what the live meter and the review line say about a
// take, and the take's playback address.

#include "action.h"
#include "blobregistry.h"
#include "oggopusencoder.h"
#include "scriptedbridge.h"
#include "settle.h"
#include "syntheticinput.h"
#include "testmain.h"
#include "testservices.h"
#include "voicekeystore.h"
#include "voiceonboardingviewmodel.h"
#include "voicerecorder.h"
#include "voicestore.h"

#include <QSignalSpy>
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
    ServicesPtr m_services = servicesWithMemoryVoice();

    std::unique_ptr<VoiceOnboardingViewModel> model(ServicesPtr services = {})
    {
        auto made = std::make_unique<VoiceOnboardingViewModel>(
            services ? services : m_services,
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

    // The screen goes (the interface restarts) while the credential store creates the voice key:
    // the save goes on over the services the action holds, nothing reaches the dropped screen, and
    // the services go once the action has ended.
    void droppedWhileSaving()
    {
        test::ScriptedBridge bridge;
        bridge.answerAfter = std::chrono::milliseconds(10);
        auto m = model(servicesWith(
            std::make_unique<VoiceStore>(std::make_unique<VoiceKeyStore>(bridge), nullptr)));
        take(*m, 35, 0.1, 3);
        QVERIFY(m->canSave());
        QSignalSpy done(m.get(), &VoiceOnboardingViewModel::done);
        m->save();
        QVERIFY(m->saving());
        m.reset(); // the screen, and with it the last hold but the action's
        QTRY_VERIFY(bridge.items.contains("voice_enc_key")); // created and stored after the drop
        QCOMPARE(done.count(), 0);
    }

    // Nothing holds the services but the running action: they live exactly as long as it.
    void servicesLiveAsLongAsTheirAction()
    {
        test::ScriptedBridge bridge;
        bridge.answerAfter = std::chrono::milliseconds(10);
        ServicesPtr services = servicesWith(
            std::make_unique<VoiceStore>(std::make_unique<VoiceKeyStore>(bridge), nullptr));
        const std::weak_ptr<Services> watched = services;
        QObject receiver;
        bool handled = false;
        startAction(&receiver, services,
                    services->voiceStore().saveEncrypted({"v", "audio/ogg", 35}),
                    [&](Outcome<QString> saved) { handled = saved.ok(); });
        services.reset();
        QVERIFY(!watched.expired()); // the action holds them while the key is made
        QTRY_VERIFY(handled);
        QTRY_VERIFY(watched.expired()); // and lets go once it has ended
    }

    void playbackAddressLivesWithTheReview()
    {
        auto m = model();
        take(*m, 31, 0.1, 2);
        QCOMPARE(m_services->blobs().count(), 1);
        const auto blob = m_services->blobs().get(m->playback());
        // Decoded for playback (4096 samples heard); the sample to save stays Ogg Opus.
        QVERIFY(blob && blob->bytes.startsWith("RIFF"));
        QCOMPARE(blob->bytes.size(), 44 + 4096 * 2);
        QCOMPARE(blob->mimeType, "audio/wav");
        m.reset(); // the screen goes away in review
        QCOMPARE(m_services->blobs().count(), 0);
    }

    void meterReadsTheLevel_data()
    {
        using Band = VoiceOnboardingViewModel::LevelBand;
        QTest::addColumn<double>("db");
        QTest::addColumn<Band>("band");
        QTest::addColumn<double>("amplitude");
        // Just inside a band's edge, so the boundary does not hang on the last bit of a double.
        const double in = 1e-9;
        QTest::newRow("silence") << -200.0 << Band::Quiet << 0.14;
        QTest::newRow("−55 dB: the smallest bars") << -55.0 << Band::Quiet << 0.14;
        QTest::newRow("−30 dB: too quiet") << -30.0 << Band::Quiet << 0.14 + 0.86 * 25 / 49;
        QTest::newRow("−24 dB: good") << -24.0 + in << Band::Good << 0.14 + 0.86 * 31 / 49;
        QTest::newRow("−6 dB: good, full bars") << -6.0 - in << Band::Good << 1.0;
        QTest::newRow("−5 dB: too loud") << -5.0 << Band::Loud << 1.0;
    }
    void meterReadsTheLevel()
    {
        QFETCH(double, db);
        QFETCH(double, amplitude);
        const double rms = db <= -200 ? 0 : std::pow(10, db / 20);
        QTEST(VoiceOnboardingViewModel::levelBandOf(rms), "band");
        QVERIFY(qAbs(VoiceOnboardingViewModel::meterAmplitudeOf(rms) - amplitude) < 1e-6);
    }

    void liveLevelAndMinimumFollowTheTake()
    {
        auto m = model();
        m->start();
        QCOMPARE(m->levelBand(), VoiceOnboardingViewModel::LevelBand::Quiet);
        QVERIFY(m->belowMinimum());
        m_microphone.push(std::vector<float>(4096, float(std::pow(10, -12.0 / 20))));
        m->frameStep();
        QCOMPARE(m->levelBand(), VoiceOnboardingViewModel::LevelBand::Good);
        QVERIFY(m->meterAmplitude() > 0.8);
        m_clock.ms += 19'900;
        m->frameStep();
        QVERIFY(m->belowMinimum());
        m_clock.ms += 100;
        m->frameStep();
        QVERIFY(!m->belowMinimum());
    }
};

VT_TEST_MAIN(VoiceOnboardingTest)
#include "tst_voiceonboarding.moc"
