/*
 * Drives the GroupAddAppsSheet and AddGridCell QML views through ViewTest with a fresh
 * AppStateFixture for every test function. init starts the fixture and hands its icon cache to the
 * view; cleanup destroys the view before the fixture whose cache it was given, then clears
 * m_group. loadSheet has to run after finishScan and alias setup: it inserts and saves a group 工作
 * holding mail and notes, selects it, and loads the sheet with the state as its property.
 * Screenshots are grabbed at the states the tests reach, named after them.
 */
#include "appgroup.h"
#include "applists.h"
#include "appstatefixture.h"
#include "viewtest.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

using AppLists::app;
using AppLists::ids;

// The sheet that adds apps to a group and the add tile, in a window with real events: focus on opening, row clicks,
// a member's row, Return and Escape; the tile's hover colours, lift and click at two icon scales.
class TestGroupAddAppsView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void typingGoesToTheSearchAtOnce();
    void checkSearchAndBadges();
    void returnAddsAndEscapeCloses_data();
    void returnAddsAndEscapeCloses();
    void noAppsShowTheEmptyStateAtOnce();
    void rowsTellTheirValue();
    void tileRecoloursAndLifts_data();
    void tileRecoloursAndLifts();

private:
    bool loadSheet();
    // Not owned: the group lives in the fixture's store context and the pointer is stale once
    // cleanup resets the fixture.
    AppGroup *m_group = nullptr;
    std::unique_ptr<AppStateFixture> m_fixture;
    std::unique_ptr<ViewTest> m_test;
};

void TestGroupAddAppsView::init()
{
    m_fixture = std::make_unique<AppStateFixture>();
    QVERIFY(&m_fixture->start());
    m_test = std::make_unique<ViewTest>(u"tst_groupaddappsview"_qs);
    m_test->setIconCache(m_fixture->iconCache);
}

void TestGroupAddAppsView::cleanup()
{
    m_test.reset();
    m_fixture.reset();
    m_group = nullptr;
}

bool TestGroupAddAppsView::loadSheet()
{
    AppState &state = *m_fixture->state;
    StoreContext &context = state.container().mainContext();
    // Mail and notes are members, so their rows show as already in the group and ignore clicks.
    m_group = context.insert(std::make_unique<AppGroup>(u"工作"_qs, 0, ids(u"com.example.mail com.example.notes"_qs)));
    std::ignore = context.save();
    // The Return test expects the checked apps to land in this group, the selected one.
    state.setSelectedGroupID(m_group->storeID());
    return m_test->loadView(u"GroupAddAppsSheet"_qs, {{u"state"_qs, QVariant::fromValue(&state)}});
}

namespace {

QList<AppInfo> someApps()
{
    QList<AppInfo> apps;
    // Three names contain "ma" (Mail, Maps, Mango) and only Mail is a member; the search and
    // select-all steps depend on both facts.
    for (const QString &name : {u"Zoom"_qs, u"Alpha"_qs, u"Calendar"_qs, u"Mail"_qs, u"Maps"_qs, u"Mango"_qs,
                                u"Notes"_qs, u"WeChat"_qs, u"Books"_qs, u"Weather"_qs})
        apps.append(app(u"com.example."_qs + name.toLower(), name));
    return apps;
}

} // namespace

void TestGroupAddAppsView::typingGoesToTheSearchAtOnce()
{
    m_fixture->finishScan(someApps());
    QVERIFY2(loadSheet(), qPrintable(m_test->errors()));
    QCOMPARE(m_test->root()->width(), 480.0);
    // The search field holds focus right after loading, with no click, so typed keys go to it.
    QVERIFY(m_test->item(u"searchField"_qs)->hasActiveFocus());
    m_test->type(u"ma"_qs);
    QCOMPARE(m_test->item(u"searchField"_qs)->property("text").toString(), u"ma"_qs);
    // The clear button shows once the field has text.
    QVERIFY(m_test->item(u"clearSearch"_qs)->isVisible());
}

void TestGroupAddAppsView::checkSearchAndBadges()
{
    m_fixture->finishScan(someApps());
    // The alias shows in the screenshot in place of the app's name.
    m_fixture->state->setAlias(u"微信"_qs, app(u"com.example.wechat"_qs, u"WeChat"_qs));
    QVERIFY2(loadSheet(), qPrintable(m_test->errors()));
    QQuickItem *button = m_test->item(u"addButton"_qs);
    QCOMPARE(button->property("text").toString(), u"添加应用"_qs);
    // With nothing checked the button is disabled and reads 添加应用; with N checked it reads 添加 N
    // 个应用.
    QVERIFY(!button->isEnabled());
    m_test->grab(u"添加应用_成员带标记"_qs);

    // A member's row ignores clicks.
    m_test->click(ViewTest::centreOf(m_test->item(u"row_com.example.mail"_qs)));
    QCOMPARE(button->property("text").toString(), u"添加应用"_qs);

    for (const QString &id : {u"com.example.alpha"_qs, u"com.example.books"_qs, u"com.example.maps"_qs})
        m_test->click(ViewTest::centreOf(m_test->item(u"row_"_qs + id)));
    // Alpha, Books and Maps checked: 3.
    QCOMPARE(button->property("text").toString(), u"添加 3 个应用"_qs);
    QVERIFY(button->isEnabled());
    m_test->mouseMove(ViewTest::centreOf(m_test->item(u"row_com.example.calendar"_qs)));
    QCOMPARE(m_test->cursorShape(), Qt::ArrowCursor); // rows show no pointing hand
    m_test->grab(u"添加应用_勾选三个_悬停"_qs);

    m_test->click(ViewTest::centreOf(m_test->item(u"searchField"_qs)));
    m_test->type(u"ma"_qs);
    QCOMPARE(button->property("text").toString(), u"添加 3 个应用"_qs); // Alpha and Books are hidden, still counted
    QTest::qWait(250); // the focused border eases in
    m_test->grab(u"添加应用_勾选三个_搜索ma"_qs);

    // "全选" checks the shown non-members (Mango; Mail is a member), "清空" unchecks only the shown rows.
    m_test->click(ViewTest::centreOf(m_test->item(u"selectAll"_qs)));
    // Maps was already checked, Mango is new: 3 + 1 = 4.
    QCOMPARE(button->property("text").toString(), u"添加 4 个应用"_qs);
    m_test->click(ViewTest::centreOf(m_test->item(u"clearAll"_qs)));
    // Maps and Mango are unchecked; Alpha and Books stay checked though hidden by the search: 2.
    QCOMPARE(button->property("text").toString(), u"添加 2 个应用"_qs);
}

// A row is a check box named by the shown name whose value says whether it is checked or already a member; its
// toggle action checks it as a click does.
void TestGroupAddAppsView::rowsTellTheirValue()
{
    // Turned on before the sheet loads, ahead of any query on the rows.
    QAccessible::setActive(true);
    m_fixture->finishScan(someApps());
    m_fixture->state->setAlias(u"微信"_qs, app(u"com.example.wechat"_qs, u"WeChat"_qs));
    QVERIFY2(loadSheet(), qPrintable(m_test->errors()));
    const auto row = [&](const QString &id) {
        return QAccessible::queryAccessibleInterface(m_test->item(u"row_com.example."_qs + id));
    };
    struct Expected
    {
        QString id, name, value;
        bool checked;
    };
    // A failing check returns from this lambda only; the failure is still recorded.
    const auto verifyRows = [&](const QList<Expected> &rows) {
        for (const Expected &e : rows) {
            QAccessibleInterface *iface = row(e.id);
            QVERIFY2(iface, qPrintable(e.id));
            QCOMPARE(iface->role(), QAccessible::CheckBox);
            QCOMPARE(iface->text(QAccessible::Name), e.name);
            QCOMPARE(iface->text(QAccessible::Value), e.value);
            QCOMPARE(iface->text(QAccessible::Description), QString());
            QVERIFY(iface->state().checkable);
            QCOMPARE(bool(iface->state().checked), e.checked);
        }
    };
    // The alias gives the 微信 row its name, and the member row Mail is unchecked with value 已在分组.
    verifyRows({{u"alpha"_qs, u"Alpha"_qs, u"未勾选"_qs, false},
                {u"wechat"_qs, u"微信"_qs, u"未勾选"_qs, false},
                {u"mail"_qs, u"Mail"_qs, u"已在分组"_qs, false}});

    m_test->click(ViewTest::centreOf(m_test->item(u"row_com.example.alpha"_qs)));
    QAccessibleActionInterface *actions = row(u"wechat"_qs)->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    QVERIFY(!row(u"wechat"_qs)->valueInterface()); // a check box has no number
    // The toggle action checks 微信 just as the click checked Alpha.
    actions->doAction(QAccessibleActionInterface::toggleAction());
    verifyRows({{u"alpha"_qs, u"Alpha"_qs, u"已勾选"_qs, true},
                {u"wechat"_qs, u"微信"_qs, u"已勾选"_qs, true},
                {u"mail"_qs, u"Mail"_qs, u"已在分组"_qs, false}});
    // Alpha and 微信 checked: 2.
    QCOMPARE(m_test->item(u"addButton"_qs)->property("text").toString(), u"添加 2 个应用"_qs);
    // The press action toggles too, so Alpha goes back to unchecked.
    row(u"alpha"_qs)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    verifyRows({{u"alpha"_qs, u"Alpha"_qs, u"未勾选"_qs, false}});
}

void TestGroupAddAppsView::returnAddsAndEscapeCloses_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QStringList>("members");
    // Alpha lands before calendar although calendar was clicked first, so additions do not follow
    // click order.
    QTest::newRow("Return") << Qt::Key_Return
                            << ids(u"com.example.mail com.example.notes com.example.alpha com.example.calendar"_qs);
    // Escape leaves the group as it was.
    QTest::newRow("Escape") << Qt::Key_Escape << ids(u"com.example.mail com.example.notes"_qs);
}

void TestGroupAddAppsView::returnAddsAndEscapeCloses()
{
    QFETCH(Qt::Key, key);
    QFETCH(QStringList, members);
    m_fixture->finishScan(someApps());
    QVERIFY2(loadSheet(), qPrintable(m_test->errors()));
    QSignalSpy done(m_test->root(), SIGNAL(done()));
    m_test->click(ViewTest::centreOf(m_test->item(u"row_com.example.calendar"_qs)));
    m_test->click(ViewTest::centreOf(m_test->item(u"row_com.example.alpha"_qs)));
    m_test->key(key);
    // Either key closes the sheet with one done signal; only Return shows a toast.
    QCOMPARE(done.size(), 1);
    QCOMPARE(m_group->bundleIDs(), members);
    QCOMPARE(m_fixture->state->toast().isShown(), key == Qt::Key_Return);
}

void TestGroupAddAppsView::noAppsShowTheEmptyStateAtOnce()
{
    // No scan is finished, so the sheet has no apps at all.
    QVERIFY2(loadSheet(), qPrintable(m_test->errors()));
    QQuickItem *empty = m_test->item(u"emptyState"_qs);
    QVERIFY(empty && empty->isVisible());
    QCOMPARE(empty->height(), 296.0);
    // Return with nothing checked does nothing.
    QSignalSpy done(m_test->root(), SIGNAL(done()));
    m_test->key(Qt::Key_Return);
    QCOMPARE(done.size(), 0);
    m_test->grab(u"添加应用_没有应用"_qs);
}

void TestGroupAddAppsView::tileRecoloursAndLifts_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("pageAnimating");
    QTest::newRow("scale 1") << 1.0 << false;
    QTest::newRow("scale 1.6") << 1.6 << false;
    // While the pages animate the plate still recolours on hover but stays at scale 1.
    QTest::newRow("scale 1 while the pages snap") << 1.0 << true;
}

void TestGroupAddAppsView::tileRecoloursAndLifts()
{
    QFETCH(double, scale);
    QFETCH(bool, pageAnimating);
    QVERIFY2(m_test->loadView(u"AddGridCell"_qs, {{u"iconScale"_qs, scale}, {u"pageAnimating"_qs, pageAnimating}}),
             qPrintable(m_test->errors()));
    QQuickItem *cell = m_test->root();
    QQuickItem *plate = m_test->item(u"plate"_qs);
    // Both widths scale linearly: at 1.6 the cell is 176 and the plate 92.8.
    QCOMPARE(cell->width(), 110 * scale);
    QCOMPARE(plate->width(), 58 * scale);
    const QString suffix = pageAnimating ? u"_翻页中"_qs : QString();
    const QString scaleText = QString::number(scale);

    // A corner of the plate, clear of the dashes and the plus.
    const QPoint probe = ViewTest::pointIn(plate, {plate->width() * 0.25, plate->height() * 0.25}).toPoint();
    const QImage rest = m_test->grab(u"添加格_静止_"_qs + scaleText + suffix);
    QCOMPARE(rest.pixelColor(probe).red(), 246); // white 0.965
    QCOMPARE(m_test->cursorShape(), Qt::ArrowCursor);

    m_test->mouseMove(ViewTest::centreOf(plate));
    QVERIFY(cell->property("hovering").toBool());
    QCOMPARE(m_test->cursorShape(), Qt::ArrowCursor); // no pointing hand
    // Retried, as the lift eases in.
    QTRY_COMPARE(plate->scale(), pageAnimating ? 1.0 : 1.08);
    // Lets the colour animation end before the grab.
    QTest::qWait(250);
    const QImage hovered = m_test->grab(u"添加格_悬停_"_qs + scaleText + suffix);
    // Recomputed because the lifted plate puts its quarter point at a different window position.
    const QPoint liftedProbe = ViewTest::pointIn(plate, {plate->width() * 0.25, plate->height() * 0.25}).toPoint();
    QCOMPARE(hovered.pixelColor(liftedProbe).red(), 240); // white 0.94
    QCOMPARE(plate->scale(), pageAnimating ? 1.0 : 1.08);

    QSignalSpy tapped(cell, SIGNAL(tapped()));
    m_test->click(ViewTest::pointIn(cell, {2, cell->height() - 2})); // a corner of the cell takes the click too
    QCOMPARE(tapped.size(), 1);
    // A point outside the window ends the hover.
    m_test->mouseMove({-10, -10});
    QVERIFY(!cell->property("hovering").toBool());
}

QTEST_MAIN(TestGroupAddAppsView)
#include "tst_groupaddappsview.moc"
