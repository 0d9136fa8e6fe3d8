/*
 * Checks GridDragState, which tracks one tile drag. startReorder records the start order and the
 * dragged identifier, updatePreview turns a content point into a previewed order, and commit or
 * discard ends the drag. The tests feed it points from a fixed three-by-two paged geometry built
 * here, so each expected order can be traced by slot index. Helpers build apps whose names are
 * their upper-cased identifiers and print the preview as space-separated identifiers or none.
 * Spies and logs check which of draggingIDChanged and previewOrderChanged fire, how often and in
 * which order.
 */
#include "griddragstate.h"

#include "applists.h"

#include <QSignalSpy>
#include <QTest>

using namespace AppLists;

namespace {

// One pointer update for a drag: where the pointer is, and whether pages were animating at that
// moment, in which case the state object skips the update.
struct Move
{
    QPointF point;
    bool pagesAnimating = false;
};
using Moves = QList<Move>;

// Three columns of 100 × 100 tiles 10 apart, two rows a page, pages 330 wide: slot i sits on page i / 6.
GridDragGeometry grid(int itemCount)
{
    GridDragGeometry g;
    g.columns = 3;
    g.rows = 2;
    g.cellWidth = 100;
    g.cellHeight = 100;
    g.columnSpacing = 10;
    g.rowSpacing = 10;
    g.pageWidth = 330;
    g.itemCount = itemCount;
    return g;
}

// The centre of slot i in content coordinates (x across all pages).
QPointF slot(int i)
{
    // Slot 7, for example, is page 1, place 1: x = 330 + 110 + 50 = 490 and y = 50, the centre of
    // the second tile in the second page's top row.
    const int page = i / 6;
    const int inPage = i % 6;
    return {page * 330.0 + (inPage % 3) * 110.0 + 50, (inPage / 3) * 110.0 + 50};
}

Move to(int i, bool pagesAnimating = false)
{
    return {slot(i), pagesAnimating};
}

// Apps named after their identifiers in upper case, so that name order is identifier order.
QList<AppInfo> apps(const QString &spaced)
{
    QList<AppInfo> list;
    for (const QString &id : ids(spaced))
        list.append(app(id, id.toUpper()));
    return list;
}

QString spaced(const QStringList &list)
{
    return list.join(u' ');
}

QString previewText(const GridDragState &drag)
{
    // A preview that was never written, or was cleared, prints as none, so a data row can expect
    // it as text.
    return drag.previewOrder() ? spaced(*drag.previewOrder()) : u"none"_qs;
}

} // namespace

// Registers the move list with the meta-type system so QTest::addColumn and QFETCH can carry it as
// a data column.
Q_DECLARE_METATYPE(Moves)

class TestGridDragState : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void displayApps()
    {
        GridDragState drag;
        const QList<AppInfo> offered = apps("c a b");
        QCOMPARE(drag.displayApps(offered), offered); // no drag: as offered, not sorted

        // The state object's order moves during the drag; before the first move the grid keeps the order of the
        // start, with an app that appeared meanwhile last.
        QVERIFY(drag.startReorder(apps("a b c d"), 1));
        // Dragging b from a b c d with no move yet keeps the start order a b c d, ignores the
        // offered order, and puts x, absent at the start, after it.
        QCOMPARE(idsOf(drag.displayApps(apps("d c x b a"))), ids("a b c d x"));
        QCOMPARE(drag.previewOrder(), std::nullopt);

        // Slot 3 is the first tile of the second row, so b moves from index 1 to 3 and the preview
        // becomes a c d b.
        drag.updatePreview(slot(3), grid(4));
        QCOMPARE(idsOf(drag.displayApps(apps("d c b a"))), ids("a c d b"));
        // Apps not in the preview go after it in name order, which here is identifier order: y
        // before z, although z is offered first.
        QCOMPARE(idsOf(drag.displayApps(apps("z d y c b a"))), ids("a c d b y z"));

        drag.discard();
        // After discard the list is passed through as offered again, unsorted.
        QCOMPARE(drag.displayApps(apps("d c b a")), apps("d c b a"));
    }

    void startReorder()
    {
        GridDragState drag;
        QSignalSpy changed(&drag, &GridDragState::draggingIDChanged);
        // Index 2 of a two-app list and a negative index are both refused, leave no dragged
        // identifier and emit nothing.
        QVERIFY(!drag.startReorder(apps("a b"), 2));
        QVERIFY(!drag.startReorder(apps("a b"), -1));
        QCOMPARE(drag.draggingID(), std::nullopt);
        QCOMPARE(changed.count(), 0);

        QVERIFY(drag.startReorder(apps("a b c"), 2));
        QCOMPARE(drag.draggingID(), u"c"_qs);
        QCOMPARE(drag.baseOrder(), ids("a b c"));
        QCOMPARE(drag.previewOrder(), std::nullopt);
        // A start announces the dragged identifier once but writes no preview; the preview waits
        // for the first move.
        QCOMPARE(changed.count(), 1);
    }

    void updatePreview_data()
    {
        // writes counts previewOrderChanged emissions over all the moves of a row; expected is the
        // final preview as text.
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("dragged"); // -1: no drag started
        QTest::addColumn<Moves>("moves");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("writes");

        QTest::newRow("onto its own place writes nothing") << "a b c d e" << 1 << Moves{to(1)} << "none" << 0;
        // Slot 4 holds the last of five apps, so a goes to the end.
        QTest::newRow("the first tile to the end") << "a b c d e" << 0 << Moves{to(4)} << "b c d e a" << 1;
        // Slot 5 is a cell of the grid past the five items, and the drop there gives the same
        // order as slot 4.
        QTest::newRow("onto an empty slot: the end") << "a b c d e" << 0 << Moves{to(5)} << "b c d e a" << 1;
        QTest::newRow("the last tile to the front") << "a b c d e" << 4 << Moves{to(0)} << "e a b c d" << 1;
        QTest::newRow("a second move starts from the preview")
            << "a b c d e" << 0 << Moves{to(2), to(3)} << "b c d a e" << 2;
        // The second move targets the slot the preview already shows, so it emits nothing.
        QTest::newRow("the same target again writes once") << "a b c d e" << 0 << Moves{to(2), to(2)} << "b c a d e" << 1;
        // Returning to slot 0 writes the start order as a new preview rather than clearing it,
        // hence two writes and not none.
        QTest::newRow("back to its own place previews the start order")
            << "a b c d e" << 0 << Moves{to(2), to(0)} << "a b c d e" << 2;
        // Slot 7 (x 490) is on the second page; with eight apps it is the last index, so a goes to
        // the end.
        QTest::newRow("onto the second page") << "a b c d e f g h" << 0 << Moves{to(7)} << "b c d e f g h a" << 1;
        QTest::newRow("skipped while pages animate") << "a b c d e" << 0 << Moves{to(4, true)} << "none" << 0;
        // The animating move to slot 4 is ignored, so the preview stays as the move to slot 2 left
        // it.
        QTest::newRow("an animating move keeps the last preview")
            << "a b c d e" << 0 << Moves{to(2), to(4, true)} << "b c a d e" << 1;
        // The same point repeated once the pages settle is applied, giving the order that was
        // skipped before.
        QTest::newRow("the settle's repeat writes it") << "a b c d e" << 0 << Moves{to(4, true), to(4)} << "b c d e a" << 1;
        // Without startReorder an update has nothing to move: no preview, no signal and an empty
        // base order.
        QTest::newRow("no drag: nothing") << "a b c d e" << -1 << Moves{to(4)} << "none" << 0;
    }
    void updatePreview()
    {
        QFETCH(QString, shown);
        QFETCH(int, dragged);
        QFETCH(Moves, moves);
        QFETCH(QString, expected);
        QFETCH(int, writes);

        GridDragState drag;
        const QList<AppInfo> list = apps(shown);
        if (dragged >= 0)
            QVERIFY(drag.startReorder(list, dragged));
        // The spy is made after startReorder so only writes caused by the moves are counted.
        QSignalSpy written(&drag, &GridDragState::previewOrderChanged);
        for (const Move &move : moves)
            drag.updatePreview(move.point, grid(int(list.size())), move.pagesAnimating);
        QCOMPARE(previewText(drag), expected);
        QCOMPARE(written.count(), writes);
        // The base order stays the start order, never the preview, whatever the moves did.
        QCOMPARE(drag.baseOrder(), dragged >= 0 ? ids(shown) : QStringList());
    }

    void commit_data()
    {
        QTest::addColumn<Moves>("moves");
        QTest::addColumn<bool>("groupSelected");
        QTest::addColumn<QList<AppInfo>>("atDrop"); // the grid's list when the tile is dropped
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<AppInfo>>("expectedApps");
        QTest::addColumn<QStringList>("expectedIDs");
        QTest::addColumn<QStringList>("announced");

        using Kind = GridDragCommit::Kind;
        // Every row drags a, index 0, from a b c d e over a five-item grid, so a move to slot 4
        // previews b c d e a.
        const QList<AppInfo> shown = apps("a b c d e");
        const QStringList both{u"draggingID"_qs, u"previewOrder"_qs};
        // A move onto a's own slot writes no preview, so commit hands nothing over and only the
        // cleared dragged identifier is announced.
        QTest::newRow("without a move nothing is handed over")
            << Moves{to(0)} << false << shown << int(Kind::None) << QList<AppInfo>() << QStringList()
            << QStringList{u"draggingID"_qs};
        // Without a selected group the result carries AppInfo values from the drop-time list,
        // arranged in preview order, and no identifiers.
        QTest::newRow("no group: the apps in their new order")
            << Moves{to(4)} << false << apps("b c d e a") << int(Kind::CustomOrder) << apps("b c d e a")
            << QStringList() << both;
        // c is missing from the list at drop, so it is left out and b d e a remain in preview
        // order.
        QTest::newRow("no group: an identifier no longer listed is dropped")
            << Moves{to(4)} << false << apps("a b d e") << int(Kind::CustomOrder) << apps("b d e a") << QStringList()
            << both;
        // A second AppInfo with identifier b placed after the first; only the first b is returned.
        QList<AppInfo> twice = apps("b c d e a");
        twice.insert(3, app(u"b"_qs, u"Another B"_qs));
        QTest::newRow("no group: the first app of an identifier wins")
            << Moves{to(4)} << false << twice << int(Kind::CustomOrder) << apps("b c d e a") << QStringList() << both;
        // With a group the preview identifiers come back unchanged, c included although the
        // drop-time list lacks it, and no AppInfo values.
        QTest::newRow("a group: the preview as it is")
            << Moves{to(4)} << true << apps("a b d e") << int(Kind::GroupOrder) << QList<AppInfo>()
            << ids("b c d e a") << both;
        QTest::newRow("a group without a move: nothing")
            << Moves{} << true << shown << int(Kind::None) << QList<AppInfo>() << QStringList()
            << QStringList{u"draggingID"_qs};
    }
    void commit()
    {
        QFETCH(Moves, moves);
        QFETCH(bool, groupSelected);
        QFETCH(QList<AppInfo>, atDrop);
        QFETCH(int, kind);
        QFETCH(QList<AppInfo>, expectedApps);
        QFETCH(QStringList, expectedIDs);
        QFETCH(QStringList, announced);

        GridDragState drag;
        // The moves run before logging starts, so the log holds only what commit announces.
        QVERIFY(drag.startReorder(apps("a b c d e"), 0));
        for (const Move &move : moves)
            drag.updatePreview(move.point, grid(5), move.pagesAnimating);

        QStringList log;
        connect(&drag, &GridDragState::draggingIDChanged, this, [&] { log.append(u"draggingID"_qs); });
        connect(&drag, &GridDragState::previewOrderChanged, this, [&] { log.append(u"previewOrder"_qs); });
        const GridDragCommit result = drag.commit(groupSelected, atDrop);
        QCOMPARE(int(result.kind), kind);
        QCOMPARE(result.apps, expectedApps);
        QCOMPARE(result.bundleIDs, expectedIDs);
        QCOMPARE(drag.draggingID(), std::nullopt);
        QCOMPARE(drag.previewOrder(), std::nullopt);
        // commit clears the dragged identifier before the preview and announces only what was set.
        QCOMPARE(log, announced);
    }

    void discard()
    {
        GridDragState drag;
        QVERIFY(drag.startReorder(apps("a b c"), 0));
        // Dragging a onto slot 2 previews b c a, so discard has both values to clear.
        drag.updatePreview(slot(2), grid(3));
        QStringList log;
        connect(&drag, &GridDragState::draggingIDChanged, this, [&] { log.append(u"draggingID"_qs); });
        connect(&drag, &GridDragState::previewOrderChanged, this, [&] { log.append(u"previewOrder"_qs); });
        drag.discard();
        QCOMPARE(drag.draggingID(), std::nullopt);
        QCOMPARE(drag.previewOrder(), std::nullopt);
        QCOMPARE(log, (QStringList{u"draggingID"_qs, u"previewOrder"_qs}));
        drag.discard();
        QCOMPARE(log.size(), 2); // idle already: nothing to announce
        QCOMPARE(drag.baseOrder(), ids("a b c")); // kept until the next drag
    }

    // What the views bind to: an empty identifier and a null preview when idle; a pointer that notifies only when
    // it moves.
    void publishedValues()
    {
        GridDragState drag;
        // Idle, draggingID reads as an empty string and previewOrder as an invalid variant, not an
        // empty list.
        QCOMPARE(drag.property("draggingID").toString(), QString());
        QVERIFY(!drag.property("previewOrder").isValid());
        QVERIFY(drag.startReorder(apps("a b c"), 1));
        // b dragged onto slot 0 previews b a c.
        drag.updatePreview(slot(0), grid(3));
        QCOMPARE(drag.property("draggingID").toString(), u"b"_qs);
        QCOMPARE(drag.property("previewOrder").toStringList(), ids("b a c"));

        QSignalSpy moved(&drag, &GridDragState::pointerChanged);
        drag.setPointer({10, 20});
        // Setting the same point again emits no pointerChanged.
        drag.setPointer({10, 20});
        QCOMPARE(moved.count(), 1);
        QCOMPARE(drag.pointer(), QPointF(10, 20));
    }
};

QTEST_GUILESS_MAIN(TestGridDragState)
#include "tst_griddragstate.moc"
