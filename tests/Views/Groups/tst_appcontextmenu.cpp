/*
 * Builds AppContextMenuModel menus for apps from a GroupsFixture and checks both the entry lists
 * and what choosing an entry changes. render turns an entry tree into one comparable string, and
 * find locates a command by its label anywhere in that tree. MenuFixture gives the model a reveal
 * callback that records the URL lists it is handed, and choose triggers an entry by label. entries
 * sets up focus control, search links, groups, the selected group and hidden mode from a flag
 * string before it compares the whole menu. The QML-facing tests reach entries through build maps
 * and trigger them by integer id.
 */
#include "appcontextmenumodel.h"
#include "appsearchdeeplink.h"
#include "groupsfixture.h"

#include <QSignalSpy>
#include <QTest>

// The app context menu's entries for each state, and what each entry does, over the state object and a store in
// memory.
namespace {

const QString editor = u"org.example.editor"_qs;
const QString calc = u"org.example.calc"_qs;
const QString music = u"org.example.music"_qs;
const QString bili = u"tv.danmaku.bili"_qs;
const QString wechatEx = u"com.tencent.flue.WeChatAppEx"_qs;
const QString wechatExPath = u"/Applications/WeChat.app/Contents/MacOS/WeChatAppEx.app"_qs;

// The menu as one line: entries split by "|", a check as "✓" before the label, a divider "-", a submenu
// "label[entries]", a text that cannot be chosen "(text)".
QString render(const QList<AppContextMenuEntry> &entries)
{
    QStringList parts;
    for (const AppContextMenuEntry &e : entries) {
        switch (e.kind) {
        case AppContextMenuEntry::Kind::command:
            // The check mark is prefixed with no separator, so a checked 置顶 renders as ✓置顶.
            parts.append((e.checked ? u"✓"_qs : QString()) + e.label);
            break;
        case AppContextMenuEntry::Kind::divider:
            parts.append(u"-"_qs);
            break;
        case AppContextMenuEntry::Kind::submenu:
            // Children use the same rules recursively; a submenu with no children renders as
            // label[].
            parts.append(e.label + u'[' + render(e.children) + u']');
            break;
        case AppContextMenuEntry::Kind::note:
            parts.append(u'(' + e.label + u')');
            break;
        }
    }
    return parts.join(u'|');
}

// The entry with that label, searched in submenus too.
const AppContextMenuEntry *find(const QList<AppContextMenuEntry> &entries, const QString &label)
{
    for (const AppContextMenuEntry &e : entries) {
        // Only commands match. A submenu or note with that label is passed over, but its children
        // are still searched, and the first match in depth-first order wins.
        if (e.kind == AppContextMenuEntry::Kind::command && e.label == label)
            return &e;
        if (const auto *inner = find(e.children, label))
            return inner;
    }
    return nullptr;
}

struct MenuFixture : GroupsFixture
{
    QList<QList<QUrl>> revealed;
    // Declared after revealed, which the callback appends to; each reveal call adds one inner
    // list, so revealed.size() counts calls.
    AppContextMenuModel menu{*state, store(), [this](const QList<QUrl> &items) { revealed.append(items); }};

    QList<AppContextMenuEntry> entriesFor(const QString &id, bool pinned = false)
    {
        return menu.entries(appOf(id), pinned);
    }
    void choose(const QString &id, const QString &label, bool pinned = false)
    {
        const auto entries = entriesFor(id, pinned);
        const AppContextMenuEntry *entry = find(entries, label);
        // On failure QVERIFY2 returns from choose with the label as the message, so nothing is
        // triggered.
        QVERIFY2(entry, qPrintable(label));
        entry->trigger();
    }
};

} // namespace

class TestAppContextMenu : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void entries_data();
    void entries();
    void groupEntryTogglesMembership();
    void removeFromGroupToastsTheOwnName();
    void searchPageFlipsThePreference();
    void plainActions();
    void buildAndTriggerForQml();
    void aNoteCannotBeChosenForQml();
};

void TestAppContextMenu::entries_data()
{
    QTest::addColumn<QString>("app");
    QTest::addColumn<QString>("setup"); // space-separated: pinned hidden focus link groups-twice groups-without
    QTest::addColumn<QString>("expected");
    // Every row except hidden mode ends with this divider and these three commands.
    const QString tail = u"|-|在文件管理器中显示|隐藏|设置禁启时段…"_qs;
    QTest::newRow("plain app, no groups")
        << editor << QString()
        << u"打开|置顶|置入程序坞常驻|重命名|定时退出|移入分组[(暂无分组)]"_qs + tail;
    QTest::newRow("pinned and focus-controlled")
        << calc << u"pinned focus"_qs << u"打开|✓置顶|置入程序坞常驻|重命名|✓定时退出|移入分组[(暂无分组)]"_qs + tail;
    QTest::newRow("search-page link, off")
        << bili << QString() << u"打开|置顶|置入程序坞常驻|重命名|定时退出|打开搜索页|移入分组[(暂无分组)]"_qs + tail;
    QTest::newRow("search-page link, on")
        << bili << u"link"_qs << u"打开|置顶|置入程序坞常驻|重命名|定时退出|✓打开搜索页|移入分组[(暂无分组)]"_qs + tail;
    // The embedded app has no 打开 entry, and its 定时退出… comes first and carries no check even though
    // focus control is set.
    QTest::newRow("embedded app") << wechatEx << u"focus"_qs
                                  << u"定时退出…|置顶|置入程序坞常驻|重命名|移入分组[(暂无分组)]"_qs + tail;
    // work lists editor twice and shows as one checked group; 移出分组 appears only because work is
    // the selected group, which the "groups" row lacks.
    QTest::newRow("selected group holds the app twice")
        << editor << u"twice"_qs << u"打开|置顶|置入程序坞常驻|重命名|定时退出|移入分组[✓工作|娱乐]|移出分组"_qs + tail;
    QTest::newRow("selected group without the app")
        << calc << u"without"_qs << u"打开|置顶|置入程序坞常驻|重命名|定时退出|移入分组[工作|娱乐]"_qs + tail;
    QTest::newRow("groups, none selected")
        << editor << u"groups"_qs << u"打开|置顶|置入程序坞常驻|重命名|定时退出|移入分组[✓工作|娱乐]"_qs + tail;
    // Hidden mode replaces the whole menu: the pinned flag, groups and selection add nothing,
    // leaving unhide, a divider and reveal.
    QTest::newRow("hidden mode") << editor << u"hidden twice pinned"_qs << u"取消隐藏|-|在文件管理器中显示"_qs;
}

void TestAppContextMenu::entries()
{
    QFETCH(QString, app);
    QFETCH(QString, setup);
    QFETCH(QString, expected);
    MenuFixture s;
    s.f.existingPaths.append(wechatExPath);
    const QStringList flags = setup.split(u' ', Qt::SkipEmptyParts);
    if (flags.contains(u"focus"_qs))
        s.state->toggleFocusControl(GroupsFixture::appOf(app));
    if (flags.contains(u"link"_qs))
        s.state->searchDeepLinks().setEnabled(true, app);
    // All three group flags create the same two groups. "twice" and "without" differ only in the
    // app (editor is in work, calc is not), and "groups" leaves nothing selected.
    if (flags.contains(u"twice"_qs) || flags.contains(u"without"_qs) || flags.contains(u"groups"_qs)) {
        AppGroup *work = s.addGroup(u"工作"_qs, 0, {editor, music, editor});
        s.addGroup(u"娱乐"_qs, 1);
        if (!flags.contains(u"groups"_qs))
            s.state->setSelectedGroupID(work->storeID());
    }
    if (flags.contains(u"hidden"_qs))
        s.state->setShowHiddenApps(true);
    QCOMPARE(render(s.entriesFor(app, flags.contains(u"pinned"_qs))), expected);
}

void TestAppContextMenu::groupEntryTogglesMembership()
{
    MenuFixture s;
    AppGroup *work = s.addGroup(u"工作"_qs, 0, {editor, music, editor, calc});
    AppGroup *fun = s.addGroup(u"娱乐"_qs, 1, {music});
    s.choose(editor, u"工作"_qs); // a member, listed twice: both copies go
    QCOMPARE(work->bundleIDs(), (QStringList{music, calc}));
    s.choose(editor, u"娱乐"_qs); // not a member: appended
    QCOMPARE(fun->bundleIDs(), (QStringList{music, editor}));
    // After both toggles the store reports no pending changes, and neither toggle shows a toast.
    QVERIFY(!s.store().hasChanges());
    QVERIFY(!s.state->toast().isShown());
}

void TestAppContextMenu::removeFromGroupToastsTheOwnName()
{
    MenuFixture s;
    AppGroup *work = s.addGroup(u"工作"_qs, 0, {calc, editor, calc});
    // The alias is set, yet the expected toast names the app 计算器, not the alias 算盘.
    s.state->setAlias(u"算盘"_qs, GroupsFixture::appOf(calc));
    s.state->setSelectedGroupID(work->storeID());
    s.choose(calc, u"移出分组"_qs);
    // Both copies of calc leave the group, editor stays.
    QCOMPARE(work->bundleIDs(), QStringList{editor});
    QVERIFY(!s.store().hasChanges());
    QCOMPARE(s.state->toast().message(), u"已将「计算器」移出「工作」"_qs);
}

void TestAppContextMenu::searchPageFlipsThePreference()
{
    MenuFixture s;
    QSignalSpy changed(s.state, &AppState::changed);
    s.choose(bili, u"打开搜索页"_qs);
    // The first choice stores a one-id list under the deep-link preference key and emits changed
    // once; the second turns the link off and emits once more.
    QCOMPARE(s.f.preferences.stringList(AppSearchDeepLink::enabledBundleIDsKey.toString()), std::optional(QStringList{bili}));
    QCOMPARE(changed.count(), 1);
    s.choose(bili, u"打开搜索页"_qs);
    QVERIFY(!s.state->searchDeepLinks().isEnabled(bili));
    QCOMPARE(changed.count(), 2);
}

void TestAppContextMenu::plainActions()
{
    MenuFixture s;
    s.choose(music, u"在文件管理器中显示"_qs);
    // One call, with a one-element list holding the app's URL.
    QCOMPARE(s.revealed, (QList<QList<QUrl>>{{GroupsFixture::appOf(music).url}}));

    s.choose(music, u"重命名"_qs);
    QCOMPARE(s.state->renameTargetBundleID(), std::optional(music));

    s.choose(music, u"设置禁启时段…"_qs);
    QVERIFY(s.state->showSupervision());
    QCOMPARE(s.state->supervisionInitialTab, SupervisionTab::launch);

    s.choose(music, u"置顶"_qs);
    QVERIFY(s.store().meta(music)->isPinned());

    s.choose(music, u"隐藏"_qs);
    // Hiding stores an explicit true; after unhiding the value may be false or unset, and
    // value_or(false) accepts either.
    QCOMPARE(s.store().meta(music)->isHidden(), std::optional(true));
    // 取消隐藏 exists only in hidden mode, and 定时退出 exists only outside it, so the mode is switched on
    // and off around those choices.
    s.state->setShowHiddenApps(true);
    s.choose(music, u"取消隐藏"_qs);
    QVERIFY(!s.store().meta(music)->isHidden().value_or(false));

    s.state->setShowHiddenApps(false);
    s.choose(music, u"定时退出"_qs);
    QVERIFY(s.state->isFocusControlled(music));
}

void TestAppContextMenu::buildAndTriggerForQml()
{
    MenuFixture s;
    s.addGroup(u"工作"_qs, 0, {calc});
    // An id the fixture does not know builds an empty list.
    QVERIFY(s.menu.build(u"org.example.gone"_qs, false).isEmpty());
    const QVariantList entries = s.menu.build(calc, true);
    // Six entries before the divider (no 移出分组, as no group is selected), the divider, then three:
    // 10.
    QCOMPARE(entries.size(), 10);
    const QVariantMap pin = entries.at(1).toMap();
    QCOMPARE(pin.value(u"kind"_qs).toString(), u"command"_qs);
    QCOMPARE(pin.value(u"label"_qs).toString(), u"置顶"_qs);
    QVERIFY(pin.value(u"checked"_qs).toBool());
    const QVariantMap submenu = entries.at(5).toMap();
    QCOMPARE(submenu.value(u"kind"_qs).toString(), u"submenu"_qs);
    const QVariantMap group = submenu.value(u"entries"_qs).toList().at(0).toMap();
    QCOMPARE(group.value(u"label"_qs).toString(), u"工作"_qs);
    QVERIFY(group.value(u"checked"_qs).toBool());
    QCOMPARE(entries.at(6).toMap().value(u"kind"_qs).toString(), u"divider"_qs);

    // Triggering by the id from the map toggles calc out of 工作, its only member, leaving the group
    // empty.
    s.menu.trigger(group.value(u"id"_qs).toInt());
    QVERIFY(s.state->groups().first()->bundleIDs().isEmpty());
    s.menu.trigger(pin.value(u"id"_qs).toInt());
    QVERIFY(s.store().meta(calc)->isPinned());
    // Neither an id no entry has nor -1, the id a note carries, may fail the test.
    s.menu.trigger(999); // unknown: nothing
    s.menu.trigger(-1);
}

void TestAppContextMenu::aNoteCannotBeChosenForQml()
{
    MenuFixture s; // no groups: the groups' submenu says so
    const QVariantList entries = s.menu.build(calc, false);
    const QVariantMap pin = entries.at(1).toMap();
    QCOMPARE(pin.value(u"kind"_qs).toString(), u"command"_qs);
    QVERIFY(pin.value(u"enabled"_qs).toBool());
    const QVariantMap note = entries.at(5).toMap().value(u"entries"_qs).toList().at(0).toMap();
    QCOMPARE(note.value(u"kind"_qs).toString(), u"note"_qs);
    QCOMPARE(note.value(u"label"_qs).toString(), u"暂无分组"_qs);
    QVERIFY(!note.value(u"enabled"_qs).toBool());
    // A note's map carries id -1 and enabled false, unlike commands.
    QCOMPARE(note.value(u"id"_qs).toInt(), -1);
}

QTEST_GUILESS_MAIN(TestAppContextMenu)
#include "tst_appcontextmenu.moc"
