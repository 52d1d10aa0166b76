// The generation progress panel: its figures over the time budget, what a screen reader hears
// while the clock moves, and the panel in a real Qt Quick window showing them.

#include "approot.h"
#include "generationprogress.h"
#include "motionpreference.h"
#include "qmlwarnings.h"
#include "scenetest.h"
#include "scriptedtransport.h"
#include "voicestore.h"

#include <QAccessible>
#include <QColor>
#include <QFont>
#include <QLibraryInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// The Vitrella.Ui module is linked in statically, and nothing else here refers to its plugin
// class. This import keeps the plugin in the binary, so that "import Vitrella.Ui" in the panel
// test can be resolved.
Q_IMPORT_QML_PLUGIN(Vitrella_UiPlugin)

using namespace vt;

namespace {

// The panel's clock, moved by hand; it starts far from zero, as a real clock does.
struct ManualClock {
    // Tests write this field directly; the model sees the new value at its next reading, not at
    // the moment of the write.
    qint64 ms = 5'000'000;
    // The closure holds a pointer to this object, not a copy of the time. The clock must therefore
    // outlive each model that reads it and must not be moved, which is why the tests declare it
    // first.
    GenerationProgress::Clock function()
    {
        return [this] { return ms; };
    }
};

} // namespace

// The engine and the window are set up once and serve the whole run, while each test makes its own
// clock. The tests of figures, announcements and the timer build a GenerationProgress directly on
// that clock; the panel test reaches the model through an AppRoot and the QML panel, then compares
// what is drawn and what accessibility reports with the same kind of table.
class GenerationProgressTest : public QObject
{
    Q_OBJECT
private:
    MotionPreference m_motion{[] { return true; }}; // settled values, no running transitions
    QQmlEngine m_engine;
    // Created in initTestCase. As the last member it is destroyed first, before the engine.
    std::unique_ptr<QQuickWindow> m_window;

private Q_SLOTS:
    void initTestCase()
    {
        // The preference is handed over before any component is loaded. The panel test relies on
        // it: it compares opacities at once, without waiting for an animation to end.
        m_motion.provideToQml();
        // This replaces the engine's whole import list, so both places are needed: the resource
        // root for modules built into the binary, and Qt's own directory for the modules installed
        // with Qt.
        m_engine.setImportPathList(
            {"qrc:/qt/qml", QLibraryInfo::path(QLibraryInfo::QmlImportsPath)});
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(480, 400);
        m_window->show();
        // A failure here ends the run, as Qt Test executes no test function after a failed
        // initTestCase.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // Qt Test calls this before every test function and again before every data row.
    void init() { vt::test::failOnQmlWarnings(); }

    // The rows sit on both sides of the boundaries and agree with a budget of 40000 ms. For
    // example, 5800 / 40000 is 14.5 %, expected as 15, and 40000 - 34500 leaves 5.5 s, expected as
    // 6. The percent stops at 95 and the seconds at 0. The text counts down to 6 seconds and turns
    // into a fixed phrase at 5.
    void figuresOverTheBudget_data()
    {
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("remainingSec");
        QTest::addColumn<QString>("remaining");
        QTest::addColumn<bool>("wave");
        // The LL suffix matters: Qt Test checks each value against its column's type, and a plain
        // int does not match a qint64 column.
        QTest::newRow("appearance") << 0LL << "voice_check" << 0 << 40 << "ещё ~40 сек" << false;
        QTest::newRow("last moment of the voice check")
            << 1999LL << "voice_check" << 5 << 38 << "ещё ~38 сек" << false;
        QTest::newRow("script") << 2000LL << "script" << 5 << 38 << "ещё ~38 сек" << false;
        QTest::newRow("14.5 % is a half, rounded up")
            << 5800LL << "script" << 15 << 34 << "ещё ~34 сек" << false;
        QTest::newRow("synthesis, the wave moves")
            << 6000LL << "synthesis" << 15 << 34 << "ещё ~34 сек" << true;
        QTest::newRow("assembly") << 32000LL << "assembly" << 80 << 8 << "ещё ~8 сек" << false;
        QTest::newRow("5.5 s left, rounded up")
            << 34500LL << "assembly" << 86 << 6 << "ещё ~6 сек" << false;
        QTest::newRow("5.4 s left") << 34600LL << "assembly" << 87 << 5 << "почти готово…" << false;
        QTest::newRow("the cap") << 38000LL << "assembly" << 95 << 2 << "почти готово…" << false;
        QTest::newRow("budget spent")
            << 40000LL << "assembly" << 95 << 0 << "почти готово…" << false;
        QTest::newRow("long after") << 60000LL << "assembly" << 95 << 0 << "почти готово…" << false;
    }
    // The model is built before the clock moves, so its zero is the clock's starting value. At
    // 5800 the clock reads 5'005'800 and elapsed() must still be 5800; a model that used the raw
    // reading would fail. One tick() is enough to bring all the figures up to date, however far
    // the clock jumped.
    void figuresOverTheBudget()
    {
        QFETCH(qint64, elapsed);
        ManualClock clock;
        GenerationProgress progress(clock.function());
        clock.ms += elapsed;
        progress.tick();
        QCOMPARE(progress.elapsed(), elapsed);
        QTEST(progress.stageId(), "stage");
        QTEST(progress.percent(), "percent");
        QTEST(progress.remainingSec(), "remainingSec");
        QTEST(progress.remainingText(), "remaining");
        QTEST(progress.waveActive(), "wave");
    }

    // Each stage is announced once, when it begins, with the percent of that moment; a stage the
    // clock skipped past is never announced.
    void announcementsAsTheClockMoves_data()
    {
        QTest::addColumn<QList<qint64>>("times");
        QTest::addColumn<QStringList>("heard");
        // Shared by the next two rows: a few chosen moments and a dense run of ticks must be heard
        // alike.
        const QStringList everyStage{
            "Проверяем образец голоса. 0 процентов.", "Готовим сценарий озвучки. 5 процентов.",
            "Синтезируем ваш голос. 15 процентов.", "Собираем ролик. 80 процентов."};
        QTest::newRow("the table's moments")
            << QList<qint64>{0, 1999, 2000, 6000, 32000, 34500, 34600, 38000, 40000, 60000}
            << everyStage;
        QList<qint64> everyTick;
        for (qint64 t = 0; t <= 60000; t += GenerationProgress::kTickMs)
            everyTick.append(t);
        QTest::newRow("every tick") << everyTick << everyStage;
        // At 1000 the first stage still holds, so nothing is added. At 7000 the script stage has
        // been passed over and synthesis is announced with 7000 / 40000 = 17.5 %, rounded to 18.
        // At 45000 the budget is spent, and assembly is announced with the capped 95.
        QTest::newRow("a stall from 1 s to 7 s")
            << QList<qint64>{1000, 7000, 45000}
            << QStringList{"Проверяем образец голоса. 0 процентов.",
                           "Синтезируем ваш голос. 18 процентов.", "Собираем ролик. 95 процентов."};
    }
    void announcementsAsTheClockMoves()
    {
        QFETCH(QList<qint64>, times);
        ManualClock clock;
        const qint64 start = clock.ms;
        GenerationProgress progress(clock.function());
        // The first announcement exists before any slot can be connected, so it is read directly;
        // the signal supplies the rest.
        QStringList heard{progress.announcement()}; // made at appearance
        connect(&progress, &GenerationProgress::announcementChanged, this,
                [&] { heard.append(progress.announcement()); });
        // The loop does not return to the event loop, so the model's own timer cannot tick in
        // between and the readings are exactly the listed ones. Each time is counted from the
        // start, not from the previous entry.
        for (const qint64 t : times) {
            clock.ms = start + t;
            progress.tick();
        }
        QTEST(heard, "heard");
    }

    // Nobody calls tick() here: the panel's own timer reads the clock.
    void timerReadsTheClock()
    {
        ManualClock clock;
        GenerationProgress progress(clock.function());
        clock.ms += 6000;
        // The retrying comparison runs the event loop between attempts, which is what lets the
        // timer fire.
        QTRY_COMPARE(progress.stageId(), QStringLiteral("synthesis"));
    }

    // The panel as built by the root, over its clock: the figures of the model, and each stage
    // row drawn done, active or pending.
    void panelShowsTheFigures_data()
    {
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<QString>("remaining");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("announced");
        QTest::addColumn<QString>("rows"); // d(one), a(ctive), p(ending), one per stage
        QTest::addColumn<bool>("wave");
        QTest::newRow("appearance") << 0LL << "ещё ~40 сек"
                                    << "Генерация ролика: Проверяем образец голоса, 0%" << 0
                                    << "Проверяем образец голоса. 0 процентов."
                                    << "appp" << false;
        QTest::newRow("synthesis") << 6000LL << "ещё ~34 сек"
                                   << "Генерация ролика: Синтезируем ваш голос, 15%" << 15
                                   << "Синтезируем ваш голос. 15 процентов."
                                   << "ddap" << true;
        // The bar shows 87 while the announcement still says 80: the spoken percent belongs to the
        // moment the stage began, at 32000.
        QTest::newRow("almost done")
            << 34600LL << "почти готово…"
            << "Генерация ролика: Собираем ролик, 87%" << 87 << "Собираем ролик. 80 процентов."
            << "ddda" << false;
    }
    // Builds the panel over an AppRoot with the manual clock, walks the model to the row's moment,
    // then checks the header, the bar, the live region, the wave and the stage rows in turn.
    void panelShowsTheFigures()
    {
        QFETCH(qint64, elapsed);
        QFETCH(QString, rows);
        ManualClock clock;
        AppRootContext context;
        context.services.transport = std::make_shared<test::ScriptedTransport>("https://api.test");
        context.services.apiOrigin = "https://api.test";
        context.services.makeVoiceStore = [](NativeBridge *) {
            return std::make_unique<VoiceStore>(nullptr, nullptr);
        };
        // Must be set before the context is moved into the root on the next line. The root is
        // declared after the clock and before the panel object, so it is destroyed between them,
        // while the clock it reads still exists.
        context.clock = clock.function();
        AppRoot root(std::move(context));

        QQmlComponent component(&m_engine);
        // The address names the inline source in error messages and is the base for its relative
        // addresses.
        component.setData("import Vitrella.Ui\nGenerationProgressPanel { width: 430 }",
                          QUrl("qrc:/test/Panel.qml"));
        // appRoot is set during creation, before the component is completed, so the panel's
        // bindings do not first run without it.
        std::unique_ptr<QObject> object(
            component.createWithInitialProperties({{"appRoot", QVariant::fromValue(&root)}}));
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *panel = qobject_cast<QQuickItem *>(object.get());
        // This sets the visual parent only; the unique_ptr still owns the panel and removes it
        // from the window when the test ends.
        panel->setParentItem(m_window->contentItem());
        auto *model = panel->property("model").value<GenerationProgress *>();
        QVERIFY(model);
        // Through the beginning of every stage on the way, as the timer would.
        const qint64 start = clock.ms;
        // Stages are announced as they begin, so the walk stops at each beginning. For 34600 it
        // ticks at 2000, 6000, 32000 and 34600, leaving the 80 % announcement in place; a direct
        // jump would announce 87. For 6000 it ends after the second entry, and for 0 it does not
        // tick at all.
        for (const qint64 t : {qint64(2000), qint64(6000), qint64(32000), elapsed}) {
            if (t > elapsed)
                break;
            clock.ms = start + t;
            model->tick();
        }

        // The warning names the missing item, which the combined check below cannot do.
        const auto item = [&](const QString &name) {
            auto *found = test::findItem(panel, name);
            if (!found)
                qWarning("no item %s", qPrintable(name));
            return found;
        };
        auto *remaining = item("generationHeaderRemaining");
        auto *bar = item("generationProgressBar");
        auto *live = item("generationLiveRegion");
        auto *synthesis = item("synthesisWave");
        QVERIFY(remaining && bar && live && synthesis);
        QTEST(remaining->property("text").toString(), "remaining");

        auto *barAccess = QAccessible::queryAccessibleInterface(bar);
        QVERIFY(barAccess);
        QCOMPARE(barAccess->role(), QAccessible::ProgressBar);
        QTEST(barAccess->text(QAccessible::Name), "name");
        QVERIFY2(barAccess->valueInterface(),
                 "the bar's value does not reach assistive technology");
        QTEST(barAccess->valueInterface()->currentValue().toInt(), "value");
        QCOMPARE(barAccess->valueInterface()->minimumValue().toInt(), 0);
        QCOMPARE(barAccess->valueInterface()->maximumValue().toInt(), 100);

        auto *liveAccess = QAccessible::queryAccessibleInterface(live);
        QVERIFY(liveAccess);
        QTEST(liveAccess->text(QAccessible::Name), "announced");
        // The live region has to exist for a screen reader yet take up no visible room, hence at
        // most one pixel each way, with its content clipped.
        QVERIFY(live->width() <= 1 && live->height() <= 1 && live->clip());

        QFETCH(bool, wave);
        QCOMPARE(synthesis->opacity(), wave ? 1.0 : 0.4);

        struct Look {
            qreal opacity;
            QColor colour;
            int weight;
        };
        // Keyed by the letters of the rows column. An unknown letter gives a default Look with
        // zero opacity, so a typo in the table fails.
        const QHash<QChar, Look> looks{{'d', {1.0, QColor("#185c3f"), QFont::Normal}},
                                       {'a', {1.0, QColor("#0A1730"), QFont::DemiBold}},
                                       {'p', {0.4, QColor("#6B7794"), QFont::Normal}}};
        for (int i = 0; i < rows.size(); ++i) {
            const Look look = looks.value(rows[i]);
            auto *row = item("stageRow" + QString::number(i));
            auto *label = item("stageLabel" + QString::number(i));
            QVERIFY(row && label);
            QCOMPARE(row->opacity(), look.opacity);
            QCOMPARE(label->property("color").value<QColor>(), look.colour);
            QCOMPARE(label->property("font").value<QFont>().weight(), look.weight);
            // A mark is expected to be visible when its first letter equals the row's letter. In
            // "ddap", row 2 is 'a', so activeMark shows and the other two are hidden.
            for (const char *mark : {"doneMark", "activeMark", "pendingMark"})
                QCOMPARE(test::findItem(row, mark)->isVisible(), mark[0] == rows[i].toLatin1());
        }
    }
};

QTEST_MAIN(GenerationProgressTest)
#include "tst_generationprogress.moc"
