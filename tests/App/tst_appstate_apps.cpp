/*
 * Checks AppState's app list, launch path, block prompts, focus sessions, per-app records, drag
 * ordering and dock pinning, over the fixture's fakes and manual clock. The Apps helper starts a
 * state and publishes a first scan of four apps with install dates one day apart. Tests edit
 * AppMeta rows, groups and blocks in the store context. They call refreshSortMeta or
 * publishStoreChange where the state must reread them, then check visibleApps, the opener's
 * requests, activation's hide count, the toast and the stored rows.
 */
#include "appstatefixture.h"

#include "applists.h"
#include "adhocblock.h"
#include "appgroup.h"
#include "appmeta.h"
#include "restrictionrule.h"

#include <QSignalSpy>
#include <QTest>

using namespace AppLists;

// The state object's app list, launch road and app actions over the fakes and the virtual clock (Monday 2 March
// 2026, 12:00 UTC).
namespace {

const QString alpha = u"org.example.alpha"_qs;
const QString bravo = u"org.example.bravo"_qs;
const QString charlie = u"org.example.charlie"_qs;
const QString delta = u"org.example.delta"_qs;
// Bundle identifier of an embedded app that the state names and routes to the sheet even though no
// scan lists it. Its path below counts as present only once it is in existingPaths.
const QString wechatEx = u"com.tencent.flue.WeChatAppEx"_qs;
const QString wechatExPath = u"/Applications/WeChat.app/Contents/MacOS/WeChatAppEx.app"_qs;

const QList<AppInfo> fourApps{app(alpha, u"Alpha"_qs), app(bravo, u"Bravo"_qs), app(charlie, u"Charlie"_qs),
                              app(delta, u"Delta"_qs)};

// Returns the entry of fourApps with this identifier. For any other identifier, such as the
// embedded app, it returns an AppInfo whose name is the identifier itself.
AppInfo byID(const QString &id)
{
    for (const AppInfo &a : fourApps) {
        if (a.bundleID == id)
            return a;
    }
    return app(id, id);
}

// The text the fake opener records for an opened app: "open " followed by the app's path.
QString openRequest(const QString &id)
{
    return u"open "_qs + byID(id).path();
}

// A started state whose first scan found the four apps.
struct Apps
{
    AppStateFixture f;
    AppState *state = nullptr;

    // Passing false starts the state without a scan, so a test can set records before the first
    // scan publishes anything.
    explicit Apps(bool scanNow = true)
    {
        state = &f.start();
        if (scanNow)
            scan();
    }
    // The first scan finds the four apps, installed on four days of January 2025 in their order.
    void scan(const QList<AppInfo> &apps = fourApps)
    {
        // Creation dates are set in the fake bundles before finishScan, so the scan reads them.
        // App i gets the first day plus i days, so alpha is oldest and delta three days newer.
        const Instant first{std::chrono::sys_days{std::chrono::January / 1 / 2025}};
        for (qsizetype i = 0; i < apps.size(); ++i)
            f.bundles.setCreationDate(apps[i].path(), first + std::chrono::days{i});
        f.finishScan(apps);
    }
    StoreContext &store() { return state->container().mainContext(); }
    // fetchOrCreateMeta makes the row when it is missing. Changes stay unsaved until
    // store().save().
    AppMeta *meta(const QString &id) { return store().fetchOrCreateMeta(id); }
    void block(const QString &id, Duration length = std::chrono::hours{1})
    {
        // The block ends length after the fake clock's now, and it is saved at once. The state's
        // cached blocked set is not refreshed here: a launch still sees the block, but
        // blockedBundleIDCache needs refreshSortMeta or publishStoreChange.
        store().insert(std::make_unique<AdHocBlock>(id, f.clock.now() + length));
        std::ignore = store().save();
    }
    QStringList shown() const { return idsOf(state->visibleApps()); }
    [[nodiscard]] QString toastText() { return state->toast().message(); }
};

} // namespace

class TestAppStateApps : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Before the first scan the list is empty whatever the hidden flag or search say. The search
    // set before the scan also clears showHiddenApps, as the search observer does, so the hidden
    // alpha stays out afterwards.
    void emptyUntilTheFirstScan()
    {
        Apps s(false);
        s.meta(alpha)->setIsHidden(true);
        s.state->refreshSortMeta();
        QVERIFY(s.shown().isEmpty());
        s.state->setShowHiddenApps(true);
        QVERIFY(s.shown().isEmpty());
        s.state->setSearchText(u"l"_qs);
        QVERIFY(s.shown().isEmpty());
        s.scan();
        QCOMPARE(s.shown(), (QStringList{delta, charlie})); // by rank, without the hidden alpha
        s.state->setSearchText(QString());
        // With no search the default order is install date, oldest first, and alpha is still
        // hidden.
        QCOMPARE(s.shown(), (QStringList{bravo, charlie, delta}));
    }

    void listFollowsRecordsGroupsAndSearch()
    {
        Apps s;
        s.meta(delta)->setIsPinned(true);
        s.meta(bravo)->setIsHidden(true);
        s.meta(charlie)->setAliasName(u"\t备忘录 "_qs);
        auto *group =
            s.store().insert(std::make_unique<AppGroup>(u"工作"_qs, 0, QStringList{charlie, bravo, alpha, delta}));
        std::ignore = s.store().save();
        s.state->refreshSortMeta();
        // Pinned delta comes first, then the remaining visible apps by install date, while hidden
        // bravo is left out.
        QCOMPARE(s.shown(), (QStringList{delta, alpha, charlie}));

        s.state->setSelectedGroupID(group->storeID());
        // Inside the group, pinned delta still leads, then the group's own order (charlie before
        // alpha), with bravo hidden.
        QCOMPARE(s.shown(), (QStringList{delta, charlie, alpha}));
        s.state->setShowHiddenApps(true);
        // Showing hidden apps lists only the hidden ones within the selected group.
        QCOMPARE(s.shown(), QStringList{bravo});

        // The alias is found and shown without its blanks.
        s.state->setSearchText(u"备忘"_qs);
        QCOMPARE(s.shown(), QStringList{charlie});
        // The alias is returned without the tab and the trailing blank it was stored with, and
        // appName prefers it over the scanned name.
        QCOMPARE(s.state->alias(byID(charlie)), std::optional(u"备忘录"_qs));
        QCOMPARE(s.state->appName(charlie), std::optional(u"备忘录"_qs));
        QCOMPARE(s.state->appName(alpha), std::optional(u"Alpha"_qs));

        // A deleted group shows all apps.
        s.state->setSearchText(QString());
        s.state->setSelectedGroupID(group->storeID());
        // The group is selected again and then deleted, so the selection names a group that no
        // longer exists.
        s.store().remove(group);
        QCOMPARE(s.shown(), (QStringList{delta, alpha, charlie}));
    }

    void embeddedAppsJoinTheTargets()
    {
        Apps s;
        // Without its path present, the embedded app is not among the targets.
        QCOMPARE(idsOf(s.state->targetableApps()), (QStringList{alpha, bravo, charlie, delta}));
        // Named even when not installed; its alias is never consulted.
        QCOMPARE(s.state->appName(wechatEx), std::optional(u"微信内置浏览器"_qs));
        QCOMPARE(s.state->appName(u"org.example.unknown"_qs), std::optional<QString>());

        s.f.existingPaths.append(wechatExPath);
        s.meta(wechatEx)->setAliasName(u"小程序"_qs);
        s.state->refreshSortMeta();
        const auto targets = s.state->targetableApps();
        QCOMPARE(idsOf(targets), (QStringList{alpha, bravo, charlie, delta, wechatEx}));
        // Once its path exists, the embedded app is appended last with that path and no install
        // date. Its stored alias does not change its name.
        QCOMPARE(targets.last().path(), wechatExPath);
        QVERIFY(!targets.last().installedAt);
        QCOMPARE(s.state->appName(wechatEx), std::optional(u"微信内置浏览器"_qs));
    }

    // Rows cover the launch decision. A block wins over focus control and over the embedded app's
    // sheet. A focus-controlled or embedded app gets the sheet. Any other app opens. The launcher
    // hides only when the preference is true and the opening succeeds.
    void launchRoad_data()
    {
        QTest::addColumn<QString>("app");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<bool>("focusControlled");
        QTest::addColumn<int>("hideAfterLaunch"); // -1 absent, 0 false, 1 true
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("outcome"); // prompt, sheet, open
        QTest::addColumn<bool>("hidden");

        QTest::newRow("plain app opens") << alpha << false << false << -1 << false << "open" << false;
        QTest::newRow("plain app opens and the launcher hides") << alpha << false << false << 1 << false << "open"
                                                                << true;
        QTest::newRow("hide only with true") << alpha << false << false << 0 << false << "open" << false;
        QTest::newRow("a refused launch does not hide") << alpha << false << false << 1 << true << "open" << false;
        QTest::newRow("blocked app gets the prompt") << alpha << true << false << 1 << false << "prompt" << false;
        QTest::newRow("duration-controlled app gets the sheet")
            << alpha << false << true << 1 << false << "sheet" << false;
        QTest::newRow("blocked duration-controlled app gets the prompt")
            << alpha << true << true << 1 << false << "prompt" << false;
        QTest::newRow("embedded app gets the sheet") << wechatEx << false << false << 1 << false << "sheet" << false;
        QTest::newRow("blocked embedded app gets the prompt")
            << wechatEx << true << false << 1 << false << "prompt" << false;
    }
    void launchRoad()
    {
        QFETCH(QString, app);
        QFETCH(bool, blocked);
        QFETCH(bool, focusControlled);
        QFETCH(int, hideAfterLaunch);
        QFETCH(bool, refused);
        QFETCH(QString, outcome);
        QFETCH(bool, hidden);

        Apps s;
        // The block lasts 30 minutes, so the prompt's end time is now plus 30 minutes.
        if (blocked)
            s.block(app, std::chrono::minutes{30});
        if (focusControlled)
            s.state->setFocusControlled({app});
        // With -1 the key stays absent from the preferences.
        if (hideAfterLaunch >= 0)
            s.f.preferences.setBool(u"hideAfterLaunch"_qs, hideAfterLaunch == 1);
        // The opener refuses this path, so the request is recorded but the opening fails.
        if (refused)
            s.f.opener.refuse(byID(app).path());
        const AppInfo info = byID(app);

        s.state->requestLaunch(info);

        if (outcome == u"prompt") {
            QVERIFY(s.state->blockedPrompt());
            QCOMPARE(s.state->blockedPrompt()->app, info);
            QCOMPARE(s.state->blockedPrompt()->until, std::optional(s.f.clock.now() + std::chrono::minutes{30}));
        } else {
            QVERIFY(!s.state->blockedPrompt());
        }
        // The sheet outcome shows as pendingFocusApp holding the launched app.
        QCOMPARE(s.state->pendingFocusApp() == info, outcome == u"sheet");
        QCOMPARE(s.f.opener.requests(), outcome == u"open" ? QStringList{openRequest(app)} : QStringList{});
        QCOMPARE(s.f.activation.hideCount(), hidden ? 1 : 0);
        // The launch is counted, a refused one not.
        QCOMPARE(s.store().meta(app) ? s.store().meta(app)->launchCount() : 0, outcome == u"open" && !refused ? 1 : 0);
    }

    // Each of the three roads that open an app shows the failure toast naming Alpha when the
    // opener refuses, and then skips hiding the launcher.
    void refusedLaunchesSaySo_data()
    {
        QTest::addColumn<QString>("road"); // launch, skip, session
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("hides");

        const QString said = u"打开失败：无法启动「Alpha」"_qs;
        QTest::newRow("a click: started") << "launch" << false << QString() << 1;
        QTest::newRow("a click: refused") << "launch" << true << said << 0;
        QTest::newRow("opened without a session: refused") << "skip" << true << said << 0;
        QTest::newRow("a focus session: started") << "session" << false << QString() << 1;
        // The session runs all the same; only the opening failed.
        QTest::newRow("a focus session: refused") << "session" << true << said << 0;
    }
    void refusedLaunchesSaySo()
    {
        QFETCH(QString, road);
        QFETCH(bool, refused);
        QFETCH(QString, toast);
        QFETCH(int, hides);

        Apps s;
        // Hiding after launch is on in every row, so the hides column tells a successful opening
        // from a refused one.
        s.f.preferences.setBool(u"hideAfterLaunch"_qs, true);
        if (refused)
            s.f.opener.refuse(byID(alpha).path());
        const AppInfo info = byID(alpha);
        if (road == u"launch")
            s.state->requestLaunch(info);
        else if (road == u"skip")
            s.state->skipFocusAndLaunch(info);
        else
            s.state->startFocusSession(info, 25, std::nullopt, std::nullopt);

        QCOMPARE(s.f.opener.requests(), QStringList{openRequest(alpha)});
        QCOMPARE(s.state->toast().message(), toast);
        QCOMPARE(s.state->toast().isShown(), !toast.isEmpty());
        QCOMPARE(s.f.activation.hideCount(), hides);
        if (road == u"session")
            QCOMPARE(s.state->sessionManager().sessions().size(), 1);
    }

    // Two entries of one family share a program, so a block naming either one blocks both. The
    // prompt names the app the block names, not the entry that was opened.
    void aCopyOfABlockedAppIsThatApp_data()
    {
        QTest::addColumn<QString>("named");  // the app the block names
        QTest::addColumn<QString>("opened"); // the other entry of its family, opened from the grid
        QTest::addColumn<bool>("byRule");    // else by an ad-hoc block

        QTest::newRow("a rule names the app; its copy is opened") << alpha << bravo << true;
        QTest::newRow("an ad-hoc block names the copy; the app is opened") << bravo << alpha << false;
    }
    void aCopyOfABlockedAppIsThatApp()
    {
        QFETCH(QString, named);
        QFETCH(QString, opened);
        QFETCH(bool, byRule);

        Apps s;
        s.f.families.addFamily({alpha, bravo}); // bravo's entry runs alpha's program with alpha's arguments
        if (byRule) {
            // The rule names the app directly. Its other arguments are given as they stand.
            s.store().insert(std::make_unique<RestrictionRule>(RestrictionTarget::app, named, 0, 1439,
                                                               QList<int>{1, 2, 3, 4, 5, 6, 7}, true, std::nullopt));
            std::ignore = s.store().save();
        } else {
            s.block(named, std::chrono::minutes{30});
        }
        // publishStoreChange refreshes the cached blocked set, which then holds both members of
        // the family.
        s.state->publishStoreChange();
        QCOMPARE(s.state->blockedBundleIDCache(), (QSet<QString>{alpha, bravo}));

        const Instant now = s.f.clock.now();
        s.state->requestLaunch(byID(opened));
        QVERIFY(s.state->blockedPrompt());
        QCOMPARE(s.state->blockedPrompt()->app.bundleID, named);
        QCOMPARE(s.state->blockedPrompt()->app.name, byID(named).name);
        // The prompt's end time equals what blockedEndTime reports for the named app at this
        // instant.
        const auto end = s.state->blockedEndTime(named, now);
        QVERIFY(end);
        QCOMPARE(s.state->blockedPrompt()->until, end);
        QVERIFY(!s.state->activeBlockSummaries(named, now).isEmpty());
        QVERIFY(s.f.opener.requests().isEmpty());

        // The prompt's override, granted for the app it names, lifts the block of both.
        const AppInfo shown = s.state->blockedPrompt()->app;
        // The override lasts ten minutes and is granted for the named app, yet it clears the
        // blocked set for both entries, so the copy now opens.
        s.state->ignoreBlockedApp(shown.bundleID, shown.name, now + std::chrono::minutes{10});
        s.state->setBlockedPrompt(std::nullopt);
        QVERIFY(s.state->blockedBundleIDCache().isEmpty());
        QVERIFY(s.state->blockedBundleIDs(now).isEmpty());
        s.state->requestLaunch(byID(opened));
        QVERIFY(!s.state->blockedPrompt());
        QCOMPARE(s.f.opener.requests(), QStringList{openRequest(opened)});
    }

    // A pausedLoanUntilMap entry alone, stored as seconds since 1970, makes a launch show the
    // prompt, and the loan's end is the prompt's end time.
    void promptShowsTheLoanEnd()
    {
        Apps s;
        const Instant loan = s.f.clock.now() + std::chrono::minutes{45};
        s.f.preferences.setNumberMap(u"pausedLoanUntilMap"_qs, {{alpha, Instants::secondsSince1970(loan)}});
        s.state->requestLaunch(byID(alpha));
        QVERIFY(s.state->blockedPrompt());
        QCOMPARE(s.state->blockedPrompt()->until, std::optional(loan));
    }

    // skipFocusAndLaunch opens the app even while it is blocked. It clears the pending focus app
    // and hides the launcher as the preference asks.
    void skipFocusLaunchesWhateverIsAsked()
    {
        Apps s;
        s.block(alpha);
        s.f.preferences.setBool(u"hideAfterLaunch"_qs, true);
        s.state->setPendingFocusApp(byID(alpha));
        s.state->skipFocusAndLaunch(byID(alpha));
        QVERIFY(!s.state->pendingFocusApp());
        QCOMPARE(s.f.opener.requests(), QStringList{openRequest(alpha)});
        QCOMPARE(s.f.activation.hideCount(), 1);
    }

    // An empty note becomes no note, while blank text is kept as given. The embedded app gets a
    // session but no opening.
    void startFocusSession_data()
    {
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("note"); // "-": none
        QTest::addColumn<int>("blockMinutes"); // -1: none
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("storedNote"); // "-": none

        QTest::newRow("plain app with a note and a block") << alpha << "写完周报" << 10 << true << "写完周报";
        QTest::newRow("empty note is none") << alpha << "" << -1 << true << "-";
        QTest::newRow("blank note is kept") << alpha << "  " << -1 << true << "  ";
        QTest::newRow("no note") << alpha << "-" << 5 << true << "-";
        QTest::newRow("embedded app is not opened") << wechatEx << "看文章" << -1 << false << "看文章";
    }
    void startFocusSession()
    {
        QFETCH(QString, app);
        QFETCH(QString, note);
        QFETCH(int, blockMinutes);
        QFETCH(bool, opened);
        QFETCH(QString, storedNote);

        Apps s;
        // The alias is set so the test can show that the session stores the scanned name and not
        // the alias.
        s.meta(alpha)->setAliasName(u"甲"_qs);
        s.state->refreshSortMeta();
        s.f.preferences.setBool(u"hideAfterLaunch"_qs, true);
        const AppInfo info = byID(app);
        s.state->setPendingFocusApp(info);
        int panelsAtBegin = -1;
        // Records how many timer panels existed when the session list changed, which shows the
        // panel is made before the session is added.
        connect(&s.state->sessionManager(), &FocusSessionManager::sessionsChanged, this,
                [&] { panelsAtBegin = s.f.timerPanelsMade; });

        s.state->startFocusSession(info, 25, note == u"-" ? std::nullopt : std::optional(note),
                                   blockMinutes < 0 ? std::nullopt : std::optional(blockMinutes));

        QCOMPARE(panelsAtBegin, 1); // the panel exists before the session begins
        const auto sessions = s.state->sessionManager().sessions();
        QCOMPARE(sessions.size(), 1);
        QCOMPARE(sessions[0].bundleID, app);
        QCOMPARE(sessions[0].appName, info.name); // the name, not the alias
        QCOMPARE(sessions[0].taskNote, storedNote == u"-" ? std::nullopt : std::optional(storedNote));
        // The deadline is the fake clock's now plus the 25 minutes given.
        QCOMPARE(sessions[0].deadline, s.f.clock.now() + std::chrono::minutes{25});
        QCOMPARE(sessions[0].blockMinutes, blockMinutes < 0 ? std::nullopt : std::optional(blockMinutes));
        QCOMPARE(s.f.opener.requests(), opened ? QStringList{openRequest(app)} : QStringList{});
        QVERIFY(!s.state->pendingFocusApp());
        QCOMPARE(s.f.activation.hideCount(), 1); // also for an embedded app
    }

    // The missing-app check runs ten seconds after a scan. A row gone for 31 days is deleted and
    // one gone for 29 days is kept. A newly absent app is stamped with the check's time, and an
    // app seen again has its mark cleared.
    void missingApps_data()
    {
        QTest::addColumn<int>("goneDays"); // -1: never marked missing
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("after"); // kept, marked now, cleared, deleted

        QTest::newRow("gone 31 days is deleted") << 31 << false << "deleted";
        QTest::newRow("gone 29 days is kept") << 29 << false << "kept";
        QTest::newRow("newly gone is marked") << -1 << false << "marked now";
        QTest::newRow("back again is cleared") << 40 << true << "cleared";
    }
    void missingApps()
    {
        QFETCH(int, goneDays);
        QFETCH(bool, installed);
        QFETCH(QString, after);

        // The row must exist before the first scan, so the state is started without scanning.
        Apps s(false);
        // The gone identifier is not in the scan, while alpha is.
        const QString id = installed ? alpha : u"org.example.gone"_qs;
        const auto since = goneDays < 0 ? std::nullopt
                                        : std::optional(s.f.clock.now() - std::chrono::days{goneDays});
        s.meta(id)->setMissingSince(since);
        std::ignore = s.store().save();
        s.scan();

        // At 9999 ms the check has not run and the row is unchanged.
        s.f.clock.advanceBy(std::chrono::milliseconds{9999});
        QCOMPARE(s.meta(id)->missingSince(), since); // not before 10 s
        // The check runs when the clock reaches 10 s, one millisecond on, and that instant is the
        // expected stamp.
        const Instant checkAt = s.f.clock.now() + std::chrono::milliseconds{1};
        s.f.clock.advanceBy(std::chrono::milliseconds{1});

        // All the check's changes are already saved, with no pending edits left in the context.
        QVERIFY(!s.store().hasChanges()); // one save for all changes
        AppMeta *row = s.store().meta(id);
        if (after == u"deleted") {
            QVERIFY(!row);
        } else {
            QVERIFY(row);
            const auto expected = after == u"kept" ? since : after == u"marked now" ? std::optional(checkAt)
                                                                                    : std::nullopt;
            QCOMPARE(row->missingSince(), expected);
        }
    }

    // A scan that finds no apps marks nothing missing, even eleven seconds later.
    void emptyScanMarksNothingMissing()
    {
        Apps s(false);
        s.meta(alpha);
        std::ignore = s.store().save();
        s.scan({});
        s.f.clock.advanceBy(std::chrono::seconds{11});
        QVERIFY(!s.store().meta(alpha)->missingSince());
    }

    void moveSelection()
    {
        Apps s;
        // With 3 columns the four apps form rows of alpha, bravo, charlie and then delta.
        s.state->gridColumns = 3;
        s.state->moveSelection(1, 0);
        QCOMPARE(s.state->selectedAppID(), std::optional(alpha)); // nothing selected: the first, no move
        // From alpha at index 0, one row down is index 3, delta. Left gives index 2, charlie. Down
        // from index 2 would be index 5, which is clamped to the last app, delta.
        s.state->moveSelection(0, 1);
        QCOMPARE(s.state->selectedAppID(), std::optional(delta));
        s.state->moveSelection(-1, 0);
        QCOMPARE(s.state->selectedAppID(), std::optional(charlie));
        s.state->moveSelection(0, 1);
        QCOMPARE(s.state->selectedAppID(), std::optional(delta)); // past the end: the last

        s.state->hideApp(byID(alpha));
        s.state->setSelectedAppID(alpha); // hidden now: not shown
        // The selected alpha is no longer shown, so the move starts as if nothing were selected
        // and picks the first shown app, bravo.
        s.state->moveSelection(0, -1);
        QCOMPARE(s.state->selectedAppID(), std::optional(bravo));

        s.state->setSearchText(u"zzz"_qs);
        s.state->setSelectedAppID(bravo);
        s.state->moveSelection(1, 0);
        QCOMPARE(s.state->selectedAppID(), std::optional(bravo)); // an empty list changes nothing
    }

    // Dragging inside a group rewrites the group's list, and only while that group is selected.
    // Without a selection the commit changes nothing.
    void draggedGroupOrder()
    {
        Apps s;
        auto *group = s.store().insert(std::make_unique<AppGroup>(u"工作"_qs, 0, QStringList{alpha, bravo, charlie,
                                                                                                u"org.example.gone"_qs,
                                                                                                delta}));
        std::ignore = s.store().save();

        s.state->commitGroupOrder({delta, alpha});
        QCOMPARE(group->bundleIDs(), (QStringList{alpha, bravo, charlie, u"org.example.gone"_qs, delta}));

        s.state->setSelectedGroupID(group->storeID());
        // The dragged identifiers fill the slots they held, positions 0, 2 and 4, in the dragged
        // order. Bravo and the gone app keep positions 1 and 3. The result is saved at once.
        s.state->commitGroupOrder({delta, charlie, alpha}); // bravo hidden or filtered out: it keeps its place
        QCOMPARE(group->bundleIDs(), (QStringList{delta, bravo, charlie, u"org.example.gone"_qs, alpha}));
        QVERIFY(!s.store().hasChanges());
    }

    void draggedCustomOrder()
    {
        Apps s;
        s.f.existingPaths.append(wechatExPath);
        s.meta(bravo)->setIsHidden(true);
        s.meta(charlie)->setSortIndex(0);
        s.state->refreshSortMeta();
        // Custom order: charlie (index 0), the embedded app (no install date), then alpha, bravo, delta by their
        // install dates. The three on screen are dragged into delta, charlie, alpha.
        s.state->commitCustomOrder({byID(delta), byID(charlie), byID(alpha)});

        QVERIFY(!s.store().hasChanges());
        QCOMPARE(s.store().meta(delta)->sortIndex(), std::optional(0));
        QCOMPARE(s.store().meta(wechatEx)->sortIndex(), std::optional(1));
        QCOMPARE(s.store().meta(charlie)->sortIndex(), std::optional(2));
        QCOMPARE(s.store().meta(bravo)->sortIndex(), std::optional(3)); // hidden: keeps its place
        QCOMPARE(s.store().meta(alpha)->sortIndex(), std::optional(4));
        QCOMPARE(s.shown(), (QStringList{delta, wechatEx, charlie, alpha}));
    }

    // Pins are saved at once and a pinned app moves to the front. Hiding the selected app clears
    // the selection, while hiding another app keeps it. Unhiding stores false rather than removing
    // the flag.
    void pinHideAndAlias()
    {
        Apps s;
        QSignalSpy changed(s.state, &AppState::changed);
        s.state->togglePin(byID(charlie));
        QVERIFY(s.state->pinnedBundleIDs().contains(charlie));
        QCOMPARE(s.shown().first(), charlie);
        s.state->togglePin(byID(charlie));
        QVERIFY(s.state->pinnedBundleIDs().isEmpty());
        QVERIFY(!s.store().hasChanges());
        QVERIFY(changed.count() >= 2);

        s.state->setSelectedAppID(bravo);
        s.state->hideApp(byID(bravo));
        QVERIFY(!s.state->selectedAppID());
        QCOMPARE(s.shown(), (QStringList{alpha, charlie, delta}));
        s.state->setSelectedAppID(alpha);
        s.state->hideApp(byID(charlie));
        QCOMPARE(s.state->selectedAppID(), std::optional(alpha)); // another app's hiding keeps the selection
        s.state->unhideApp(byID(bravo));
        s.state->unhideApp(byID(charlie));
        QCOMPARE(s.shown(), (QStringList{alpha, bravo, charlie, delta}));
        QCOMPARE(s.store().meta(bravo)->isHidden(), std::optional(false));
    }

    // The alias is stripped of spaces, tabs and the ideographic space at both ends. Empty or
    // blank-only text removes it, while a trailing line break is kept.
    void setAlias_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored"); // "-": none
        QTest::newRow("blanks around") << u" \t笔记\u3000"_qs << u"笔记"_qs;
        QTest::newRow("empty removes") << QString() << u"-"_qs;
        QTest::newRow("blanks only remove") << u" \t "_qs << u"-"_qs;
        QTest::newRow("a line break stays") << u"笔记\n"_qs << u"笔记\n"_qs;
    }
    void setAlias()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        Apps s;
        // Delta has no row yet, so setAlias must make one.
        QVERIFY(!s.store().meta(delta)); // the row is made when missing
        s.meta(alpha)->setAliasName(u"旧名"_qs);
        std::ignore = s.store().save();
        QSignalSpy changed(s.state, &AppState::changed);
        // The same text is applied to an app with an existing alias and to one with no row, and
        // each result is saved at once.
        for (const QString &id : {alpha, delta}) {
            s.state->setAlias(text, byID(id));
            QCOMPARE(s.store().meta(id)->aliasName(), stored == u"-" ? std::nullopt : std::optional(stored));
            QCOMPARE(s.state->alias(byID(id)).value_or(u"-"_qs),
                     stored);
        }
        QVERIFY(!s.store().hasChanges());
        QVERIFY(changed.count() >= 2);
    }

    // A toggle appends the app to the stored list and leaves existing duplicates alone. Toggling
    // an app already listed removes every copy of it. Each toggle emits changed once.
    void focusControlList()
    {
        Apps s;
        QSignalSpy changed(s.state, &AppState::changed);
        s.f.preferences.setStringList(u"focusControlBundleIDs"_qs, {bravo, alpha, bravo});
        s.state->toggleFocusControl(byID(charlie));
        QCOMPARE(s.f.preferences.stringList(u"focusControlBundleIDs"_qs), (QStringList{bravo, alpha, bravo, charlie}));
        s.state->toggleFocusControl(byID(bravo));
        QCOMPARE(s.f.preferences.stringList(u"focusControlBundleIDs"_qs), (QStringList{alpha, charlie}));
        QVERIFY(s.state->isFocusControlled(alpha));
        QVERIFY(!s.state->isFocusControlled(bravo));
        QCOMPARE(changed.count(), 2);

        // setFocusControlled stores the identifiers in sorted order, not in the order given.
        s.state->setFocusControlled({delta, alpha, charlie});
        QCOMPARE(s.f.preferences.stringList(u"focusControlBundleIDs"_qs), (QStringList{alpha, charlie, delta}));
        QCOMPARE(changed.count(), 3);

        // A stored value that is not a list reads as empty, and the next toggle stores a list
        // holding only that app.
        s.f.preferences.setValue(u"focusControlBundleIDs"_qs, QJsonValue(7)); // not a list: empty
        QVERIFY(!s.state->isFocusControlled(alpha));
        s.state->toggleFocusControl(byID(alpha));
        QCOMPARE(s.f.preferences.stringList(u"focusControlBundleIDs"_qs), QStringList{alpha});
    }

    // The dock's calls leave the main thread: nothing happens before the executor runs them, requests run in order,
    // and each toast comes with its result.
    void keepInDock()
    {
        Apps s;
        s.meta(alpha)->setAliasName(u"甲"_qs); // the toast names the app, not its alias
        s.state->refreshSortMeta();
        // Two requests for the same app are queued on the dock executor, and nothing reaches the
        // dock until it runs them.
        s.state->pinToDock(byID(alpha));
        s.state->pinToDock(byID(alpha));
        QCOMPARE(s.f.dockExecutor.pendingCount(), 2);
        QVERIFY(s.f.dock.kept().isEmpty());

        QVERIFY(s.f.dockExecutor.runNext());
        QCOMPARE(s.f.dock.kept(), QStringList{alpha});
        QCOMPARE(s.toastText(), u"「Alpha」已置入程序坞常驻"_qs);
        QVERIFY(s.f.dockExecutor.runNext());
        QCOMPARE(s.f.dock.kept(), QStringList{alpha});
        // The second request finds the app already kept and says so instead of adding it again.
        QCOMPARE(s.toastText(), u"「Alpha」已在程序坞常驻"_qs);

        // With writes refused, the failure toast is shown and the kept list stays as it was.
        s.f.dock.setAcceptsWrites(false);
        s.state->pinToDock(byID(bravo));
        QVERIFY(s.f.dockExecutor.runNext());
        QCOMPARE(s.toastText(), u"置入失败：当前桌面不支持在程序坞常驻应用"_qs);
        QCOMPARE(s.f.dock.kept(), QStringList{alpha});
    }

    void dockResultAfterTheStateIsGone()
    {
        auto s = std::make_unique<Apps>();
        s->state->pinToDock(byID(alpha));
        // The executor and the dock belong to the fixture, which outlives the state, so they are
        // taken before only the state is reset.
        ManualExecutor &executor = s->f.dockExecutor;
        FakeDockPinning &dock = s->f.dock;
        s->f.state.reset();
        QVERIFY(executor.runNext()); // the work touches only the dock; no toast for a state that is gone
        QCOMPARE(dock.kept(), QStringList{alpha});
    }

    // Going to the background schedules a refresh of the sort records after 300 ms: nothing at 299
    // ms, the new pin at 300 ms. Becoming active again within the delay cancels it.
    void sortRefreshAfterGoingToTheBackground()
    {
        Apps s;
        s.f.activation.setActive(true);
        s.meta(alpha)->setIsPinned(true);
        std::ignore = s.store().save();

        s.f.activation.setActive(false);
        s.f.clock.advanceBy(std::chrono::milliseconds{299});
        QVERIFY(s.state->pinnedBundleIDs().isEmpty());
        s.f.clock.advanceBy(std::chrono::milliseconds{1});
        QCOMPARE(s.state->pinnedBundleIDs(), QSet<QString>{alpha});

        // Active again within the delay: no refresh.
        s.f.activation.setActive(true);
        s.meta(bravo)->setIsPinned(true);
        s.f.activation.setActive(false);
        s.f.activation.setActive(true);
        s.f.clock.advanceBy(std::chrono::seconds{1});
        QCOMPARE(s.state->pinnedBundleIDs(), QSet<QString>{alpha});
    }

    // A saved block is absent from the cached blocked set until refreshSortMeta rereads it, and
    // the refresh emits changed exactly once.
    void refreshSortMetaTakesTheBlockedSet()
    {
        Apps s;
        s.block(charlie);
        QVERIFY(!s.state->blockedBundleIDCache().contains(charlie));
        QSignalSpy changed(s.state, &AppState::changed);
        s.state->refreshSortMeta();
        QCOMPARE(s.state->blockedBundleIDCache(), QSet<QString>{charlie});
        QCOMPARE(changed.count(), 1);
    }
};

QTEST_MAIN(TestAppStateApps)
#include "tst_appstate_apps.moc"
