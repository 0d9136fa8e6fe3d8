/*
 * Tests ShownAppsSlice, a window given by a first position and a size over a refreshed
 * ShownAppsModel. Each test refreshes the model, builds the slice on it and sets a window. It then
 * changes the apps, the pins or the window and checks the signals, the shown ids, the parked count
 * and which rows kept their app. Rows for apps that leave are parked behind the count() visible
 * rows, so rowCount is count plus parkedCount. Apps that arrive take parked or freed rows before
 * any row is inserted.
 */
#include "shownappsslice.h"

#include "applists.h"

#include <QAbstractItemModelTester>
#include <QPoint>
#include <QSignalSpy>
#include <QTest>

using AppLists::app;
using AppLists::ids;

// A window onto the shown apps: rows follow the source and the window, keep their identity while their app stays,
// and are handed from apps that left to apps that came before anything is made anew.
class TestShownAppsSlice : public QObject
{
    Q_OBJECT

    struct World
    {
        QList<AppInfo> apps;
        QStringList pinned;
    };

    // Supplies only apps and isPinned, since the slice tests need no selection, launching or fetch
    // counting.
    static ShownAppsModel::Source sourceOf(World &w)
    {
        ShownAppsModel::Source s;
        s.apps = [&w] { return w.apps; };
        s.isPinned = [&w](const QString &id) { return w.pinned.contains(id); };
        return s;
    }

    static QList<AppInfo> appsOf(const QString &spaced)
    {
        QList<AppInfo> result;
        for (const QString &id : ids(spaced))
            result.append(app(id, u"应用 "_qs + id));
        return result;
    }

    // For rowsInserted and rowsRemoved, arguments 1 and 2 are the first and last rows, so (parent,
    // 2, 3) counts 2. For dataChanged, those arguments are an index and a role list, and toInt
    // gives 0 for both. Each such signal therefore counts as one, which is what the changed column
    // expects.
    static int rowsIn(const QSignalSpy &spy)
    {
        int rows = 0;
        for (const QList<QVariant> &args : spy)
            rows += args.at(2).toInt() - args.at(1).toInt() + 1;
        return rows;
    }

private Q_SLOTS:
    // Each row gives the list and window before and after, the pins after, and the ids expected on
    // show. It also gives how many moves there are, how many rows are inserted and removed, how
    // many dataChanged signals arrive, which ids must keep their rows, and how many rows are left
    // parked.
    void follows_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QPoint>("window"); // first, size
        QTest::addColumn<QString>("after");
        QTest::addColumn<QPoint>("windowAfter");
        QTest::addColumn<QString>("pinned");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("moved");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("changed"); // dataChanged signals
        QTest::addColumn<QString>("keptIdentity");
        QTest::addColumn<int>("parked"); // rows kept hidden after the change

        const QString six = u"a b c d e f"_qs;
        // Rows that leave are parked (kept, hidden) and taken again by apps that come: tiles are made and deleted
        // only beyond that.
        QTest::newRow("nothing changed") << six << QPoint(0, 4) << six << QPoint(0, 4) << "" << "a b c d" << 0 << 0
                                         << 0 << 0 << "a b c d" << 0;
        // c and d move up from rows 2–3 to rows 0–1 in one move, and the rows that showed a and b
        // are handed to e and f, so nothing is inserted or removed.
        QTest::newRow("a page on: one page leaves and is handed to the one that comes")
            << six << QPoint(0, 4) << six << QPoint(2, 4) << "" << "c d e f" << 1 << 0 << 0 << 3 << "c d" << 0;
        // From c d e f back to a b c d, c and d keep their rows, two rows are inserted for a and
        // b, and e's and f's rows are parked instead of removed.
        QTest::newRow("a page back: two rows made, two parked") << six << QPoint(2, 4) << six << QPoint(0, 4) << ""
                                                               << "a b c d" << 0 << 2 << 0 << 1 << "c d" << 2;
        QTest::newRow("a jump: every row handed on in place")
            << six << QPoint(0, 3) << six << QPoint(3, 3) << "" << "d e f" << 0 << 0 << 0 << 3 << "" << 0;
        QTest::newRow("a new search: rows handed on in place")
            << u"a b c d"_qs << QPoint(0, 4) << u"w x y z"_qs << QPoint(0, 4) << "" << "w x y z" << 0 << 0 << 0 << 4
            << "" << 0;
        QTest::newRow("a narrower search keeps what stays and parks the rest")
            << six << QPoint(0, 4) << u"b d x"_qs << QPoint(0, 4) << "" << "b d x" << 2 << 0 << 0 << 5 << "b d" << 1;
        QTest::newRow("a wider search")
            << u"b d"_qs << QPoint(0, 4) << six << QPoint(0, 4) << "" << "a b c d" << 0 << 2 << 0 << 2 << "b d" << 0;
        QTest::newRow("a preview step is one move")
            << u"a b c d"_qs << QPoint(0, 4) << u"b c a d"_qs << QPoint(0, 4) << "" << "b c a d" << 1 << 0 << 0 << 3
            << "a b c d" << 0;
        // x takes a new row at the front, a and b keep theirs, and d drops out of a three-row
        // window into the parked rows.
        QTest::newRow("an app in front pushes the last one out")
            << u"a b c d"_qs << QPoint(0, 3) << u"x a b c d"_qs << QPoint(0, 3) << "" << "x a b" << 0 << 1 << 0 << 3
            << "a b" << 1;
        QTest::newRow("an app before the window moves it along")
            << six << QPoint(2, 2) << u"x a b c d e f"_qs << QPoint(2, 2) << "" << "b c" << 0 << 1 << 0 << 2 << "c"
            << 1;
        QTest::newRow("a pin changes one row in place")
            << u"a b c"_qs << QPoint(0, 3) << u"a b c"_qs << QPoint(0, 3) << "b" << "a b c" << 0 << 0 << 0 << 1
            << "a b c" << 0;
        // A window starting at 4 over two apps shows nothing, so both rows are parked.
        QTest::newRow("the window past the end is empty")
            << u"a b"_qs << QPoint(0, 3) << u"a b"_qs << QPoint(4, 3) << "" << "" << 0 << 0 << 0 << 1 << "" << 2;
        QTest::newRow("a smaller window")
            << six << QPoint(0, 4) << six << QPoint(0, 2) << "" << "a b" << 0 << 0 << 0 << 1 << "a b" << 2;
        // All four shown rows are parked; that is within the window's size of 4.
        QTest::newRow("nothing shown any more")
            << six << QPoint(0, 4) << u""_qs << QPoint(0, 4) << "" << "" << 0 << 0 << 0 << 1 << "" << 4;
    }
    void follows()
    {
        QFETCH(QString, before);
        QFETCH(QPoint, window);
        QFETCH(QString, after);
        QFETCH(QPoint, windowAfter);
        QFETCH(QString, pinned);
        QFETCH(QString, shown);
        QFETCH(int, moved);
        QFETCH(int, inserted);
        QFETCH(int, removed);
        QFETCH(int, changed);
        QFETCH(QString, keptIdentity);
        QFETCH(int, parked);

        World w;
        w.apps = appsOf(before);
        // The model is filled before the slice exists, so the slice starts from a full model and
        // only setWindow decides what it shows.
        ShownAppsModel model(sourceOf(w));
        model.refresh();
        ShownAppsSlice slice(model);
        QAbstractItemModelTester tester(&slice, QAbstractItemModelTester::FailureReportingMode::QtTest);
        slice.setWindow(window.x(), window.y());
        QList<QPersistentModelIndex> kept;
        // Persistent indexes are taken before the change, so afterwards they show where each kept
        // app's row went.
        for (int row = 0; row < slice.count(); ++row) {
            if (ids(keptIdentity).contains(slice.bundleIDs().at(row)))
                kept.append(slice.index(row));
        }

        // The spies start after the setup, so they count only the change below.
        QSignalSpy movedSpy(&slice, &QAbstractItemModel::rowsMoved);
        QSignalSpy insertedSpy(&slice, &QAbstractItemModel::rowsInserted);
        QSignalSpy removedSpy(&slice, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changedSpy(&slice, &QAbstractItemModel::dataChanged);
        QSignalSpy resetSpy(&slice, &QAbstractItemModel::modelReset);
        w.apps = appsOf(after);
        w.pinned = ids(pinned);
        // The refresh and the window change both happen before the checks, so the expected counts
        // cover the two together.
        model.refresh();
        slice.setWindow(windowAfter.x(), windowAfter.y());

        QCOMPARE(slice.bundleIDs(), ids(shown));
        QCOMPARE(movedSpy.size(), moved);
        QCOMPARE(rowsIn(insertedSpy), inserted);
        QCOMPARE(rowsIn(removedSpy), removed);
        QCOMPARE(rowsIn(changedSpy), changed);
        // No case may fall back to a reset.
        QCOMPARE(resetSpy.size(), 0);
        QCOMPARE(slice.parkedCount(), parked);
        // Parked rows always sit after the visible ones, which the ParkedRole loop below checks
        // row by row.
        QCOMPARE(slice.rowCount(), slice.count() + parked);
        for (int row = 0; row < slice.rowCount(); ++row)
            QCOMPARE(slice.index(row).data(ShownAppsSlice::ParkedRole).toBool(), row >= slice.count());
        // A row whose app stayed is still that app's row.
        QCOMPARE(int(kept.size()), int(ids(keptIdentity).size()));
        for (const QPersistentModelIndex &index : std::as_const(kept))
            QVERIFY(ids(keptIdentity).contains(index.data(ShownAppsModel::BundleIdRole).toString()));
        // Every row says where its app stands in the source, with the source's roles.
        for (int row = 0; row < slice.count(); ++row) {
            const QModelIndex index = slice.index(row);
            // PositionRole is the app's row in the model, so it equals the window's first position
            // plus the slice row. The other roles must match the model's own data at that row.
            const int position = index.data(ShownAppsSlice::PositionRole).toInt();
            QCOMPARE(position, windowAfter.x() + row);
            QCOMPARE(index.data(ShownAppsModel::BundleIdRole), model.index(position).data(ShownAppsModel::BundleIdRole));
            QCOMPARE(index.data(ShownAppsModel::NameRole), model.index(position).data(ShownAppsModel::NameRole));
            QCOMPARE(index.data(ShownAppsModel::PinnedRole).toBool(), w.pinned.contains(slice.bundleIDs().at(row)));
        }
    }

    // A search and its Backspace hand the rows back and forth: no tile is made or deleted, and the apps that were
    // shown before come back in their own rows.
    void aSearchAndItsBackspaceMakeAndDeleteNothing()
    {
        World w;
        const QString all = u"a b c d e f g h"_qs;
        w.apps = appsOf(all);
        ShownAppsModel model(sourceOf(w));
        model.refresh();
        ShownAppsSlice slice(model);
        QAbstractItemModelTester tester(&slice, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The window covers all eight apps, so narrowing to c and f parks six rows, and widening
        // back must reuse exactly those rows.
        slice.setWindow(0, 8);
        QSignalSpy inserted(&slice, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&slice, &QAbstractItemModel::rowsRemoved);

        w.apps = appsOf(u"c f"_qs);
        model.refresh();
        QCOMPARE(slice.bundleIDs(), ids(u"c f"_qs));
        QCOMPARE(slice.parkedCount(), 6);
        w.apps = appsOf(all);
        model.refresh();
        QCOMPARE(slice.bundleIDs(), ids(all));
        QCOMPARE(slice.parkedCount(), 0);
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(removed.size(), 0);
        for (int row = 0; row < slice.count(); ++row) {
            QCOMPARE(slice.index(row).data(ShownAppsSlice::PositionRole).toInt(), row);
            QCOMPARE(slice.index(row).data(ShownAppsModel::NameRole).toString(), u"应用 "_qs + ids(all).at(row));
            QVERIFY(!slice.index(row).data(ShownAppsSlice::ParkedRole).toBool());
        }
    }

    // At most a window's worth of rows stays parked; the longest parked go.
    void parkedRowsAreBoundedByTheWindow()
    {
        // Emptying the list parks all six rows. Shrinking the window to 2 then removes the four
        // parked longest, leaving two rows, all parked.
        World w;
        w.apps = appsOf(u"a b c d e f"_qs);
        ShownAppsModel model(sourceOf(w));
        model.refresh();
        ShownAppsSlice slice(model);
        QAbstractItemModelTester tester(&slice, QAbstractItemModelTester::FailureReportingMode::QtTest);
        slice.setWindow(0, 6);
        w.apps = {};
        model.refresh();
        QCOMPARE(slice.count(), 0);
        QCOMPARE(slice.parkedCount(), 6);
        QSignalSpy removed(&slice, &QAbstractItemModel::rowsRemoved);
        slice.setWindow(0, 2);
        QCOMPARE(slice.parkedCount(), 2);
        QCOMPARE(rowsIn(removed), 4);
        QCOMPARE(slice.rowCount(), 2);
    }

    void followsEachRecomputationOfItsSource()
    {
        // The slice is built on an empty model. The window starts at 1 with size 5, so over a b c
        // it shows b c, clipped at the end. Nothing shows until the scheduled refresh runs in the
        // event loop, and then countChanged fires once. The role names include the slice's
        // position and the model's bundleID.
        World w;
        w.apps = appsOf(u"a b c"_qs);
        ShownAppsModel model(sourceOf(w));
        ShownAppsSlice slice(model);
        slice.setWindow(1, 5);
        QSignalSpy count(&slice, &ShownAppsSlice::countChanged);
        model.scheduleRefresh();
        QCOMPARE(slice.count(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(slice.bundleIDs(), ids(u"b c"_qs));
        QCOMPARE(count.size(), 1);
        QCOMPARE(slice.roleNames().value(ShownAppsSlice::PositionRole), QByteArray("position"));
        QCOMPARE(slice.roleNames().value(ShownAppsModel::BundleIdRole), QByteArray("bundleID"));
    }
};

QTEST_GUILESS_MAIN(TestShownAppsSlice)
#include "tst_shownappsslice.moc"
