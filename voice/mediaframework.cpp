#include "mediaframework.h"

#include "audioinput.h"
#include "log.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QObject>
#include <QStringList>

namespace vt {
namespace {

constexpr auto kEntry = "vitrellaMediaFramework";

// Players that play nothing and no microphone.
class MissingMediaFramework final : public MediaFramework
{
public:
    QObject *createPlayer(QObject *parent) override { return new QObject(parent); }
    void setSource(QObject *, const QUrl &) override {}
    void setSourceDevice(QObject *, QIODevice *, const QUrl &) override {}
    void pause(QObject *) override {}
    void stop(QObject *) override {}
    bool hasAudioInput() override { return false; }
    std::unique_ptr<AudioInput> createMicrophone() override { return nullptr; }
};

// Where the module is: beside the program as the installation lays it out (the build tree lays
// the program out the same way); in a build that is not shipped also where the build put it, for
// the tests, which run from folders of their own.
QStringList candidates()
{
    const QString name = QStringLiteral(VT_MEDIA_MODULE_NAME);
    QStringList paths;
    // Empty before the application object exists: a relative path would be looked for in the
    // working folder.
    const QString programDir = QCoreApplication::applicationDirPath();
    if (!programDir.isEmpty()) {
        paths.append(QDir::cleanPath(
            QDir(programDir).filePath(QStringLiteral(VT_MEDIA_MODULE_RELATIVE_DIR "/") + name)));
    }
#ifdef VT_MEDIA_MODULE_BUILD_DIR
    paths.append(QStringLiteral(VT_MEDIA_MODULE_BUILD_DIR "/") + name);
#endif
    return paths;
}

MediaFramework *load()
{
    QStringList failures;
    for (const QString &path : candidates()) {
        QLibrary module(path);
        // Never unloaded, not even at exit: players and microphones of the module may live until
        // the process ends.
        module.setLoadHints(QLibrary::PreventUnloadHint);
        if (auto entry = reinterpret_cast<VtMediaFrameworkEntry>(module.resolve(kEntry)))
            return entry();
        failures.append(module.errorString());
    }
    Log::warn("media module missing",
              Json{{"errors", failures.join(QStringLiteral("; ")).toStdString()}});
    return nullptr;
}

} // namespace

MediaFramework &mediaFramework()
{
    static MediaFramework *const framework = [] {
        if (auto *loaded = load())
            return loaded;
        static MissingMediaFramework missing;
        return static_cast<MediaFramework *>(&missing);
    }();
    return *framework;
}

} // namespace vt
