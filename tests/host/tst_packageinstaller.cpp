// Replacing an installation folder from a package: the new version in, the old one gone; a move
// that fails leaves the old one as it was; an archive entry that would land outside the folder
// installs nothing.

#include "installation.h"
#include "packageinstaller.h"
#include "settle.h"
#include "updatetestsupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

using namespace vt;
using vt::test::settle;
using vt::test::snapshot;
using vt::test::TarEntry;

namespace fs = std::filesystem;

namespace {

// An installation of the old version in a folder of its own, beside nothing else.
struct Installed {
    QTemporaryDir dir;
    fs::path parent = dir.path().toStdString();
    fs::path root = parent / "Vitrella Promoter";

    Installed()
    {
        vt::test::writeFile(root / Installation::tarballMarker, {});
        vt::test::writeFile(root / "bin/vitrella-promoter", "old program");
        vt::test::writeFile(root / "old-only.txt", "dropped by the new version");
        fs::create_symlink("bin/vitrella-promoter", root / "launcher");
    }

    auto install(const QByteArray &package, PackageInstaller::Move move = &PackageInstaller::rename)
    {
        return settle(PackageInstaller(std::move(move)).install(package, root));
    }
    QStringList beside() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

std::vector<TarEntry> newVersion()
{
    return {{TarEntry::Folder, "./"},
            {TarEntry::Folder, "./Vitrella Promoter/"},
            {TarEntry::File, "./Vitrella Promoter/.vitrella-promoter-tarball", {}},
            {TarEntry::Folder, "./Vitrella Promoter/bin/"},
            {TarEntry::File, "./Vitrella Promoter/bin/vitrella-promoter", "new program"},
            {TarEntry::Symlink, "./Vitrella Promoter/launcher", {}, "bin/vitrella-promoter"},
            {TarEntry::Folder, "./Vitrella Promoter/lib/"},
            {TarEntry::Symlink, "./Vitrella Promoter/lib/current", {}, "../bin"},
            {TarEntry::Hardlink,
             "./Vitrella Promoter/bin/same",
             {},
             "Vitrella Promoter/bin/vitrella-promoter"}};
}

} // namespace

class PackageInstallerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void replacesTheInstallation()
    {
        Installed installed;
        const auto outcome = installed.install(vt::test::targz(newVersion()));
        QVERIFY2(outcome.ok(), outcome.error.value_or("").c_str());
        const QStringList expected{".vitrella-promoter-tarball = file ",
                                   "bin = folder",
                                   "bin/same = file new program",
                                   "bin/vitrella-promoter = file new program",
                                   "launcher = link bin/vitrella-promoter",
                                   "lib = folder",
                                   "lib/current = link ../bin"};
        QCOMPARE(snapshot(installed.root), expected);
        QCOMPARE(installed.beside(), QStringList{"Vitrella Promoter"});
    }

    // The first move puts the installation aside, the second moves the new one in, the third
    // moves the old one back. When the old one is back, or was never moved, it is where it was,
    // byte for byte; when it cannot be moved back, it is kept aside, and the message says where.
    void failedMoveKeepsTheOldInstallation_data()
    {
        QTest::addColumn<QList<int>>("failingMoves");
        QTest::addColumn<bool>("leftAside");
        QTest::newRow("moving aside") << QList<int>{1} << false;
        QTest::newRow("moving in") << QList<int>{2} << false;
        QTest::newRow("moving in, then back") << QList<int>{2, 3} << true;
    }
    void failedMoveKeepsTheOldInstallation()
    {
        QFETCH(QList<int>, failingMoves);
        QFETCH(bool, leftAside);
        Installed installed;
        const auto before = snapshot(installed.root);
        int moves = 0;
        const auto outcome = installed.install(
            vt::test::targz(newVersion()), [&](const fs::path &from, const fs::path &to) {
                if (failingMoves.contains(++moves))
                    return std::make_error_code(std::errc::io_error);
                return PackageInstaller::rename(from, to);
            });
        if (!leftAside) {
            QCOMPARE(outcome.error.value_or(""), "Failed to move the new app into place");
            QCOMPARE(snapshot(installed.root), before);
            QCOMPARE(installed.beside(), QStringList{"Vitrella Promoter"});
            return;
        }
        // Only the staging folder is left, the old installation in it.
        const QString staging = ".Vitrella Promoter.update-" + installed.beside().value(0).right(6);
        QCOMPARE(installed.beside(), QStringList{staging});
        const fs::path aside = installed.parent / staging.toStdString() / "old";
        QCOMPARE(outcome.error.value_or(""),
                 "Failed to move the new app into place; the previous version could not be put "
                 "back and is kept at " +
                     aside.string());
        QCOMPARE(snapshot(aside), before);
    }

    // Each archive holds the whole new version first, then what leads out: an entry written
    // through a link, or a link alone that nothing is written through, so that each check of the
    // unpacking is what refuses its rows.
    void entryLeadingOutInstallsNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error"); // after "The package cannot be installed: "
        const QString out = "the link Vitrella Promoter/out points out of the folder";
        QTest::newRow("a name with ..")
            << "dotdot"
            << "the entry Vitrella Promoter/../outside/evil leads out of the folder";
        QTest::newRow("an absolute name") << "absolute"
                                          << "the entry <outside>/evil has an absolute name";
        QTest::newRow("a relative link out") << "symlink" << out;
        QTest::newRow("a relative link out, written through") << "symlink, written through" << out;
        QTest::newRow("an absolute link") << "absolute symlink" << out;
        QTest::newRow("an absolute link, written through")
            << "absolute symlink, written through" << out;
        QTest::newRow("a link climbing past a link")
            << "climb past link"
            << "the link Vitrella Promoter/bin/out points out of the folder";
        QTest::newRow("a hard link out")
            << "hardlink"
            << "the hard link Vitrella Promoter/secret points out of the folder";
        QTest::newRow("a hard link climbing out")
            << "hardlink dotdot"
            << "the hard link Vitrella Promoter/secret points out of the folder";
        QTest::newRow("a hard link to a link")
            << "hardlink to symlink"
            << "the hard link Vitrella Promoter/out is not to a file of the package";
        QTest::newRow("a hard link to a file made a link")
            << "hardlink to replaced file"
            << "the hard link Vitrella Promoter/out is not to a file of the package";
    }
    void entryLeadingOutInstallsNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        Installed installed;
        const fs::path outside = installed.parent / "outside";
        fs::create_directory(outside);
        vt::test::writeFile(outside / "secret", "not for the package");
        const auto before = snapshot(installed.root);

        auto entries = newVersion();
        const auto add = [&](TarEntry entry) { entries.push_back(std::move(entry)); };
        if (kind == "dotdot") {
            add({TarEntry::File, "Vitrella Promoter/../outside/evil", "evil"});
        } else if (kind == "absolute") {
            add({TarEntry::File, (outside / "evil").string(), "evil"});
        } else if (kind.startsWith("symlink")) {
            add({TarEntry::Symlink, "Vitrella Promoter/out", {}, "../outside"});
        } else if (kind.startsWith("absolute symlink")) {
            add({TarEntry::Symlink, "Vitrella Promoter/out", {}, outside.string()});
        } else if (kind == "climb past link") {
            // "up" is the top-level folder itself, so "up/.." is its parent, although the name
            // reads as bin/outside.
            add({TarEntry::Symlink, "Vitrella Promoter/bin/up", {}, ".."});
            add({TarEntry::Symlink, "Vitrella Promoter/bin/out", {}, "up/../outside"});
        } else if (kind == "hardlink") {
            add({TarEntry::Hardlink,
                 "Vitrella Promoter/secret",
                 {},
                 (outside / "secret").string()});
        } else if (kind == "hardlink dotdot") {
            add({TarEntry::Hardlink,
                 "Vitrella Promoter/secret",
                 {},
                 "Vitrella Promoter/../outside/secret"});
        } else if (kind == "hardlink to symlink") {
            // "up" is the top-level folder, two levels up from its own; a second name for it one
            // level higher would be the folder above the installation.
            add({TarEntry::Symlink, "Vitrella Promoter/a/b/up", {}, "../.."});
            add({TarEntry::Hardlink, "Vitrella Promoter/out", {}, "Vitrella Promoter/a/b/up"});
        } else if (kind == "hardlink to replaced file") {
            add({TarEntry::File, "Vitrella Promoter/a/b/up", "a file at first"});
            add({TarEntry::Symlink, "Vitrella Promoter/a/b/up", {}, "../.."});
            add({TarEntry::Hardlink, "Vitrella Promoter/out", {}, "Vitrella Promoter/a/b/up"});
        }
        if (kind.endsWith("written through"))
            add({TarEntry::File, "Vitrella Promoter/out/evil", "evil"});

        const auto outcome = installed.install(vt::test::targz(entries));
        QCOMPARE(QString::fromStdString(outcome.error.value_or("")),
                 "The package cannot be installed: " +
                     error.replace("<outside>", QString::fromStdString(outside.string())));
        QCOMPARE(snapshot(installed.root), before);
        QCOMPARE(snapshot(outside), QStringList{"secret = file not for the package"});
        QCOMPARE(installed.beside(), (QStringList{"outside", "Vitrella Promoter"}));
    }

    // A package that verifies but whose folder is not an installation of the program would leave
    // none to start: it is refused before the old one moves.
    void packageOfAnotherShapeInstallsNothing_data()
    {
        QTest::addColumn<QString>("leftOut");
        QTest::newRow("no program") << "./Vitrella Promoter/bin/vitrella-promoter";
        QTest::newRow("no marker") << "./Vitrella Promoter/.vitrella-promoter-tarball";
    }
    void packageOfAnotherShapeInstallsNothing()
    {
        QFETCH(QString, leftOut);
        Installed installed;
        const auto before = snapshot(installed.root);
        auto entries = newVersion();
        std::erase_if(entries, [&](const TarEntry &entry) {
            return entry.name == leftOut.toStdString() ||
                   entry.name == "./Vitrella Promoter/bin/same"; // a second name of the program
        });
        const auto outcome = installed.install(vt::test::targz(entries));
        QCOMPARE(QString::fromStdString(outcome.error.value_or("")),
                 "The package cannot be installed: it holds no installation: " +
                     leftOut.mid(QStringLiteral("./Vitrella Promoter/").size()) + " is missing");
        QCOMPARE(snapshot(installed.root), before);
        QCOMPARE(installed.beside(), QStringList{"Vitrella Promoter"});
    }

    // Which installation the running program belongs to: a tarball installation with its marker
    // is replaced; one of the system's package manager, or a folder that is not an installation
    // of its own, is not.
    void recognisesTheInstallation_data()
    {
        QTest::addColumn<QString>("executable"); // "<root>" is a temporary folder
        QTest::addColumn<bool>("marker");
        QTest::addColumn<bool>("listedByDpkg");
        QTest::addColumn<int>("kind");
        const int replaceable = int(Installation::Kind::Replaceable);
        const int system = int(Installation::Kind::SystemPackage);
        const int unsupported = int(Installation::Kind::Unsupported);
        QTest::newRow("tarball") << "<root>/opt/vp/bin/vitrella-promoter" << true << false
                                 << replaceable;
        QTest::newRow("tarball without its marker")
            << "<root>/opt/vp/bin/vitrella-promoter" << false << false << unsupported;
        QTest::newRow("not in a bin folder")
            << "<root>/opt/vp/vitrella-promoter" << true << false << unsupported;
        QTest::newRow("listed by dpkg")
            << "<root>/opt/vp/bin/vitrella-promoter" << true << true << system;
        QTest::newRow("under /usr") << "/usr/bin/vitrella-promoter" << false << false << system;
    }
    void recognisesTheInstallation()
    {
        QFETCH(QString, executable);
        QFETCH(bool, marker);
        QFETCH(bool, listedByDpkg);
        QFETCH(int, kind);
        QTemporaryDir dir;
        const fs::path program = executable.replace("<root>", dir.path()).toStdString();
        const fs::path root = program.parent_path().parent_path();
        const fs::path dpkgInfo = fs::path(dir.path().toStdString()) / "dpkg-info";
        if (program.string().starts_with(dir.path().toStdString())) {
            vt::test::writeFile(program, "program");
            if (marker)
                vt::test::writeFile(root / Installation::tarballMarker, {});
        }
        vt::test::writeFile(dpkgInfo / "vitrella-promoter:amd64.list",
                            listedByDpkg ? QByteArray::fromStdString(program.string() + "\n")
                                         : QByteArray("/usr/share/doc/vitrella-promoter\n"));

        const Installation installation = Installation::of(program, dpkgInfo);
        QCOMPARE(int(installation.kind), kind);
        if (installation.kind == Installation::Kind::Replaceable)
            QCOMPARE(installation.root, root);
        if (installation.kind == Installation::Kind::SystemPackage)
            QCOMPARE(installation.refusal, "Vitrella Promoter was installed by the system's "
                                           "package manager; update it with the package manager");
    }
};

QTEST_GUILESS_MAIN(PackageInstallerTest)
#include "tst_packageinstaller.moc"
