/*
 * Drives PagedGridController and VerticalGridController directly through their size, show and
 * hide, drag, gesture and knob slots. A FakeGridHost supplies the apps, search, selection and
 * group state and records what the controllers write back: columns, zoom ceilings, custom and
 * group orders, and add-sheet requests. A VirtualClock lets each test step timed behaviour such as
 * edge flips and auto-scroll deterministically with advanceBy. The Paged and Vertical fixtures
 * build a grid already sized and shown, and their cell helpers return a tile's centre in grid
 * coordinates for aiming drags.
 */
#include "fakegridhost.h"
#include "pagedgridcontroller.h"
#include "verticalgridcontroller.h"

#include "applists.h"
#include "fake/virtualclock.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using AppLists::idsOf;

// Both grids' gesture machines and reactions, driven through their controllers over a host in memory and the
// virtual clock.
class TestGridControllers : public QObject
{
    Q_OBJECT

    static QList<AppInfo> apps(int n)
    {
        QList<AppInfo> result;
        for (int i = 0; i < n; ++i)
            result.append(AppLists::app(u"app%1"_qs.arg(i, 2, 10, QChar(u'0')), u"应用%1"_qs.arg(i)));
        return result;
    }

    // A paged grid of 1000 x 620: pages of 1000 x 600 with 7 x 4 tiles of 110 x 114, spaced 25 and 40, padding 40 and
    // 8. Cell (column, row) starts at (40 + 135 column, 8 + 154 row).
    struct Paged
    {
        VirtualClock clock;
        FakeGridHost host;
        std::unique_ptr<PagedGridController> grid;

        explicit Paged(int n, bool group = false)
        {
            host.apps = apps(n);
            host.groupSelected = group;
            // The same virtual clock serves both clock parameters, so a single advanceBy moves
            // every timed behaviour of the paged grid.
            grid = std::make_unique<PagedGridController>(host, clock, clock);
            grid->setWidth(1000);
            grid->setHeight(620);
            // Passing no Quick window means there is no first frame to wait for, so all pages are
            // built at once.
            grid->shown(nullptr);
        }
        // This is the tile's centre: the cell origin plus half the 110 × 114 tile. For example,
        // cell(2, 0) is (40 + 270 + 55, 8 + 57) = (365, 65).
        static QPointF cell(int column, int row) { return {40 + 135.0 * column + 55, 8 + 154.0 * row + 57}; }
        // The translation is always measured from the press point, so each call describes the
        // whole drag so far, not one step of it.
        void drag(QPointF press, QPointF to) { grid->dragChanged(press, to, to - press); }
        void settle()
        {
            // One second of virtual time passes and queued events run before the next gesture in
            // the same test starts.
            clock.advanceBy(1s);
            QCoreApplication::processEvents();
        }
    };

    // The vertical grid at width 1000: 7 columns of 110 spaced 25, left margin 40, rows of 114 spaced 24 from y 24.
    struct Vertical
    {
        VirtualClock clock;
        FakeGridHost host;
        std::unique_ptr<VerticalGridController> grid;

        explicit Vertical(int n, bool group = false)
        {
            host.apps = apps(n);
            host.groupSelected = group;
            grid = std::make_unique<VerticalGridController>(host, clock);
            grid->setWidth(1000);
            grid->shown();
            // The scroll view applies what it is asked for.
            QObject::connect(grid.get(), &VerticalGridController::scrollRequested, grid.get(), [this](double y) {
                // The content and container heights are kept as they are; only the offset changes.
                const auto m = grid->scrollMetrics();
                grid->setScrollMetrics(y, m.contentHeight, m.containerHeight, 500);
            });
            // The view starts at the top with a 500-point viewport.
            grid->setScrollMetrics(0, grid->contentHeight(), 500, 500);
        }
        // The row pitch is 138, the 114 tile plus the 24 spacing.
        static QPointF cell(int column, int row) { return {40 + 135.0 * column + 55, 24 + 138.0 * row + 57}; }
    };

private Q_SLOTS:
    void pagedLayoutAndWrites()
    {
        Paged p(60);
        // Seven columns fit exactly: 2 × 40 + 7 × 110 + 6 × 25 = 1000. Four rows take 2 × 8 + 4 ×
        // 114 + 3 × 40 = 592, within the 600-point page.
        QCOMPARE(p.grid->columns(), 7);
        QCOMPARE(p.grid->rows(), 4);
        QCOMPARE(p.grid->perPage(), 28);
        // With 28 tiles to a page, 60 apps need 3 pages.
        QCOMPARE(p.grid->pageCount(), 3);
        QCOMPARE(p.grid->zoomCeiling(), 1.13);
        QCOMPARE(p.host.writtenColumns, QList<int>({7}));
        QCOMPARE(p.host.writtenCeilings, QList<double>({1.13}));
        QCOMPARE(p.grid->pager()->pageWidth(), 1000.0);
        QCOMPARE(p.grid->pager()->pageCount(), 3);

        // Narrower: the columns and the ceiling are written through, the page count follows.
        p.grid->setWidth(800);
        // Six columns would need 80 + 660 + 125 = 865 points, more than 800, so five fit. That
        // makes 20 to a page, and 60 apps still fill 3 pages.
        QCOMPARE(p.grid->columns(), 5);
        QCOMPARE(p.host.writtenColumns, QList<int>({7, 5}));
        QCOMPARE(p.grid->pageCount(), 3);
        QCOMPARE(p.grid->pager()->pageWidth(), 800.0);
    }

    // A grid's first frame is made with the current page's tiles alone; the pages beside it are built once the
    // window has drawn that frame, or at once where there is no frame to wait for.
    void pagesBesideTheCurrentOneFollowTheFirstFrame_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("a Qt Quick window") << u"quick"_qs;
        QTest::newRow("hidden before its first frame") << u"hidden"_qs;
        QTest::newRow("no Qt Quick window") << u"none"_qs;
    }
    void pagesBesideTheCurrentOneFollowTheFirstFrame()
    {
        QFETCH(QString, window);
        VirtualClock clock;
        FakeGridHost host;
        host.apps = apps(100); // 28 to a page
        PagedGridController grid(host, clock, clock);
        grid.setWidth(1000);
        grid.setHeight(620);
        QQuickWindow quick;
        grid.shown(window == u"none"_qs ? nullptr : &quick);
        if (window == u"none"_qs) {
            // 84 is three pages' worth of 28 tiles.
            QCOMPARE(grid.tiles()->windowSize(), 84);
            return;
        }
        QCOMPARE(grid.tiles()->windowSize(), 28);
        // Hiding before the first frame arrives means that frame builds nothing; the window stays
        // at one page.
        if (window == u"hidden"_qs)
            grid.hidden();
        Q_EMIT quick.frameSwapped();
        QCoreApplication::processEvents();
        QCOMPARE(grid.tiles()->windowSize(), window == u"hidden"_qs ? 28 : 84);
        // Later frames change nothing; a showing after a hiding waits for its own first frame.
        Q_EMIT quick.frameSwapped();
        QCoreApplication::processEvents();
        QCOMPARE(grid.tiles()->windowSize(), window == u"hidden"_qs ? 28 : 84);
        if (window == u"hidden"_qs) {
            grid.shown(&quick);
            Q_EMIT quick.frameSwapped();
            QCoreApplication::processEvents();
            QCOMPARE(grid.tiles()->windowSize(), 84);
        }
    }

    void pagedPanStarts_data()
    {
        QTest::addColumn<int>("apps");
        QTest::addColumn<bool>("group");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QPointF>("press");
        QTest::addColumn<bool>("pans");
        QTest::newRow("empty space") << 60 << false << QString() << false << QPointF(10, 300) << true;
        QTest::newRow("gap between tiles") << 60 << false << QString() << false << QPointF(40 + 110 + 10, 50) << true;
        // Ten apps fill row 0 and columns 0 to 2 of row 1, so cell (5, 1) holds no tile.
        QTest::newRow("an empty slot") << 10 << false << QString() << false << Paged::cell(5, 1) << true;
        // In a group the add tile takes the slot after the tenth app, cell (3, 1).
        QTest::newRow("the add tile") << 10 << true << QString() << false << Paged::cell(3, 1) << true;
        QTest::newRow("a tile while searching") << 60 << false << u"微"_qs << false << Paged::cell(0, 0) << true;
        QTest::newRow("a tile in the hidden view") << 60 << false << QString() << true << Paged::cell(0, 0) << true;
        QTest::newRow("a tile reorders") << 60 << false << QString() << false << Paged::cell(0, 0) << false;
    }
    void pagedPanStarts()
    {
        QFETCH(int, apps);
        QFETCH(bool, group);
        QFETCH(QString, search);
        QFETCH(bool, hidden);
        QFETCH(QPointF, press);
        QFETCH(bool, pans);
        Paged p(apps, group);
        p.host.search = search;
        p.host.hidden = hidden;
        p.drag(press, press + QPointF(-300, 0));
        QCOMPARE(p.grid->drag()->isPanning(), pans);
        QCOMPARE(p.grid->drag()->draggingID().has_value(), !pans);
        if (pans)
            QCOMPARE(p.grid->pager()->offsetX(), p.grid->pageCount() > 1 ? 300.0 : 300 * 0.35);
    }

    void pagedPanEndsOnThePredictedPage()
    {
        Paged p(60);
        const QPointF press(10, 300);
        p.drag(press, press + QPointF(-300, 0));
        // 300 points dragged; at 1200 points per second a quarter second more makes 600: the next page.
        p.grid->dragEnded(QPointF(-300, 0), QPointF(-1200, 0));
        p.grid->gestureEnded();
        QVERIFY(!p.grid->drag()->isPanning());
        QCOMPARE(p.grid->pager()->currentPage(), 1);

        // Slowly, the same distance stays.
        p.settle();
        p.drag(press, press + QPointF(-300, 0));
        // With zero velocity, 300 of a 1000-point page is not enough to move on, so the grid stays
        // on page 1, where the first pan left it.
        p.grid->dragEnded(QPointF(-300, 0), QPointF(0, 0));
        QCOMPARE(p.grid->pager()->currentPage(), 1);
    }

    void cancelledPanReturnsToTheNearestPage()
    {
        Paged p(60);
        const QPointF press(10, 300);
        // 700 points is past half a page, so a cancel snaps to page 1 at offset 1000.
        p.drag(press, press + QPointF(-700, 0));
        p.grid->gestureEnded();
        QVERIFY(!p.grid->drag()->isPanning());
        QCOMPARE(p.grid->pager()->offsetX(), 1000.0);
    }

    void reorderCommitsTheNewOrder()
    {
        Paged p(10);
        const QPointF press = Paged::cell(0, 0);
        // Ten points from a tile are already enough to pick it up rather than start a pan.
        p.drag(press, press + QPointF(10, 0));
        QCOMPARE(p.grid->drag()->draggingIDText(), u"app00"_qs);
        // Aiming at cell (2, 0) puts app00 third in the preview.
        p.drag(press, Paged::cell(2, 0));
        QCOMPARE(p.grid->drag()->previewOrder().value_or(QStringList()).mid(0, 3),
                 AppLists::ids(u"app01 app02 app00"_qs));
        QCoreApplication::processEvents();
        QCOMPARE(p.grid->apps()->bundleIDAt(2), u"app00"_qs); // the tiles show the preview
        p.grid->dragEnded({}, {});
        p.grid->gestureEnded();
        QCOMPARE(p.host.customOrders.size(), 1);
        QCOMPARE(idsOf(p.host.customOrders.first()).mid(0, 3), AppLists::ids(u"app01 app02 app00"_qs));
        QVERIFY(!p.grid->drag()->draggingID());
    }

    void reorderInAGroupCommitsTheGroupOrder()
    {
        Paged p(10, true);
        // Within a group the commit goes to groupOrders as a plain id list, and the custom order
        // is left untouched.
        p.drag(Paged::cell(1, 0), Paged::cell(0, 0));
        p.grid->dragEnded({}, {});
        QCOMPARE(p.host.groupOrders.size(), 1);
        QCOMPARE(p.host.groupOrders.first().mid(0, 2), AppLists::ids(u"app01 app00"_qs));
        QVERIFY(p.host.customOrders.isEmpty());
    }

    void cancelledReorderCommitsItsPreview()
    {
        Paged p(10);
        p.drag(Paged::cell(0, 0), Paged::cell(3, 0));
        p.grid->gestureEnded(); // no normal end: a sheet took the grab
        // In the paged grid a gesture that ends without dragEnded still commits the preview. The
        // vertical grid discards it instead.
        QCOMPARE(p.host.customOrders.size(), 1);
        QCOMPARE(idsOf(p.host.customOrders.first()).mid(0, 4), AppLists::ids(u"app01 app02 app03 app00"_qs));
    }

    void edgeFlipsWhileATileIsHeldAtTheSide()
    {
        Paged p(80);
        const QPointF press = Paged::cell(0, 0);
        // x 980 lies at the right edge of the 1000-point grid, so a flip towards the next page is
        // armed.
        p.drag(press, QPointF(980, 200));
        QCOMPARE(p.grid->edgeFlip().direction(), 1);
        // Each flip waits 550 ms: nothing happens at 549 ms, one page turns at 550 ms and another
        // at 1.10 s.
        p.clock.advanceBy(549ms);
        QCOMPARE(p.grid->pager()->currentPage(), 0);
        p.clock.advanceBy(1ms);
        QCOMPARE(p.grid->pager()->currentPage(), 1);
        p.clock.advanceBy(550ms); // 1.10 s
        QCOMPARE(p.grid->pager()->currentPage(), 2);
        // The settle redid the preview on the page now shown: the tile would land on the third page.
        p.clock.advanceBy(600ms);
        const QStringList order = p.grid->drag()->previewOrder().value_or(QStringList());
        // Index 56 is the first slot of the third page (2 × 28).
        QVERIFY(order.indexOf(u"app00"_qs) >= 56);
        p.grid->dragEnded({}, {});
        // Ending the drag clears any flip still waiting.
        QVERIFY(!p.grid->edgeFlip().isPending());
        QCOMPARE(p.host.customOrders.size(), 1);
    }

    void leavingOrReversingCancelsTheFlip()
    {
        Paged p(80);
        const QPointF press = Paged::cell(0, 0);
        p.drag(press, QPointF(980, 200));
        p.clock.advanceBy(300ms);
        // Moving back to x 500 leaves the edge, so the armed flip never fires even after a full
        // second.
        p.drag(press, QPointF(500, 200));
        p.clock.advanceBy(1s);
        QCOMPARE(p.grid->pager()->currentPage(), 0);

        p.drag(press, QPointF(980, 200));
        p.clock.advanceBy(300ms);
        // The left edge at x 10 arms direction −1, but from page 0 there is no page to turn to.
        p.drag(press, QPointF(10, 200)); // reversed: towards page -1, nothing to flip to
        p.clock.advanceBy(300ms);
        QCOMPARE(p.grid->pager()->currentPage(), 0);
        QCOMPARE(p.grid->edgeFlip().direction(), -1);
    }

    void selectionAndSearchMoveThePage()
    {
        Paged p(80);
        p.host.selected = u"app60"_qs;
        Q_EMIT p.host.selectedAppIDChanged();
        // app60 is at index 60, and 60 ÷ 28 puts it on page 2. An unknown id leaves the page where
        // it is.
        QCOMPARE(p.grid->pager()->currentPage(), 2);
        p.host.selected = u"nothing"_qs;
        Q_EMIT p.host.selectedAppIDChanged();
        QCOMPARE(p.grid->pager()->currentPage(), 2);
        Q_EMIT p.host.pagerResetRequested();
        QCOMPARE(p.grid->pager()->currentPage(), 0);
    }

    void resizingKeepsThePage()
    {
        Paged p(80);
        p.grid->pager()->snap(2, 0);
        p.grid->setWidth(1200);
        QCOMPARE(p.grid->pager()->currentPage(), 2);
        // The offset follows the new width: page 2 × 1200 = 2400.
        QCOMPARE(p.grid->pager()->offsetX(), 2400.0);
    }

    void zeroSizeIgnoresDrags()
    {
        Paged p(10);
        p.grid->setWidth(0);
        p.grid->setHeight(0);
        // At zero size the layout falls back to 5 columns, 2 rows and a 1.6 ceiling, and drags
        // start neither a pan nor a reorder.
        QCOMPARE(p.grid->columns(), 5);
        QCOMPARE(p.grid->rows(), 2);
        QCOMPARE(p.grid->zoomCeiling(), 1.6);
        p.drag(QPointF(10, 10), QPointF(300, 10));
        QVERIFY(!p.grid->drag()->isPanning());
        QVERIFY(!p.grid->drag()->draggingID());
    }

    void pagedEmptyStates()
    {
        Paged p(0);
        QVERIFY(p.grid->hasEmptyState());
        QCOMPARE(p.grid->emptyTitle(), u"此分组还没有应用"_qs);
        // While the first scan is not done there is no empty state, even with no apps.
        p.host.scanDone = false;
        Q_EMIT p.host.initialScanDoneChanged();
        QVERIFY(!p.grid->hasEmptyState());
        p.host.scanDone = true;
        p.host.search = u"xyz"_qs;
        Q_EMIT p.host.appsChanged();
        QCoreApplication::processEvents();
        QCOMPARE(p.grid->emptyTitle(), u"没有匹配的应用"_qs);
        p.host.apps = apps(1);
        Q_EMIT p.host.appsChanged();
        QCoreApplication::processEvents();
        QVERIFY(!p.grid->hasEmptyState());
    }

    void emptyGroupStillShowsTheAddTile()
    {
        Paged p(0, true);
        // An empty group still counts one page so the add tile has somewhere to show.
        QVERIFY(p.grid->showAddTile());
        QCOMPARE(p.grid->pageCount(), 1);
        QCOMPARE(p.grid->emptyDescription(), u"点击「+」批量添加应用，或在应用图标上右键移入分组"_qs);
        p.grid->addTileTapped();
        QCOMPARE(p.host.addSheetRequests, 1);
    }

    void verticalDragsThatDoNothing_data()
    {
        QTest::addColumn<bool>("group");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QPointF>("press");
        QTest::newRow("between tiles") << false << QString() << false << QPointF(40 + 110 + 10, 80);
        QTest::newRow("on the add tile") << true << QString() << false << Vertical::cell(3, 1);
        QTest::newRow("while searching") << false << u"a"_qs << false << Vertical::cell(0, 0);
        QTest::newRow("in the hidden view") << false << QString() << true << Vertical::cell(0, 0);
    }
    void verticalDragsThatDoNothing()
    {
        QFETCH(bool, group);
        QFETCH(QString, search);
        QFETCH(bool, hidden);
        QFETCH(QPointF, press);
        Vertical v(10, group);
        v.host.search = search;
        v.host.hidden = hidden;
        Q_EMIT v.host.appsChanged();
        QCoreApplication::processEvents();
        v.grid->dragChanged(press, press + QPointF(200, 0));
        QVERIFY(!v.grid->drag()->draggingID());
        v.grid->dragEnded();
        QVERIFY(v.host.customOrders.isEmpty());
    }

    void verticalEndCommitsCancelDiscards()
    {
        Vertical v(10);
        v.grid->dragChanged(Vertical::cell(0, 0), Vertical::cell(2, 0));
        // Ending the gesture without dragEnded clears both the dragged id and the preview and
        // commits nothing.
        v.grid->gestureEnded();
        QVERIFY(!v.grid->drag()->draggingID());
        QVERIFY(!v.grid->drag()->previewOrder());
        QVERIFY(v.host.customOrders.isEmpty());

        v.grid->dragChanged(Vertical::cell(0, 0), Vertical::cell(2, 0));
        v.grid->dragEnded();
        v.grid->gestureEnded();
        QCOMPARE(v.host.customOrders.size(), 1);
        QCOMPARE(idsOf(v.host.customOrders.first()).mid(0, 3), AppLists::ids(u"app01 app02 app00"_qs));
    }

    void verticalAutoScrollCarriesThePreview()
    {
        Vertical v(70); // 10 rows: content 24 + 10 x 138 = 1404 + 24 - 24
        const double content = v.grid->contentHeight();
        // The content height is the 24-point top and bottom margins plus 10 rows of 114 and 9 gaps
        // of 24, which comes to 1404.
        QCOMPARE(content, 48 + 10 * 114 + 9 * 24.0);
        // y 480 lies near the bottom of the 500-point viewport, so auto-scroll runs downwards.
        v.grid->dragChanged(Vertical::cell(0, 0), QPointF(300, 480));
        QCOMPARE(v.grid->autoScroll().direction(), 1);
        v.clock.advanceBy(VerticalAutoScroll::tick * 3);
        // Three ticks scroll 21 points, 7 per tick. The held pointer moves by the same amount,
        // from 480 to 501, so it stays over the same content.
        QCOMPARE(v.grid->scrollMetrics().offset, 21.0);
        QCOMPARE(v.grid->drag()->pointer(), QPointF(300, 501));
        // Held on: the whole way to the end, and no further.
        v.clock.advanceBy(10s);
        // Scrolling stops at the last offset, 1404 − 500 = 904, and the timer stops with it.
        QCOMPARE(v.grid->scrollMetrics().offset, content - 500);
        QVERIFY(!v.grid->autoScroll().isPending());
        v.grid->dragEnded();
        QVERIFY(!v.grid->autoScroll().isPending());
        QCOMPARE(v.host.customOrders.size(), 1);
        QVERIFY(idsOf(v.host.customOrders.first()).indexOf(u"app00"_qs) > 40);
    }

    void verticalScrollbar()
    {
        Vertical v(70);
        v.grid->setScrollMetrics(0, 2000, 500, 500);
        QVERIFY(v.grid->knobVisible());
        // A knob travel of 370.5 maps onto the 1500-point scroll range (2000 − 500), so dragging
        // it 185.25 is halfway and asks for 750.
        QCOMPARE(v.grid->knobHeight(), 123.5);
        QSignalSpy scrolled(v.grid.get(), &VerticalGridController::scrollRequested);
        v.grid->knobDragChanged(185.25);
        QCOMPARE(scrolled.last().first().toDouble(), 750.0);
        // Measured from the start, not from where the knob now is.
        v.grid->knobDragChanged(370.5 + 100);
        QCOMPARE(scrolled.last().first().toDouble(), 1500.0);
        v.grid->knobDragEnded();
        // After knobDragEnded, a new drag counts from the offset reached, 1500, so −370.5 brings
        // it back to 0.
        v.grid->knobDragChanged(-370.5);
        QCOMPARE(scrolled.last().first().toDouble(), 1500.0 - 1500);
        // With content just 0.5 taller than the container, the knob is hidden.
        v.grid->setScrollMetrics(0, 500.5, 500, 500);
        QVERIFY(!v.grid->knobVisible());
    }

    void verticalSelectionScrollsIntoView()
    {
        Vertical v(70);
        QSignalSpy scrolled(v.grid.get(), &VerticalGridController::scrollRequested);
        v.host.selected = u"app35"_qs; // row 5: 24 + 5 x 138 = 714 to 828
        Q_EMIT v.host.selectedAppIDChanged();
        QCOMPARE(scrolled.size(), 1);
        // The view scrolls only far enough for the row's bottom, 828, to meet the viewport's
        // bottom, which gives 828 − 500.
        QCOMPARE(v.grid->scrollMetrics().offset, 828 - 500.0);
        v.host.selected = u"app00"_qs;
        Q_EMIT v.host.selectedAppIDChanged();
        // Going up, the offset lands on the row's top, 24.
        QCOMPARE(v.grid->scrollMetrics().offset, 24.0);
        v.host.selected = u"app07"_qs; // visible already
        Q_EMIT v.host.selectedAppIDChanged();
        // app07 is in row 1, from 162 to 276, already inside the viewport, so no new request is
        // sent.
        QCOMPARE(scrolled.size(), 2);
    }

    // The main view makes both grids and shows one: a grid makes its list when it is first shown, and a hidden one
    // keeps it without following the host.
    void aGridMakesItsListWhenShown()
    {
        VirtualClock clock;
        FakeGridHost host;
        host.apps = apps(40);
        PagedGridController paged(host, clock, clock);
        VerticalGridController vertical(host, clock);
        paged.hidden();
        vertical.hidden();
        QCoreApplication::processEvents();
        // Neither grid has been shown yet, so neither has built its list.
        QCOMPARE(paged.apps()->count(), 0);
        QCOMPARE(vertical.apps()->count(), 0);
        paged.setWidth(1000);
        paged.setHeight(620);
        paged.shown(nullptr);
        QCOMPARE(paged.apps()->count(), 40);
        // 40 apps at 28 to a page need 2 pages.
        QCOMPARE(paged.pageCount(), 2);
        QCOMPARE(vertical.apps()->count(), 0);
        paged.hidden();
        vertical.shown();
        QCOMPARE(vertical.apps()->count(), 40);
    }

    void verticalLayoutBeforeTheWidth()
    {
        FakeGridHost host;
        host.scale = 1.4;
        VirtualClock clock;
        VerticalGridController grid(host, clock);
        // Before any width is set, the layout at host scale 1.4 already gives 5 columns, a pitch
        // of 140 and an icon scale of 1.0.
        QCOMPARE(grid.columns(), 5);
        QCOMPARE(grid.columnPitch(), 140.0);
        QCOMPARE(grid.iconScale(), 1.0);
    }
};

QTEST_MAIN(TestGridControllers)
#include "tst_gridcontrollers.moc"
