// The poster thumbnail's hold on a blob address: every "blob:" address it is given is released
// exactly once, whether it arrives in time, late, after the thumbnail went or after a new request;
// built-in addresses are never released.

#include "postersource.h"

#include <QJSEngine>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace vt;

// Puts script functions in place of the lender, so a test decides when and in what order each
// request is answered, then compares the recorded releases with the addresses it handed over.
// Requests pile up in a global script array and are answered by their index. init() has to run
// before source(), since it makes both the arrays and the functions source() passes on. Most tests
// run once with a blob address and once with a built-in one, so the same steps show a release and
// its absence.
class PosterSourceTest : public QObject
{
    Q_OBJECT
private:
    QJSEngine m_engine;
    // The lender's functions: resolve keeps every done function unanswered, release records.
    QJSValue m_resolve;
    QJSValue m_release;

    std::unique_ptr<PosterSource> source(const QString &thumbId)
    {
        auto made = std::make_unique<PosterSource>();
        // The unique_ptr owns the object. Without this call, wrapping a parentless object would
        // let the engine's garbage collector delete it as well.
        QJSEngine::setObjectOwnership(made.get(), QJSEngine::CppOwnership);
        m_engine.newQObject(made.get());
        made->setRelease(m_release);
        made->setResolve(m_resolve);
        // Set last, when both functions are in place, so that exactly one request is pending, at
        // index 0, when source() returns.
        made->setThumbId(thumbId);
        return made;
    }
    int pending() { return m_engine.globalObject().property("pending").property("length").toInt(); }
    // Calls the done function of a request by its place in asking order. Entries are not removed,
    // so a test can answer late, out of order or twice. A failed check leaves only this helper;
    // the test itself runs on.
    void answer(int request, const QString &address)
    {
        const QJSValue done = m_engine.globalObject().property("pending").property(request);
        QVERIFY(done.isCallable());
        QVERIFY(!done.call({address}).isError());
    }
    QStringList released()
    {
        return m_engine.globalObject().property("released").toVariant().toStringList();
    }
    static void addressKinds()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("releasable");
        QTest::newRow("blob") << "blob:7d3c2a4e-0b1f-4c55-9a61-2f0e8c4b9d10" << true;
        QTest::newRow("built-in") << "/demo-poster.png" << false;
    }
    static QStringList expected(const QString &address, bool releasable)
    {
        return releasable ? QStringList{address} : QStringList{};
    }

private Q_SLOTS:
    void init()
    {
        // Runs before every data row, so indexes start at 0 again. The functions below look the
        // arrays up by global name when called, and so fill the new ones.
        m_engine.evaluate("var pending = []; var released = [];");
        m_resolve = m_engine.evaluate("(function (id, done) { pending.push(done) })");
        m_release = m_engine.evaluate("(function (address) { released.push(address) })");
    }

    void answerInTimeIsShownAndReleasedWhenTheSourceGoes_data() { addressKinds(); }
    void answerInTimeIsShownAndReleasedWhenTheSourceGoes()
    {
        QFETCH(QString, address);
        QFETCH(bool, releasable);
        auto thumb = source("camp-1");
        QSignalSpy changed(thumb.get(), &PosterSource::addressChanged);
        QCOMPARE(pending(), 1);
        answer(0, address);
        QCOMPARE(thumb->address(), address);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(released(), QStringList{});
        // The list was still empty just before, so whatever it holds afterwards was released by
        // the destruction.
        thumb.reset();
        QCOMPARE(released(), expected(address, releasable));
    }

    void answerAfterTheSourceWentIsReleased_data() { addressKinds(); }
    void answerAfterTheSourceWentIsReleased()
    {
        QFETCH(QString, address);
        QFETCH(bool, releasable);
        auto thumb = source("camp-1");
        // The done function outlives the thumbnail in the pending array, so the answer arrives
        // with no object left to take it.
        thumb.reset();
        answer(0, address);
        QCOMPARE(released(), expected(address, releasable));
    }

    void changeReleasesTheHeldAddressAndAsksAgain_data() { addressKinds(); }
    void changeReleasesTheHeldAddressAndAsksAgain()
    {
        QFETCH(QString, address);
        QFETCH(bool, releasable);
        auto thumb = source("camp-1");
        answer(0, address);
        // Made after the first answer, so the one signal counted below is the clearing of the
        // address.
        QSignalSpy changed(thumb.get(), &PosterSource::addressChanged);
        thumb->setThumbId("camp-2");
        QCOMPARE(released(), expected(address, releasable));
        QCOMPARE(thumb->address(), QString());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(pending(), 2);
        // A new resolver asks again too, and lets go of what the old one gave.
        answer(1, "blob:second");
        // The function does the same as the old one but is a different object, and that is enough
        // to drop "blob:second" and ask a third time.
        thumb->setResolve(m_engine.evaluate("(function (id, done) { pending.push(done) })"));
        QCOMPARE(released(), expected(address, releasable) << "blob:second");
        QCOMPARE(pending(), 3);
        // The same thumbnail again asks nothing and keeps what it holds.
        answer(2, "blob:third");
        thumb->setThumbId("camp-2");
        QCOMPARE(pending(), 3);
        QCOMPARE(thumb->address(), "blob:third");
    }

    void answerToAnOlderRequestIsReleased_data() { addressKinds(); }
    void answerToAnOlderRequestIsReleased()
    {
        QFETCH(QString, address);
        QFETCH(bool, releasable);
        auto thumb = source("camp-1");
        thumb->setThumbId("camp-2");
        QSignalSpy changed(thumb.get(), &PosterSource::addressChanged);
        answer(1, "blob:current");
        answer(0, address); // the first request's answer comes last
        QCOMPARE(thumb->address(), "blob:current");
        QCOMPARE(changed.size(), 1);
        QCOMPARE(released(), expected(address, releasable));
        // A second answer to the current request is not taken either.
        answer(1, "blob:again");
        QCOMPARE(thumb->address(), "blob:current");
        QCOMPARE(released(), expected(address, releasable) << "blob:again");
    }

    void answerInsideResolveIsTaken()
    {
        // Replaced before source() reads it. Here done runs while the request is still being made,
        // so "camp-1" has its address "blob:camp-1" before source() returns.
        m_resolve = m_engine.evaluate("(function (id, done) { done('blob:' + id) })");
        auto thumb = source("camp-1");
        QCOMPARE(thumb->address(), "blob:camp-1");
        // An empty id lets go of the held address and leaves none shown.
        thumb->setThumbId({});
        QCOMPARE(released(), QStringList{"blob:camp-1"});
        QCOMPARE(thumb->address(), QString());
    }
};

QTEST_GUILESS_MAIN(PosterSourceTest)
#include "tst_postersource.moc"
