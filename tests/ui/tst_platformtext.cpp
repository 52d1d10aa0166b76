// Text from the platform is shown as text, in the real scene against the stand-in platform: markup
// in every text field of a catalog, a clip, its caption and permalink, the promoter's clips, a
// payout and an error is shown literally, nothing it names is loaded, and an image it declares
// a hundred million pixels wide costs no memory.

#include "boundedreply.h"
#include "emulatorprocess.h"
#include "posterteardown.h"
#include "qmlwarnings.h"
#include "scenefixture.h"
#include "settle.h"
#include "testmain.h"
#include "voicedatabase.h"
#include "voicestore.h"

#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

#include <sys/inotify.h>
#include <unistd.h>

using namespace vt;
using vt::test::EmulatorProcess;
using vt::test::kSample;
using vt::test::SceneFixture;
using vt::test::settle;
using Screen = AppRoot::Screen;

namespace {

const std::string kCampaign = "camp-nord-06";
const std::string kJob = "job-seed-1";

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// Tells whether anything opened or read one file since it started watching.
class FileAccessWatch
{
public:
    explicit FileAccessWatch(const QString &path)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS);
    }
    ~FileAccessWatch()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool valid() const { return m_fd >= 0; }
    bool touched() const
    {
        char events[4096];
        return read(m_fd, events, sizeof events) > 0;
    }

private:
    int m_fd;
};

} // namespace

class PlatformTextTest : public QObject
{
    Q_OBJECT
private:
    EmulatorProcess m_emulator;
    SceneFixture m_scene{m_emulator.origin()};
    QTemporaryDir m_folder;
    QString m_probe;  // an image nothing may open
    QString m_markup; // what every text field carries

    QQuickItem *item(const QString &name) { return m_scene.item(name); }

    std::string marked(const std::string &text) const { return text + m_markup.toStdString(); }

    void answer(const std::string &method, const std::string &path, const Json &body)
    {
        m_emulator.fault({{"method", method},
                          {"path", path},
                          {"status", 200},
                          {"body", body.dump()},
                          {"times", -1}});
    }

    // Every text item that shows the markup, with whether it shows it as plain text.
    QList<QQuickItem *> textsWithMarkup() const
    {
        QList<QQuickItem *> found;
        QList<QQuickItem *> pending{m_scene.window->contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem *each = pending.takeLast();
            pending += each->childItems();
            const bool text = each->inherits("QQuickText") || each->inherits("QQuickTextEdit");
            if (text && each->isVisible() && each->property("text").toString().contains("<img"))
                found << each;
        }
        return found;
    }
    // At least `fields` texts show the markup, each as plain text.
    void expectLiteral(const char *where, int fields)
    {
        QTRY_VERIFY2(textsWithMarkup().size() >= fields,
                     qPrintable(QStringLiteral("%1: %2 of %3 texts")
                                    .arg(where)
                                    .arg(textsWithMarkup().size())
                                    .arg(fields)));
        for (QQuickItem *text : textsWithMarkup()) {
            QVERIFY2(text->property("textFormat").toInt() == 0, // PlainText, in Text and TextEdit
                     qPrintable(text->objectName() + ": " + text->property("text").toString()));
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_emulator.running());
        QVERIFY(m_folder.isValid());
        m_probe = m_folder.filePath("probe.png");
        QImage probe(8, 8, QImage::Format_RGB32);
        probe.fill(Qt::red);
        QVERIFY(probe.save(m_probe));
        // No raw strings: moc takes the "//" of an address in one for a comment.
        m_markup = QStringLiteral(" <b>жирный</b> <i>курсив</i> &amp; <img src=\"file:/"
                                  "/%1\"> <img src=\"x\" width=\"100000000\"> "
                                  "<a href=\"file:/"
                                  "//etc/passwd\">ссылка</a>")
                       .arg(m_probe);
        m_scene.context.services.settingsFile = m_folder.filePath("settings.ini");
        m_scene.context.services.makeVoiceStore = [this](NativeBridge *) {
            return std::make_unique<VoiceStore>(
                nullptr, std::make_unique<VoiceDatabase>(m_folder.filePath("voice.sqlite")));
        };
    }
    void init() { vt::test::failOnQmlWarnings(); }
    void cleanup()
    {
        vt::test::closeAfterPosters(m_scene);
        QTRY_COMPARE(m_scene.blobs.count(), 0); // every poster and clip fetched was given back
    }

    void markupIsShownAsText()
    {
        m_emulator.reset();
        answer("GET", "/v1/promoter/catalog",
               {{"items",
                 {{{"campaign_id", kCampaign},
                   {"brand_name", marked("Бренд")},
                   {"title", marked("Оффер")},
                   {"description", marked("Описание")},
                   {"disclosure_label", marked("Реклама")},
                   {"jurisdiction", "RU"}}}}});
        answer("POST", "/v1/promoter/generate",
               {{"status", "ready"},
                {"job_id", kJob},
                {"voice_engine", "qwen3-tts-1.7b"},
                {"voice_fell_back", false}});
        answer("GET", "/v1/promoter/clip_meta/" + kJob,
               {{"job_id", kJob},
                {"brand_name", marked("Бренд")},
                {"campaign_title", marked("Оффер")},
                {"promo_code", marked("PROMO")},
                {"disclosure_label", marked("Реклама")},
                {"caption", marked("Подпись\nвторая строка")}});
        answer("POST", "/v1/promoter/publish_telegram",
               {{"status", "published"}, {"permalink", marked("https://t.me/vitrella_promo/7")}});
        answer("GET", "/v1/promoter/creatives",
               {{"items",
                 {{{"job_id", kJob},
                   {"campaign_id", kCampaign},
                   {"promo_code", marked("PROMO")},
                   {"status", marked("status")},
                   {"approved", false},
                   {"created_at", "2026-12-01T10:00:00Z"}}}}});
        // A status no payout has: the error line quotes it.
        answer("GET", "/v1/payouts/mine",
               Json::array({{{"id", marked("po-1")},
                             {"amount", "100.00"},
                             {"currency", "RUB"},
                             {"status", marked("paid")},
                             {"provider", marked("sbp")},
                             {"created_at", "2026-12-01T10:00:00Z"}}}));

        auto store = m_scene.context.services.makeVoiceStore(nullptr);
        QVERIFY(settle(store->saveEncrypted({kSample, "audio/ogg", 35})).ok());

        FileAccessWatch probe(m_probe);
        QVERIFY(probe.valid());
        QVERIFY(m_scene.open());
        const qint64 before = residentBytes();

        m_scene.pair(m_emulator.pairingCode());
        QTRY_COMPARE(m_scene.root->screen(), Screen::Feed);
        expectLiteral("feed", 4); // brand, title, description, disclosure
        const qint64 onTheFeed = residentBytes();

        m_scene.click(
            vt::test::findItem(item("offer-" + QString::fromStdString(kCampaign)), "generate"));
        QTRY_COMPARE(m_scene.root->screen(), Screen::Viewer);
        QTRY_VERIFY(item("details") && item("details")->isVisible());
        expectLiteral("viewer", 4); // brand, title, promo code, caption
        m_scene.click("approval");
        QTRY_VERIFY(item("publishButton")->isEnabled());
        m_scene.click("publishButton");
        QTRY_VERIFY(item("successView") && item("successView")->isVisible());
        expectLiteral("published", 1); // the permalink

        m_scene.click(QStringLiteral("tab-%1").arg(int(Screen::Creatives)));
        QTRY_VERIFY(item("clip-" + QString::fromStdString(kJob)));
        expectLiteral("my clips", 0); // whatever the card shows of them

        m_scene.click(QStringLiteral("tab-%1").arg(int(Screen::Balance)));
        QTRY_VERIFY(item("payoutError") && item("payoutError")->isVisible());
        QTRY_VERIFY(!m_scene.text("payoutError").isEmpty());
        expectLiteral("balance", 1); // the error, quoting the status

        QVERIFY2(!probe.touched(), "a file named in the platform's text was opened");
        // Laid out as styled text, the wide image alone took about a GiB at each showing.
        const qint64 grown = onTheFeed - before;
        qInfo("resident: %lld MiB before the feed, %lld MiB on it, %lld MiB at the end",
              before >> 20, onTheFeed >> 20, residentBytes() >> 20);
        QVERIFY2(grown < 256 * RequestBounds::kMiB, qPrintable(QString::number(grown >> 20)));
        QVERIFY(residentBytes() - before < 256 * RequestBounds::kMiB);
    }
};

VT_TEST_MAIN(PlatformTextTest)
#include "tst_platformtext.moc"
