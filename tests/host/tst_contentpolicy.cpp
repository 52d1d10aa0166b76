// What the interface may load: images from blob:, data: and the program; nothing from the network
// or the disk; API connections only to the API origin.

#include "blobregistry.h"
#include "contentpolicy.h"
#include "qmlwarnings.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace vt;

// Tests the policy at two levels: rules() asks it directly about an address and a kind, and
// imagesInTheScene() loads a QML Image through an engine fitted with the policy's interceptor and
// network access manager.
class ContentPolicyTest : public QObject
{
    Q_OBJECT
private:
    ContentPolicy m_policy{"https://api.vitrella.test/"};
    BlobRegistry m_blobs;

private Q_SLOTS:
    // Qt Test calls init() before each data row, not once for the whole class.
    void init() { vt::test::failOnQmlWarnings(); }

    void rules_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("allowed");
        // The kinds travel through the table as int, and rules() casts them back to
        // ContentPolicy::Kind.
        const int code = int(ContentPolicy::Kind::Code), image = int(ContentPolicy::Kind::Image),
                  media = int(ContentPolicy::Kind::Media),
                  connect = int(ContentPolicy::Kind::Connect);
        QTest::newRow("code from the program")
            << QUrl("qrc:/qt/qml/Vitrella/Ui/app/Main.qml") << code << true;
        QTest::newRow("code from the network")
            << QUrl("https://api.vitrella.test/Main.qml") << code << false;
        QTest::newRow("code from the disk") << QUrl("file:///tmp/Main.qml") << code << false;
        QTest::newRow("image blob") << QUrl("blob:1234") << image << true;
        QTest::newRow("image data") << QUrl("data:image/png;base64,AA==") << image << true;
        QTest::newRow("image from the API")
            << QUrl("https://api.vitrella.test/p.png") << image << false;
        QTest::newRow("media blob") << QUrl("blob:1234") << media << true;
        // The same scheme can be right for one kind and wrong for another: data: passes for an
        // image but not for media, while blob: passes for both.
        QTest::newRow("media data") << QUrl("data:video/mp4;base64,AA==") << media << false;
        QTest::newRow("media from the network") << QUrl("https://cdn.test/c.mp4") << media << false;
        QTest::newRow("the API") << QUrl("https://api.vitrella.test/v1/promoter/catalog") << connect
                                 << true;
        // Still the same origin: host names ignore case, and 443 is the port https implies when
        // none is written.
        QTest::newRow("the API, explicit port")
            << QUrl("https://API.vitrella.test:443/x") << connect << true;
        QTest::newRow("development API on 8080")
            << QUrl("http://127.0.0.1:8080/v1") << connect << false;
        // An origin is scheme, host and port together, so the right host is not enough: this row
        // changes only the port, and the plain http row changes the scheme.
        QTest::newRow("another port")
            << QUrl("https://api.vitrella.test:8443/x") << connect << false;
        QTest::newRow("plain http") << QUrl("http://api.vitrella.test/x") << connect << false;
    }
    void rules()
    {
        QFETCH(QUrl, url);
        QFETCH(int, kind);
        QFETCH(bool, allowed);
        QCOMPARE(m_policy.allows(url, ContentPolicy::Kind(kind)), allowed);
    }

    void imagesInTheScene_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("refusal"); // what the image reports; empty when it loads
        // BLOB here and FILE below are placeholders, since the real addresses exist only once the
        // test has made the blob and the file.
        QTest::newRow("blob") << "BLOB"
                              << "";
        QTest::newRow("program resource") << "qrc:/io.vitrella.promoter/app-icon.png"
                                          << "";
        QTest::newRow("released blob") << "blob:00000000-0000-0000-0000-000000000000"
                                       << "The blob address was released";
        QTest::newRow("development API")
            << "http://127.0.0.1:8080/p.png"
            << "Connection refused by the content policy: refused:http";
        QTest::newRow("file on disk") << "FILE"
                                      << "Connection refused by the content policy: refused:file";
    }
    void imagesInTheScene()
    {
        QFETCH(QString, source);
        QFETCH(QString, refusal);
        const bool loads = refusal.isEmpty();
        // A refused image must warn, and this warning is expected. ignoreMessage() also fails the
        // row when the message never comes, so it checks the refusal text up to its end.
        if (!loads) {
            QTest::ignoreMessage(
                QtWarningMsg,
                QRegularExpression("QML Image: " + QRegularExpression::escape(refusal) + "$"));
        }
        QFile icon(":/io.vitrella.promoter/app-icon.png");
        QVERIFY(icon.open(QIODevice::ReadOnly));
        const QByteArray png = icon.readAll();
        const QString address = m_blobs.add(png, "image/png");
        QTemporaryDir dir;
        QFile file(dir.filePath("poster.png"));
        // The file on disk is a complete, readable PNG, so a failure to load it can only come from
        // the policy and not from a missing or broken image.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(png) == png.size());
        file.close();
        source.replace("BLOB", address)
            .replace("FILE", QUrl::fromLocalFile(file.fileName()).toString());

        QQmlEngine engine;
        PolicyUrlInterceptor interceptor(m_policy);
        // The interceptor and the factory go onto the engine before the image is created, because
        // creating it already starts the load.
        engine.addUrlInterceptor(&interceptor);
        PolicyNetworkAccessManagerFactory factory(m_policy, m_blobs);
        engine.setNetworkAccessManagerFactory(&factory);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nImage { asynchronous: true }",
                          QUrl("qrc:/test/Image.qml"));
        // As an initial property the source is set before the component completes, so the image
        // never starts out with another address.
        std::unique_ptr<QObject> image(component.createWithInitialProperties({{"source", source}}));
        QVERIFY2(image, qPrintable(component.errorString()));
        // Image.Ready is 1, Image.Error is 3
        QTRY_VERIFY(image->property("status").toInt() == 1 ||
                    image->property("status").toInt() == 3);
        // The wait above ends on either final state, so a wrong outcome fails here at once instead
        // of running into the timeout.
        QCOMPARE(image->property("status").toInt() == 1, loads);
        if (loads)
            QCOMPARE(image->property("sourceSize").toSize(), QSize(512, 512));
        // The registry belongs to the test object and outlives the row, so the row gives back the
        // address it added, after the image has finished loading.
        m_blobs.release(address);
    }
};

QTEST_MAIN(ContentPolicyTest)
#include "tst_contentpolicy.moc"
