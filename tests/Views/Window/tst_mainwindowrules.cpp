#include "mainkeyrules.h"
#include "mainviewcontroller.h"
#include "mainwindowsizer.h"
#include "supervisionstatustext.h"

#include "applists.h"

#include <chrono>

#include <QTest>

using AppLists::app;

// The launcher window's own rules: its size for the preferred grid, its arrow keys and Return, and the status line.
class TestMainWindowRules : public QObject
{
    Q_OBJECT

    // The window as a window manager keeps it: the content where the sizer puts it, the frame around it, and the
    // frame it tells (none until it tells one). A window shown again is a new native window that has told nothing yet.
    class FakeWindow : public SizingWindow
    {
    public:
        std::optional<QRect> available = QRect(0, 25, 1920, 1055);
        QRect content = QRect(100, 100, 800, 600);
        std::optional<WindowFrames::Frame> told;
        std::optional<QMargins> answer; // to the asking before the first map
        QSize minimum;
        int asked = 0;
        std::chrono::milliseconds waited{0};
        struct Applied
        {
            QRect content;
            bool beforeMap = false;
        };
        QList<Applied> applied;

        std::optional<QRect> availableGeometry() const override { return available; }
        QRect geometry() const override { return content; }
        QSize minimumSize() const override { return minimum; }
        std::optional<WindowFrames::Frame> frame() const override { return told; }
        std::optional<QMargins> askExtents(std::chrono::milliseconds wait) override
        {
            ++asked;
            waited = wait;
            return answer;
        }
        void apply(QRect c, bool beforeMap) override
        {
            applied.append({c, beforeMap});
            content = c;
        }
        // Where the frame stands with the window manager's real extents.
        [[nodiscard]] QRect frameWith(QMargins extents) const { return content.marginsAdded(extents); }
    };

    // One showing of a content whose layout has the given chrome (and the banner's 64 when it shows).
    static void layOut(MainWindowSizer &sizer, const FakeWindow &window, double chrome, bool banner = false)
    {
        const double bannerShare = banner ? 64 : 0;
        const double h = window.content.height();
        sizer.contentLaidOut(h - chrome - bannerShare, h, bannerShare);
    }

private Q_SLOTS:
    void contentSize_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("paged");
        QTest::addColumn<QSizeF>("expected");
        QTest::newRow("7 x 4 paged") << 7 << 4 << true << QSizeF(1030, 100 + 560);
        QTest::newRow("7 x 4 vertical, 4 x rows taller") << 7 << 4 << false << QSizeF(1030, 100 + 576);
        QTest::newRow("5 x 2 paged") << 5 << 2 << true << QSizeF(750, 100 + 44 + 228 + 20);
        QTest::newRow("12 x 8 vertical") << 12 << 8 << false << QSizeF(80 + 1320 + 330, 100 + 48 + 912 + 168);
    }
    void contentSize()
    {
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(bool, paged);
        QFETCH(QSizeF, expected);
        QCOMPARE(MainWindowSizer::contentSize({columns, rows, paged}, 100), expected);
    }

    void place_data()
    {
        QTest::addColumn<QSizeF>("content");
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("position");
        // Available: x 0..1920, y 25..1080; frame margins 2 left and right, 30 on top, 2 below.
        QTest::newRow("fits where it is") << QSizeF(1030, 660) << QRect(100, 100, 800, 600) << QSize(1030, 660)
                                          << QPoint(100, 100);
        QTest::newRow("pushed back from the right") << QSizeF(1030, 660) << QRect(1500, 100, 800, 600)
                                                    << QSize(1030, 660) << QPoint(1920 - 1034, 100);
        QTest::newRow("pushed up from the bottom") << QSizeF(1030, 660) << QRect(100, 900, 800, 600)
                                                   << QSize(1030, 660) << QPoint(100, 1080 - 692);
        QTest::newRow("pulled in from the left and top") << QSizeF(1030, 660) << QRect(-50, 0, 800, 600)
                                                         << QSize(1030, 660) << QPoint(0, 25);
        QTest::newRow("larger than the screen: the frame fills the available area")
            << QSizeF(2500, 1500) << QRect(300, 300, 800, 600) << QSize(1916, 1023) << QPoint(0, 25);
        QTest::newRow("too tall only: as wide, the frame as tall as the available area")
            << QSizeF(1030, 1200) << QRect(100, 300, 800, 600) << QSize(1030, 1023) << QPoint(100, 25);
        QTest::newRow("one point too tall") << QSizeF(1030, 1024) << QRect(100, 25, 800, 600) << QSize(1030, 1023)
                                            << QPoint(100, 25);
        QTest::newRow("fractions round up") << QSizeF(1030.2, 660.5) << QRect(100, 100, 800, 600) << QSize(1031, 661)
                                            << QPoint(100, 100);
    }
    void place()
    {
        QFETCH(QSizeF, content);
        QFETCH(QRect, frame);
        QFETCH(QSize, size);
        QFETCH(QPoint, position);
        const QRect available(0, 25, 1920, 1055);
        const QMargins margins(2, 30, 2, 2);
        const auto p = MainWindowSizer::place(content, available, frame, margins);
        QCOMPARE(p.contentSize, size);
        QCOMPARE(p.framePosition, position);
        QVERIFY(available.contains(QRect(p.framePosition, p.contentSize.grownBy(margins))));
    }

    // Every showing maps at the size and place it keeps, its frame inside the available area: the first showing
    // of a run, centred, with the extents the window manager answers before the map; each later one where the window
    // was, with the normal frame's extents last told. At scale 1 and 2 (the window's pixels are then half the
    // screen's: 1920 x 1200 with a panel of 60 is 960 x 570, openbox's 1, 20, 1, 5 frame 1, 10, 1, 3 rounded up).
    void showingsMapAtTheSizeTheyKeep_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("extents");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QSize>("size");
        QTest::newRow("scale 1, openbox, 7 x 4") << QRect(0, 0, 1920, 1170) << QMargins(1, 20, 1, 5) << 7 << 4
                                                 << QSize(1030, 737);
        QTest::newRow("scale 1, xfwm4, 12 x 8: capped") << QRect(0, 30, 1920, 1170) << QMargins(5, 29, 5, 5) << 12
                                                        << 8 << QSize(1730, 1170 - 34);
        QTest::newRow("scale 2, openbox, 7 x 4: capped both ways")
            << QRect(0, 0, 960, 570) << QMargins(1, 10, 1, 3) << 7 << 4 << QSize(958, 557);
        QTest::newRow("scale 2, xfwm4, panel above") << QRect(0, 15, 960, 585) << QMargins(3, 15, 3, 3) << 5 << 2
                                                     << QSize(750, 469);
        QTest::newRow("scale 2, kwin's Breeze, 6 x 3") << QRect(0, 0, 960, 576) << QMargins(0, 18, 0, 0) << 6 << 3
                                                       << QSize(890, 576 - 18);
    }
    void showingsMapAtTheSizeTheyKeep()
    {
        QFETCH(QRect, available);
        QFETCH(QMargins, extents);
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(QSize, size);
        FakeWindow window;
        window.available = available;
        window.answer = extents;
        window.content = QRect(QPoint(0, 0), MainWindowSizer::contentSize({columns, rows, true}, 177).toSize());
        MainWindowSizer sizer(window);
        const MainWindowSizer::Preference preference{columns, rows, true};
        for (int showing = 0; showing < 4; ++showing) {
            sizer.prepareShowing(preference, false);
            QCOMPARE(window.applied.size(), showing + 1);
            QVERIFY(window.applied.last().beforeMap);
            QCOMPARE(window.content.size(), size);
            QVERIFY2(available.contains(window.frameWith(extents)), qPrintable(u"showing %1"_qs.arg(showing)));
            if (showing == 0) {
                // Centred.
                const QRect frame = window.frameWith(extents);
                QVERIFY(qAbs(frame.left() - available.left() - (available.right() - frame.right())) <= 1);
                QVERIFY(qAbs(frame.top() - available.top() - (available.bottom() - frame.bottom())) <= 1);
            }
            // Mapped: the window manager tells the frame it answered, and the content lays out as predicted.
            window.told = WindowFrames::Frame{extents, false};
            sizer.frameChanged();
            layOut(sizer, window, 177);
            QCOMPARE(window.applied.size(), showing + 1);
            // Closed: the next showing is a new native window, which has told nothing.
            sizer.contentGone(sizer.showing());
            window.told.reset();
            if (showing == 1)
                window.content.translate(40, 30); // the user moved it
        }
        QCOMPARE(window.asked, 1); // once a run, before the first map
        QCOMPARE(window.waited, std::chrono::milliseconds(200));
    }

    // A window manager that has not told the frame of a window shown again: the last extents it told count, never
    // none. One that never answered the asking before the first map: the window maps with no frame counted and is
    // pulled inside once the frame is told.
    void marginsNotYetTold_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("extents");
        QTest::newRow("scale 1, openbox") << QRect(0, 0, 1920, 1170) << QMargins(1, 20, 1, 5);
        QTest::newRow("scale 2, openbox") << QRect(0, 0, 960, 570) << QMargins(1, 10, 1, 3);
        QTest::newRow("scale 2, xfwm4") << QRect(0, 15, 960, 585) << QMargins(3, 15, 3, 3);
    }
    void marginsNotYetTold()
    {
        QFETCH(QRect, available);
        QFETCH(QMargins, extents);
        FakeWindow window;
        window.available = available;
        MainWindowSizer sizer(window);
        sizer.prepareShowing({7, 4, true}, false); // no answer
        QCOMPARE(window.asked, 1);
        window.told = WindowFrames::Frame{extents, false};
        sizer.frameChanged();
        QCOMPARE(window.applied.size(), 2);
        QVERIFY(!window.applied.last().beforeMap);
        QVERIFY(available.contains(window.frameWith(extents)));
        QCOMPARE(sizer.normalMargins(), extents);
        // Told again the same: nothing moves.
        sizer.frameChanged();
        QCOMPARE(window.applied.size(), 2);
        // No frame for a moment, as kwin tells while it takes a window on or lets it go: not the window's frame.
        window.told = WindowFrames::Frame{QMargins(), false};
        sizer.frameChanged();
        QCOMPARE(window.applied.size(), 2);
        QCOMPARE(sizer.normalMargins(), extents);

        // Shown again, the window tells nothing before its map: the last extents count, not none, and not asked.
        sizer.contentGone(sizer.showing());
        window.told.reset();
        window.content.moveTo(available.topLeft()); // its frame would stand above the screen
        sizer.prepareShowing({7, 4, true}, false);
        QCOMPARE(window.asked, 1);
        QVERIFY(available.contains(window.frameWith(extents)));
    }

    // Closed while maximised, the window comes back at the preferred size, not maximised, its normal frame wholly
    // inside the available area; and at the same place at the next showing. xfwm4 gives a maximised window a frame
    // without borders (0, 0, 24, 0 of left, right, top, bottom) against 5, 5, 29, 5, and leaves those extents on the
    // window it withdraws, while it takes the maximised state away.
    void maximisedFrameShownAgain_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("normal");
        QTest::addColumn<QMargins>("maximised");
        QTest::newRow("scale 1, xfwm4") << QRect(0, 30, 1920, 1170) << QMargins(5, 29, 5, 5) << QMargins(0, 24, 0, 0);
        QTest::newRow("scale 2, xfwm4") << QRect(0, 15, 960, 585) << QMargins(3, 15, 3, 3) << QMargins(0, 12, 0, 0);
        QTest::newRow("scale 2, openbox") << QRect(0, 0, 960, 570) << QMargins(1, 10, 1, 3) << QMargins(0, 10, 0, 0);
    }
    void maximisedFrameShownAgain()
    {
        QFETCH(QRect, available);
        QFETCH(QMargins, normal);
        QFETCH(QMargins, maximised);
        FakeWindow window;
        window.available = available;
        window.answer = normal;
        MainWindowSizer sizer(window);
        sizer.prepareShowing({5, 2, true}, false);
        const QSize preferred = window.content.size();
        window.told = WindowFrames::Frame{normal, false};
        sizer.frameChanged();
        layOut(sizer, window, 177);
        // The user maximises it: the content fills the available area inside the maximised frame.
        window.content = available.marginsRemoved(maximised);
        window.told = WindowFrames::Frame{maximised, true};
        sizer.frameChanged();
        layOut(sizer, window, 177);
        // The banner comes while it is maximised: the window manager's size stands while it shows.
        layOut(sizer, window, 177, true);
        const qsizetype appliedBefore = window.applied.size();
        QCOMPARE(appliedBefore, 1);
        // Closed while maximised; the withdrawn window keeps the maximised extents without the state.
        sizer.contentGone(sizer.showing());
        window.told = WindowFrames::Frame{maximised, false};
        sizer.prepareShowing({5, 2, true}, false);
        QCOMPARE(window.applied.size(), appliedBefore + 1);
        QVERIFY(window.applied.last().beforeMap); // not maximised, before the map
        QCOMPARE(window.content.size(), preferred);
        QVERIFY2(available.contains(window.frameWith(normal)),
                 qPrintable(u"%1,%2"_qs.arg(window.frameWith(normal).x()).arg(window.frameWith(normal).y())));
        const QRect shown = window.content;
        // Mapped with its normal frame; shown again, it stays put.
        window.told = WindowFrames::Frame{normal, false};
        sizer.frameChanged();
        QCOMPARE(window.content, shown);
        sizer.contentGone(sizer.showing());
        window.told.reset();
        sizer.prepareShowing({5, 2, true}, false);
        QCOMPARE(window.content, shown);
    }

    // The chrome measured at one showing sizes the next; the banner's share counts at a showing that shows it, and
    // the banner that comes or goes while the window shows sizes it again. Nothing else after the map.
    void chromeAndBannerKeptWithTheWindow()
    {
        FakeWindow window;
        window.available = QRect(0, 0, 1920, 1170);
        MainWindowSizer sizer(window);
        sizer.prepareShowing({7, 4, true}, false);
        QCOMPARE(window.content.size(), QSize(1030, 737));
        layOut(sizer, window, 177);
        QCOMPARE(window.applied.size(), 1);
        // The banner comes 1.5 s after the start: taller by its share.
        layOut(sizer, window, 177, true);
        QCOMPARE(window.applied.size(), 2);
        QCOMPARE(window.content.size(), QSize(1030, 801));
        // A user's resize is the user's.
        window.content.setSize(QSize(1200, 900));
        layOut(sizer, window, 177, true);
        QCOMPARE(window.applied.size(), 2);
        sizer.contentGone(sizer.showing());

        // Shown again with the banner: at the size it keeps.
        sizer.prepareShowing({7, 4, true}, true);
        QCOMPARE(window.content.size(), QSize(1030, 801));
        layOut(sizer, window, 177, true);
        QCOMPARE(window.applied.size(), 3);
        // Closed by the user: smaller by its share.
        layOut(sizer, window, 177);
        QCOMPARE(window.content.size(), QSize(1030, 737));
        sizer.contentGone(sizer.showing());

        // A chrome other than the one the size counted (a first layout whose fonts differ) sizes the window once,
        // and the next showing by it.
        sizer.prepareShowing({7, 4, true}, false);
        layOut(sizer, window, 190);
        QCOMPARE(window.content.size(), QSize(1030, 750));
        const qsizetype applied = window.applied.size();
        layOut(sizer, window, 190);
        QCOMPARE(window.applied.size(), applied);
        sizer.contentGone(sizer.showing());
        // A half-point height rounded by the layout is no other chrome.
        sizer.prepareShowing({7, 4, true}, false);
        layOut(sizer, window, 190.5);
        layOut(sizer, window, 189.5);
        QCOMPARE(window.applied.size(), applied + 1);
        QCOMPARE(sizer.chromeHeight(), 190.0);
        sizer.contentGone(sizer.showing());
        sizer.prepareShowing({7, 4, false}, false);
        QCOMPARE(window.content.size(), QSize(1030, 190 + 576));
        QCOMPARE(sizer.chromeHeight(), 190.0);
    }

    // A content on its own, in a window nothing prepared, sizes it at its first layout, once both heights are known
    // and the content is taller than the grid area.
    void unpreparedShowingWaitsForBothHeights()
    {
        FakeWindow window;
        MainWindowSizer sizer(window);
        sizer.contentLaidOut(420, 600, 0); // not showing yet
        QVERIFY(!sizer.didApplyInitialSize());
        sizer.showingUnprepared({7, 4, true});
        sizer.contentLaidOut(300, 300, 0); // content not above the grid area
        QVERIFY(!sizer.didApplyInitialSize());
        sizer.contentLaidOut(0, 600, 0);
        QVERIFY(!sizer.didApplyInitialSize());
        QVERIFY(window.applied.isEmpty());

        sizer.contentLaidOut(420, 600, 0);
        QVERIFY(sizer.didApplyInitialSize());
        QCOMPARE(sizer.chromeHeight(), 180.0);
        QCOMPARE(window.applied.size(), 1);
        QCOMPARE(window.content.size(), QSize(1030, 180 + 560));
        QCOMPARE(window.content.topLeft(), QPoint(100, 100)); // where it was put

        // Later reports size nothing again by themselves.
        sizer.contentLaidOut(500, 680, 0);
        QCOMPARE(window.applied.size(), 1);
    }

    void refitMeasuresTheChromeAgain()
    {
        FakeWindow window;
        MainWindowSizer sizer(window);
        sizer.refit(); // before anything showed: nothing
        sizer.prepareShowing({7, 4, true}, false);
        sizer.refit(); // before the content laid out: nothing
        QCOMPARE(window.applied.size(), 1);
        layOut(sizer, window, 177);
        // The tab strip appeared: the grid area lost 40; nothing moves until a refit.
        layOut(sizer, window, 217);
        QCOMPARE(window.applied.size(), 1);
        sizer.setPreference({7, 4, false});
        sizer.refit();
        QCOMPARE(sizer.chromeHeight(), 217.0);
        QCOMPARE(window.content.size(), QSize(1030, 217 + 576));
        // A grid-area height not below the content keeps the last chrome.
        sizer.contentLaidOut(window.content.height() + 10, window.content.height(), 0);
        sizer.setPreference({5, 2, true});
        sizer.refit();
        QCOMPARE(sizer.chromeHeight(), 217.0);
        QCOMPARE(window.content.size(), QSize(750, 217 + 292));
        // Gone: no refit.
        sizer.contentGone(sizer.showing());
        sizer.setPreference({7, 4, true});
        sizer.refit();
        QCOMPARE(window.content.size(), QSize(750, 217 + 292));
    }

    // A preference too large for the screen: the footer at the bottom of the content stays on the screen, wherever
    // the window stood. 8 x 6 paged needs 1170 x (chrome + 828).
    void tooLargeAPreferenceKeepsTheBottomOnTheScreen_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("margins");
        QTest::addColumn<QRect>("content");
        QTest::addColumn<QSize>("size");
        QTest::newRow("1440 x 900, title bar 20") << QRect(0, 0, 1440, 900) << QMargins(0, 20, 0, 0)
                                                   << QRect(100, 80, 1054, 783) << QSize(1170, 880);
        QTest::newRow("1440 x 900 under a panel of 28") << QRect(0, 28, 1440, 872) << QMargins(1, 24, 1, 1)
                                                         << QRect(1, 524, 1052, 758) << QSize(1170, 847);
        QTest::newRow("no frame") << QRect(0, 0, 1440, 900) << QMargins() << QRect(300, 300, 1054, 783)
                                  << QSize(1170, 900);
    }
    void tooLargeAPreferenceKeepsTheBottomOnTheScreen()
    {
        QFETCH(QRect, available);
        QFETCH(QMargins, margins);
        QFETCH(QRect, content);
        QFETCH(QSize, size);
        FakeWindow window;
        window.available = available;
        window.told = WindowFrames::Frame{margins, false};
        window.content = content;
        MainWindowSizer sizer(window);
        sizer.showingUnprepared({8, 6, true});
        sizer.frameChanged();
        QCOMPARE(window.applied.size(), 1);
        QCOMPARE(window.content.size(), size);
        QCOMPARE(window.frameWith(margins).y(), available.y());
        QCOMPARE(window.content.bottom(), available.bottom() - margins.bottom());
        QVERIFY(available.contains(window.frameWith(margins)));
    }

    // The window is placed by its content, inside the frame's margins: the frame's top-left stays where it was at a
    // refit to another size, under a title bar of any height, and without a frame.
    void sizeChangesKeepTheFrameTopLeft_data()
    {
        QTest::addColumn<QMargins>("margins");
        QTest::newRow("openbox's frame") << QMargins(1, 20, 1, 5);
        QTest::newRow("a frame of 5 with a title bar of 24") << QMargins(5, 29, 5, 5);
        QTest::newRow("no frame") << QMargins();
    }
    void sizeChangesKeepTheFrameTopLeft()
    {
        QFETCH(QMargins, margins);
        FakeWindow window;
        window.content = QRect(200 + margins.left(), 150 + margins.top(), 800, 600);
        window.told = WindowFrames::Frame{margins, false};
        MainWindowSizer sizer(window);
        sizer.frameChanged(); // told before the showing: nothing moves
        QVERIFY(window.applied.isEmpty());
        sizer.showingUnprepared({7, 4, true});
        layOut(sizer, window, 177);
        sizer.setPreference({5, 2, true});
        sizer.refit();
        sizer.setPreference({8, 5, false});
        sizer.refit();
        QCOMPARE(window.applied.size(), 3);
        for (const auto &applied : std::as_const(window.applied))
            QCOMPARE(applied.content.topLeft(), QPoint(200 + margins.left(), 150 + margins.top()));
        QCOMPARE(window.applied.at(1).content.size(), QSize(750, 177 + 44 + 228 + 20));
    }

    // A preference smaller than the window's least size (5 x 2 at 469 high against 503): the window gets its least
    // size, and its frame stays inside the available area with that size, near the bottom too.
    void leastSizeCountsInThePlace()
    {
        FakeWindow window;
        window.available = QRect(0, 30, 960, 570);
        window.minimum = QSize(694, 503);
        window.answer = QMargins(1, 10, 1, 3);
        window.content = QRect(100, 500, 750, 469);
        MainWindowSizer sizer(window);
        sizer.prepareShowing({5, 2, true}, false);
        sizer.contentGone(sizer.showing());
        window.content.moveTo(200, 400); // the user moved it low
        sizer.prepareShowing({5, 2, true}, false);
        QCOMPARE(window.content.size(), QSize(750, 503));
        QVERIFY(window.available->contains(window.frameWith(QMargins(1, 10, 1, 3))));
    }

    void noScreenSizesNothing()
    {
        FakeWindow window;
        window.available.reset();
        MainWindowSizer sizer(window);
        sizer.prepareShowing({7, 4, true}, false);
        layOut(sizer, window, 200);
        QVERIFY(sizer.didApplyInitialSize());
        QCOMPARE(sizer.chromeHeight(), 200.0);
        QVERIFY(window.applied.isEmpty());
    }

    void arrows_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<bool>("selection");
        QTest::addColumn<bool>("composing");
        QTest::addColumn<bool>("consumed");
        QTest::addColumn<QPoint>("move"); // (9, 9): none
        const QPoint none(9, 9);
        QTest::newRow("down without a selection") << int(Qt::Key_Down) << false << false << false << true << QPoint(0, 1);
        QTest::newRow("down with a selection") << int(Qt::Key_Down) << false << true << false << true << QPoint(0, 1);
        QTest::newRow("up without a selection") << int(Qt::Key_Up) << false << false << false << false << none;
        QTest::newRow("left without a selection") << int(Qt::Key_Left) << false << false << false << false << none;
        QTest::newRow("right without a selection") << int(Qt::Key_Right) << false << false << false << false << none;
        QTest::newRow("up") << int(Qt::Key_Up) << false << true << false << true << QPoint(0, -1);
        QTest::newRow("left") << int(Qt::Key_Left) << false << true << false << true << QPoint(-1, 0);
        QTest::newRow("right") << int(Qt::Key_Right) << false << true << false << true << QPoint(1, 0);
        QTest::newRow("held down repeats") << int(Qt::Key_Down) << true << true << false << false << none;
        QTest::newRow("held right repeats") << int(Qt::Key_Right) << true << true << false << false << none;
        QTest::newRow("down while composing") << int(Qt::Key_Down) << false << true << true << false << none;
        QTest::newRow("other keys") << int(Qt::Key_A) << false << true << false << false << none;
    }
    void arrows()
    {
        QFETCH(int, key);
        QFETCH(bool, repeat);
        QFETCH(bool, selection);
        QFETCH(bool, composing);
        QFETCH(bool, consumed);
        QFETCH(QPoint, move);
        const auto result = MainKeyRules::arrow(key, repeat, selection, composing);
        QCOMPARE(result.consumed, consumed);
        QCOMPARE(result.move.value_or(QPoint(9, 9)), move);
    }

    void firstMatch_data()
    {
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<QString>("selected"); // empty: none
        QTest::addColumn<int>("expected"); // -1: nothing
        QTest::newRow("no selection") << AppLists::ids("a b c") << QString() << 0;
        QTest::newRow("selection shown") << AppLists::ids("a b c") << u"c"_qs << 2;
        QTest::newRow("selection filtered away") << AppLists::ids("a b") << u"c"_qs << 0;
        QTest::newRow("empty list") << QStringList() << u"c"_qs << -1;
    }
    void firstMatch()
    {
        QFETCH(QStringList, visible);
        QFETCH(QString, selected);
        QFETCH(int, expected);
        QList<AppInfo> apps;
        for (const QString &id : visible)
            apps.append(app(id, id));
        const auto index = MainKeyRules::firstMatch(apps, selected.isEmpty() ? std::nullopt : std::optional(selected));
        QCOMPARE(index.value_or(-1), expected);
    }

    void statusText_data()
    {
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("next"); // -1 none, 0 restriction, 1 quit
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("green");
        QTest::newRow("nothing set") << 0 << -1 << u"未设置禁启规则"_qs << false;
        QTest::newRow("no active rule, a paused plan's quit") << 0 << 1 << u"未设置禁启规则"_qs << false;
        QTest::newRow("two rules, a quit at 07:05") << 2 << 1 << u"2 条规则生效中 · 下一次退出 07:05"_qs << true;
        QTest::newRow("one rule, a restriction") << 1 << 0 << u"1 条规则生效中 · 下一次禁启 07:05"_qs << true;
        QTest::newRow("twelve, nothing coming") << 12 << -1 << u"12 条规则生效中"_qs << true;
    }
    void statusText()
    {
        QFETCH(int, active);
        QFETCH(int, next);
        QFETCH(QString, expected);
        QFETCH(bool, green);
        SupervisionStatus status;
        status.activeCount = active;
        if (next >= 0) {
            // 07:05 in Shanghai is 23:05 UTC the day before.
            const Instant at = Instants::fromDateTime(QDateTime(QDate(2026, 3, 1), QTime(23, 5), Qt::UTC));
            status.nextEvent = SupervisionStatus::NextEvent{
                next == 1 ? SupervisionStatus::NextEventKind::quit : SupervisionStatus::NextEventKind::restriction, at};
        }
        QCOMPARE(SupervisionStatusText::text(status, QTimeZone("Asia/Shanghai")), expected);
        QCOMPARE(SupervisionStatusText::isActive(status), green);
    }

    void tabStripInset_data()
    {
        QTest::addColumn<double>("gridPaddingH");
        QTest::addColumn<double>("inset");
        QTest::newRow("the grid fills the window") << 40.0 << 40.0;
        QTest::newRow("a grid centred in a wide window") << 412.5 << 412.5;
        QTest::newRow("a grid not laid out yet") << 0.0 << 40.0;
    }
    void tabStripInset()
    {
        QFETCH(double, gridPaddingH);
        QFETCH(double, inset);
        QCOMPARE(MainViewController::tabStripInset(gridPaddingH), inset);
    }
};

QTEST_GUILESS_MAIN(TestMainWindowRules)
#include "tst_mainwindowrules.moc"
