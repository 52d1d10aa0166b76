// The media module: Qt Multimedia behind the client's MediaFramework.

#include "mediaframework.h"
#include "microphoneinput.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>

namespace vt {
namespace {

// Players of another framework (none) are left alone.
template<typename Action> void withPlayer(QObject *player, Action action)
{
    // The cast yields null for a null pointer as well as for an object of another type, so the
    // action is then skipped without an error.
    if (auto *media = qobject_cast<QMediaPlayer *>(player))
        action(*media);
}

class QtMediaFramework final : public MediaFramework
{
public:
    QObject *createPlayer(QObject *parent) override
    {
        auto *player = new QMediaPlayer(parent);
        // The player does not take ownership of its audio output, so the output is made its child
        // and goes with it. Without an output the player would be silent.
        player->setAudioOutput(new QAudioOutput(player));
        return player;
    }
    void setSource(QObject *player, const QUrl &source) override
    {
        withPlayer(player, [&](QMediaPlayer &media) { media.setSource(source); });
    }
    void setSourceDevice(QObject *player, QIODevice *device, const QUrl &name) override
    {
        // The player does not own the device either: it has to stay alive while it is the source.
        withPlayer(player, [&](QMediaPlayer &media) { media.setSourceDevice(device, name); });
    }
    void pause(QObject *player) override
    {
        withPlayer(player, [](QMediaPlayer &media) { media.pause(); });
    }
    void stop(QObject *player) override
    {
        withPlayer(player, [](QMediaPlayer &media) { media.stop(); });
    }

    bool hasAudioInput() override { return !QMediaDevices::audioInputs().isEmpty(); }
    std::unique_ptr<AudioInput> createMicrophone() override
    {
        return std::make_unique<MicrophoneInput>();
    }
};

} // namespace
} // namespace vt

extern "C" Q_DECL_EXPORT vt::MediaFramework *vitrellaMediaFramework()
{
    // Built on the first call and shared by all later ones; callers must not delete it.
    static vt::QtMediaFramework framework;
    return &framework;
}
