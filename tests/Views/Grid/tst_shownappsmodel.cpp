/*
 * Tests ListDiff::steps and ShownAppsModel. Each model test fills a World with apps, pins, a
 * selection, launched ids and a fetch counter. sourceOf turns that World into a
 * ShownAppsModel::Source whose lambdas read it by reference, so a test changes the World and then
 * calls refresh to make the model re-read it. refresh applies at once, while scheduleRefresh
 * leaves the work to the next event-loop turn. QAbstractItemModelTester checks the model's
 * consistency throughout, and signal spies count which notices each change produced.
 */
#include "listdiff.h"
#include "shownappsmodel.h"

#include "applists.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using AppLists::app;
using AppLists::ids;

// The shown-apps model: rows follow the source by moves, inserts and removes, once per event-loop turn.
class TestShownAppsModel : public QObject
{
    Q_OBJECT

    static QStringList applied(QStringList list, const QList<ListDiff::Step> &steps)
    {
        // Replays the steps in order on a copy, so each step's indices refer to the list as the
        // earlier steps left it. For example, "a b c d" to "b c d a" is one Move from 0 to 3, and
        // QList::move(0, 3) yields b c d a.
        for (const ListDiff::Step &s : steps) {
            switch (s.kind) {
            case ListDiff::Step::Kind::Remove:
                list.removeAt(s.from);
                break;
            case ListDiff::Step::Kind::Insert:
                list.insert(s.to, s.id);
                break;
            case ListDiff::Step::Kind::Move:
                list.move(s.from, s.to);
                break;
            }
        }
        return list;
    }

    struct World
    {
        QList<AppInfo> apps;
        QStringList pinned;
        std::optional<QString> selected;
        QList<QString> launched;
        // Counts calls to the apps lambda, which lets a test see how many recomputations actually
        // ran.
        int asked = 0;
    };

    // The lambdas capture w by reference, so the World must outlive the model, and edits to it
    // show up only at the next refresh; iconSource is left unset here.
    static ShownAppsModel::Source sourceOf(World &w)
    {
        ShownAppsModel::Source s;
        s.apps = [&w] {
            ++w.asked;
            return w.apps;
        };
        s.isPinned = [&w](const QString &id) { return w.pinned.contains(id); };
        s.selectedID = [&w] { return w.selected; };
        s.launch = [&w](const AppInfo &a) { w.launched.append(a.bundleID); };
        return s;
    }

    // Keeps duplicates and order as given; each app is named "应用 " followed by its id.
    static QList<AppInfo> appsOf(const QString &spaced)
    {
        QList<AppInfo> result;
        for (const QString &id : ids(spaced))
            result.append(app(id, u"应用 "_qs + id));
        return result;
    }

private Q_SLOTS:
    // moves counts Move steps and total counts every step. In "mixed", c and d are removed and x
    // is inserted, which is three steps. Of the survivors a b e f, only two can keep their order
    // in f x b a e, so two moves are needed, making five in all.
    void steps_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("moves");
        QTest::addColumn<int>("total");
        QTest::newRow("unchanged") << "a b c d" << "a b c d" << 0 << 0;
        QTest::newRow("one preview step down is one move") << "a b c d e" << "b c d a e" << 1 << 1;
        QTest::newRow("one preview step up is one move") << "a b c d e" << "a e b c d" << 1 << 1;
        QTest::newRow("first to the end") << "a b c d" << "b c d a" << 1 << 1;
        QTest::newRow("reversed") << "a b c d" << "d c b a" << 3 << 3;
        QTest::newRow("filtered") << "a b c d e" << "b d" << 0 << 3;
        QTest::newRow("filter cleared") << "b d" << "a b c d e" << 0 << 3;
        QTest::newRow("everything replaced") << "a b" << "c d" << 0 << 4;
        QTest::newRow("mixed") << "a b c d e f" << "f x b a e" << 2 << 5;
        QTest::newRow("from empty") << "" << "a b" << 0 << 2;
        QTest::newRow("to empty") << "a b" << "" << 0 << 2;
    }
    void steps()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, moves);
        QFETCH(int, total);
        const auto s = ListDiff::steps(ids(from), ids(to));
        QCOMPARE(applied(ids(from), s), ids(to));
        QCOMPARE(int(std::count_if(s.begin(), s.end(),
                                   [](const ListDiff::Step &x) { return x.kind == ListDiff::Step::Kind::Move; })),
                 moves);
        QCOMPARE(int(s.size()), total);
        // Within a limit the steps are the same; one below their number there are none.
        QCOMPARE(ListDiff::steps(ids(from), ids(to), total), std::optional(s));
        // The limit check runs only when there are steps, because total - 1 would be negative for
        // the unchanged row.
        if (total > 0)
            QCOMPARE(ListDiff::steps(ids(from), ids(to), total - 1), std::nullopt);
    }

    // The first refresh fills five rows and emits countChanged once. A reorder then emits one
    // rowsMoved and no reset, and the count stays at 5, so no new countChanged. The last list
    // drops b, d and e and adds x, so a lands on row 2 and the count changes a second time.
    void rowsFollowTheSourceAndKeepTheirIdentity()
    {
        World w;
        w.apps = appsOf(u"a b c d e"_qs);
        ShownAppsModel model(sourceOf(w));
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy count(&model, &ShownAppsModel::countChanged);
        model.refresh();
        QCOMPARE(model.count(), 5);
        QCOMPARE(count.size(), 1);
        // A persistent index follows its row through moves and removals, which is how the test
        // proves the row kept its identity.
        const QPersistentModelIndex a(model.index(0));

        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        w.apps = appsOf(u"b c d a e"_qs);
        model.refresh();
        QCOMPARE(moved.size(), 1);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(a.row(), 3);
        QCOMPARE(model.data(a, ShownAppsModel::BundleIdRole).toString(), u"a"_qs);
        QCOMPARE(count.size(), 1);

        w.apps = appsOf(u"x c a"_qs);
        model.refresh();
        QCOMPARE(model.apps(), w.apps);
        QCOMPARE(a.row(), 2);
        QCOMPARE(count.size(), 2);
    }

    // Sixty apps narrowed to two is expected to give one modelReset and no rowsRemoved, unlike the
    // small changes in the test above.
    void aNewSearchResetsTheRows()
    {
        World w;
        QStringList many;
        for (int i = 0; i < 60; ++i)
            many.append(u"a%1"_qs.arg(i));
        w.apps = appsOf(many.join(u' '));
        ShownAppsModel model(sourceOf(w));
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.refresh();
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        w.apps = appsOf(u"a3 a40"_qs);
        model.refresh();
        QCOMPARE(reset.size(), 1);
        QCOMPARE(removed.size(), 0);
        QCOMPARE(model.apps(), w.apps);
    }

    // Pinning b and selecting c are expected to give exactly two dataChanged notices without
    // moving any row. The repeated refresh with the same World must emit none.
    void flagsChangeInPlace()
    {
        World w;
        w.apps = appsOf(u"a b c"_qs);
        ShownAppsModel model(sourceOf(w));
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.refresh();
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        w.pinned = {u"b"_qs};
        w.selected = u"c"_qs;
        model.refresh();
        QCOMPARE(changed.size(), 2);
        QVERIFY(model.data(model.index(1), ShownAppsModel::PinnedRole).toBool());
        QVERIFY(model.data(model.index(2), ShownAppsModel::SelectedRole).toBool());
        QVERIFY(!model.data(model.index(0), ShownAppsModel::SelectedRole).toBool());
        model.refresh();
        QCOMPARE(changed.size(), 2); // nothing changed, nothing told
    }

    // Icon sources are built once per app: a search that narrows and widens again builds none anew, while an app
    // that moved (another path, same identifier) gets a fresh one, also when it comes back from outside the list.
    void iconSourcesAreBuiltOncePerApp()
    {
        World w;
        QStringList built;
        ShownAppsModel::Source source = sourceOf(w);
        // Records every id whose icon is built, so built shows which apps got a fresh icon source
        // and in what order.
        source.iconSource = [&built](const AppInfo &a) {
            built.append(a.bundleID);
            return u"icon:"_qs + a.path();
        };
        w.apps = appsOf(u"a b c"_qs);
        ShownAppsModel model(source);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.refresh();
        QCOMPARE(built, ids(u"a b c"_qs));
        w.apps = appsOf(u"b"_qs);
        model.refresh();
        w.apps = appsOf(u"a b c"_qs);
        model.refresh();
        // Narrowing to b and widening back builds nothing, so a's and c's icon sources outlived
        // the refresh in which their rows left.
        QCOMPARE(built, ids(u"a b c"_qs));

        w.apps = appsOf(u"b"_qs);
        model.refresh();
        QList<AppInfo> moved = appsOf(u"a b c"_qs);
        // Only a's path changes while its id stays, so exactly one more build is expected, for a;
        // c keeps the icon source built from its old path.
        moved[0].url = QUrl::fromLocalFile(u"/opt/apps/a.desktop"_qs);
        w.apps = moved;
        model.refresh();
        QCOMPARE(built, ids(u"a b c a"_qs));
        QCOMPARE(model.data(model.index(0), ShownAppsModel::IconSourceRole).toString(),
                 u"icon:/opt/apps/a.desktop"_qs);
        QCOMPARE(model.data(model.index(2), ShownAppsModel::IconSourceRole).toString(), u"icon:"_qs + moved[2].path());
    }

    // Three scheduled refreshes fetch nothing until the event loop runs, and then they fetch once.
    void manyNoticesOneRecomputation()
    {
        World w;
        w.apps = appsOf(u"a b"_qs);
        ShownAppsModel model(sourceOf(w));
        model.scheduleRefresh();
        model.scheduleRefresh();
        model.scheduleRefresh();
        QCOMPARE(w.asked, 0);
        QCoreApplication::processEvents();
        QCOMPARE(w.asked, 1);
        QCOMPARE(model.count(), 2);
    }

    // "a b a" gives two rows, so a repeated id is shown only once.
    void duplicatesShowOnce()
    {
        World w;
        w.apps = appsOf(u"a b a"_qs);
        ShownAppsModel model(sourceOf(w));
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.refresh();
        QCOMPARE(model.count(), 2);
    }

    // Row 1 launches b. Row 2 is past the end and -1 is negative, so neither launches anything.
    void activateLaunchesTheRowsApp()
    {
        World w;
        w.apps = appsOf(u"a b"_qs);
        ShownAppsModel model(sourceOf(w));
        model.refresh();
        model.activate(1);
        model.activate(2);
        model.activate(-1);
        QCOMPARE(w.launched, QList<QString>({u"b"_qs}));
    }
};

// Builds a main with a QCoreApplication, which processEvents needs; the moc include supplies the
// Q_OBJECT code.
QTEST_GUILESS_MAIN(TestShownAppsModel)
#include "tst_shownappsmodel.moc"
