/*
 * Checks that every model which writes groups, rules or quit plans brings the grid host up to date
 * before its call returns. Each data row names one writer and the visible and locked app IDs
 * expected afterwards. The test builds one selected group holding `music` and `bili`, with an
 * all-day rule on it, and adds a quit plan for the plan-deleting row only. It then builds an
 * `AppStateGridHost` and every writer model over the same `AppState` and runs that row's writer.
 * The event loop is settled only before the writer runs, so the spy count and the lists checked
 * afterwards can only reflect work the writer did itself.
 */
#include "appcontextmenumodel.h"
#include "appstategridhost.h"
#include "groupaddappsmodel.h"
#include "groupsfixture.h"
#include "grouptabsmodel.h"
#include "quitplan.h"
#include "quitplaneditormodel.h"
#include "quittabmodel.h"
#include "recordingrearm.h"
#include "restrictionrule.h"
#include "ruleeditormodel.h"
#include "supervisionpanelmodel.h"

#include <QSignalSpy>
#include <QTest>

// Every writer of groups, rules and plans tells the state object once it has saved: the grid's apps and its lock
// marks follow the store before control returns to the event loop. Over the state object on fakes, at Monday
// 2026-03-02 12:00 UTC, with the group "娱乐" (音乐, 哔哩哔哩) selected and blocked all day by a rule.
namespace {

const QString editor = u"org.example.editor"_qs;
const QString calc = u"org.example.calc"_qs;
const QString music = u"org.example.music"_qs;
const QString bili = u"tv.danmaku.bili"_qs;

// Stored in the data rows as an int and cast back in the test's switch to pick the action.
enum class Writer {
    menuRemoveFromGroup,
    menuUntickGroup,
    menuTickGroup,
    addSheetBatch,
    tabsDeleteGroup,
    ruleEditorRetarget,
    planEditorSave,
    panelDeleteRule,
    quitTabDeletePlan,
};

// The entry with that label, searched in submenus too.
const AppContextMenuEntry *entryLabelled(const QList<AppContextMenuEntry> &entries, const QString &label)
{
    // Depth-first: a matching command is returned before its children are searched, and nested
    // entries are reached by recursion on `children`. The returned pointer points into `entries`,
    // so the caller must keep that list alive while it uses the pointer.
    for (const AppContextMenuEntry &e : entries) {
        if (e.kind == AppContextMenuEntry::Kind::command && e.label == label)
            return &e;
        if (const auto *inner = entryLabelled(e.children, label))
            return inner;
    }
    // Returned when no command at any depth has the label; `choose` turns this into a failed check
    // that names the label.
    return nullptr;
}

// Takes the list by value and sorts it, so comparisons ignore the order of `visibleApps()` and of
// the fixture's app list.
QStringList sorted(QStringList ids)
{
    ids.sort();
    return ids;
}

} // namespace

class TestStoreWriters : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void gridFollowsAtOnce_data();
    void gridFollowsAtOnce();
};

void TestStoreWriters::gridFollowsAtOnce_data()
{
    QTest::addColumn<int>("writer");
    QTest::addColumn<QStringList>("shown");   // the grid's apps afterwards
    QTest::addColumn<QStringList>("blocked"); // the apps with a lock mark afterwards
    // Removing or unticking `bili` leaves `music` as the only member, still locked by the group
    // rule. Ticking the group for `editor` adds it, so it is both shown and locked.
    QTest::newRow("menu: 移出分组") << int(Writer::menuRemoveFromGroup) << QStringList{music} << QStringList{music};
    QTest::newRow("menu: 移入分组, unticked") << int(Writer::menuUntickGroup) << QStringList{music}
                                          << QStringList{music};
    QTest::newRow("menu: 移入分组, ticked") << int(Writer::menuTickGroup) << QStringList{bili, editor, music}
                                        << QStringList{bili, editor, music};
    QTest::newRow("add sheet: a batch") << int(Writer::addSheetBatch) << QStringList{bili, calc, editor, music}
                                        << QStringList{bili, calc, editor, music};
    // With the group gone, the grid shows all four IDs, and the rule that targeted the group locks
    // nothing.
    QTest::newRow("tabs: the group deleted") << int(Writer::tabsDeleteGroup)
                                             << QStringList{bili, calc, editor, music} << QStringList{};
    // After the rule is retargeted to the app `calc`, the group's two apps lose their locks, while
    // `calc` is locked without being shown.
    QTest::newRow("rule editor: retargeted") << int(Writer::ruleEditorRetarget) << QStringList{bili, music}
                                             << QStringList{calc};
    QTest::newRow("plan editor: a block after a quit") << int(Writer::planEditorSave) << QStringList{bili, music}
                                                       << QStringList{bili, editor, music};
    QTest::newRow("panel: the rule deleted") << int(Writer::panelDeleteRule) << QStringList{bili, music}
                                             << QStringList{};
    // Deleting the plan removes only `editor`'s lock; the rule still locks the group's two apps.
    QTest::newRow("quit tab: the plan deleted") << int(Writer::quitTabDeletePlan) << QStringList{bili, music}
                                                << QStringList{bili, music};
}

void TestStoreWriters::gridFollowsAtOnce()
{
    QFETCH(int, writer);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, blocked);

    GroupsFixture g;
    AppState &state = *g.state;
    AppGroup *group = g.addGroup(u"娱乐"_qs, 0, {music, bili});
    // Minutes 0 to 1439 (23 × 60 + 59) on days 1–7 cover every minute of the week.
    RestrictionRule *rule = g.store().insert(std::make_unique<RestrictionRule>(
        RestrictionTarget::group, group->refID(), 0, 1439, QList<int>{1, 2, 3, 4, 5, 6, 7}, true, std::nullopt));
    // Quit at 11:50, then blocked for 60 minutes: 编辑器 now.
    QuitPlan *plan = nullptr;
    // The plan exists only for the row that deletes it, so the baseline check below expects
    // `editor` locked only when `plan` is set.
    if (Writer(writer) == Writer::quitTabDeletePlan) {
        // 11 × 60 + 50 = 710, the quit minute, with a 60-minute block after it.
        plan = g.store().insert(std::make_unique<QuitPlan>(QuitPlanTarget::apps, QString(), QStringList{editor},
                                                           11 * 60 + 50, QList<int>{1, 2, 3, 4, 5, 6, 7},
                                                           QuitPlanBlockMode::minutes, 60, 0, true));
    }
    std::ignore = g.store().save();
    state.setSelectedGroupID(group->storeID());
    state.refreshSupervisionStatus();
    GroupsFixture::settle();

    AppStateGridHost host(state, nullptr, {});
    const auto shownIDs = [&host] {
        QStringList ids;
        for (const AppInfo &app : host.visibleApps())
            ids.append(app.bundleID);
        return sorted(ids);
    };
    const auto blockedIDs = [&host] {
        QStringList ids;
        // Iterates the fixture's full app list rather than the visible apps, so a locked app
        // outside the selected group, such as `calc` or `editor`, is still counted.
        for (const AppInfo &app : GroupsFixture::apps()) {
            if (host.isBlocked(app.bundleID))
                ids.append(app.bundleID);
        }
        return sorted(ids);
    };
    QCOMPARE(shownIDs(), sorted({bili, music}));
    QCOMPARE(blockedIDs(), sorted(plan ? QStringList{bili, editor, music} : QStringList{bili, music}));

    // The writer models are built and then settled before the spy is attached, so signals sent
    // while they are set up are not counted.
    RecordingRearm rearm;
    SupervisionWriteHooks hooks{[] {}, [] {}};
    AppContextMenuModel menu(state, g.store(), {});
    GroupAddAppsModel addSheet(state);
    GroupTabsModel tabs(state, g.store());
    RuleEditorModel ruleEditor(state, hooks);
    QuitPlanEditorModel planEditor(state, hooks);
    SupervisionPanelModel panel(state, rearm);
    QuitTabModel quitTab(state, hooks, &panel);
    GroupsFixture::settle();
    QSignalSpy appsChanged(&host, &GridHost::appsChanged);

    // `entries` stays in scope until `trigger()` runs, which keeps the pointer from
    // `entryLabelled` valid.
    const auto choose = [&](const QString &id, const QString &label) {
        const auto entries = menu.entries(GroupsFixture::appOf(id), false);
        const AppContextMenuEntry *entry = entryLabelled(entries, label);
        QVERIFY2(entry, qPrintable(label));
        entry->trigger();
    };
    switch (Writer(writer)) {
    case Writer::menuRemoveFromGroup:
        choose(bili, u"移出分组"_qs);
        break;
    case Writer::menuUntickGroup:
    case Writer::menuTickGroup:
        // Both rows choose the group's own entry: `bili` is already in the group, so choosing it
        // removes it, and `editor` is not, so choosing it adds it.
        choose(Writer(writer) == Writer::menuUntickGroup ? bili : editor, u"娱乐"_qs);
        break;
    case Writer::addSheetBatch:
        // Refreshes the candidate list and adds every shown candidate in one batch; per the row,
        // that adds `calc` and `editor`.
        addSheet.refresh();
        addSheet.selectAllShown();
        addSheet.add();
        break;
    case Writer::tabsDeleteGroup:
        tabs.deleteGroup(0);
        break;
    case Writer::ruleEditorRetarget:
        ruleEditor.open(rule, false);
        ruleEditor.chooseKind(int(RestrictionTarget::app));
        ruleEditor.setTargetID(calc);
        ruleEditor.save();
        break;
    case Writer::planEditorSave: {
        // The quit tab creates the new plan, and the editor, opened on it with `true`, fills it in
        // and saves it.
        QuitPlan *made = quitTab.addPlan();
        planEditor.open(made, true);
        planEditor.setSelectedBundleIDs({editor});
        planEditor.setQuitMinute(11 * 60 + 50);
        planEditor.setBlockOn(true);
        planEditor.setBlockByMinutes(true);
        planEditor.setBlockMinutes(60);
        planEditor.save();
        break;
    }
    case Writer::panelDeleteRule:
        panel.deleteRuleAt(0);
        break;
    case Writer::quitTabDeletePlan:
        quitTab.deletePlan(*plan);
        break;
    }

    // No turn of the event loop since the writer returned.
    QVERIFY(appsChanged.count() > 0);
    QCOMPARE(shownIDs(), sorted(shown));
    QCOMPARE(blockedIDs(), sorted(blocked));
}

QTEST_MAIN(TestStoreWriters)
#include "tst_storewriters.moc"
