/*
 * Drives the supervision panel's QML page in a real ViewTest window over an AppStateFixture. The
 * tests check that keys, clicks, hovers and pickers change the panel model and the stored records
 * as expected, and they grab screenshots along the way. init builds a fresh fixture on the virtual
 * clock, starts it, feeds it a finished scan of six apps and opens a ViewTest that shares the
 * fixture's icon cache. Each test inserts its records through context() and saves them before
 * loadPanel, so the panel sees them when it appears. The helpers find items by object name across
 * the whole window, read the model through the panel's model property and count closes through the
 * page root's closes property.
 */
#include "appstatefixture.h"
#include "scheduletesting.h"
#include "applists.h"

#include "adhocblock.h"
#include "appgroup.h"
#include "focussession.h"
#include "quitplan.h"
#include "restrictionrule.h"
#include "supervisionpanelmodel.h"
#include "viewtest.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

// The supervision panel in a window with real events: Return and Escape with and without a card, clicks under a
// card, the hover of a row, a switch turned off and cancelled, the pickers; and screenshots of every tab, card and
// sheet. On the virtual clock in Asia/Shanghai, Monday 2026-03-02 23:10.
class TestSupervisionPanelView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void tabsEmptyAndFilled();
    void returnAndEscape_data();
    void returnAndEscape();
    void clicksUnderACardDoNothing();
    void hoverShowsButtonsAndTint();
    void doubleClickOnDeleteDeletesOneRecord_data();
    void doubleClickOnDeleteDeletesOneRecord();
    void sloganWrittenOnEveryEdit();
    void switchOffCancelledShowsOn();
    void closeCards_data();
    void closeCards();
    void pickers();

private:
    bool loadPanel();
    // The item of that name anywhere in the window, the sheets included.
    [[nodiscard]] QQuickItem *find(const QString &name) const;
    [[nodiscard]] QQuickItem *panel() const;
    [[nodiscard]] SupervisionPanelModel *model() const;
    // Whether the item of that name exists and shows.
    // A button of a card that has just appeared, clicked once a frame has laid the card out: its buttons stand where
    // their column puts them only after a polish, and a click at a place read before that lands on another button.
    void clickLaidOut(const QString &name)
    {
        QQuickItem *button = find(name);
        QVERIFY(button);
        // The spy is made before update() so that a frame swapped straight after the request is
        // still caught.
        QSignalSpy drawn(button->window(), &QQuickWindow::frameSwapped);
        button->window()->update();
        // Waits for at least one swapped frame, because only then has polish moved the card's
        // buttons to their places. The button's centre is read after this wait, not before.
        QTRY_VERIFY(!drawn.isEmpty());
        m_test->click(ViewTest::centreOf(button));
    }
    [[nodiscard]] bool shown(const QString &name) const
    {
        // A missing item counts as not shown rather than failing, so tests can assert that an
        // overlay or block is absent.
        const QQuickItem *item = find(name);
        return item && item->isVisible();
    }
    // How often the panel's sheet has closed.
    [[nodiscard]] int closes() const;
    // Every insert, fetch and save in these tests goes through this main context, which is the
    // same store the state behind the panel reads.
    [[nodiscard]] StoreContext &context() const { return m_fixture->state->container().mainContext(); }
    RestrictionRule *addRule(const QString &target, int start, int end, std::optional<Instant> once = std::nullopt);
    QuitPlan *addPlan(const QStringList &ids, QuitPlanBlockMode mode, int minutes, int until);
    void fill();

    // m_fixture owns the state that the loaded page is given as a property. cleanup therefore
    // drops m_test first.
    std::unique_ptr<AppStateFixture> m_fixture;
    std::unique_ptr<ViewTest> m_test;
};

namespace {

using ScheduleTesting::instant;

// Appends a "DDTHH:MM:SS" suffix to the month the clock runs in and fixes the offset at +08:00.
// For example, at("02T23:10:00") is the wall time init sets, and at("03T00:05:00") is five minutes
// after the next midnight.
Instant at(const QString &dayTime)
{
    return instant(u"2026-03-"_qs + dayTime + u"+08:00"_qs);
}

// Bundle ids of the six apps the scan reports. reading, video, notes and chat are used by rules,
// plans and blocks; xhs is used only by the search-page picker.
const QString reading = u"com.example.reading"_qs;
const QString video = u"com.example.video"_qs;
const QString notes = u"com.example.notes"_qs;
const QString chat = u"com.example.chat"_qs;
const QString bili = u"tv.danmaku.bilibilihd"_qs;
const QString xhs = u"com.xingin.xhs"_qs;

} // namespace

// The wall time is set and the scan is finished before any view exists, so every panel loaded
// later already sees 23:10 and the scanned app names.
void TestSupervisionPanelView::init()
{
    m_fixture = std::make_unique<AppStateFixture>();
    m_fixture->clock.setWallTime(at(u"02T23:10:00"_qs));
    QVERIFY(&m_fixture->start());
    m_fixture->finishScan({AppLists::app(reading, u"微信读书"_qs), AppLists::app(video, u"哔哩哔哩"_qs),
                           AppLists::app(notes, u"备忘录"_qs), AppLists::app(chat, u"微信"_qs),
                           AppLists::app(bili, u"哔哩哔哩HD"_qs), AppLists::app(xhs, u"小红书"_qs)});
    m_test = std::make_unique<ViewTest>(u"tst_supervisionpanelview"_qs);
    m_test->setIconCache(m_fixture->iconCache);
}

// The view goes first, so the QML page that holds the state pointer is destroyed before the
// fixture that owns the state.
void TestSupervisionPanelView::cleanup()
{
    m_test.reset();
    m_fixture.reset();
}

// Turns supervision on, then loads the page with the state as an initial property. The &&
// short-circuits, so success also needs the supervisionPanel item to exist.
bool TestSupervisionPanelView::loadPanel()
{
    m_fixture->state->setShowSupervision(true);
    return m_test->loadFile(QStringLiteral(TARNWICK_TEST_QML_DIR "/SupervisionPanelPage.qml"),
                            {{u"state"_qs, QVariant::fromValue(m_fixture->state.get())}})
           && find(u"supervisionPanel"_qs);
}

// Searches from the window's content item down, which reaches the sheets as well as the panel. It
// returns null when no item has that name.
QQuickItem *TestSupervisionPanelView::find(const QString &name) const
{
    return ViewTest::itemIn(m_test->view()->contentItem(), name);
}

QQuickItem *TestSupervisionPanelView::panel() const
{
    return find(u"supervisionPanel"_qs);
}

SupervisionPanelModel *TestSupervisionPanelView::model() const
{
    // Reads the model object the QML panel itself holds, so the tests query the same instance the
    // view binds to.
    return panel()->property("model").value<SupervisionPanelModel *>();
}

int TestSupervisionPanelView::closes() const
{
    // The page root keeps this counter, and the tests compare it with 0 or 1 to tell whether "完成"
    // or Escape closed the panel.
    return m_test->root()->property("closes").toInt();
}

// start and end are minutes since midnight, and an end before the start runs past midnight: 1380
// and 420 give 23:00–07:00. The rule targets one app on all seven days and is enabled; once makes
// it a one-off. It is saved at once, and the save result is discarded.
RestrictionRule *TestSupervisionPanelView::addRule(const QString &target, int start, int end,
                                                   std::optional<Instant> once)
{
    RestrictionRule *rule = context().insert(std::make_unique<RestrictionRule>(
        RestrictionTarget::app, target, start, end, QList<int>{1, 2, 3, 4, 5, 6, 7}, true, once));
    std::ignore = context().save();
    return rule;
}

// A plan targeting a list of apps (the empty string is the unused group reference) at 23:00 on all
// seven days and enabled. mode, minutes and until shape the block it causes, and it is saved at
// once.
QuitPlan *TestSupervisionPanelView::addPlan(const QStringList &ids, QuitPlanBlockMode mode, int minutes, int until)
{
    QuitPlan *plan = context().insert(std::make_unique<QuitPlan>(
        QuitPlanTarget::apps, QString(), ids, 23 * 60, QList<int>{1, 2, 3, 4, 5, 6, 7}, mode, minutes, until, true));
    std::ignore = context().save();
    return plan;
}

// Rules (one paused, two one-off ones of today: one over, one ending at 23:15), a plan block of each kind and an ad-hoc block, all seen at 23:10.
void TestSupervisionPanelView::fill()
{
    addRule(reading, 23 * 60, 7 * 60);
    // 21:00–23:30 is in force at 23:10; pausing it until 23:30 keeps the rule enabled but paused.
    RestrictionRule *paused = addRule(video, 21 * 60, 23 * 60 + 30);
    paused->setPausedUntil(at(u"02T23:30:00"_qs));
    addRule(notes, 22 * 60, 23 * 60, at(u"02T00:00:00"_qs)); // today 22:00–23:00, over at 23:10
    addRule(chat, 22 * 60, 23 * 60 + 15, at(u"02T00:00:00"_qs)); // today until 23:15, over while the panel shows
    // A group holding only video, with a weekday rule from 09:00 to 18:00 on days 2–6, so the
    // restrict tab also lists a group row.
    AppGroup *group = context().insert(std::make_unique<AppGroup>(u"娱乐"_qs, 0, QStringList{video}));
    context().insert(std::make_unique<RestrictionRule>(RestrictionTarget::group, group->refID(), 9 * 60, 18 * 60,
                                                       QList<int>{2, 3, 4, 5, 6}, true, std::nullopt));
    // One plan of each block mode: 30 minutes for three apps, and until 07:00 for notes. Together
    // with the ad-hoc block below they make the three linked rows counted later.
    addPlan({reading, video, chat}, QuitPlanBlockMode::minutes, 30, 0);
    addPlan({notes}, QuitPlanBlockMode::until, 0, 7 * 60);
    // An ad-hoc block on an id the scan never reported, ending at 00:05 the next day.
    context().insert(std::make_unique<AdHocBlock>(u"org.example.unnamed"_qs, at(u"03T00:05:00"_qs)));
    std::ignore = context().save();
}

void TestSupervisionPanelView::tabsEmptyAndFilled()
{
    QVERIFY2(loadPanel(), qPrintable(m_test->errors()));
    // The panel keeps a fixed 520×500 size; the screenshots depend on it.
    QCOMPARE(panel()->width(), 520.0);
    QCOMPARE(panel()->height(), 500.0);
    m_test->grab(u"启动条件_空"_qs);
    m_test->click(ViewTest::centreOf(find(u"tab_restrict"_qs)));
    QCOMPARE(model()->tab(), SupervisionTab::restrict);
    QVERIFY(find(u"rulesEmpty"_qs)->isVisible());
    QVERIFY(!shown(u"linkedBlocks"_qs));
    m_test->grab(u"禁启规则_空"_qs);
    m_test->click(ViewTest::centreOf(find(u"tab_quit"_qs)));
    QVERIFY(find(u"plansEmpty"_qs)->isVisible());
    QVERIFY(!shown(u"sessionsBlock"_qs));
    m_test->grab(u"定时退出_空"_qs);

    // Filled: the panel opened from the blocked-launch prompt shows the rules at once.
    m_test.reset();
    m_test = std::make_unique<ViewTest>(u"tst_supervisionpanelview"_qs);
    m_test->setIconCache(m_fixture->iconCache);
    fill();
    // Three ids, one of them unknown to the scan. The launch tab later says 2, so only scanned
    // apps are counted.
    m_fixture->preferences.setStringList(u"focusControlBundleIDs"_qs, {reading, chat, u"org.example.gone"_qs});
    m_fixture->preferences.setStringList(u"searchPageEnabledBundleIDs"_qs, {xhs});
    m_fixture->state->supervisionInitialTab = SupervisionTab::restrict;
    QVERIFY2(loadPanel(), qPrintable(m_test->errors()));
    QCOMPARE(model()->tab(), SupervisionTab::restrict);
    // Loading consumed the requested tab: the state's initial tab is back to launch for the next
    // opening.
    QCOMPARE(m_fixture->state->supervisionInitialTab, SupervisionTab::launch);
    // The one-off rule that ended went at the appear step; the other four are listed.
    QCOMPARE(model()->ruleRows()->count(), 4);
    // Two plans plus the ad-hoc block give 3 linked rows.
    QCOMPARE(model()->linkedRows()->count(), 3);
    QVERIFY(shown(u"linkedBlocks"_qs));
    // The next one-off rule ends while the panel shows: marked at the next rebuild, not deleted.
    m_fixture->clock.advanceTo(at(u"02T23:20:00"_qs));
    m_fixture->state->announceChange();
    QCOMPARE(model()->ruleRows()->rows().at(2).subtitle, u"22:00 – 23:15 · 单次 3月2日 · 已过期"_qs);
    m_test->grab(u"禁启规则_有规则与联动禁启"_qs);
    // The scroller is driven through its QML method by name, so the second screenshot shows the
    // bottom of the long tab.
    QMetaObject::invokeMethod(find(u"tabScroller"_qs), "positionViewAtEnd");
    m_test->grab(u"禁启规则_滚到底"_qs);
    m_test->click(ViewTest::centreOf(find(u"tab_launch"_qs)));
    QCOMPARE(find(u"focusRow"_qs)->property("title").toString(), u"已勾选 2 个应用"_qs);
    QCOMPARE(find(u"searchRow"_qs)->property("title").toString(), u"已开启 1 个应用"_qs);
    m_test->grab(u"启动条件_已勾选"_qs);
}

// setup picks what is open before the key: nothing, the turn-off card (with or without a
// pause-once choice) or the close card of a linked block. closesPanel is whether the key closed
// the whole panel.
void TestSupervisionPanelView::returnAndEscape_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closesPanel");
    QTest::addColumn<QString>("after"); // the rule's state after the key, or the card left open

    QTest::newRow("Return, no card: 完成") << u"none"_qs << int(Qt::Key_Return) << true << u"enabled"_qs;
    QTest::newRow("Enter, no card: 完成") << u"none"_qs << int(Qt::Key_Enter) << true << u"enabled"_qs;
    QTest::newRow("Escape, no card: closes") << u"none"_qs << int(Qt::Key_Escape) << true << u"enabled"_qs;
    QTest::newRow("Return, turn-off card: pause once") << u"turnOff"_qs << int(Qt::Key_Return) << false
                                                       << u"paused"_qs;
    QTest::newRow("Return, turn-off card without pause: nothing") << u"turnOffNoPause"_qs << int(Qt::Key_Return)
                                                                  << false << u"card"_qs;
    QTest::newRow("Escape, turn-off card: card only") << u"turnOff"_qs << int(Qt::Key_Escape) << false
                                                      << u"enabled"_qs;
    QTest::newRow("Return, close card: confirms") << u"close"_qs << int(Qt::Key_Return) << false << u"closed"_qs;
    QTest::newRow("Escape, close card: card only") << u"close"_qs << int(Qt::Key_Escape) << false << u"kept"_qs;
}

void TestSupervisionPanelView::returnAndEscape()
{
    QFETCH(QString, setup);
    QFETCH(int, key);
    QFETCH(bool, closesPanel);
    QFETCH(QString, after);

    // A rule in force now (23:00–07:00), or one without a coming window (start = end).
    RestrictionRule *rule = setup == u"turnOffNoPause" ? addRule(reading, 600, 600) : addRule(reading, 1380, 420);
    // The ad-hoc block on chat gives the linked_0 row whose close button opens the close card.
    context().insert(std::make_unique<AdHocBlock>(chat, at(u"03T00:05:00"_qs)));
    std::ignore = context().save();
    m_fixture->state->supervisionInitialTab = SupervisionTab::restrict;
    QVERIFY2(loadPanel(), qPrintable(m_test->errors()));

    if (setup.startsWith(u"turnOff")) {
        // Clicking the switch of a rule in force opens the turn-off card instead of turning the
        // rule off.
        m_test->click(ViewTest::centreOf(m_test->itemIn(find(u"rule_0"_qs), u"rowSwitch"_qs)));
        QVERIFY(shown(u"turnOffOverlay"_qs));
        QCOMPARE(find(u"pauseOnceButton"_qs)->isVisible(), setup == u"turnOff");
        m_test->grab(setup == u"turnOff" ? u"关闭规则卡片_可只关闭单次"_qs : u"关闭规则卡片_无单次"_qs);
    } else if (setup == u"close") {
        // The pointer is moved over the row first, because a row's buttons show only under the
        // pointer.
        m_test->mouseMove(ViewTest::centreOf(find(u"linked_0"_qs)));
        m_test->click(ViewTest::centreOf(m_test->itemIn(find(u"linked_0"_qs), u"closeButton"_qs)));
        QVERIFY(shown(u"closeOverlay"_qs));
    }

    m_test->key(Qt::Key(key));
    // QTRY because the close is counted asynchronously. Rows that expect 0 still pass at once;
    // later checks show whether the key was taken by the card.
    QTRY_COMPARE(closes(), closesPanel ? 1 : 0);
    if (after == u"enabled") {
        QVERIFY(rule->isEnabled());
        QVERIFY(!rule->pausedUntil());
        QVERIFY(!shown(u"turnOffOverlay"_qs));
    } else if (after == u"paused") {
        // Pause once sets the pause to the end of the current window: 07:00 on the next day for
        // the 23:00–07:00 rule.
        QCOMPARE(rule->pausedUntil(), std::optional(at(u"03T07:00:00"_qs)));
        QVERIFY(!shown(u"turnOffOverlay"_qs));
    } else if (after == u"card") {
        QVERIFY(shown(u"turnOffOverlay"_qs));
        QVERIFY(rule->isEnabled());
    } else if (after == u"closed") {
        QVERIFY(context().fetch<AdHocBlock>().isEmpty());
        QVERIFY(!shown(u"closeOverlay"_qs));
    } else if (after == u"kept") {
        QCOMPARE(context().fetch<AdHocBlock>().size(), 1);
        QVERIFY(!shown(u"closeOverlay"_qs));
        m_test->key(Qt::Key_Escape); // a second Escape closes the panel
        QTRY_COMPARE(closes(), 1);
        QVERIFY(!m_fixture->state->showSupervision());
    }
}

void TestSupervisionPanelView::clicksUnderACardDoNothing()
{
    addRule(reading, 1380, 420);
    m_fixture->state->supervisionInitialTab = SupervisionTab::restrict;
    QVERIFY2(loadPanel(), qPrintable(m_test->errors()));
    // The three positions are read before any card opens, so the clicks below land where those
    // controls lie under the card.
    const QPointF doneButton = ViewTest::centreOf(find(u"doneButton"_qs));
    const QPointF launchTab = ViewTest::centreOf(find(u"tab_launch"_qs));
    const QPointF addButton = ViewTest::centreOf(find(u"addButton"_qs));

    m_test->click(ViewTest::centreOf(m_test->itemIn(find(u"rule_0"_qs), u"rowSwitch"_qs)));
    // The switch click left a pending disable request, which is the turn-off card now covering the
    // panel.
    QVERIFY(model()->hasDisableRequest());
    for (const QPointF &pos : {doneButton, launchTab, addButton})
        m_test->click(pos);
    QCOMPARE(closes(), 0);
    QCOMPARE(model()->tab(), SupervisionTab::restrict);
    QCOMPARE(context().fetch<RestrictionRule>().size(), 1); // "添加" made no rule
    QVERIFY(!model()->hasEditingRule());
    // The request survives all three clicks, so the card took them and did not close.
    QVERIFY(model()->hasDisableRequest());
    // The pointer over the covered tab shows no pointing hand.
    m_test->mouseMove(launchTab);
    QCOMPARE(m_test->cursorShape(), Qt::ArrowCursor);
}

void TestSupervisionPanelView::hoverShowsButtonsAndTint()
{
    addRule(reading, 1380, 420);
    addRule(video, 600, 720);
    m_fixture->state->supervisionInitialTab = SupervisionTab::restrict;
    QVERIFY2(loadPanel(), qPrintable(m_test->errors()));
    QQuickItem *row = find(u"rule_1"_qs);
    QQuickItem *fill = m_test->itemIn(row, u"rowFill"_qs);
    // A point 200 pixels into the second row at half its height, away from the first row.
    const QPointF inside = ViewTest::pointIn(row, QPointF(200, row->height() / 2));
    // Sampling near the row's top edge reads the tint alone, not text pixels that might be
    // anti-aliased differently.
    const QPointF sample = ViewTest::pointIn(row, QPointF(60, 3)); // on the row, clear of its texts

    // A row's buttons show only under the pointer (they are there for the keyboard, unseen).
    const auto shown = [&](QQuickItem *in, const QString &name) {
        QQuickItem *button = m_test->itemIn(in, name);
        if (!button || !button->isVisible())
            return false;
        for (QQuickItem *up = button; up; up = up->parentItem()) {
            if (up->opacity() <= 0)
                return false;
        }
        return true;
    };
    // Baseline colour at the sample point before any hover; the hover must darken it and leaving
    // must restore it exactly.
    const QColor before = m_test->grab(u"悬停前"_qs).pixelColor(sample.toPoint());
    QVERIFY(!shown(row, u"editButton"_qs));
    QCOMPARE(fill->property("color").value<QColor>().alpha(), 0);

    m_test->mouseMove(inside);
    QVERIFY(shown(row, u"editButton"_qs));
    QVERIFY(shown(row, u"deleteButton"_qs));
    QVERIFY(!shown(find(u"rule_0"_qs), u"editButton"_qs));
    const QColor hovered = m_test->grab(u"规则行_悬停"_qs).pixelColor(sample.toPoint());
    QVERIFY2(hovered.lightness() < before.lightness(), qPrintable(hovered.name() + u" vs "_qs + before.name()));

    // The edit button names itself after a moment.
    m_test->mouseMove(ViewTest::centreOf(m_test->itemIn(row, u"editButton"_qs)));
    // QTRY because the tooltip appears only after a delay; the tip item may not exist until then.
    QTRY_VERIFY(find(u"iconButtonTip"_qs) && find(u"iconButtonTip"_qs)->isVisible());
    QCOMPARE(find(u"iconButtonTip"_qs)->property("text").toString(), u"编辑"_qs);
    m_test->grab(u"规则行_编辑提示"_qs);

    // The delete button turns red under the pointer and deletes at once.
    QQuickItem *trash = m_test->itemIn(row, u"deleteButton"_qs);
    m_test->mouseMove(ViewTest::centreOf(trash));
    QCOMPARE(m_test->cursorShape(), Qt::PointingHandCursor);
    m_test->grab(u"规则行_悬停删除"_qs);

    // Leaving the row hides both at once.
    m_test->mouseMove(ViewTest::pointIn(find(u"rulesCaption"_qs), QPointF(5, 5)));
    QVERIFY(!shown(row, u"editButton"_qs));
    QCOMPARE(fill->property("color").value<QColor>().alpha(), 0);
    const QColor after = m_test->grab(u"悬停后"_qs).pixelColor(sample.toPoint());
    QCOMPARE(after, before);
}

void TestSupervisionPanelView::doubleClickOnDeleteDeletesOneRecord_data()
{
    QTest::addColumn<bool>("plans");
    QTest::newRow("rules") << false;
    QTest::newRow("plans") << true;
}

void TestSupervisionPanelView::doubleClickOnDeleteDeletesOneRecord()
{
    QFETCH(bool, plans);
    for (int i = 0; i < 3; ++i) {
        if (plans)
            addPlan({reading}, QuitPlanBlockMode::none, 60, 420);
        else
            addRule(reading, 600 + 60 * i, 630 + 60 * i);
    }
    const auto count = [this, plans] {
        return plans ? context().fetch<QuitPlan>().size() : context().fetch<RestrictionRule>().size();
    };
    m_fixture->state->supervisionInitialTab = plans ? SupervisionTab::quit : SupervisionTab::restrict;
    QVERIFY2(loadPanel(), qPrintable(m_test->errors()));
    const QString first = plans ? u"plan_0"_qs : u"rule_0"_qs;
    const auto trash = [this, &first] {
        QQuickItem *row = find(first);
        return row ? m_test->itemIn(row, u"deleteButton"_qs) : nullptr;
    };
    m_test->mouseMove(ViewTest::centreOf(find(first)));
    QVERIFY(trash());
    // Taken after the hover, once the delete button is placed; the pointer then stays on this
    // point for all three clicks.
    const QPointF at = ViewTest::centreOf(trash());
    m_test->mouseMove(at);
    m_test->click(at);
    QTRY_COMPARE(count(), 2);
    // The next record's row now lies under the still pointer with its buttons shown; the double-click's second
    // click lands on its delete button and deletes nothing.
    QTRY_VERIFY(trash());
    // The next record's delete button lies exactly where the first one did, so the second click
    // hits a live button.
    QCOMPARE(ViewTest::centreOf(trash()), at);
    m_test->click(at);
    // Gives a deletion time to happen, if any; the count must still be 2.
    QTest::qWait(50);
    QCOMPARE(count(), 2);
    m_test->grab(plans ? u"双击删除计划"_qs : u"双击删除规则"_qs);
    // A click after the double-click interval is the user's own.
    m_fixture->clock.advanceBy(std::chrono::seconds(1));
    m_test->click(at);
    QTRY_COMPARE(count(), 1);
}

void TestSupervisionPanelView::sloganWrittenOnEveryEdit()
{
    m_fixture->state->supervisionInitialTab = SupervisionTab::restrict;
    QVERIFY2(loadPanel(), qPrintable(m_test->errors()));
    // The field is focused by a click, so the typed keys reach it.
    m_test->click(ViewTest::centreOf(find(u"sloganField"_qs)));
    m_test->type(u"ab"_qs);
    // Each keystroke writes the preference; there is no separate save step.
    QCOMPARE(m_fixture->preferences.stringValue(u"blockedSlogan"_qs), std::optional(u"ab"_qs));
    m_test->key(Qt::Key_Backspace);
    QCOMPARE(m_fixture->preferences.stringValue(u"blockedSlogan"_qs), std::optional(u"a"_qs));
    // Return in the field is the panel's "完成".
    m_test->key(Qt::Key_Return);
    QTRY_COMPARE(closes(), 1);
}

void TestSupervisionPanelView::switchOffCancelledShowsOn()
{
    RestrictionRule *rule = addRule(reading, 1380, 420);
    m_fixture->state->supervisionInitialTab = SupervisionTab::restrict;
    QVERIFY2(loadPanel(), qPrintable(m_test->errors()));
    QQuickItem *toggle = m_test->itemIn(find(u"rule_0"_qs), u"rowSwitch"_qs);
    QVERIFY(toggle->property("checked").toBool());

    m_test->click(ViewTest::centreOf(toggle));
    QVERIFY(shown(u"turnOffOverlay"_qs));
    QVERIFY(rule->isEnabled()); // unchanged while the card asks
    // The card has just appeared, so its cancel button is clicked only after a frame has laid it
    // out.
    clickLaidOut(u"cancelButton"_qs);
    // Under a real X server the click arrives through the server: wait for it rather than read at once.
    QTRY_VERIFY(!shown(u"turnOffOverlay"_qs));
    // The switch is looked up again because the row may have been rebuilt while the card was open.
    toggle = m_test->itemIn(find(u"rule_0"_qs), u"rowSwitch"_qs);
    QTRY_VERIFY(toggle->property("checked").toBool());
    QVERIFY(rule->isEnabled());
    QVERIFY(!rule->pausedUntil());
    // Cancelling left nothing unsaved in the context: the card changed no record.
    QVERIFY(!context().hasChanges());

    // "一直关闭" turns it off; a click on the switch then turns it on again without a card.
    m_test->click(ViewTest::centreOf(toggle));
    QTRY_VERIFY(shown(u"turnOffOverlay"_qs));
    clickLaidOut(u"alwaysButton"_qs);
    QTRY_VERIFY(!rule->isEnabled());
    toggle = m_test->itemIn(find(u"rule_0"_qs), u"rowSwitch"_qs);
    QTRY_VERIFY(!toggle->property("checked").toBool());
    // A switch that is off turns on directly: no card and no pending disable request.
    m_test->click(ViewTest::centreOf(toggle));
    QTRY_VERIFY(rule->isEnabled());
    QVERIFY(!model()->hasDisableRequest());
    QVERIFY(m_test->itemIn(find(u"rule_0"_qs), u"rowSwitch"_qs)->property("checked").toBool());
}

void TestSupervisionPanelView::closeCards_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("slogan");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shot");

    // Longer than 40 characters, so the card must truncate it.
    const QString longSlogan = u"现在不是玩的时候，先把今天的事情做完。放下手机，去散散步，喝杯水，看看窗外，"
                               u"等到规定的时间过去再回来。你会感谢现在克制的自己，也会更喜欢明天的自己。"_qs;
    QTest::newRow("plan, no slogan") << u"plan"_qs << QString() << u"关闭并删除这条计划？"_qs
                                     << u"关闭卡片_计划_无标语"_qs;
    QTest::newRow("ad-hoc, long slogan") << u"adhoc"_qs << longSlogan << u"关闭这条临时禁启？"_qs
                                         << u"关闭卡片_临时禁启_长标语"_qs;
    QTest::newRow("session, short slogan") << u"session"_qs << u"专注当下"_qs << u"关闭并删除这条定时退出？"_qs
                                           << u"关闭卡片_定时退出_短标语"_qs;
}

void TestSupervisionPanelView::closeCards()
{
    QFETCH(QString, target);
    QFETCH(QString, slogan);
    QFETCH(QString, title);
    QFETCH(QString, shot);

    QuitPlan *plan = addPlan({reading, video}, QuitPlanBlockMode::minutes, 30, 0);
    AdHocBlock *block = context().insert(std::make_unique<AdHocBlock>(u"org.example.unnamed"_qs,
                                                                      at(u"03T00:05:00"_qs)));
    std::ignore = context().save();
    m_fixture->preferences.setString(u"blockedSlogan"_qs, slogan);
    m_fixture->state->supervisionInitialTab = SupervisionTab::restrict;
    QVERIFY2(loadPanel(), qPrintable(m_test->errors()));

    // The close card is opened by setting its target on the model directly. The session kind needs
    // only a fresh id and a title, so no stored session is made.
    SupervisionPanelModel::CloseTarget closeTarget;
    if (target == u"plan") {
        closeTarget.kind = SupervisionPanelModel::CloseTarget::Kind::plan;
        closeTarget.plan = plan;
    } else if (target == u"adhoc") {
        closeTarget.kind = SupervisionPanelModel::CloseTarget::Kind::adhoc;
        closeTarget.adhoc = block;
    } else {
        closeTarget.kind = SupervisionPanelModel::CloseTarget::Kind::session;
        closeTarget.sessionID = QUuid::createUuid();
        closeTarget.sessionTitle = u"读完第三章"_qs;
    }
    model()->setCloseTarget(closeTarget);
    QCOMPARE(find(u"closeCard"_qs)->property("title").toString(), title);
    QQuickItem *sloganText = m_test->itemIn(find(u"closeCard"_qs), u"cardSlogan"_qs);
    // The slogan line shows only when a slogan is set. When set, it takes at most three lines, and
    // one of more than 40 characters is cut off.
    QCOMPARE(sloganText->isVisible(), !slogan.isEmpty());
    if (!slogan.isEmpty())
        QVERIFY(sloganText->property("lineCount").toInt() <= 3);
    if (slogan.size() > 40)
        QVERIFY(sloganText->property("truncated").toBool());
    m_test->grab(shot);

    // "取消" closes only the card.
    m_test->click(ViewTest::centreOf(m_test->itemIn(find(u"closeCard"_qs), u"cancelButton"_qs)));
    QVERIFY(!model()->hasCloseTarget());
    // Cancelling the card deleted neither the plan nor the ad-hoc block.
    QCOMPARE(context().fetch<QuitPlan>().size(), 1);
    QCOMPARE(context().fetch<AdHocBlock>().size(), 1);
}

void TestSupervisionPanelView::pickers()
{
    m_fixture->state->setAlias(u"读书"_qs, AppLists::app(reading, u"微信读书"_qs));
    // Only an id the scan never reported is stored, so the focus row starts at 0.
    m_fixture->preferences.setStringList(u"focusControlBundleIDs"_qs, {u"org.example.gone"_qs});
    QVERIFY2(loadPanel(), qPrintable(m_test->errors()));
    QCOMPARE(find(u"focusRow"_qs)->property("title").toString(), u"已勾选 0 个应用"_qs);

    m_test->click(ViewTest::centreOf(find(u"focusConfigure"_qs)));
    QVERIFY(model()->showAppPicker());
    // Gives the picker sheet time to build its rows before they are looked up.
    QTest::qWait(50);
    // Picker rows are named "row_" plus the bundle id.
    QQuickItem *row = find(u"row_"_qs + reading);
    QVERIFY(row);
    m_test->click(ViewTest::centreOf(row));
    QCOMPARE(find(u"focusRow"_qs)->property("title").toString(), u"已勾选 1 个应用"_qs);
    m_test->grab(u"批量选择定时退出应用"_qs);
    // Escape closes as "完成" does; the choice is written, the stale id kept.
    m_test->key(Qt::Key_Escape);
    QTRY_VERIFY(!model()->showAppPicker());
    const QStringList stored = m_fixture->preferences.stringList(u"focusControlBundleIDs"_qs).value_or(QStringList());
    // Compared as sets, since the stored order is not asserted. The stale id stays next to the
    // newly picked one.
    QCOMPARE(QSet<QString>(stored.begin(), stored.end()), (QSet<QString>{u"org.example.gone"_qs, reading}));

    m_test->click(ViewTest::centreOf(find(u"searchConfigure"_qs)));
    QVERIFY(model()->showSearchPagePicker());
    QTest::qWait(50);
    // The search-page picker lists xhs but not reading, so its list differs from the focus
    // picker's.
    QVERIFY(find(u"row_"_qs + xhs));
    QVERIFY(!find(u"row_"_qs + reading));
    m_test->click(ViewTest::centreOf(find(u"row_"_qs + xhs)));
    m_test->grab(u"打开时进入搜索页_选择"_qs);
    m_test->click(ViewTest::centreOf(find(u"pickerDone"_qs)));
    QTRY_VERIFY(!model()->showSearchPagePicker());
    // Preferences start empty in each test, so picking xhs gives 1.
    QCOMPARE(find(u"searchRow"_qs)->property("title").toString(), u"已开启 1 个应用"_qs);
    // The panel has the keys again: Escape closes it.
    m_test->key(Qt::Key_Escape);
    QTRY_COMPARE(closes(), 1);
}

// Runs every private slot as a test, calling init before and cleanup after each test and each data
// row, so every row gets a fresh fixture and view.
QTEST_MAIN(TestSupervisionPanelView)
#include "tst_supervisionpanelview.moc"
