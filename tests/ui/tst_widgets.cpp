// The shared widgets in a real Qt Quick window: what a promoter could break by pressing, waiting or
// asking for less motion.

#include "focusring.h"
#include "inactivebuttoncursor.h"
#include "motionpreference.h"
#include "qmlwarnings.h"
#include "scenetest.h"
#include "svgpath.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <cmath>
#include <functional>

Q_IMPORT_QML_PLUGIN(Vitrella_UiPlugin)

using namespace vt;

class WidgetsTest : public QObject
{
    Q_OBJECT
private:
    MotionPreference m_motion{[] { return false; }};
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;

    // Creates the QML snippet inside a 600 × 600 window.
    std::unique_ptr<QQuickItem> place(const QByteArray &qml)
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport Vitrella.Ui\n" + qml,
                          QUrl("qrc:/test/Widget.qml"));
        std::unique_ptr<QObject> object(component.create());
        if (!object) {
            qWarning().noquote() << component.errorString();
            return {};
        }
        auto *item = qobject_cast<QQuickItem *>(object.release());
        item->setParentItem(m_window->contentItem());
        return std::unique_ptr<QQuickItem>(item);
    }
    // The toast's owner counts what reaches it and removes the toast on undo, as a screen does.
    std::unique_ptr<QQuickItem> toastWithOwner(int duration)
    {
        return place(R"(Item {
            id: owner
            width: 600; height: 600
            property int expiries: 0
            property int undos: 0
            property alias toast: loader.item
            Loader {
                id: loader
                anchors.fill: parent
                sourceComponent: UndoToast {
                    message: "Ролик удалён"
                    duration: )" +
                     QByteArray::number(duration) + R"(
                    onUndo: { owner.undos++; loader.active = false }
                    onExpire: owner.expiries++
                }
            }
        })");
    }

    // QTest moves its clock on by the double-click interval after every release, so clicks in a
    // row are never taken for a double click.
    void click(QQuickItem *item, QPointF at = {-1, -1})
    {
        if (at.x() < 0)
            at = QPointF(item->width() / 2, item->height() / 2);
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, item->mapToScene(at).toPoint());
    }
    // The meter's bars, left to right.
    static QList<QQuickItem *> barsOf(QQuickItem *meter)
    {
        QList<QQuickItem *> bars;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->objectName() == "bar")
                bars.append(item);
            for (auto *child : item->childItems())
                walk(child);
        };
        walk(meter);
        return bars;
    }
    QVariant evaluate(const QString &expression)
    {
        auto holder = place("Item { property var result: " + expression.toUtf8() + " }");
        return holder ? holder->property("result") : QVariant();
    }

    // The colour at a point of the window in a grab of it, whatever its device pixel ratio.
    static QColor pixelAt(const QImage &grab, QPointF point)
    {
        return grab.pixelColor((point * grab.devicePixelRatio()).toPoint());
    }

    // A page 900 px taller than its window, with a button on it.
    std::unique_ptr<QQuickItem> placePage()
    {
        return place(R"(PageFlickable {
            width: 600; height: 300
            contentWidth: width; contentHeight: 1200
            property alias button: button
            // The extremes the page reaches.
            property real lowest: 0
            property real highest: 0
            onContentYChanged: {
                lowest = Math.min(lowest, contentY)
                highest = Math.max(highest, contentY)
            }
            Button {
                id: button
                property int presses: 0
                y: 200; width: 200; text: "Подключить"
                onClicked: presses++
            }
        })");
    }
    // A drag of the mouse in eight steps.
    void mouseDrag(QPoint from, QPoint to)
    {
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 8; ++step)
            QTest::mouseMove(m_window.get(), from + (to - from) * step / 8, 16);
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, to, 16);
    }
    void wheel(int angle)
    {
        QWindowSystemInterface::handleWheelEvent(m_window.get(), QPointF(300, 150),
                                                 m_window->mapToGlobal(QPointF(300, 150)), {},
                                                 {0, angle});
        QWindowSystemInterface::flushWindowSystemEvents();
        QTest::qWait(20);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_motion.provideToQml();
        m_engine.setImportPathList(
            {"qrc:/qt/qml", QLibraryInfo::path(QLibraryInfo::QmlImportsPath)});
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(600, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void init()
    {
        vt::test::failOnQmlWarnings();
        m_motion.setReduced(false);
    }

    void everyWidgetLoads_data()
    {
        QTest::addColumn<QByteArray>("qml");
        for (const char *type :
             {"NoticeBanner",     "VtText",      "Button",        "Card",      "BrandMark",
              "Spinner",          "SvgIcon",     "Shadow",        "Badge",     "SectionCaption",
              "IncomeDisclaimer", "PosterThumb", "OfferCard",     "Skeleton",  "ClipActionMenu",
              "UndoToast",        "VtScrollBar", "LevelMeter",    "AlertLine", "PrivacyNote",
              "TabularText",      "StageMarker", "SynthesisWave", "BoxShadow", "RadialGlow"})
            QTest::newRow(type) << QByteArray(type) + " {}";
    }
    void everyWidgetLoads()
    {
        QFETCH(QByteArray, qml);
        QVERIFY(place(qml));
    }

    void posterGradientIsChosenUnsigned_data()
    {
        QTest::addColumn<QString>("seed");
        QTest::addColumn<int>("index");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("abc") << "abc" << 0;
        QTest::newRow("camp-1, wrong when signed") << "camp-1" << 1;
        QTest::newRow("astral: the high surrogate counts") << "\U0001F600" << int((0xD83Du) % 3);
    }
    void posterGradientIsChosenUnsigned()
    {
        QFETCH(QString, seed);
        QFETCH(int, index);
        QCOMPARE(evaluate("Theme.posterGradientIndex(\"" + seed + "\")").toInt(), index);
    }

    void loadingButtonCannotBePressed()
    {
        auto button = place("Button { property int presses: 0; text: \"Подключить\"; loading: true;"
                            " width: 200; onClicked: presses++ }");
        QVERIFY(button);
        click(button.get());
        QCOMPARE(button->property("presses").toInt(), 0);
        QCOMPARE(button->opacity(), 0.55);
        button->setProperty("loading", false);
        click(button.get());
        QCOMPARE(button->property("presses").toInt(), 1);
        QCOMPARE(button->opacity(), 1.0);
    }

    // The window's page scrolls as a desktop page does: a drag of the mouse over it moves
    // nothing, so a press that drifts on a button still clicks it.
    void mouseDragLeavesThePage()
    {
        auto page = placePage();
        QVERIFY(page);
        auto *button = page->property("button").value<QQuickItem *>();

        mouseDrag({400, 250}, {400, 20}); // on the page, between its controls
        const QPoint onButton = button->mapToScene({100, 6}).toPoint();
        mouseDrag(onButton, onButton + QPoint(0, 28));
        QCOMPARE(page->property("contentY").toReal(), 0.0);
        QCOMPARE(button->property("presses").toInt(), 1);
    }

    // A finger on a touch screen still flicks the page.
    void fingerFlicksThePage()
    {
        auto page = placePage();
        QVERIFY(page);
        const std::unique_ptr<QPointingDevice> screen(QTest::createTouchDevice());
        QTest::touchEvent(m_window.get(), screen.get()).press(0, {400, 250});
        for (int step = 1; step <= 8; ++step) {
            QTest::qWait(16);
            QTest::touchEvent(m_window.get(), screen.get()).move(0, {400, 250 - 25 * step});
        }
        QTest::touchEvent(m_window.get(), screen.get()).release(0, {400, 50});
        QTRY_VERIFY(page->property("contentY").toReal() > 0);
    }

    // The wheel moves the page and it stops at its ends, without overshooting and springing back.
    void wheelStopsAtThePageEnds()
    {
        auto page = placePage();
        QVERIFY(page);
        page->setProperty("contentY", 20.0);
        for (int turn = 0; turn < 3; ++turn)
            wheel(120);
        QTRY_COMPARE(page->property("contentY").toReal(), 0.0);
        page->setProperty("contentY", 880.0);
        for (int turn = 0; turn < 3; ++turn)
            wheel(-120);
        QTRY_COMPARE(page->property("contentY").toReal(), 900.0);
        QTRY_VERIFY(!page->property("moving").toBool());
        QCOMPARE(page->property("contentY").toReal(), 900.0);
        QCOMPARE(page->property("lowest").toReal(), 0.0);
        QCOMPARE(page->property("highest").toReal(), 900.0);
    }

    // A second press on a button that is already publishing or paying out must do nothing,
    // whatever the press is made with.
    void inactiveButtonTakesNoPress_data()
    {
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<int>("presses");
        QTest::newRow("idle") << QByteArray("") << 5;
        QTest::newRow("loading") << QByteArray("loading: true") << 0;
        QTest::newRow("disabled") << QByteArray("enabled: false") << 0;
    }
    void inactiveButtonTakesNoPress()
    {
        QFETCH(QByteArray, state);
        auto button = place("Button { property int presses: 0; text: \"Опубликовать\"; width: 200;"
                            " onClicked: presses++; " +
                            state + " }");
        QVERIFY(button);
        // Focus first, as Tab would give it, then the state under test.
        const bool enabled = button->isEnabled();
        button->setEnabled(true);
        button->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(button->hasActiveFocus());
        button->setEnabled(enabled);
        click(button.get());
        for (const auto key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
            QTest::keyClick(m_window.get(), key);
        // The press action of assistive technology.
        auto *accessible = QAccessible::queryAccessibleInterface(button.get());
        QVERIFY(accessible && accessible->actionInterface());
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTEST(button->property("presses").toInt(), "presses");
    }

    // Tab from the window's start reaches the control, and its ring shows, whole.
    // The pointer over a button says whether it acts: a hand, or the not-allowed pointer while it
    // is loading or disabled. A modal popup's dimmer above a disabled button covers it, and moving
    // away gives back the window's own pointer.
    void pointerShowsWhetherAButtonActs_data()
    {
        QTest::addColumn<QByteArray>("scene");
        QTest::addColumn<Qt::CursorShape>("shape");
        const QByteArray button = "Button { objectName: \"button\"; text: \"Опубликовать\"; x: 100;"
                                  " y: 100; width: 200; ";
        QTest::newRow("idle") << button + "}" << Qt::PointingHandCursor;
        QTest::newRow("loading") << button + "loading: true }" << Qt::ForbiddenCursor;
        QTest::newRow("disabled") << button + "enabled: false }" << Qt::ForbiddenCursor;
        QTest::newRow("disabled, on its label")
            << button + "enabled: false }" << Qt::ForbiddenCursor;
        QTest::newRow("disabled, under a modal popup")
            << "Item { " + button +
                   "enabled: false }\n"
                   "C.Popup { modal: true; visible: true; x: 400; width: 100; height: 100 } }"
            << Qt::ArrowCursor;
    }
    void pointerShowsWhetherAButtonActs()
    {
        QFETCH(QByteArray, scene);
        InactiveButtonCursor pointer;
        pointer.setWindow(m_window.get());
        const auto shown = [this] {
            const auto *override = QGuiApplication::overrideCursor();
            return override ? override->shape() : m_window->cursor().shape();
        };
        auto placed = place("import QtQuick.Controls.Basic as C\n" + scene);
        QVERIFY(placed);
        auto *button = placed->objectName() == "button" ? placed.get()
                                                        : placed->findChild<QQuickItem *>("button");
        QVERIFY(button);
        QTest::mouseMove(m_window.get(), QPoint(590, 590));
        QCOMPARE(shown(), Qt::ArrowCursor);
        const QPointF at = QTest::currentDataTag() == QByteArray("disabled, on its label")
                               ? QPointF(button->width() / 2, button->height() / 2)
                               : QPointF(4, 4);
        QTest::mouseMove(m_window.get(), button->mapToScene(at).toPoint());
        QTEST(shown(), "shape");
        QTest::mouseMove(m_window.get(), QPoint(590, 590));
        QCOMPARE(shown(), Qt::ArrowCursor);
        QVERIFY(!QGuiApplication::overrideCursor());
    }
    // A disabled button that comes back to life under a still pointer gives the pointer back.
    void pointerFollowsAButtonThatWakesUnderIt()
    {
        InactiveButtonCursor pointer;
        pointer.setWindow(m_window.get());
        auto button =
            place("Button { text: \"Вывести\"; x: 100; y: 100; width: 200; enabled: false }");
        QVERIFY(button);
        QTest::mouseMove(m_window.get(), button->mapToScene({20, 20}).toPoint());
        QVERIFY(QGuiApplication::overrideCursor());
        button->setEnabled(true);
        QVERIFY(!QGuiApplication::overrideCursor());
        button->setEnabled(false);
        button.reset();
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void keyboardFocusShowsItsRing_data()
    {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<QString>("target");
        QTest::newRow("button") << QByteArray("Button { x: 20; y: 20; text: \"Опубликовать\" }")
                                << "";
        QTest::newRow("banner close")
            << QByteArray("NoticeBanner { x: 20; y: 20; width: 400; text: \"Голос сохранён.\" }")
            << "bannerClose";
        QTest::newRow("toast undo")
            << QByteArray("Item { width: 600; height: 600;"
                          " UndoToast { message: \"Ролик удалён\"; duration: 60000 } }")
            << "undoAction";
        QTest::newRow("clip menu, hidden on the card until focused")
            << QByteArray("OfferCard { x: 20; y: 20; width: 560; title: \"Оффер\";"
                          " brand: \"Брусника\"; topRight: ClipActionMenu {"
                          " objectName: \"trigger\" } }")
            << "trigger";
    }
    void keyboardFocusShowsItsRing()
    {
        QFETCH(QByteArray, qml);
        QFETCH(QString, target);
        auto widget = place(qml);
        QVERIFY(widget);
        // The window's whole content: a toast shows from the popups' overlay.
        auto *focusable =
            target.isEmpty() ? widget.get() : test::findItem(m_window->contentItem(), target);
        QVERIFY(focusable);
        QTest::mouseMove(m_window.get(), QPoint(599, 599)); // hovering shows the card's slot
        for (int i = 0; i < 5 && m_window->activeFocusItem() != focusable; ++i)
            QTest::keyClick(m_window.get(), Qt::Key_Tab);
        QCOMPARE(m_window->activeFocusItem(), focusable);
        QTRY_COMPARE(test::focusRingFault(focusable), QString());
    }

    // Measures of the widgets as laid out: an expression on the widget, the value it must have.
    void measures_data()
    {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<qreal>("expected");
        QTest::newRow("button, md")
            << QByteArray("Button { text: \"Подключить\" }") << "height" << 40.0;
        QTest::newRow("button, lg: padding 12 around a 16 px line, at least 44")
            << QByteArray("Button { large: true; text: \"Подключить\" }") << "height" << 44.0;
        // The 16.8 px caption line is rounded like every text's, so the pill's hairlines fall on
        // whole pixels.
        QTest::newRow("badge: a 17 px line, padding 3, border 1")
            << QByteArray("Badge { text: \"Раскрытие\" }") << "height" << 25.0;
        QTest::newRow("badge text centred")
            << QByteArray("Badge { text: \"Раскрытие\" }")
            << "children[0].y + children[0].height / 2 - height / 2" << 0.0;
        QTest::newRow("card actions end at the card's padding")
            << QByteArray("OfferCard { width: 560; title: \"Оффер\"; brand: \"Брусника\";"
                          " actions: Rectangle { objectName: \"probe\"; width: 100; height: 40 }"
                          " }")
            << "height - probe.mapToItem(this, 0, probe.height).y" << 16.0;
    }
    void measures()
    {
        QFETCH(QByteArray, qml);
        QFETCH(QString, expression);
        QFETCH(qreal, expected);
        auto widget = place(qml);
        QVERIFY(widget);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTest::qWait(0); // polish: positioners lay out on the next frame
        QQmlContext context(qmlContext(widget.get()));
        if (auto *probe = test::findItem(widget.get(), "probe"))
            context.setContextProperty("probe", probe);
        QQmlExpression measure(&context, widget.get(), expression);
        const qreal value = measure.evaluate().toReal();
        QVERIFY2(!measure.hasError(), qPrintable(measure.error().toString()));
        QVERIFY2(qAbs(value - expected) < 0.01, qPrintable(QString::number(value)));
    }

    // Icon path data: what the icons use, relative and implicit commands, arcs on their circle
    // (halfway along a quarter turn), radii too small for their end points; and data the reader
    // refuses rather than draws wrong.
    void svgPathData_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QRectF>("bounds");   // null: not checked
        QTest::addColumn<QPointF>("halfway"); // null: not checked
        const QString phone = "M9 2.5 H15 A3 3 0 0 1 18 5.5 V18.5 A3 3 0 0 1 15 21.5 H9 A3 3 0 0 1 "
                              "6 18.5 V5.5 A3 3 0 0 1 9 2.5 Z M11 18.5 H13";
        QTest::newRow("rounded box and a line")
            << phone << true << QRectF(6, 2.5, 12, 19) << QPointF();
        QTest::newRow("circle of two half arcs")
            << "M15.3 14.2 A1.2 1.2 0 1 0 17.7 14.2 A1.2 1.2 0 1 0 15.3 14.2 Z" << true
            << QRectF(15.3, 13, 2.4, 2.4) << QPointF();
        QTest::newRow("relative, lines implied after a move")
            << "m1 1 2 0 0 2 -2 0 z" << true << QRectF(1, 1, 2, 2) << QPointF();
        QTest::newRow("quarter turn, clockwise")
            << "M0 10 A10 10 0 0 1 10 0" << true << QRectF(0, 0, 10, 10)
            << QPointF(10 - 10 / std::sqrt(2.0), 10 - 10 / std::sqrt(2.0));
        QTest::newRow("quarter turn, flags unseparated, relative")
            << "M0 10 a10 10 0 0110 -10" << true << QRectF(0, 0, 10, 10)
            << QPointF(10 - 10 / std::sqrt(2.0), 10 - 10 / std::sqrt(2.0));
        QTest::newRow("quarter turn, counter-clockwise")
            << "M0 10 A10 10 0 0 0 10 0" << true << QRectF(0, 0, 10, 10)
            << QPointF(10 / std::sqrt(2.0), 10 / std::sqrt(2.0));
        QTest::newRow("radius too small: half a circle")
            << "M0 0 A1 1 0 0 1 10 0" << true << QRectF(0, -5, 10, 5) << QPointF(5, -5);
        QTest::newRow("half an ellipse turned 45°") << "M0 0 A10 5 45 0 1 14.142136 14.142136"
                                                    << true << QRectF() << QPointF(10.607, 3.536);
        QTest::newRow("half an ellipse turned 90°")
            << "M0 0 A10 5 90 0 1 0 20" << true << QRectF(0, 0, 5, 20) << QPointF(5, 10);
        QTest::newRow("exponent") << "M0 0 H2e1 V.5" << true << QRectF(0, 0, 20, 0.5) << QPointF();
        QTest::newRow("empty") << "" << true << QRectF() << QPointF();
        for (const char *bad :
             {"10 10", "M1", "M0 0 C1 1 2 2 3 3", "M0 0 A1 1 0 2 1 3 3", "M0 0 Z 5", "M. 0",
              "M1e 2", "M1e999 0", "M0 0 L nan 1", "L1 1", "M0,,0", "M0 0 A1e200 1e200 0 0 1 5 5"})
            QTest::newRow(bad) << QString::fromLatin1(bad) << false << QRectF() << QPointF();
    }
    void svgPathData()
    {
        QFETCH(QString, data);
        QFETCH(bool, valid);
        QFETCH(QRectF, bounds);
        QFETCH(QPointF, halfway);
        const auto path = parseSvgPath(data);
        QCOMPARE(path.has_value(), valid);
        if (!path)
            return;
        const auto near = [](qreal a, qreal b) { return std::abs(a - b) < 0.01; };
        if (!bounds.isNull()) {
            const QRectF actual = path->boundingRect();
            QVERIFY2(near(actual.left(), bounds.left()) && near(actual.top(), bounds.top()) &&
                         near(actual.right(), bounds.right()) &&
                         near(actual.bottom(), bounds.bottom()),
                     qPrintable(QDebug::toString(actual)));
        }
        if (!halfway.isNull()) {
            const QPointF point = path->pointAtPercent(0.5);
            QVERIFY2(near(point.x(), halfway.x()) && near(point.y(), halfway.y()),
                     qPrintable(QDebug::toString(point)));
        }
    }

    // An icon draws its lines and fills in its colour and its knobs white, in a 24-unit box scaled
    // to its size; path data it cannot read is named in a warning and draws nothing.
    void svgIconDrawsItsPathsAtItsSize()
    {
        auto icon = place(R"(Rectangle {
            width: 100; height: 100
            color: "blue"
            SvgIcon {
                x: 20; y: 20; size: 48; color: "red"
                strokePath: "M2 12 H22"
                fillPath: "M2 2 H6 V6 H2 Z"
                knobPath: "M15 12 A3 3 0 1 0 21 12 A3 3 0 1 0 15 12 Z"
            }
        })");
        QVERIFY(icon);
        QImage image;
        QTRY_VERIFY(pixelAt(image = m_window->grabWindow(), {44, 44}) == QColor(Qt::red));
        // In the icon's box, 2 px to a unit.
        const auto at = [&](qreal x, qreal y) {
            return pixelAt(image, QPointF(20, 20) + QPointF(x, y) * 2);
        };
        QCOMPARE(at(12, 12), QColor(Qt::red));   // on the line
        QCOMPARE(at(4, 4), QColor(Qt::red));     // inside the fill
        QCOMPARE(at(18, 12), QColor(Qt::white)); // inside the knob, over the line
        QCOMPARE(at(18, 9), QColor(Qt::red));    // the knob's outline
        QCOMPARE(at(12, 8), QColor(Qt::blue));   // between them
        QCOMPARE(at(23, 23), QColor(Qt::blue));  // the box's corner, past every path

        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("strokePath is not path data this icon can draw"));
        auto unreadable = place(R"(SvgIcon {
            x: 300; y: 300; size: 48; color: "red"
            strokePath: "M2 12 H22 C1 1 2 2 3 3"
        })");
        QVERIFY(unreadable);
        QCOMPARE(pixelAt(m_window->grabWindow(), {324, 324}), QColor(Qt::white));
    }

    // A painted icon or ring paints itself again when what it shows changes: the sidebar's tint,
    // the player's play and mute icons swapping paths.
    void paintedItemsRepaintOnChange_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QPoint>("at"); // in the window
        QTest::addColumn<QColor>("expected");
        const QString icon = "icon";
        QTest::newRow("icon colour") << icon << QByteArray("color") << QVariant("lime")
                                     << QPoint(44, 44) << QColor(Qt::green);
        QTest::newRow("icon lines") << icon << QByteArray("strokePath") << QVariant("M12 2 V22")
                                    << QPoint(44, 28) << QColor(Qt::red);
        QTest::newRow("icon fill") << icon << QByteArray("fillPath") << QVariant("M2 2 H6 V6 H2 Z")
                                   << QPoint(28, 28) << QColor(Qt::red);
        QTest::newRow("icon knobs") << icon << QByteArray("knobPath")
                                    << QVariant("M9 12 A3 3 0 1 0 15 12 A3 3 0 1 0 9 12 Z")
                                    << QPoint(44, 44) << QColor(Qt::white);
        QTest::newRow("icon size")
            << icon << QByteArray("size") << QVariant(24) << QPoint(32, 32) << QColor(Qt::red);
        QTest::newRow("icon line width") << icon << QByteArray("strokeWidth") << QVariant(6)
                                         << QPoint(44, 49) << QColor(Qt::red);
        QTest::newRow("spinner arc") << "spinner" << QByteArray("arcColor") << QVariant("white")
                                     << QPoint(140, 22) << QColor(Qt::white);
    }
    void paintedItemsRepaintOnChange()
    {
        QFETCH(QString, target);
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        QFETCH(QPoint, at);
        QFETCH(QColor, expected);
        m_motion.setReduced(true); // holds the ring still
        auto scene = place(R"(Rectangle {
            width: 200; height: 100
            color: "blue"
            SvgIcon {
                objectName: "icon"
                x: 20; y: 20; size: 48; color: "red"
                strokePath: "M2 12 H22"
            }
            Spinner {
                objectName: "spinner"
                x: 120; y: 20; diameter: 40; lineWidth: 4
                arcColor: "red"; trackColor: "lime"
            }
        })");
        QVERIFY(scene);
        const auto pixel = [&] { return pixelAt(m_window->grabWindow(), at); };
        QTRY_VERIFY(pixel() != QColor(Qt::white)); // the scene is drawn
        QVERIFY(pixel() != expected);
        auto *item = scene->findChild<QObject *>(target);
        QVERIFY(item);
        QVERIFY(item->setProperty(property, value));
        QTRY_COMPARE(pixel(), expected);
    }

    // The spinner's ring: its top quarter in the arc's colour, the rest in the track's.
    void spinnerRingShowsItsTopQuarter()
    {
        m_motion.setReduced(true); // holds the ring still
        auto spinner = place(R"(Spinner {
            x: 20; y: 20; diameter: 40; lineWidth: 4
            arcColor: "red"; trackColor: "lime"
        })");
        QVERIFY(spinner);
        QImage image;
        QTRY_VERIFY(pixelAt(image = m_window->grabWindow(), {40, 22}) == QColor(Qt::red));
        const auto at = [&](int x, int y) { return pixelAt(image, QPointF(20 + x, 20 + y)); };
        QCOMPARE(at(20, 2), QColor(Qt::red));    // top
        QCOMPARE(at(20, 38), QColor(Qt::green)); // bottom
        QCOMPARE(at(2, 20), QColor(Qt::green));  // left
        QCOMPARE(at(38, 20), QColor(Qt::green)); // right
        QCOMPARE(at(20, 20), QColor(Qt::white)); // the window through the middle
    }

    // Blocks with rounded corners draw nothing of themselves in the corner, whatever fills them.
    void roundedBlocksDrawRoundCorners_data()
    {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<int>("radius");
        QTest::newRow("poster thumbnail")
            << QByteArray("PosterThumb { x: 20; y: 20; brand: \"Б\"; seed: \"camp-1\" }") << 8;
        QTest::newRow("skeleton") << QByteArray("Skeleton { x: 20; y: 20; width: 200; height: 60 }")
                                  << 10;
    }
    void roundedBlocksDrawRoundCorners()
    {
        QFETCH(QByteArray, qml);
        QFETCH(int, radius);
        auto block = place(qml);
        QVERIFY(block);
        QImage image;
        QTRY_VERIFY((image = m_window->grabWindow()).pixelColor(20 + radius, 20 + radius) !=
                    QColor(Qt::white));
        const auto at = [&](int x, int y) { return pixelAt(image, QPointF(x, y)); };
        QCOMPARE(at(20, 20), QColor(Qt::white));                           // corner
        QCOMPARE(at(20 + int(block->width()) - 1, 20), QColor(Qt::white)); // top right
        QVERIFY(at(20 + radius, 20 + radius) != QColor(Qt::white));        // inside
    }

    // A shadow falls off as a style sheet's box-shadow does: the full colour well inside the box,
    // half of it on the box's edge once blurred, nothing past the blur's reach; and it is moved
    // down by its offset. Sampled down the middle column of a black shadow on the white window.
    void shadowFallsOffAsABoxShadow_data()
    {
        QTest::addColumn<int>("blur");
        QTest::addColumn<int>("offsetY");
        QTest::newRow("hard") << 0 << 0;
        QTest::newRow("blurred") << 10 << 0;
        QTest::newRow("blurred, moved down") << 24 << 8;
        QTest::newRow("blur wider than the box") << 40 << 2;
    }
    void shadowFallsOffAsABoxShadow()
    {
        QFETCH(int, blur);
        QFETCH(int, offsetY);
        auto shadow =
            place("BoxShadow { x: 200; y: 200; width: 160; height: 40; color: \"black\";"
                  " radius: 10; blur: " +
                  QByteArray::number(blur) + "; offsetY: " + QByteArray::number(offsetY) + " }");
        QVERIFY(shadow);
        QImage image;
        QTRY_VERIFY((image = m_window->grabWindow()).pixelColor(280, 200 + offsetY + 20) !=
                    QColor(Qt::white));
        // How much of the shadow's colour shows at a row of the middle column, 0 to 1.
        const auto cover = [&](qreal y) { return 1 - pixelAt(image, QPointF(280, y)).redF(); };
        const qreal top = 200 + offsetY;
        const qreal bottom = top + 40;
        if (blur == 0) {
            QCOMPARE(cover(top + 1), 1.0);
            QCOMPARE(cover(bottom - 1), 1.0);
            QCOMPARE(cover(top - 1), 0.0);
            QCOMPARE(cover(bottom + 1), 0.0);
            return;
        }
        // Across a box of height h, the cover at depth d is (erf(d / s) + erf((h - d) / s)) / 2
        // with s = deviation × √2: full in the middle of a box much taller than the blur, half on
        // its edge.
        const qreal spread = blur / 2.0 * std::sqrt(2.0);
        const qreal middle = std::erf(20 / spread);
        const qreal edge = std::erf(40 / spread) / 2;
        const auto near = [](qreal measured, qreal expected) {
            return qAbs(measured - expected) < 0.04;
        };
        QVERIFY2(near(cover(top + 20), middle), qPrintable(QString::number(cover(top + 20))));
        // An edge lies between two rows of pixels.
        const auto acrossEdge = [&](qreal y) { return (cover(y - 1) + cover(y)) / 2; };
        QVERIFY2(near(acrossEdge(top), edge), qPrintable(QString::number(acrossEdge(top))));
        QVERIFY2(near(acrossEdge(bottom), edge), qPrintable(QString::number(acrossEdge(bottom))));
        QVERIFY(cover(top - blur - 1) < 0.03);
        QVERIFY(cover(bottom + blur + 1) < 0.03);
        // Where the left edge's blur has faded, the row is as dark as in the middle: the corner
        // patch and the stretched middle join without a seam.
        const int pastLeftBlur = 200 + blur * 3 / 2 + 2;
        if (pastLeftBlur < 280) {
            const qreal there = 1 - pixelAt(image, QPointF(pastLeftBlur, int(top) + 20)).redF();
            QVERIFY2(near(there, cover(top + 20)), qPrintable(QString::number(there)));
        }
    }

    // The window's glow: its centre colour in the middle, the middle colour at the middle stop
    // out along either axis of the ellipse, the edge colour at the ellipse and in the corners.
    void radialGlowSpreadsOverItsEllipse()
    {
        auto glow = place("RadialGlow { x: 100; y: 200; width: 400; height: 200;"
                          " centreColor: \"#ff0000\"; middleColor: \"#00ff00\"; middleStop: 0.5;"
                          " edgeColor: \"#0000ff\" }");
        QVERIFY(glow);
        QImage image;
        QTRY_VERIFY((image = m_window->grabWindow()).pixelColor(300, 300) != QColor(Qt::white));
        const auto at = [&](qreal x, qreal y) { return pixelAt(image, QPointF(x, y)); };
        const auto near = [](const QColor &measured, const QColor &expected) {
            return qAbs(measured.red() - expected.red()) <= 12 &&
                   qAbs(measured.green() - expected.green()) <= 12 &&
                   qAbs(measured.blue() - expected.blue()) <= 12;
        };
        QVERIFY(near(at(300, 300), QColor("#ff0000")));
        QVERIFY(near(at(400, 300), QColor("#00ff00"))); // half way out across
        QVERIFY(near(at(300, 250), QColor("#00ff00"))); // half way out down: an ellipse
        QVERIFY(near(at(103, 203), QColor("#0000ff")));
        QVERIFY(near(at(497, 397), QColor("#0000ff")));
    }

    void menuOpensAndCloses()
    {
        auto menu = place("ClipActionMenu { x: 400; y: 20; property int deletions: 0;"
                          " onDeleteClip: deletions++ }");
        QVERIFY(menu);
        const auto isOpen = [&] { return menu->property("open").toBool(); };
        click(menu.get());
        QTRY_VERIFY(isOpen());
        click(menu.get()); // a second press on the trigger
        QTRY_VERIFY(!isOpen());

        click(menu.get());
        QTRY_VERIFY(isOpen());
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!isOpen());

        click(menu.get());
        QTRY_VERIFY(isOpen());
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(20, 500)); // outside
        QTRY_VERIFY(!isOpen());

        click(menu.get());
        QTRY_VERIFY(isOpen());
        auto *item = test::findItem(m_window->contentItem(), "deleteItem");
        QVERIFY(item);
        QTest::mousePress(m_window.get(), Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, -2))
                              .toPoint()); // inside the menu, off the item
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {},
                            item->mapToScene(QPointF(item->width() / 2, -2)).toPoint());
        QVERIFY(isOpen());
        click(item);
        QTRY_VERIFY(!isOpen());
        QCOMPARE(menu->property("deletions").toInt(), 1);
    }

    // An open menu and a toast: the toast draws above the menu (both live in the overlay), 24
    // above the window's bottom edge.
    void toastDrawsAboveAnOpenMenu()
    {
        auto scene = place("Item { width: 600; height: 600;"
                           " ClipActionMenu { objectName: \"trigger\"; x: 400; y: 300 }"
                           " UndoToast { objectName: \"toast\"; message: \"Ролик удалён\";"
                           " duration: 60000 } }");
        QVERIFY(scene);
        auto *trigger = test::findItem(scene.get(), "trigger");
        QVERIFY(trigger);
        click(trigger);
        QTRY_VERIFY(trigger->property("open").toBool());
        QQuickItem *overlay = nullptr;
        for (auto *child : m_window->contentItem()->childItems())
            overlay = child->inherits("QQuickOverlay") ? child : overlay;
        QVERIFY(overlay);
        QQuickItem *toast = nullptr;
        QQuickItem *menu = nullptr;
        for (auto *child : overlay->childItems()) {
            if (child->objectName() == "toast")
                toast = child;
            else if (child->isVisible())
                menu = child;
        }
        QVERIFY2(toast, "the toast is not in the overlay");
        QVERIFY(menu);
        QVERIFY(toast->z() > menu->z());
        const auto box = [toast] { return toast->mapRectToScene(toast->boundingRect()); };
        QTRY_COMPARE(box().bottom(), m_window->height() - 24.0);            // once it has slid in
        QVERIFY(qAbs(box().center().x() - m_window->width() / 2.0) <= 0.5); // on whole pixels
    }

    void toastShowsItsMessageAndUndo()
    {
        auto toast = place("UndoToast { message: \"Ролик удалён\" }");
        QVERIFY(toast);
        QCOMPARE(toast->property("duration").toInt(), 5000);
        auto *undo = test::findItem(toast.get(), "undoAction");
        QVERIFY(undo);
        QCOMPARE(undo->property("contentItem").value<QQuickItem *>()->property("text").toString(),
                 "Отменить");
        QCOMPARE(toast->property("message").toString(), "Ролик удалён");
    }

    void toastExpiresOnceAfterItsDuration_data()
    {
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("changeAfter"); // ms after showing, or -1
        QTest::addColumn<int>("newDuration");
        QTest::addColumn<int>("earliest"); // ms after showing
        QTest::newRow("left alone") << 400 << -1 << 0 << 400;
        QTest::newRow("a new duration starts from zero") << 400 << 250 << 500 << 750;
    }
    void toastExpiresOnceAfterItsDuration()
    {
        QFETCH(int, duration);
        QFETCH(int, changeAfter);
        QFETCH(int, newDuration);
        QFETCH(int, earliest);
        QElapsedTimer shown;
        shown.start();
        auto owner = toastWithOwner(duration);
        QVERIFY(owner);
        const auto expiries = [&] { return owner->property("expiries").toInt(); };
        if (changeAfter >= 0) {
            QTest::qWait(changeAfter);
            QCOMPARE(expiries(), 0);
            owner->property("toast").value<QObject *>()->setProperty("duration", newDuration);
        }
        QTRY_COMPARE_WITH_TIMEOUT(expiries(), 1, earliest + 2000);
        // Qt's coarse timers may fire up to 5 % early, the animation clock a frame off.
        QVERIFY2(shown.elapsed() >= earliest * 95 / 100 - 20,
                 qPrintable(QString::number(shown.elapsed())));
        // Nothing removes it here: it still expires only once.
        QTest::qWait(2 * std::max(duration, newDuration));
        QCOMPARE(expiries(), 1);
    }

    void undoneToastNeverExpires()
    {
        auto owner = toastWithOwner(400);
        QVERIFY(owner);
        auto *toast = owner->property("toast").value<QQuickItem *>();
        QVERIFY(toast);
        QTRY_COMPARE(toast->opacity(), 1.0); // risen in
        auto *undo = test::findItem(toast, "undoAction");
        QVERIFY(undo);
        click(undo);
        QTRY_COMPARE(owner->property("undos").toInt(), 1);
        QTRY_VERIFY(!owner->property("toast").value<QObject *>()); // removed by its owner
        QTest::qWait(800);                                         // twice its duration
        QCOMPARE(owner->property("expiries").toInt(), 0);
    }

    void thumbnailGoneBeforeItsAddressReleasesIt()
    {
        auto holder = place(R"(Item {
            property var pending: null
            property var released: []
            property Component thumb: PosterThumb {}
            property var instance: thumb.createObject(this, {
                brand: "Брусника", seed: "camp-1", thumbId: "camp-1",
                resolveThumb: (id, done) => { pending = done },
                releaseThumb: address => { released.push(address); releasedChanged() } })
        })");
        QVERIFY(holder);
        QVERIFY(holder->property("pending").isValid());
        QPointer<QObject> thumb = holder->property("instance").value<QObject *>();
        QVERIFY(thumb);
        thumb->deleteLater();
        QTRY_VERIFY(thumb.isNull());
        QJSValue done = holder->property("pending").value<QJSValue>();
        done.call({QJSValue("blob:late")});
        QCOMPARE(holder->property("released").toStringList(), QStringList{"blob:late"});
    }

    void reducedMotionStopsAnimations()
    {
        auto wave = place("Rectangle { id: bar; width: 4; height: 20; property alias wave: w;"
                          " VtWave { id: w; target: bar } }");
        QVERIFY(wave);
        QVERIFY(wave->property("wave").value<QObject *>()->property("running").toBool());
        auto spinner = place("Spinner {}");
        auto skeleton = place("Skeleton { width: 100; height: 20 }");
        QVERIFY(spinner && skeleton);
        auto *shimmer = skeleton->findChild<QObject *>("shimmer");
        QVERIFY(shimmer);
        QVERIFY(shimmer->property("running").toBool());
        QTRY_VERIFY(spinner->rotation() != 0);
        m_motion.setReduced(true);
        QVERIFY(!shimmer->property("running").toBool());
        QVERIFY(!wave->property("wave").value<QObject *>()->property("running").toBool());
        const qreal still = spinner->rotation();
        QTest::qWait(100);
        QCOMPARE(spinner->rotation(), still);
    }

    // The voice wave moves only while the voice is synthesised; stopped, every bar stands at its
    // full height rather than wherever the wave left it.
    void synthesisWaveMovesOnlyWhileActive()
    {
        auto wave = place("SynthesisWave { active: true }");
        QVERIFY(wave);
        const auto bars = barsOf(wave.get());
        QCOMPARE(bars.size(), 5);
        const auto yScale = [](QQuickItem *bar) {
            auto *animation = bar->findChild<QObject *>("wave");
            return animation->property("scale").value<QObject *>()->property("yScale").toReal();
        };
        const auto running = [](QQuickItem *bar) {
            return bar->findChild<QObject *>("wave")->property("running").toBool();
        };
        QVERIFY(std::all_of(bars.begin(), bars.end(), running));
        QTRY_VERIFY(yScale(bars[0]) < 1);
        wave->setProperty("active", false);
        for (auto *bar : bars) {
            QVERIFY(!running(bar));
            QCOMPARE(yScale(bar), 1.0);
        }
        QCOMPARE(wave->opacity(), 0.4);
    }

    // A number counting down does not move the words beside it, whatever the font's digits.
    void tabularTextKeepsItsWidth()
    {
        auto narrow = place("TabularText { text: \"ещё ~11 сек\"; textStyle: Theme.type.caption }");
        auto wide = place("TabularText { text: \"ещё ~40 сек\"; textStyle: Theme.type.caption }");
        QVERIFY(narrow && wide);
        QCOMPARE(narrow->implicitWidth(), wide->implicitWidth());
        QCOMPARE(narrow->property("text").toString(), QStringLiteral("ещё ~11 сек"));
    }

    // The promoter turns animations off in the system's settings while the program runs: the
    // preference follows when the program becomes active again.
    void reducedMotionFollowsTheSystemWhileRunning()
    {
        bool systemReduced = false;
        MotionPreference motion([&] { return systemReduced; });
        QWindowSystemInterface::handleApplicationStateChanged(Qt::ApplicationInactive);
        QWindowSystemInterface::flushWindowSystemEvents();
        systemReduced = true;
        QVERIFY(!motion.reduced());
        QWindowSystemInterface::handleApplicationStateChanged(Qt::ApplicationActive);
        QWindowSystemInterface::flushWindowSystemEvents();
        QTRY_VERIFY(motion.reduced());
    }

    // Which band a level falls in is the view-model's rule (tst_voiceonboarding); the meter only
    // shows each band in its colour.
    void levelMeterColoursItsBand_data()
    {
        QTest::addColumn<QByteArray>("band");
        QTest::addColumn<QString>("colour");
        QTest::newRow("too quiet") << QByteArray("Quiet") << "#c9a13b";
        QTest::newRow("good") << QByteArray("Good") << "#207050";
        QTest::newRow("too loud") << QByteArray("Loud") << "#b00020";
    }
    void levelMeterColoursItsBand()
    {
        QFETCH(QByteArray, band);
        auto meter = place("LevelMeter { band: VoiceOnboardingViewModel." + band + " }");
        QVERIFY(meter);
        const auto bars = barsOf(meter.get());
        QCOMPARE(bars.size(), 28);
        for (auto *bar : bars)
            QTEST(bar->property("color").value<QColor>().name(), "colour");
    }

    void levelMeterAtSilenceShowsSmallBars()
    {
        // 0.14: the view-model's amplitude of silence.
        auto meter = place("LevelMeter { amplitude: 0.14 }");
        QVERIFY(meter);
        const auto bars = barsOf(meter.get());
        QCOMPARE(bars.size(), 28);
        const qreal phase = meter->property("phase").toReal();
        QTest::qWait(100); // the wobble moves on every frame
        QVERIFY(meter->property("phase").toReal() > phase);
        for (auto *bar : bars) {
            QVERIFY2(bar->height() >= 5 && bar->height() <= 11.2 + 1e-9,
                     qPrintable(QString::number(bar->height())));
        }
        // The centre bar outgrows the edge one once the level rises.
        meter->setProperty("amplitude", 0.8);
        QVERIFY(bars[14]->height() > bars[0]->height());
    }
};

QTEST_MAIN(WidgetsTest)
#include "tst_widgets.moc"
