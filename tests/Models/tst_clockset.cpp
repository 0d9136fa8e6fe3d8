/*
 * Checks ClockSet::movedEnd against a table. Each row gives the end of a grant or a block, the
 * time the clock is set to from a shown 17:33, and the end expected after the change.
 */
#include "clockset.h"

#include <QTest>

using ClockSet::EndKind;

namespace {

// Minutes after 17:00 on one day, as instants.
Instant at(double minutes)
{
    // Rows and expectations all go through this one helper, so the compared instants share one
    // base. For example, 19.5 adds 1170 seconds to it.
    return Instants::fromSecondsSince1970(1772470800.0 + minutes * 60);
}

} // namespace

// The clock shows 17:33 and is set to `after`; an end at `end` becomes `moved`.
class TestClockSet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void movedEnd_data();
    void movedEnd();
};

void TestClockSet::movedEnd_data()
{
    QTest::addColumn<EndKind>("kind");
    QTest::addColumn<double>("end");
    QTest::addColumn<double>("after");
    QTest::addColumn<double>("moved");
    // Setting back from 33 to 19.5 takes 13.5 minutes off, so 34 becomes 20.5. In the block row
    // below, the clock moves forward by 17, so 40 becomes 57.
    QTest::newRow("a grant, set back: back by the set's size") << EndKind::grant << 34.0 << 19.5 << 20.5;
    QTest::newRow("a grant, set forward: kept") << EndKind::grant << 34.0 << 50.0 << 34.0;
    QTest::newRow("a block, set forward: forward by the set's size") << EndKind::block << 40.0 << 50.0 << 57.0;
    QTest::newRow("a block, set back: kept") << EndKind::block << 40.0 << 19.5 << 40.0;
    QTest::newRow("a grant ending half a minute after the time shown, set back half an hour")
        << EndKind::grant << 33.5 << 3.0 << 3.5;
    QTest::newRow("a grant over at the time shown, set back: over at the new time") << EndKind::grant << 33.0 << 20.0
                                                                                    << 20.0;
    // Moved back 13 minutes, an end of 32 would be 19. The row expects 20, the new time, instead.
    QTest::newRow("a block over, set back: over at the new time") << EndKind::block << 32.0 << 20.0 << 20.0;
    QTest::newRow("a block over, set back past its end: kept") << EndKind::block << 10.0 << 20.0 << 10.0;
    QTest::newRow("a block over, set forward: kept") << EndKind::block << 32.0 << 50.0 << 32.0;
    QTest::newRow("a grant over, set forward: kept") << EndKind::grant << 30.0 << 50.0 << 30.0;
}

void TestClockSet::movedEnd()
{
    QFETCH(EndKind, kind);
    QFETCH(double, end);
    QFETCH(double, after);
    QFETCH(double, moved);
    QCOMPARE(ClockSet::movedEnd(at(end), kind, at(33), at(after)), at(moved));
}

QTEST_GUILESS_MAIN(TestClockSet)
#include "tst_clockset.moc"
