// The stand-in platform API server for development runs and integration tests.
//
//   platform-emulator [--host 127.0.0.1] [--port 8787] [--generate-delay-ms 4000]
//                     [--token-lifetime-s 3600] [--pairing-code DEVICE:TOKEN]
//
// It prints the pairing code the platform's bot would give and shows it at "/". Port 0 picks a free
// port; the chosen one is printed as "listening on http://HOST:PORT".

#include "posters.h"
#include "server.h"

#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <string>

namespace {

struct Options {
    std::string host = "127.0.0.1";
    int port = 8787;
    emulator::Settings settings;
};

Options parse(int argc, char **argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--host")
            options.host = value;
        else if (name == "--port")
            options.port = std::stoi(value);
        else if (name == "--generate-delay-ms")
            options.settings.generateDelay = std::chrono::milliseconds(std::stoi(value));
        else if (name == "--token-lifetime-s")
            options.settings.tokenLifetime = std::chrono::seconds(std::stoi(value));
        else if (name == "--pairing-code")
            options.settings.pairingCode = value;
        else
            throw std::invalid_argument("unknown option " + name);
    }
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen"); // posters are drawn with fonts, never shown
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);

    Options options;
    try {
        options = parse(argc, argv);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "platform-emulator: %s\n", error.what());
        return 2;
    }

    emulator::Platform platform(options.settings);
    emulator::Media media;
    for (const auto &offer : platform.offers())
        media.posters[offer.campaignId] = emulator::renderPoster(offer);
    QFile clip(QStringLiteral(":/emulator/demo-clip.mp4"));
    clip.open(QIODevice::ReadOnly);
    media.clip = clip.readAll();

    emulator::Server server(platform, std::move(media));
    int port = options.port;
    if (port == 0)
        port = server.http().bind_to_any_port(options.host);
    else if (!server.http().bind_to_port(options.host, port))
        port = -1;
    if (port <= 0) {
        std::fprintf(stderr, "platform-emulator: cannot listen on %s:%d\n", options.host.c_str(),
                     options.port);
        return 1;
    }
    std::printf("listening on http://%s:%d\n", options.host.c_str(), port);
    std::printf("pairing code: %s\n", platform.pairingCode().c_str());
    std::fflush(stdout);
    return server.http().listen_after_bind() ? 0 : 1;
}
