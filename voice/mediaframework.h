#pragma once

#include <QUrl>

#include <memory>

class QIODevice;
class QObject;

namespace vt {

class AudioInput;

// What the client uses of Qt Multimedia: players and the microphone. It lives in a module of its
// own, read the first time a screen needs a player or a take, so that a start on the pairing
// screen loads neither Qt Multimedia nor the sound server's client library.
class MediaFramework
{
public:
    virtual ~MediaFramework() = default;

    // A QMediaPlayer with an audio output, owned by parent (QML reads it as a MediaPlayer).
    virtual QObject *createPlayer(QObject *parent) = 0;
    virtual void setSource(QObject *player, const QUrl &source) = 0;
    // Plays from the device; the backends pick the demuxer by the suffix of name.
    virtual void setSourceDevice(QObject *player, QIODevice *device, const QUrl &name) = 0;
    virtual void pause(QObject *player) = 0;
    virtual void stop(QObject *player) = 0;

    // Whether the system lists any audio input at all.
    virtual bool hasAudioInput() = 0;
    // The default microphone.
    virtual std::unique_ptr<AudioInput> createMicrophone() = 0;
};

// The framework, its module read on the first call. Where the module cannot be read (a broken
// installation) the answer is a stand-in whose players play nothing and which knows no audio
// input, so the screens show their own errors; the reason is logged once.
MediaFramework &mediaFramework();

} // namespace vt

// The one symbol of the module: its framework, which lives as long as the process.
extern "C" {
using VtMediaFrameworkEntry = vt::MediaFramework *(*)();
}
