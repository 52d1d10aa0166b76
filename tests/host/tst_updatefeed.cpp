// The update facility against a feed served on loopback: what a check answers, which endpoint and
// package it takes, that only a package signed by the configured key (signed at test time by the
// minisign tool) replaces the installation, and that every exchange stays within its bounds of
// time, size and where its headers go.

#include "loopbackhttpserver.h"
#include "settle.h"
#include "updatefacility.h"
#include "updatetestsupport.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <filesystem>

using namespace vt;
using namespace std::chrono_literals;
using vt::test::LoopbackHttpServer;
using vt::test::MinisignKey;
using vt::test::ScriptedHttpServer;
using vt::test::settle;
using vt::test::snapshot;
using vt::test::TarEntry;

namespace fs = std::filesystem;

namespace {

const UpdatePlatform kPlatform{"linux", "x86_64", "tarball"};
const std::string kEndpoint = "/{{target}}/{{arch}}/{{current_version}}";
const QByteArray kManifestPath = "/linux/x86_64/0.1.0";
constexpr const char *kNoManifest = "Could not fetch a valid release JSON from the remote";
constexpr qint64 kMiB = qint64(1) << 20;
// The idle bound the tests set: short, so that a time-out is over quickly.
constexpr auto kIdle = 300ms;
// Far below the default idle bound of 30 s: an exchange that ends within it ended by the
// bound the test set, and did not wait for the next byte.
constexpr qint64 kQuickMs = 5000;

QByteArray manifest(const QString &version, const QString &url = "https://feed.test/p.tar.gz",
                    const QByteArray &signature = "c2lnbmF0dXJl")
{
    return Json{{"version", version.toStdString()},
                {"notes", "Быстрее"},
                {"pub_date", "2024-05-01T10:00:00Z"},
                {"url", url.toStdString()},
                {"signature", signature.toStdString()}}
        .dump()
        .c_str();
}

// A feed on loopback and a facility over it, with an installation folder of an older version and
// a staging folder for downloads of its own. An endpoint that begins with "/" is on this feed's
// server.
struct Feed {
    LoopbackHttpServer server;
    QTemporaryDir dir;
    fs::path installation = fs::path(dir.path().toStdString()) / "Vitrella Promoter";
    QTemporaryDir stagingDir;
    fs::path staging = fs::path(stagingDir.path().toStdString()) / "updates"; // made on first need
    UpdateFacility facility;

    explicit Feed(std::string publicKey = {}, std::string currentVersion = "0.1.0",
                  std::vector<std::string> endpoints = {kEndpoint}, UpdateFeedBounds bounds = {})
        : facility(UpdateFeedConfig{.endpoints = onServer(std::move(endpoints)),
                                    .publicKey = std::move(publicKey),
                                    .bounds = bounds},
                   UpdateEnvironment{.currentVersion = std::move(currentVersion),
                                     .platform = kPlatform,
                                     .findInstallation =
                                         [this] { return Installation::replaceable(installation); },
                                     .stagingFolder = staging})
    {
        vt::test::writeFile(installation / Installation::tarballMarker, {});
        vt::test::writeFile(installation / "bin/vitrella-promoter", "old program");
        vt::test::writeFile(installation / "old-only.txt", "dropped by the new version");
    }

    std::vector<std::string> onServer(std::vector<std::string> endpoints) const
    {
        for (auto &endpoint : endpoints) {
            if (endpoint.starts_with('/'))
                endpoint = server.origin().toStdString() + endpoint;
        }
        return endpoints;
    }
    QString url(const QByteArray &path) const
    {
        return server.origin() + QString::fromLatin1(path);
    }
    auto check(UpdateCheckOptions options = {})
    {
        return settle(facility.check(std::move(options)));
    }
    // Names in the installation's parent folder: only the installation once an install ended.
    QStringList besideInstallation() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // The downloads kept: a folder each.
    QStringList staged() const
    {
        return QDir(QString::fromStdString(staging.string()))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // The file of the one download kept, when there is exactly one with one file.
    std::optional<fs::path> stagedFile() const
    {
        const QStringList folders = staged();
        if (folders.size() != 1)
            return std::nullopt;
        const fs::path folder = staging / folders[0].toStdString();
        const QStringList files =
            QDir(QString::fromStdString(folder.string()))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (files.size() != 1)
            return std::nullopt;
        return folder / files[0].toStdString();
    }
};

QByteArray noise(qsizetype size, quint32 seed)
{
    QByteArray out(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (auto &byte : out)
        byte = char(generator.bounded(256));
    return out;
}

// A manifest whose notes fill it up to exactly `size` bytes.
QByteArray manifestOfSize(qint64 size)
{
    const QByteArray head = R"({"version":"0.2.0","url":"https://feed.test/p.tar.gz",)"
                            R"("signature":"c2lnbmF0dXJl","notes":")";
    const QByteArray tail = R"("})";
    return head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
}

// The script a test's table names for a server.
ScriptedHttpServer::Script scriptOf(ScriptedHttpServer &server, const QString &kind,
                                    const QByteArray &body)
{
    if (kind == "silence")
        return server.silence();
    if (kind == "stall")
        return server.stallAfter(body.size() / 2, body);
    if (kind == "announce")
        return server.stallAfter(0, body);
    if (kind == "endless")
        return server.endless();
    if (kind == "answer")
        return server.answer(200, body);
    return server.answer(404, "not found");
}

// A tarball installation: the program and the marker, and whatever else the version brings.
QByteArray package(std::vector<TarEntry> more)
{
    std::vector<TarEntry> entries{
        {TarEntry::Folder, "Vitrella Promoter/"},
        {TarEntry::File, "Vitrella Promoter/.vitrella-promoter-tarball", {}},
        {TarEntry::Folder, "Vitrella Promoter/bin/"},
        {TarEntry::File, "Vitrella Promoter/bin/vitrella-promoter", "new program"}};
    entries.insert(entries.end(), more.begin(), more.end());
    return vt::test::targz(entries);
}

const QByteArray kNewPackage =
    package({{TarEntry::File, "Vitrella Promoter/new.txt", "only in the new version"}});
const QStringList kNewInstallation{".vitrella-promoter-tarball = file ", "bin = folder",
                                   "bin/vitrella-promoter = file new program",
                                   "new.txt = file only in the new version"};

} // namespace

class UpdateFeedTest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_keyFolder;
    std::unique_ptr<MinisignKey> m_ours;
    std::unique_ptr<MinisignKey> m_other;

private Q_SLOTS:
    void initTestCase()
    {
        m_ours = std::make_unique<MinisignKey>(m_keyFolder.path(), "ours");
        m_other = std::make_unique<MinisignKey>(m_keyFolder.path(), "other");
        QVERIFY2(m_ours->ok() && m_other->ok(), "the minisign tool made no keys");
    }

    // The running version against the manifest's: only a greater one is offered, pre-release and
    // build parts included.
    void offersOnlyNewerVersions_data()
    {
        QTest::addColumn<QString>("running");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("expected"); // the offered version, or empty for no update
        QTest::newRow("204") << "0.1.0" << 204 << ""
                             << "";
        QTest::newRow("same") << "0.1.0" << 200 << "0.1.0"
                              << "";
        QTest::newRow("same with a leading v") << "0.1.0" << 200 << "v0.1.0"
                                               << "";
        QTest::newRow("its own pre-release") << "0.1.0" << 200 << "0.1.0-rc.1"
                                             << "";
        QTest::newRow("older") << "0.1.0" << 200 << "0.0.9"
                               << "";
        QTest::newRow("patch") << "0.1.0" << 200 << "0.1.1"
                               << "0.1.1";
        QTest::newRow("next minor's pre-release") << "0.1.0" << 200 << "0.2.0-beta"
                                                  << "0.2.0-beta";
        QTest::newRow("newer with a leading v") << "0.1.0" << 200 << "v0.1.1"
                                                << "0.1.1";
        QTest::newRow("pre-release numbers by value") << "0.2.0-beta.2" << 200 << "0.2.0-beta.10"
                                                      << "0.2.0-beta.10";
        QTest::newRow("a build after no build") << "0.1.0" << 200 << "0.1.0+7"
                                                << "0.1.0+7";
        QTest::newRow("build numbers by value") << "0.1.0+9" << 200 << "0.1.0+10"
                                                << "0.1.0+10";
        QTest::newRow("no build before a build") << "0.1.0+9" << 200 << "0.1.0"
                                                 << "";
        QTest::newRow("same build") << "0.1.0+9" << 200 << "0.1.0+9"
                                    << "";
    }
    void offersOnlyNewerVersions()
    {
        QFETCH(QString, running);
        QFETCH(int, status);
        QFETCH(QString, offered);
        QFETCH(QString, expected);
        Feed f({}, running.toStdString());
        const QByteArray path = "/linux/x86_64/" + QUrl::toPercentEncoding(running);
        f.server.answer(path, {status, status == 204 ? QByteArray() : manifest(offered)});

        const auto outcome = f.check();
        QVERIFY2(outcome.ok(), outcome.error.value_or("").c_str());
        QCOMPARE(f.server.requests.size(), 1);
        QCOMPARE(f.server.requests[0].target, path);
        if (expected.isEmpty()) {
            QVERIFY(!outcome.value->has_value());
            return;
        }
        const UpdateInfo &update = **outcome.value;
        QCOMPARE(QString::fromStdString(update.version), expected);
        QCOMPARE(QString::fromStdString(update.currentVersion), running);
        QCOMPARE(update.notes.value_or(""), "Быстрее");
        QCOMPARE(update.date.value_or(""), "2024-05-01T10:00:00Z");
        QCOMPARE(QString::fromStdString(update.rawJson.at("version")), offered);
    }

    // The endpoints in order until one answers with a manifest.
    void triesEndpointsInOrder_data()
    {
        QTest::addColumn<int>("firstStatus"); // 0: nothing listens
        QTest::addColumn<QByteArray>("firstBody");
        QTest::addColumn<int>("secondStatus");
        QTest::addColumn<QByteArray>("secondBody");
        QTest::addColumn<QString>("expected"); // the offered version, or the failure's text
        QTest::newRow("no manifest, then one")
            << 200 << QByteArray("<html>maintenance</html>") << 200 << manifest("0.3.0") << "0.3.0";
        QTest::newRow("a manifest without a version, then one")
            << 200 << QByteArray("{\"url\":\"https://x\",\"signature\":\"s\"}") << 200
            << manifest("0.3.0") << "0.3.0";
        QTest::newRow("server error, then a manifest")
            << 500 << manifest("0.9.0") << 200 << manifest("0.3.0") << "0.3.0";
        QTest::newRow("nothing listening, then a manifest")
            << 0 << QByteArray() << 200 << manifest("0.3.0") << "0.3.0";
        QTest::newRow("no manifest anywhere")
            << 404 << QByteArray() << 0 << QByteArray() << kNoManifest;
        QTest::newRow("the last unreadable manifest is the failure")
            << 502 << QByteArray() << 200 << QByteArray("{\"version\":\"next\"}")
            << "The release JSON's version \"next\" is not a semantic version";
    }
    void triesEndpointsInOrder()
    {
        QFETCH(int, firstStatus);
        QFETCH(QByteArray, firstBody);
        QFETCH(int, secondStatus);
        QFETCH(QByteArray, secondBody);
        QFETCH(QString, expected);
        LoopbackHttpServer first, second;
        first.answer(kManifestPath, {firstStatus, firstBody});
        second.answer(kManifestPath, {secondStatus, secondBody});
        if (firstStatus == 0)
            first.close();
        if (secondStatus == 0)
            second.close();
        const std::string path = "/{{target}}/{{arch}}/{{current_version}}";
        Feed f({}, "0.1.0",
               {first.origin().toStdString() + path, second.origin().toStdString() + path});

        const auto outcome = f.check();
        QCOMPARE(first.requests.size(), firstStatus == 0 ? 0 : 1);
        QCOMPARE(second.requests.size(), secondStatus == 0 ? 0 : 1);
        if (outcome.ok())
            QCOMPARE(QString::fromStdString((*outcome.value)->version), expected);
        else
            QCOMPARE(QString::fromStdString(*outcome.error), expected);
    }

    // With "platforms", the first key of the running system that has both fields.
    void takesThePackageOfThisPlatform_data()
    {
        QTest::addColumn<QByteArray>("platforms");
        QTest::addColumn<QString>("expected"); // the package's address, or the failure's text
        const QString noKey = "The release JSON's platforms have none of "
                              "linux-x86_64-tarball, linux-x86_64";
        QTest::newRow("with the installation kind")
            << QByteArray("{\"darwin-x86_64-app\":{\"url\":\"https://a\",\"signature\":\"s\"},"
                          "\"linux-x86_64\":{\"url\":\"https://b\",\"signature\":\"s\"},"
                          "\"linux-x86_64-tarball\":{\"url\":\"https://c\",\"signature\":\"s\"}}")
            << "https://c";
        QTest::newRow("without it when that entry lacks a field")
            << QByteArray("{\"linux-x86_64-tarball\":{\"url\":\"https://c\"},"
                          "\"linux-x86_64\":{\"url\":\"https://b\",\"signature\":\"s\"}}")
            << "https://b";
        QTest::newRow("no key of this system")
            << QByteArray("{\"darwin-x86_64-app\":{\"url\":\"https://a\",\"signature\":\"s\"},"
                          "\"linux-aarch64\":{\"url\":\"https://d\",\"signature\":\"s\"}}")
            << noKey;
        QTest::newRow("none, and an older version") << QByteArray("{}") << noKey;
    }
    void takesThePackageOfThisPlatform()
    {
        QFETCH(QByteArray, platforms);
        QFETCH(QString, expected);
        Feed f;
        const QByteArray version =
            QTest::currentDataTag() == QByteArray("none, and an older version") ? "0.0.1" : "0.2.0";
        f.server.answer(kManifestPath,
                        {200, "{\"version\":\"" + version + "\",\"platforms\":" + platforms + "}"});
        const auto outcome = f.check();
        if (outcome.ok())
            QCOMPARE(QString::fromStdString((*outcome.value)->downloadUrl), expected);
        else
            QCOMPARE(QString::fromStdString(*outcome.error), expected);
    }

    void requestCarriesTheRunningSystemAndVersion()
    {
        // "{{target}}" in its percent-escaped form, as a parsed address writes it.
        Feed f({}, "0.1.0+ci.7",
               {"/%7B%7Btarget%7D%7D/{{arch}}/{{current_version}}?kind={{bundle_type}}"});
        f.server.answer("/linux/x86_64/0.1.0%2Bci.7", {204, {}});
        // The caller's headers are sent, but what the check accepts is not theirs to change.
        const auto outcome = f.check({{{"X-Channel", "beta"}, {"accept", "text/html"}}});
        QVERIFY2(outcome.ok(), outcome.error.value_or("").c_str());
        QVERIFY(!outcome.value->has_value());
        QCOMPARE(f.server.requests.size(), 1);
        const auto &request = f.server.requests[0];
        QCOMPARE(request.method, "GET");
        QCOMPARE(request.target, "/linux/x86_64/0.1.0%2Bci.7?kind=tarball");
        QCOMPARE(request.headers.value("accept"), "application/json");
        QCOMPARE(request.headers.value("x-channel"), "beta");
    }

    // Only a package whose signature by the configured key holds replaces the installation.
    void installsOnlyWhatVerifies_data()
    {
        QTest::addColumn<QByteArray>("package");
        QTest::addColumn<QByteArray>("signature"); // the manifest's: base64 of the signature file
        QTest::addColumn<QString>("error");        // empty: it installs
        const QByteArray file = m_ours->signatureFile(kNewPackage);
        QByteArray flipped = kNewPackage;
        flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x01);
        const auto withLine = [&file](int index, const QByteArray &line) {
            QList<QByteArray> lines = file.split('\n');
            lines[index] = line;
            return lines.join('\n').toBase64();
        };
        const QString mismatch = "The package's signature does not verify";

        QTest::newRow("good signature") << kNewPackage << file.toBase64() << "";
        QTest::newRow("good legacy signature")
            << kNewPackage << m_ours->signatureFile(kNewPackage, true).toBase64() << "";
        QTest::newRow("one flipped byte") << flipped << file.toBase64() << mismatch;
        QTest::newRow("another key's signature under our key id")
            << kNewPackage
            << vt::test::withKeyId(m_other->signatureFile(kNewPackage), m_ours->keyId()).toBase64()
            << mismatch;
        QTest::newRow("our signature under another key id")
            << kNewPackage << vt::test::withKeyId(file, QByteArray(8, '\x5a')).toBase64()
            << "The package was signed with another key";
        QTest::newRow("edited trusted comment")
            << kNewPackage << withLine(2, "trusted comment: timestamp:0\tfile:another.tar.gz")
            << "The signature's trusted comment does not verify";
        QTest::newRow("truncated signature file")
            << kNewPackage << file.left(file.size() / 2).toBase64()
            << "The signature does not have 4 lines";
        QTest::newRow("signature that is not base64")
            << kNewPackage << QByteArray("not base64!") << "The signature is not valid base64";
        QTest::newRow("signature line that is not base64")
            << kNewPackage << withLine(1, "RUQ!not+base64")
            << "The signature line is not a minisign signature";
        const QByteArray noMarker = vt::test::targz(
            {{TarEntry::Folder, "Vitrella Promoter/"},
             {TarEntry::Folder, "Vitrella Promoter/bin/"},
             {TarEntry::File, "Vitrella Promoter/bin/vitrella-promoter", "new program"}});
        QTest::newRow("a package that is no installation, signed")
            << noMarker << m_ours->signatureFile(noMarker).toBase64()
            << "The package cannot be installed: it holds no installation: "
               ".vitrella-promoter-tarball is missing";
        QTest::newRow("an empty package, signed")
            << QByteArray() << m_ours->signatureFile({}).toBase64()
            << "The package cannot be installed: it is empty";
    }
    void installsOnlyWhatVerifies()
    {
        QFETCH(QByteArray, package);
        QFETCH(QByteArray, signature);
        QFETCH(QString, error);
        Feed f(m_ours->publicKeyBase64().toStdString());
        const auto before = snapshot(f.installation);
        f.server.answer(kManifestPath, {200, manifest("0.2.0", f.url("/p.tar.gz"), signature)});
        f.server.answer("/p.tar.gz", {200, package, "application/gzip"});

        const auto update = f.check();
        QVERIFY(update.ok() && update.value->has_value());
        const auto outcome = settle(f.facility.downloadAndInstall((*update.value)->handle));
        QCOMPARE(QString::fromStdString(outcome.error.value_or("")), error);
        QCOMPARE(snapshot(f.installation), error.isEmpty() ? kNewInstallation : before);
        QCOMPARE(f.besideInstallation(), QStringList{"Vitrella Promoter"});
        // Installed or refused, the download is gone.
        QCOMPARE(f.staged(), QStringList{});
    }

    // Download and install as two steps, with the download's progress: the announced length, each
    // chunk, and the end.
    void downloadReportsProgressThenInstalls()
    {
        const QByteArray noise = ::noise(256 * 1024, 15);
        const QByteArray noisy = package({{TarEntry::File, "Vitrella Promoter/noise.bin", noise}});
        Feed f(m_ours->publicKeyBase64().toStdString());
        f.server.answer(kManifestPath, {200, manifest("0.2.0", f.url("/p.tar.gz"),
                                                      m_ours->signatureFile(noisy).toBase64())});
        f.server.answer("/p.tar.gz", {200, noisy, "application/gzip"});
        // The check's own headers, which are the feed's: not sent for the package.
        const auto update = f.check({{{"X-Channel", "beta"}}});
        QVERIFY(update.ok() && update.value->has_value());
        const int handle = (*update.value)->handle;

        std::vector<DownloadEvent> events;
        QVERIFY(settle(f.facility.download(handle, [&](const DownloadEvent &event) {
                    events.push_back(event);
                })).ok());
        QVERIFY(events.size() >= 3);
        QCOMPARE(events.front().kind, DownloadEvent::Kind::Started);
        QCOMPARE(events.front().contentLength, std::optional<qint64>(noisy.size()));
        QCOMPARE(events.back().kind, DownloadEvent::Kind::Finished);
        qint64 received = 0;
        for (std::size_t i = 1; i + 1 < events.size(); ++i) {
            QCOMPARE(events[i].kind, DownloadEvent::Kind::Progress);
            received += events[i].chunkLength;
        }
        QCOMPARE(received, noisy.size());
        const auto check = f.server.requests.value(0);
        QCOMPARE(check.target, kManifestPath);
        QCOMPARE(check.headers.value("x-channel"), "beta");
        const auto download = f.server.requests.value(1);
        QCOMPARE(download.target, "/p.tar.gz");
        QCOMPARE(download.headers.value("accept"), "application/octet-stream");
        QVERIFY(!download.headers.contains("x-channel"));

        const auto installed = settle(f.facility.install(handle));
        QVERIFY2(installed.ok(), installed.error.value_or("").c_str());
        QCOMPARE(
            vt::test::readFile(QString::fromStdString((f.installation / "noise.bin").string())),
            noise);
    }

    // The package goes to a file in a private folder as it arrives, never whole into memory, and
    // only the answer's body goes there, not the body of the redirect before it. The file is gone
    // once the package is installed.
    void downloadGoesToAPrivateFile()
    {
        const QByteArray noisy =
            package({{TarEntry::File, "Vitrella Promoter/noise.bin", noise(512 * 1024, 16)}});
        ScriptedHttpServer mirror;
        Feed f(m_ours->publicKeyBase64().toStdString());
        f.server.answer(kManifestPath, {200, manifest("0.2.0", mirror.url("/p.tar.gz"),
                                                      m_ours->signatureFile(noisy).toBase64())});
        mirror.on("/p.tar.gz", mirror.answer(302, "<a href=\"elsewhere\">moved</a>",
                                             {{"Location", f.url("/files/p.tar.gz").toLatin1()}}));
        f.server.answer("/files/p.tar.gz", {200, noisy, "application/gzip"});
        const auto update = f.check();
        QVERIFY(update.ok() && update.value->has_value());
        const int handle = (*update.value)->handle;
        QCOMPARE(f.staged(), QStringList{});

        QList<qint64> received, onDisk;
        const auto downloaded = settle(f.facility.download(handle, [&](const DownloadEvent &event) {
            if (event.kind != DownloadEvent::Kind::Progress)
                return;
            received.append(received.value(received.size() - 1) + event.chunkLength);
            const auto file = f.stagedFile();
            onDisk.append(file ? qint64(fs::file_size(*file)) : -1);
        }));
        QVERIFY2(downloaded.ok(), downloaded.error.value_or("").c_str());
        // Each chunk is on disk by the time it is reported.
        QVERIFY(!received.isEmpty());
        QCOMPARE(onDisk, received);
        QCOMPARE(received.last(), noisy.size());
        const auto file = f.stagedFile();
        QVERIFY(file.has_value());
        QCOMPARE(vt::test::readFile(QString::fromStdString(file->string())), noisy);
        QCOMPARE(int(fs::status(file->parent_path()).permissions()), int(fs::perms::owner_all));

        const auto installed = settle(f.facility.install(handle));
        QVERIFY2(installed.ok(), installed.error.value_or("").c_str());
        QCOMPARE(f.staged(), QStringList{});
    }

    // A manifest's exchange ends when it stops moving for the idle bound the check sets, or when
    // its answer passes 1 MiB (at once, on a larger Content-Length), and the failure says which.
    void manifestStaysWithinItsBounds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // the failure, "<feed>" its origin; or the version
        const QString timedOut = "The update manifest from <feed>: timed out: nothing arrived for "
                                 "300 ms";
        QTest::newRow("no answer") << "silence" << QByteArray() << timedOut;
        QTest::newRow("an answer that stops half way") << "stall" << manifest("0.2.0") << timedOut;
        QTest::newRow("a length over 1 MiB, refused before its body")
            << "announce" << QByteArray(kMiB + 1, ' ')
            << "The update manifest from <feed>: the answer announces 1048577 bytes, more than the "
               "1 MiB allowed";
        QTest::newRow("a body without end")
            << "endless" << QByteArray()
            << "The update manifest from <feed>: the answer is larger than 1 MiB";
        QTest::newRow("a manifest of exactly 1 MiB") << "answer" << manifestOfSize(kMiB) << "0.2.0";
    }
    void manifestStaysWithinItsBounds()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        ScriptedHttpServer feed;
        feed.on(kManifestPath, scriptOf(feed, kind, body));
        Feed f({}, "0.1.0", {feed.origin().toStdString() + kEndpoint});

        QElapsedTimer clock;
        clock.start();
        const auto outcome = f.check({.timeout = kIdle});
        QVERIFY2(clock.elapsed() < kQuickMs, QByteArray::number(clock.elapsed()));
        if (outcome.ok())
            QCOMPARE(QString::fromStdString((*outcome.value)->version), expected);
        else
            QCOMPARE(QString::fromStdString(*outcome.error),
                     expected.replace("<feed>", feed.origin()));
        // Read as it came and cut off at the bound; what the connection still held is all the
        // server could add.
        QVERIFY2(feed.bodyBytesWritten < 2 * kMiB, QByteArray::number(feed.bodyBytesWritten));
    }

    // The package's exchange has its own bounds: the idle bound of the check, and a size (here
    // 64 KiB); a download that passes either, or fails, leaves no file and nothing to install.
    void failedDownloadLeavesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("size");         // of the package that the answer announces
        QTest::addColumn<QString>("expected"); // "<host>" is the package's origin
        QTest::newRow("an answer that stops half way")
            << "stall" << 48 * 1024
            << "The update package from <host>: timed out: nothing arrived for 300 ms";
        QTest::newRow("a length over the bound, refused before its body")
            << "announce" << 128 * 1024
            << "The update package from <host>: the answer announces 131072 bytes, more than the "
               "65536 bytes allowed";
        QTest::newRow("a body without end")
            << "endless" << 0
            << "The update package from <host>: the answer is larger than 65536 bytes";
        QTest::newRow("no package")
            << "missing" << 0 << "The package could not be downloaded: status 404";
    }
    void failedDownloadLeavesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(int, size);
        QFETCH(QString, expected);
        ScriptedHttpServer mirror;
        mirror.on("/p.tar.gz", scriptOf(mirror, kind, noise(size, 17)));
        UpdateFeedBounds bounds;
        bounds.maxPackage = 64 * 1024;
        Feed f(m_ours->publicKeyBase64().toStdString(), "0.1.0", {kEndpoint}, bounds);
        const auto before = snapshot(f.installation);
        f.server.answer(kManifestPath, {200, manifest("0.2.0", mirror.url("/p.tar.gz"))});
        const auto update = f.check({.timeout = kIdle});
        QVERIFY(update.ok() && update.value->has_value());
        const int handle = (*update.value)->handle;

        QElapsedTimer clock;
        clock.start();
        const auto outcome = settle(f.facility.download(handle));
        QVERIFY2(clock.elapsed() < kQuickMs, QByteArray::number(clock.elapsed()));
        QCOMPARE(QString::fromStdString(outcome.error.value_or("")),
                 expected.replace("<host>", mirror.origin()));
        QCOMPARE(f.staged(), QStringList{});
        QCOMPARE(settle(f.facility.install(handle)).error.value_or(""),
                 "The update has not been downloaded");
        QCOMPARE(snapshot(f.installation), before);
    }

    // The check's headers (a token, a channel) go only to the origin they were given for: after a
    // redirect to another origin (here another port), they are dropped for the rest of the way,
    // as browsers and curl drop credentials. Each location is where one answer redirects to, "<A>"
    // and "<B>" standing for the two servers' origins; the last one answers with the manifest.
    void redirectKeepsTheHeadersHome_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("locations");
        QTest::addColumn<bool>("headersArrive"); // with the request that gets the manifest
        QTest::newRow("within the origin, relative") << 302 << QStringList{"/moved"} << true;
        QTest::newRow("within the origin, absolute") << 308 << QStringList{"<A>/moved"} << true;
        QTest::newRow("to another origin") << 302 << QStringList{"<B>/moved"} << false;
        QTest::newRow("to another origin, permanently") << 301 << QStringList{"<B>/moved"} << false;
        QTest::newRow("to another origin and back")
            << 307 << QStringList{"<B>/moved", "<A>/back"} << false;
        QTest::newRow("to another origin, then within it")
            << 303 << QStringList{"<B>/moved", "/again"} << false;
    }
    void redirectKeepsTheHeadersHome()
    {
        QFETCH(int, status);
        QFETCH(QStringList, locations);
        QFETCH(bool, headersArrive);
        ScriptedHttpServer a, b;
        ScriptedHttpServer *at = &a;
        QByteArray path = kManifestPath;
        for (QString location : locations) {
            location.replace("<A>", a.origin()).replace("<B>", b.origin());
            at->on(path, at->redirect(status, location.toLatin1()));
            if (location.startsWith(a.origin() + '/'))
                at = &a;
            else if (location.startsWith(b.origin() + '/'))
                at = &b;
            path = QUrl(location).path().toLatin1();
        }
        at->on(path, at->answer(200, manifest("0.2.0")));
        Feed f({}, "0.1.0", {a.origin().toStdString() + kEndpoint});

        const auto outcome =
            f.check({.headers = {{"Authorization", "Bearer feed-token"}, {"X-Channel", "beta"}}});
        QVERIFY2(outcome.ok(), outcome.error.value_or("").c_str());
        QCOMPARE((*outcome.value)->version, "0.2.0");
        QCOMPARE(a.requests.size() + b.requests.size(), locations.size() + 1);
        const auto &first = a.requests.value(0).headers;
        QCOMPARE(first.value("authorization"), "Bearer feed-token");
        QCOMPARE(first.value("x-channel"), "beta");
        const auto &last = at->requests.value(at->requests.size() - 1);
        QCOMPARE(last.target, path);
        QCOMPARE(last.headers.contains("authorization"), headersArrive);
        QCOMPARE(last.headers.contains("x-channel"), headersArrive);
        QCOMPARE(last.headers.value("accept"), "application/json"); // the check's own
    }

    // A redirect must be as admissible as the address it leaves, and a chain of them ends.
    void redirectThatIsRefusedFailsTheCheck_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("expected"); // "<A>" is the feed's origin
        QTest::newRow("to plain HTTP elsewhere")
            << "http://feed.example/m" << 1
            << "The update feed refuses the address http://feed.example/m: only HTTPS is allowed";
        QTest::newRow("to another scheme")
            << "ftp://127.0.0.1/m" << 1
            << "The update feed refuses the address ftp://127.0.0.1/m: only HTTPS is allowed";
        QTest::newRow("to itself, again and again")
            << QString::fromLatin1(kManifestPath) << 11
            << "The update manifest from <A> was redirected more than 10 times";
    }
    void redirectThatIsRefusedFailsTheCheck()
    {
        QFETCH(QString, location);
        QFETCH(int, requests);
        QFETCH(QString, expected);
        ScriptedHttpServer a;
        a.on(kManifestPath, a.redirect(302, location.toLatin1()));
        Feed f({}, "0.1.0", {a.origin().toStdString() + kEndpoint});

        const auto outcome = f.check();
        QCOMPARE(QString::fromStdString(outcome.error.value_or("")),
                 expected.replace("<A>", a.origin()));
        QCOMPARE(a.requests.size(), requests);
    }
};

QTEST_GUILESS_MAIN(UpdateFeedTest)
#include "tst_updatefeed.moc"
