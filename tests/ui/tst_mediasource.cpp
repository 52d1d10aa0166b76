// A clip held as a blob address plays from memory: frames reach the video sink.

#include "blobregistry.h"
#include "mediasource.h"
#include "testmain.h"

#include <QAudioOutput>
#include <QFile>
#include <QMediaPlayer>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

using namespace vt;

// Both data rows go through the same playback: one puts the clip's bytes into a BlobRegistry and
// plays the address it returns, the other plays the built-in path.
class MediaSourceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sources_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("blob") << "BLOB";
        QTest::newRow("built-in demo clip") << "/demo-clip.mp4";
    }
    void sources()
    {
        QFETCH(QString, address);
        BlobRegistry blobs;
        QFile clip(":/demo-clip.mp4");
        QVERIFY(clip.open(QIODevice::ReadOnly));
        // "BLOB" is only a marker, since the real address does not exist until the bytes are
        // added.
        if (address == "BLOB")
            address = blobs.add(clip.readAll(), "video/mp4");

        QMediaPlayer player;
        QVideoSink sink;
        player.setVideoSink(&sink);
        int frames = 0;
        // An invalid frame adds 0 to the count.
        connect(&sink, &QVideoSink::videoFrameChanged, this,
                [&](const QVideoFrame &frame) { frames += frame.isValid(); });
        QVERIFY(setMediaSource(player, address, blobs));
        player.play();
        // Decoding is asynchronous, so this runs the event loop until ten frames arrive or 15
        // seconds pass.
        QTRY_VERIFY_WITH_TIMEOUT(frames >= 10, 15000);
        QCOMPARE(player.error(), QMediaPlayer::NoError);
        player.stop();
    }

    void otherAddressesAreRefused()
    {
        BlobRegistry blobs;
        QMediaPlayer player;
        QVERIFY(!setMediaSource(player, "https://cdn.test/clip.mp4", blobs));
        QVERIFY(!setMediaSource(player, "blob:released", blobs));
        QVERIFY(!setMediaSource(player, "data:video/mp4;base64,AAAAGGZ0eXBtcDQy", blobs));
        QVERIFY(!setMediaSource(player, "file:///tmp/clip.mp4", blobs));
        // One player takes all four attempts, so this shows that none of them left a source
        // behind.
        QVERIFY(player.source().isEmpty());
    }
};

VT_TEST_MAIN(MediaSourceTest)
#include "tst_mediasource.moc"
