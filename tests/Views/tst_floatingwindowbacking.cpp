#include "floatingwindowbacking.h"
#include "floatingwindowsetup.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// What lies behind a floating window's rounded surface: clear where the screen composites; where it does not, the
// surface's colour, cut to the surface's shape and following it, decided anew at every showing.
class TestFloatingWindowBacking : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void shape_data();
    void shape();
    void followsTheScreenAtEveryShowing();
};

namespace {

// A setup whose screen composites or not as the test says.
class SwitchableSetup : public FloatingWindowSetup
{
public:
    bool composites = true;
    mutable int asked = 0;
    [[nodiscard]] bool composited(const QWindow &) const override
    {
        ++asked;
        return composites;
    }
};

bool covers(const QRegion &region, int x, int y)
{
    return region.contains(QPoint(x, y));
}

} // namespace

void TestFloatingWindowBacking::shape_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("radius");
    QTest::addColumn<QList<QPoint>>("inside");
    QTest::addColumn<QList<QPoint>>("outside");
    QTest::addColumn<int>("area");

    // The toast's capsule: 36 high, its ends half circles.
    QTest::newRow("capsule") << QRect(50, 12, 200, 36) << 18
                             << QList<QPoint>{{150, 12}, {150, 47}, {50, 30}, {249, 30}, {60, 15}}
                             << QList<QPoint>{{50, 12}, {249, 12}, {50, 47}, {249, 47}, {49, 30}, {250, 30}, {150, 11}}
                             << -1;
    // The timer panel's card: corners of 16 on a 264-wide window.
    QTest::newRow("rounded card") << QRect(0, 0, 264, 120) << 16
                                  << QList<QPoint>{{16, 0}, {0, 16}, {263, 60}, {132, 119}, {6, 6}}
                                  << QList<QPoint>{{0, 0}, {263, 0}, {0, 119}, {263, 119}, {1, 2}}
                                  << -1;
    QTest::newRow("no radius: the rectangle") << QRect(5, 5, 10, 20) << 0 << QList<QPoint>{{5, 5}, {14, 24}}
                                              << QList<QPoint>{{4, 5}, {15, 5}} << 200;
    // A radius larger than half the shorter side makes a capsule, not a broken shape.
    QTest::newRow("radius held to half the side") << QRect(0, 0, 100, 20) << 40
                                                  << QList<QPoint>{{50, 0}, {0, 10}, {99, 10}}
                                                  << QList<QPoint>{{0, 0}, {99, 19}} << -1;
    QTest::newRow("empty rectangle") << QRect(10, 10, 0, 30) << 8 << QList<QPoint>{} << QList<QPoint>{{10, 10}} << 0;
}

void TestFloatingWindowBacking::shape()
{
    QFETCH(QRect, rect);
    QFETCH(int, radius);
    QFETCH(QList<QPoint>, inside);
    QFETCH(QList<QPoint>, outside);
    QFETCH(int, area);
    const QRegion region = FloatingWindowBacking::shape(rect, radius);
    for (const QPoint &p : inside)
        QVERIFY2(covers(region, p.x(), p.y()), qPrintable(u"(%1, %2) is left out"_qs.arg(p.x()).arg(p.y())));
    for (const QPoint &p : outside)
        QVERIFY2(!covers(region, p.x(), p.y()), qPrintable(u"(%1, %2) is covered"_qs.arg(p.x()).arg(p.y())));
    QVERIFY(rect.contains(region.boundingRect()) || region.isEmpty());
    if (!region.isEmpty())
        QCOMPARE(region.boundingRect(), rect);
    if (area >= 0) {
        int covered = 0;
        for (const QRect &r : region)
            covered += r.width() * r.height();
        QCOMPARE(covered, area);
    }
}

void TestFloatingWindowBacking::followsTheScreenAtEveryShowing()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
Window {
    width: 300; height: 60
    color: "transparent"
    property Item surface: capsule
    Rectangle { id: capsule; x: 50; y: 12; width: 200; height: 36; radius: 18; color: "#ECECEC" }
})",
                      QUrl());
    std::unique_ptr<QObject> made(component.create());
    auto *window = qobject_cast<QQuickWindow *>(made.get());
    QVERIFY2(window, qPrintable(component.errorString()));
    auto *surface = window->property("surface").value<QQuickItem *>();
    QVERIFY(surface);
    SwitchableSetup setup;
    setup.prepare(*window, true);
    auto *backing = new FloatingWindowBacking(*window, *surface, setup);

    QQuickItem *plate = backing->plate();
    QVERIFY(plate);
    // The window stays clear in every case: its drawing surface keeps its alpha channel.
    const auto verifyClear = [&] {
        QVERIFY(!backing->isOpaque());
        QVERIFY(!plate->isVisible());
        QVERIFY(window->mask().isEmpty());
        QCOMPARE(window->color(), QColor(Qt::transparent));
    };
    const auto verifyOpaque = [&](const QRect &rect, int radius) {
        QVERIFY(backing->isOpaque());
        QVERIFY(plate->isVisible());
        QCOMPARE(plate->mapRectToScene(QRectF(0, 0, plate->width(), plate->height())).toRect(), rect);
        QVERIFY(plate->z() < surface->z());
        QCOMPARE(window->mask(), FloatingWindowBacking::shape(rect, radius));
        QCOMPARE(window->color(), QColor(Qt::transparent));
    };

    // A compositing screen: clear, no plate, no mask.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(setup.asked, 1);
    verifyClear();
    window->hide();

    // The compositing manager went: the next showing has the plate under the capsule and is cut to it.
    setup.composites = false;
    window->show();
    QCOMPARE(setup.asked, 2);
    verifyOpaque(QRect(50, 12, 200, 36), 18);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QImage image = window->grabWindow();
    // Where the capsule's edge is smoothed, the plate's grey lies under it: no pixel there is clear.
    QCOMPARE(qAlpha(image.pixel(QPoint(52, 30) * image.devicePixelRatio())), 255);
    QCOMPARE(QColor(image.pixel(QPoint(150, 30) * image.devicePixelRatio())), QColor(0xEC, 0xEC, 0xEC));

    // A longer message widens the capsule: plate and mask follow while the window shows.
    surface->setX(20);
    surface->setWidth(260);
    verifyOpaque(QRect(20, 12, 260, 36), 18);
    surface->setProperty("radius", 10);
    verifyOpaque(QRect(20, 12, 260, 36), 10);

    // It came back: clear again from the next showing, and the surface no longer moves anything.
    window->hide();
    setup.composites = true;
    window->show();
    QCOMPARE(setup.asked, 3);
    verifyClear();
    surface->setWidth(100);
    verifyClear();
}

QTEST_MAIN(TestFloatingWindowBacking)
#include "tst_floatingwindowbacking.moc"
