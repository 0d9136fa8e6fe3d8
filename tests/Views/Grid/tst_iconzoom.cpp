/*
 * Drives an IconZoomWheelController on a loaded QML page with synthetic wheel events, and checks
 * WheelNotches and scaleAfterStep directly. Each window test gets a Run from startRun: a virtual
 * clock, a view loaded from ZoomPage.qml, and a running controller whose hit area is the gridArea
 * item and whose onZoom callback appends each step to Run::steps. The assertions compare those
 * recorded steps with the rows. They also read the root item's wheelsSeen property, which the
 * tests treat as the count of wheel events that got past the filter to the items. Stopping,
 * resetting or clearing the hit area of the controller must leave events going to the items.
 */
#include "appstatefixture.h"
#include "fake/virtualclock.h"
#include "iconzoomwheelcontroller.h"
#include "viewtest.h"
#include "wheelnotches.h"

#include <QTest>

namespace {

// Marks the written column as "no write"; it cannot be mistaken for a result because every scale
// in the rows is positive.
constexpr double none = -1;

} // namespace

// Zooming with Ctrl and the wheel: the step of each event, the notch counting, the write rule, and the filter on a
// real window (what it takes, what it passes on, and that it goes with its controller).
class TestIconZoom : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void stepOfOneEvent_data();
    void stepOfOneEvent();
    void notchCounting_data();
    void notchCounting();
    void filterOnTheWindow_data();
    void filterOnTheWindow();
    void startAndStopAreIdempotent();
    void filterGoesWithItsController();
    void noHitAreaPassesEverythingOn();
    void zoomWritesTheStateOnlyWhenTheScaleChanges();

private:
    // Members are destroyed in reverse order, so the controller goes before the view and clock it
    // was built on, and the clock outlives everything that holds it.
    struct Run
    {
        VirtualClock clock;
        ViewTest test{u"tst_iconzoom"_qs};
        std::unique_ptr<IconZoomWheelController> controller;
        // Filled by the onZoom lambda installed in startRun, one entry per zoom step in the order
        // they came.
        QList<double> steps;
    };
    // Returns null after logging the QML errors when ZoomPage.qml fails to load, so each caller
    // must QVERIFY the result before using it.
    std::unique_ptr<Run> startRun();
};

void TestIconZoom::stepOfOneEvent_data()
{
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QList<double>>("steps");
    QTest::addColumn<double>("written"); // the scale written under ceiling 1.6, or none
    // An angle delta of 120 is one classic notch, giving a step of 0.05; 1.0 + 0.05 is under the
    // 1.6 ceiling, so 1.05 is written.
    QTest::newRow("one notch forward") << QPoint(0, 120) << QPoint() << 1.0 << QList<double>{0.05} << 1.05;
    // The step is still reported, but 0.75 is the floor here, so clamping leaves the scale where
    // it was and scaleAfterStep yields nothing.
    QTest::newRow("one notch back at the floor") << QPoint(0, -120) << QPoint() << 0.75 << QList<double>{-0.05} << none;
    // A nonzero pixel delta wins over the angle delta: 10 pixels give 0.02, which is 0.002 per
    // pixel.
    QTest::newRow("precise 10") << QPoint(0, 120) << QPoint(0, 10) << 1.0 << QList<double>{0.02} << 1.02;
    // 2 pixels give 0.004, and 1.0 + 0.004 rounds back to 1.0, so the step is reported but nothing
    // is written.
    QTest::newRow("precise 2 rounds back to where it was")
        << QPoint(0, 24) << QPoint(0, 2) << 1.0 << QList<double>{0.004} << none;
    // The larger pixel component decides the axis: |-25| beats |3|, giving -25 × 0.002 = -0.05 and
    // 1.2 - 0.05 = 1.15.
    QTest::newRow("precise horizontal swipe") << QPoint(-120, 0) << QPoint(-25, 3) << 1.2 << QList<double>{-0.05}
                                              << 1.15;
    QTest::newRow("notched horizontal") << QPoint(120, 0) << QPoint() << 1.0 << QList<double>{0.05} << 1.05;
    // With equal magnitudes the vertical -120 is taken, so the step is -0.05.
    QTest::newRow("tie picks vertical") << QPoint(120, -120) << QPoint() << 1.0 << QList<double>{-0.05} << 0.95;
    QTest::newRow("precise tie picks vertical") << QPoint() << QPoint(10, -10) << 1.0 << QList<double>{-0.02}
                                                << 0.98;
    // The event is taken by the filter, which is why wheelsSeen stays 0, yet it yields no step.
    QTest::newRow("zero is swallowed and does nothing") << QPoint(0, 0) << QPoint() << 1.0 << QList<double>{} << none;
    // 240 is reported as two steps of 0.05 rather than one of 0.1, so the scale goes 1.0, 1.05,
    // 1.1.
    QTest::newRow("two notches at once") << QPoint(0, 240) << QPoint() << 1.0 << QList<double>{0.05, 0.05} << 1.1;
}

void TestIconZoom::stepOfOneEvent()
{
    QFETCH(QPoint, angle);
    QFETCH(QPoint, pixel);
    QFETCH(double, scale);
    QFETCH(QList<double>, steps);
    QFETCH(double, written);
    auto run = startRun();
    QVERIFY(run);
    // The centre of gridArea puts the event inside the controller's hit area.
    const QPointF inside = ViewTest::centreOf(run->test.item(u"gridArea"_qs));
    run->test.wheel(inside, angle, pixel, Qt::ControlModifier);
    QCOMPARE(run->steps.size(), steps.size());
    for (int i = 0; i < steps.size(); ++i)
        QVERIFY2(qAbs(run->steps.at(i) - steps.at(i)) < 1e-12, qPrintable(QString::number(run->steps.at(i))));
    // What the main window writes: the scale plus each step, clamped, only when it changes.
    double s = scale;
    bool wrote = false;
    for (double step : std::as_const(run->steps)) {
        // Applies each step to the running scale with ceiling 1.6; a write counts only when
        // scaleAfterStep returns a value.
        if (const auto next = IconZoomWheelController::scaleAfterStep(s, step, 1.6)) {
            s = *next;
            wrote = true;
        }
    }
    QCOMPARE(wrote ? s : none, written);
    // Every row is Ctrl over the grid, so the filter takes the event even when it yields no step,
    // and nothing reaches the items.
    QCOMPARE(run->test.root()->property("wheelsSeen").toInt(), 0);
}

void TestIconZoom::notchCounting_data()
{
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<QList<int>>("gapsMs"); // before each event but the first
    QTest::addColumn<QList<int>>("notches");
    // Each 120 is a whole notch, so each event reports one notch with its sign.
    QTest::newRow("classic wheel") << QList<int>{120, 120, -120} << QList<int>{50, 50} << QList<int>{1, 1, -1};
    // The eighth 15, 8 ms after the one before, brings the sum to 120 and the first notch.
    QTest::newRow("high resolution: 8 x 15 is one notch") << QList<int>{15, 15, 15, 15, 15, 15, 15, 15}
                                                          << QList<int>{8, 8, 8, 8, 8, 8, 8}
                                                          << QList<int>{0, 0, 0, 0, 0, 0, 0, 1};
    // 251 ms is over the quarter second, so the first 60 is dropped and the sum never reaches 120.
    QTest::newRow("remainder dropped after a quarter second")
        << QList<int>{60, 60} << QList<int>{251} << QList<int>{0, 0};
    // A gap of exactly 250 ms still keeps the remainder, so 60 + 60 makes a notch.
    QTest::newRow("remainder kept within a quarter second") << QList<int>{60, 60} << QList<int>{250}
                                                            << QList<int>{0, 1};
    // The -60 drops the 90 going the other way; -60 + -60 then makes one notch back.
    QTest::newRow("remainder dropped when the direction turns")
        << QList<int>{90, -60, -60} << QList<int>{10, 10} << QList<int>{0, 0, -1};
    // 100 + 100 is one notch with 80 left, and 80 + 40 makes the next.
    QTest::newRow("leftover carries into the next notch") << QList<int>{100, 100, 40} << QList<int>{10, 10}
                                                          << QList<int>{0, 1, 1};
}

void TestIconZoom::notchCounting()
{
    QFETCH(QList<int>, deltas);
    QFETCH(QList<int>, gapsMs);
    QFETCH(QList<int>, notches);
    WheelNotches counter;
    MonotonicInstant now{};
    QList<int> got;
    for (int i = 0; i < deltas.size(); ++i) {
        // gapsMs holds one entry fewer than deltas, hence the i - 1.
        if (i > 0)
            now += std::chrono::milliseconds(gapsMs.at(i - 1));
        got.append(counter.add(deltas.at(i), now));
    }
    QCOMPARE(got, notches);
}

void TestIconZoom::filterOnTheWindow_data()
{
    QTest::addColumn<QString>("where");
    // Stored as an int and turned back into Qt::KeyboardModifiers when the wheel is sent.
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("covered");
    QTest::addColumn<bool>("zooms");
    QTest::newRow("Ctrl over the grid") << u"gridArea"_qs << int(Qt::ControlModifier) << false << true;
    // An added Shift does not stop the zoom, while Alt alone does not start one.
    QTest::newRow("Ctrl+Shift over the grid") << u"gridArea"_qs << int(Qt::ControlModifier | Qt::ShiftModifier)
                                              << false << true;
    QTest::newRow("Ctrl outside the grid") << u"outside"_qs << int(Qt::ControlModifier) << false << false;
    QTest::newRow("no Ctrl over the grid") << u"gridArea"_qs << int(Qt::NoModifier) << false << false;
    QTest::newRow("Alt over the grid") << u"gridArea"_qs << int(Qt::AltModifier) << false << false;
    // setOverlayShown(true) makes the filter pass even a Ctrl wheel over the grid on to the items.
    QTest::newRow("Ctrl while a sheet covers the grid") << u"gridArea"_qs << int(Qt::ControlModifier) << true
                                                        << false;
}

void TestIconZoom::filterOnTheWindow()
{
    QFETCH(QString, where);
    QFETCH(int, modifiers);
    QFETCH(bool, covered);
    QFETCH(bool, zooms);
    auto run = startRun();
    QVERIFY(run);
    run->controller->setOverlayShown(covered);
    const QPointF pos = ViewTest::centreOf(run->test.item(where));
    run->test.wheel(pos, QPoint(0, 120), QPoint(), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(run->steps.size(), zooms ? 1 : 0);
    // What is not zoomed reaches the items unchanged.
    const int seen = run->test.root()->property("wheelsSeen").toInt();
    // The test expects wheelsSeen to rise only for events over gridArea that were not zoomed; an
    // event over outside leaves it at 0.
    QCOMPARE(seen, !zooms && where == u"gridArea"_qs ? 1 : 0);
}

void TestIconZoom::startAndStopAreIdempotent()
{
    auto run = startRun();
    QVERIFY(run);
    run->controller->start(); // running already: nothing more is installed
    const QPointF inside = ViewTest::centreOf(run->test.item(u"gridArea"_qs));
    run->test.wheel(inside, QPoint(0, 120), QPoint(), Qt::ControlModifier);
    // One step from one event shows that the second start added no second filter.
    QCOMPARE(run->steps.size(), 1);
    run->controller->stop();
    // A second stop on a stopped controller must do nothing.
    run->controller->stop();
    QVERIFY(!run->controller->isRunning());
    run->test.wheel(inside, QPoint(0, 120), QPoint(), Qt::ControlModifier);
    QCOMPARE(run->steps.size(), 1);
    // After stop the Ctrl wheel gives no step and reaches the items.
    QCOMPARE(run->test.root()->property("wheelsSeen").toInt(), 1);
    run->controller->start();
    run->test.wheel(inside, QPoint(0, 120), QPoint(), Qt::ControlModifier);
    // start after stop installs the filter again.
    QCOMPARE(run->steps.size(), 2);
}

void TestIconZoom::filterGoesWithItsController()
{
    auto run = startRun();
    QVERIFY(run);
    const QPointF inside = ViewTest::centreOf(run->test.item(u"gridArea"_qs));
    run->controller.reset(); // released while running
    run->test.wheel(inside, QPoint(0, 120), QPoint(), Qt::ControlModifier);
    QCOMPARE(run->steps.size(), 0);
    // No step and the event reaching the items show that destroying the controller took its filter
    // off the window.
    QCOMPARE(run->test.root()->property("wheelsSeen").toInt(), 1);
}

void TestIconZoom::noHitAreaPassesEverythingOn()
{
    auto run = startRun();
    QVERIFY(run);
    // With no hit area nothing is inside it, so even Ctrl over the grid is passed on.
    run->controller->setHitArea(nullptr);
    run->test.wheel(ViewTest::centreOf(run->test.item(u"gridArea"_qs)), QPoint(0, 120), QPoint(), Qt::ControlModifier);
    QCOMPARE(run->steps.size(), 0);
    QCOMPARE(run->test.root()->property("wheelsSeen").toInt(), 1);
}

void TestIconZoom::zoomWritesTheStateOnlyWhenTheScaleChanges()
{
    auto run = startRun();
    QVERIFY(run);
    AppStateFixture f;
    AppState &state = f.start();
    // A ceiling of 1.1 lets the third notch hit the limit after two writes.
    state.gridZoomCeiling = 1.1;
    // From here the controller's zoom writes go into this AppState.
    run->controller->zoomState(state);
    int writes = 0;
    connect(&state, &AppState::gridIconScaleChanged, this, [&] { ++writes; });
    const QPointF inside = ViewTest::centreOf(run->test.item(u"gridArea"_qs));
    run->test.wheel(inside, QPoint(0, 120), QPoint(), Qt::ControlModifier);
    // One notch from a start of 1.0 gives 1.05.
    QCOMPARE(state.gridIconScale(), 1.05);
    run->test.wheel(inside, QPoint(0, 120), QPoint(), Qt::ControlModifier);
    run->test.wheel(inside, QPoint(0, 120), QPoint(), Qt::ControlModifier);
    QCOMPARE(state.gridIconScale(), 1.1);
    // The third notch is clamped at 1.1, leaves the scale unchanged, and so emits no third change.
    QCOMPARE(writes, 2);
    // A touchpad's small deltas are each rounded away: no zoom at all.
    for (int i = 0; i < 5; ++i)
        run->test.wheel(inside, QPoint(0, -12), QPoint(0, -2), Qt::ControlModifier);
    // Each -2 pixel event gives -0.004, and 1.1 - 0.004 rounds back to 1.1 every time because each
    // event is rounded on its own.
    QCOMPARE(state.gridIconScale(), 1.1);
    QCOMPARE(writes, 2);
}

std::unique_ptr<TestIconZoom::Run> TestIconZoom::startRun()
{
    auto run = std::make_unique<Run>();
    // The QML directory macro is joined with the u"" literal at compile time to make the file
    // path.
    if (!run->test.loadFile(TARNWICK_TEST_QML_DIR u"/ZoomPage.qml"_qs)) {
        qWarning("%s", qPrintable(run->test.errors()));
        return nullptr;
    }
    // The controller keeps the view and clock it is given, which is why Run owns all three and
    // orders them as it does.
    run->controller = std::make_unique<IconZoomWheelController>(*run->test.view(), run->clock);
    run->controller->setHitArea(run->test.item(u"gridArea"_qs));
    // Run is on the heap, so this raw pointer stays valid when the unique_ptr is moved out to the
    // caller.
    Run *r = run.get();
    run->controller->onZoom = [r](double step) { r->steps.append(step); };
    // Started last, once the hit area and onZoom are set, so the very first wheel event is
    // filtered.
    run->controller->start();
    return run;
}

QTEST_MAIN(TestIconZoom)
#include "tst_iconzoom.moc"
