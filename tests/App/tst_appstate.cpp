/*
 * Checks the AppState object through AppStateFixture, which supplies fake preferences, a manual
 * clock, fake notifications, activation, an icon source and hand-run executors, and whose start()
 * builds the state over them. Each test makes a fresh fixture, seeds stored values or fakes,
 * starts, then drives setters and reads back the fakes, the state's getters and the emitted
 * signals. Several effects are queued rather than immediate, such as the permission question, the
 * icon warm-up and any view that refreshes on the change notice. Tests therefore assert before and
 * after QCoreApplication::processEvents to tell the immediate effects from the deferred ones.
 */
#include "appgroup.h"
#include "appstatefixture.h"
#include "iconcache.h"
#include "applists.h"
#include "focussessionstore.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>

using namespace AppLists;

// The state object's own part: preferences read at the start, the published fields and their observers, the quit
// answers, the permission question and what the start-up makes.
class TestAppState : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startPreferences_data();
    void startPreferences();
    void settersStoreWhatTheyAreGiven();
    void everySetAnnouncesAChange();
    void searchTextObserver_data();
    void searchTextObserver();
    void selectedGroupSetAgainClearsSelection();
    void hiddenAppsObserverClearsSelection();
    void quitConfirmBringsProgramForward();
    void quitAnswers_data();
    void quitAnswers();
    void noteAutoCopy_data();
    void noteAutoCopy();
    void permissionAskedAfterStartReturns_data();
    void permissionAskedAfterStartReturns();
    void timerPanelAtStart_data();
    void timerPanelAtStart();
    void queuedWorkAfterStateIsGone();
    void storeThatCannotOpenIsReported();
    void storeOpenedBeforeTheStart();
    void lazyMembersMadeOnce();
    void scanPublishAnnouncesThenWarmsIcons();
    void warmUpFollowsTheGridsOrder();
    void warmUpComesBeforeTheViewsRefresh();
};

// Each row gives the preferences stored before the start and the four values the state should hold
// afterwards. Any value the start does not accept falls back to the defaults of the first row:
// horizontal, 7 columns, 4 rows, scale 1.0.
void TestAppState::startPreferences_data()
{
    QTest::addColumn<QJsonObject>("stored");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("scale");

    // Builds a QJsonObject from literal pairs, so each row lists only the keys it stores. Keys are
    // converted from Latin-1, which is enough for these ASCII names.
    const auto json = [](std::initializer_list<std::pair<const char *, QJsonValue>> pairs) {
        QJsonObject o;
        for (const auto &[k, v] : pairs)
            o.insert(QString::fromLatin1(k), v);
        return o;
    };
    // With nothing stored, every value comes from the defaults.
    QTest::newRow("nothing stored") << QJsonObject() << u"horizontal"_qs << 7 << 4 << 1.0;
    QTest::newRow("vertical") << json({{"gridLayoutMode", u"vertical"_qs}}) << u"vertical"_qs << 7 << 4 << 1.0;
    // The layout text is matched with its case, so "Vertical" is refused and the default stays.
    QTest::newRow("layout differs in case") << json({{"gridLayoutMode", u"Vertical"_qs}}) << u"horizontal"_qs << 7
                                            << 4 << 1.0;
    QTest::newRow("layout not a text") << json({{"gridLayoutMode", 1}}) << u"horizontal"_qs << 7 << 4 << 1.0;
    QTest::newRow("columns 13") << json({{"gridPreferredColumns", 13}}) << u"horizontal"_qs << 7 << 4 << 1.0;
    QTest::newRow("columns 5 and 12 stay")
        << json({{"gridPreferredColumns", 5}, {"gridPreferredRows", 8}}) << u"horizontal"_qs << 5 << 8 << 1.0;
    // Both 4 and 13 fall back to 7, while 5 is kept.
    QTest::newRow("columns 4") << json({{"gridPreferredColumns", 4}}) << u"horizontal"_qs << 7 << 4 << 1.0;
    // A count written as text, or a number with a fraction, is not taken as a column count even
    // when its value would pass.
    QTest::newRow("columns as text") << json({{"gridPreferredColumns", u"9"_qs}}) << u"horizontal"_qs << 7 << 4
                                     << 1.0;
    QTest::newRow("columns with a fraction") << json({{"gridPreferredColumns", 9.5}}) << u"horizontal"_qs << 7 << 4
                                             << 1.0;
    QTest::newRow("rows 9") << json({{"gridPreferredRows", 9}}) << u"horizontal"_qs << 7 << 4 << 1.0;
    QTest::newRow("rows 1") << json({{"gridPreferredRows", 1}}) << u"horizontal"_qs << 7 << 4 << 1.0;
    // Two rows are kept, while 1 and 9 both fall back to 4.
    QTest::newRow("rows 2") << json({{"gridPreferredRows", 2}}) << u"horizontal"_qs << 7 << 2 << 1.0;
    QTest::newRow("scale 1.234 unrounded") << json({{"gridIconScale", 1.234}}) << u"horizontal"_qs << 7 << 4
                                           << 1.234;
    // The scale is stored without rounding when it is accepted, as 1.234 shows, but 1.61 is
    // refused and becomes 1.0.
    QTest::newRow("scale 1.61") << json({{"gridIconScale", 1.61}}) << u"horizontal"_qs << 7 << 4 << 1.0;
}

void TestAppState::startPreferences()
{
    QFETCH(QJsonObject, stored);
    QFETCH(QString, layout);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(double, scale);

    AppStateFixture f;
    // The values must be in the fake preferences before start(), because the state reads them only
    // when it starts.
    for (auto it = stored.begin(); it != stored.end(); ++it)
        f.preferences.setValue(it.key(), it.value());
    // The count is taken after seeding, so the comparison below counts only writes made by the
    // start itself.
    const int writesBefore = f.preferences.writeCount();
    AppState &state = f.start();

    QCOMPARE(state.layoutModeRaw(), layout);
    QCOMPARE(state.gridPreferredColumns(), columns);
    QCOMPARE(state.gridPreferredRows(), rows);
    QCOMPARE(state.gridIconScale(), scale);
    // What was read is left as it was stored, out of range or not.
    QCOMPARE(f.preferences.writeCount(), writesBefore);
    for (auto it = stored.begin(); it != stored.end(); ++it)
        QCOMPARE(f.preferences.value(it.key()), it.value());
}

// The setters write through to the preferences as given, except the layout. Its raw text is turned
// into the enum first and stored in that normal form.
void TestAppState::settersStoreWhatTheyAreGiven()
{
    AppStateFixture f;
    AppState &state = f.start();

    state.setLayoutMode(GridLayoutMode::Vertical);
    QCOMPARE(f.preferences.stringValue(u"gridLayoutMode"_qs), u"vertical"_qs);
    // An unknown layout text maps to Horizontal, and "horizontal" is stored in place of
    // "sideways".
    state.setLayoutModeRaw(u"sideways"_qs);
    QCOMPARE(state.layoutMode(), GridLayoutMode::Horizontal);
    QCOMPARE(f.preferences.stringValue(u"gridLayoutMode"_qs), u"horizontal"_qs);

    // The setters do not hold the values to the ranges that the start applies.
    state.setGridPreferredColumns(13);
    QCOMPARE(state.gridPreferredColumns(), 13);
    QCOMPARE(f.preferences.integerValue(u"gridPreferredColumns"_qs), 13);
    state.setGridPreferredRows(1);
    QCOMPARE(f.preferences.integerValue(u"gridPreferredRows"_qs), 1);
    state.setGridIconScale(1.234);
    QCOMPARE(f.preferences.doubleValue(u"gridIconScale"_qs), 1.234);

    // Setting a value it already has stores it again.
    f.preferences.remove(u"gridPreferredRows"_qs);
    state.setGridPreferredRows(1);
    QCOMPARE(f.preferences.integerValue(u"gridPreferredRows"_qs), 1);
}

// The specific signals fire only when a value really changes, while the general changed signal and
// the revision move on every set.
void TestAppState::everySetAnnouncesAChange()
{
    AppStateFixture f;
    AppState &state = f.start();
    QSignalSpy changed(&state, &AppState::changed);
    QSignalSpy settings(&state, &AppState::showSettingsChanged);
    QSignalSpy token(&state, &AppState::pagerResetTokenChanged);

    state.setShowSettings(true);
    // The second call sets the value the field already holds. showSettingsChanged stays at 1, but
    // changed goes to 2.
    state.setShowSettings(true);
    QCOMPARE(settings.count(), 1);
    QCOMPARE(changed.count(), 2);

    const int revision = state.revision();
    // Setting the token to its own value emits no token signal. It still emits changed and raises
    // the revision by one, so the revision counts sets, not changes.
    state.setPagerResetToken(state.pagerResetToken());
    QCOMPARE(token.count(), 0);
    QCOMPARE(changed.count(), 3);
    QCOMPARE(state.revision(), revision + 1);

    // announceChange emits changed without setting any field.
    state.announceChange();
    QCOMPARE(changed.count(), 4);
}

// Describes how changing the search text affects the selection set up in the test. Going from
// empty to non-empty clears the app, the hidden-apps flag and the group, and raises the pager
// token by one. Going back to empty clears only the app and the flag. The same text again does
// nothing.
void TestAppState::searchTextObserver_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("selectionCleared");
    QTest::addColumn<bool>("groupCleared");
    QTest::addColumn<int>("tokenRaise");

    QTest::newRow("first letter") << QString() << u"w"_qs << true << true << 1;
    QTest::newRow("last letter deleted") << u"w"_qs << QString() << true << false << 0;
    QTest::newRow("same text again") << u"we"_qs << u"we"_qs << false << false << 0;
    // Two blanks act like a first letter, so the text is not trimmed before it is tested for
    // emptiness.
    QTest::newRow("blanks only count as text") << QString() << u"  "_qs << true << true << 1;
}

void TestAppState::searchTextObserver()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, selectionCleared);
    QFETCH(bool, groupCleared);
    QFETCH(int, tokenRaise);

    AppStateFixture f;
    AppState &state = f.start();
    state.setSearchText(before);
    const StoreID group{RecordType::appGroup, 3};
    state.setSelectedGroupID(group);
    state.setShowHiddenApps(true);
    state.setSelectedAppID(u"org.example.a"_qs);
    // The token is read after the setup setters, so only the change made by setSearchText is
    // measured.
    const int token = state.pagerResetToken();
    QSignalSpy searchChanged(&state, &AppState::searchTextChanged);

    state.setSearchText(after);

    // searchTextChanged is emitted only when the text differs, matching the "same text again" row.
    QCOMPARE(searchChanged.count(), before == after ? 0 : 1);
    QCOMPARE(state.selectedAppID().has_value(), !selectionCleared);
    QCOMPARE(state.showHiddenApps(), !selectionCleared);
    QCOMPARE(state.selectedGroupID(), groupCleared ? std::nullopt : std::optional<StoreID>(group));
    QCOMPARE(state.pagerResetToken(), token + tokenRaise);
}

// Setting the selected group to the group it already holds emits no selectedGroupIDChanged. It
// still clears the selected app and the hidden-apps flag, and keeps the group.
void TestAppState::selectedGroupSetAgainClearsSelection()
{
    AppStateFixture f;
    AppState &state = f.start();
    const StoreID group{RecordType::appGroup, 7};
    state.setSelectedGroupID(group);
    state.setShowHiddenApps(true);
    state.setSelectedAppID(u"org.example.a"_qs);
    QSignalSpy groupChanged(&state, &AppState::selectedGroupIDChanged);

    state.setSelectedGroupID(group);

    QCOMPARE(groupChanged.count(), 0);
    QCOMPARE(state.selectedAppID(), std::nullopt);
    QVERIFY(!state.showHiddenApps());
    QCOMPARE(state.selectedGroupIDText(), group.text());
}

void TestAppState::hiddenAppsObserverClearsSelection()
{
    AppStateFixture f;
    AppState &state = f.start();
    // The sequence true, false, false covers a change each way and a set to the same value. The
    // selected app is cleared each time.
    for (bool value : {true, false, false}) {
        state.setSelectedAppID(u"org.example.a"_qs);
        state.setShowHiddenApps(value);
        QCOMPARE(state.selectedAppID(), std::nullopt);
    }
}

// Each set to true asks activation to bring the program forward, even when the card is already
// shown. Setting false does not.
void TestAppState::quitConfirmBringsProgramForward()
{
    AppStateFixture f;
    AppState &state = f.start();
    state.setShowQuitConfirm(false);
    QCOMPARE(f.activation.activateCount(), 0);
    state.setShowQuitConfirm(true);
    QCOMPARE(f.activation.activateCount(), 1);
    state.setShowQuitConfirm(true);
    QCOMPARE(f.activation.activateCount(), 2);
}

void TestAppState::quitAnswers_data()
{
    QTest::addColumn<bool>("approve");
    QTest::newRow("quit anyway") << true;
    QTest::newRow("keep supervising") << false;
}

void TestAppState::quitAnswers()
{
    QFETCH(bool, approve);
    AppStateFixture f;
    AppState &state = f.start();
    QList<bool> replies;
    bool cardShownAtReply = true;
    // The hook records each reply and whether the quit card was still shown at that moment. This
    // shows the card is hidden before the answer goes out.
    state.replyToTermination = [&](bool yes) {
        replies.append(yes);
        cardShownAtReply = state.showQuitConfirm();
    };
    state.setShowQuitConfirm(true);

    if (approve)
        state.approveQuit();
    else
        state.cancelQuit();

    // Exactly one reply is sent: true for approveQuit, false for cancelQuit.
    QCOMPARE(replies, QList<bool>{approve});
    QVERIFY(!cardShownAtReply); // the card goes first
    QVERIFY(!state.showQuitConfirm());
}

// Only a stored JSON boolean false turns auto-copy off. An absent key, true, the text "false" and
// the number 0 all leave it on.
void TestAppState::noteAutoCopy_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<bool>("expected");
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << true;
    QTest::newRow("false") << QJsonValue(false) << false;
    QTest::newRow("true") << QJsonValue(true) << true;
    QTest::newRow("the text false") << QJsonValue(u"false"_qs) << true;
    QTest::newRow("zero") << QJsonValue(0) << true;
}

void TestAppState::noteAutoCopy()
{
    QFETCH(QJsonValue, stored);
    QFETCH(bool, expected);
    AppStateFixture f;
    // The absent row leaves the key unset rather than storing a null value.
    if (!stored.isUndefined())
        f.preferences.setValue(u"noteAutoCopyToClipboard"_qs, stored);
    QCOMPARE(f.start().isNoteAutoCopyEnabled(), expected);
}

// The permission is requested only when its status is not yet determined.
void TestAppState::permissionAskedAfterStartReturns_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("asked");
    QTest::newRow("not determined") << int(NotificationAuthorization::notDetermined) << true;
    QTest::newRow("denied") << int(NotificationAuthorization::denied) << false;
    QTest::newRow("authorized") << int(NotificationAuthorization::authorized) << false;
}

void TestAppState::permissionAskedAfterStartReturns()
{
    QFETCH(int, status);
    QFETCH(bool, asked);
    AppStateFixture f;
    f.notifications.setStatus(NotificationAuthorization(status));
    f.start();
    // Nothing is asked during start() itself. The request is queued, and it runs only when the
    // event loop turns.
    QVERIFY(f.notifications.requestedOptions().isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(f.notifications.requestedOptions(),
             asked ? QList<int>{Notifications::alert + Notifications::sound} : QList<int>());
}

// A focus session saved in the data folder before the start is restored by the session manager.
// Only then does the start make a timer panel.
void TestAppState::timerPanelAtStart_data()
{
    QTest::addColumn<bool>("sessionStored");
    QTest::addColumn<int>("panels");
    QTest::newRow("nothing running") << false << 0;
    QTest::newRow("a focus session restored") << true << 1;
}

void TestAppState::timerPanelAtStart()
{
    QFETCH(bool, sessionStored);
    QFETCH(int, panels);
    AppStateFixture f;
    if (sessionStored) {
        FocusSession session;
        session.bundleID = u"org.example.a"_qs;
        session.appName = u"甲"_qs;
        // The deadline lies ten minutes ahead of the fake clock, so the session is still running
        // when the state starts.
        session.deadline = f.clock.now() + 10min;
        // The session is written with FocusSessionStore over the same folder the fixture gives the
        // state, so the start reads exactly this file.
        QCOMPARE(FocusSessionStore(f.dataFolder()).saveAll({session}), FocusSessionStore::WriteResult::written);
    }
    AppState &state = f.start();
    QCOMPARE(f.timerPanelsMade, panels);
    QCOMPARE(state.sessionManager().sessions().size(), sessionStored ? 1 : 0);
    QCOMPARE(state.hasTimerPanel(), panels > 0);
}

// The state is destroyed while its permission question is still queued. Turning the event loop and
// moving the clock an hour must not reach it, so no request is recorded.
void TestAppState::queuedWorkAfterStateIsGone()
{
    AppStateFixture f;
    f.notifications.setStatus(NotificationAuthorization::notDetermined);
    f.start();
    f.state.reset();
    QCoreApplication::processEvents();
    f.clock.advanceBy(1h);
    QVERIFY(f.notifications.requestedOptions().isEmpty());
}

// With storeInMemory false the fixture opens the store on disk. A regular file at the data
// folder's path makes opening fail.
void TestAppState::storeThatCannotOpenIsReported()
{
    AppStateFixture f;
    f.storeInMemory = false;
    // A regular file where the data folder belongs.
    QFile blocker(f.dataFolder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.write("keep");
    blocker.close();

    // create() is called directly instead of f.start(), so the failed result can be inspected
    // rather than a state expected.
    AppState::CreateResult result = AppState::create(f.seams());

    QVERIFY(!result.state);
    QCOMPARE(result.error, StoreOpenError::folderUnavailable);
    // The reported path is the folder itself, not a store file inside it. The blocking file is
    // left as written, with its content intact.
    QCOMPARE(result.storeFilePath, f.dataFolder());
    QVERIFY(QFileInfo(f.dataFolder()).isFile());
    QFile check(f.dataFolder());
    QVERIFY(check.open(QIODevice::ReadOnly));
    QCOMPARE(check.readAll(), QByteArray("keep"));
    // Nothing was started: the scanner's search and the permission question stay untouched.
    QCoreApplication::processEvents();
    QVERIFY(f.notifications.requestedOptions().isEmpty());
}

// The program opens the store before its window shows and hands it to the start-up: the start-up runs over that very
// store; one that cannot be opened is told as the start-up would tell it, before anything is made.
void TestAppState::storeOpenedBeforeTheStart()
{
    {
        // The first block repeats the failure through openStore alone, this time with an empty
        // file at the folder's path.
        AppStateFixture f;
        QFile blocker(f.dataFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        AppState::StoreOpening opened = AppState::openStore(f.clock, f.dataDir.path(), false);
        QVERIFY(!opened.store);
        QCOMPARE(opened.error, StoreOpenError::folderUnavailable);
        QCOMPARE(opened.storeFilePath, f.dataFolder());
    }
    AppStateFixture f;
    // One group is written into the store before it is opened, so the start-up later finds a
    // record to work on.
    f.seedStore([](StoreContext &context) {
        context.insert(std::make_unique<AppGroup>(u"学习"_qs, 0, QStringList{u"org.example.alpha"_qs}));
    });
    AppState::StoreOpening opened = AppState::openStore(f.clock, f.dataDir.path(), false);
    QVERIFY(opened.store);
    QVERIFY(!opened.error);
    // On success the path names the store file inside the data folder.
    QCOMPARE(opened.storeFilePath, f.dataFolder() + u"/Tarnwick.store"_qs);
    // The raw pointer is kept before the move, to check that create() runs over this very
    // container rather than opening another.
    StoreContainer *container = opened.store.get();
    AppState::CreateResult result = AppState::create(f.seams(), std::move(opened.store));
    QVERIFY(result.state);
    QVERIFY(!result.error);
    QCOMPARE(&result.state->container(), container);
    QCOMPARE(result.storeFilePath, f.dataFolder() + u"/Tarnwick.store"_qs);
    // The start-up ran over it: its groups are there, with the stable identifiers the start-up gives.
    const QList<AppGroup *> groups = result.state->groups();
    QCOMPARE(groups.size(), 1);
    // The stored group had no stable identifier set, so a non-null value here shows the start-up
    // assigned one. The scanner's search also started exactly once.
    QVERIFY(groups.first()->stableID());
    QCOMPARE(f.search.startCount(), 1);
}

// The timer panel and the toast are each made on first access, then returned again.
// timerPanelsMade goes from 0 to 1 across two calls.
void TestAppState::lazyMembersMadeOnce()
{
    AppStateFixture f;
    AppState &state = f.start();
    QCOMPARE(f.timerPanelsMade, 0);
    QObject *panel = &state.timerPanel();
    QCOMPARE(&state.timerPanel(), panel);
    QCOMPARE(f.timerPanelsMade, 1);
    FloatingToastController *toast = &state.toast();
    QCOMPARE(&state.toast(), toast);
}

void TestAppState::scanPublishAnnouncesThenWarmsIcons()
{
    AppStateFixture f;
    AppState &state = f.start();
    // Flushes the work the start queued, so it cannot mix with the scan's own queued warm-up
    // below.
    QCoreApplication::processEvents(); // the start-up's own queued work
    QSignalSpy changed(&state, &AppState::changed);
    const QList<AppInfo> apps{app(u"org.example.jia"_qs, u"甲"_qs), app(u"org.example.yi"_qs, u"乙"_qs)};

    f.finishScan(apps);

    // finishScan publishes the apps, and changed fires synchronously.
    QVERIFY(changed.count() >= 1); // at once
    QCOMPARE(f.iconSource.loads().size(), 0); // the warm-up waits a turn
    QCoreApplication::processEvents();
    // The two icons load in the queued turn, in no fixed order, so the list is sorted before
    // comparison.
    QStringList loaded = f.iconSource.loads(); // side by side, in any order
    loaded.sort();
    QCOMPARE(loaded, QStringList({apps[0].path(), apps[1].path()}));
}

// A view that follows the change notice refreshes in a queued turn, as the grids do: by then the first icons are in
// the cache, so the tiles it makes draw them at once.
void TestAppState::warmUpComesBeforeTheViewsRefresh()
{
    // Each changed signal queues a check of whether the first app's icon is cached. Queued calls
    // run in posting order, so the result shows the warm-up was posted before the notice went out.
    // The value stays empty if changed never fired and is false if the icon was not yet cached.
    AppStateFixture f;
    AppState &state = f.start();
    QCoreApplication::processEvents();
    const QList<AppInfo> apps{app(u"org.example.jia"_qs, u"甲"_qs), app(u"org.example.yi"_qs, u"乙"_qs)};
    std::optional<bool> cachedAtRefresh;
    QObject::connect(&state, &AppState::changed, &state, [&] {
        QMetaObject::invokeMethod(
            &state, [&] { cachedAtRefresh = f.iconCache.cachedIcon(apps[0].bundleID).has_value(); },
            Qt::QueuedConnection);
    });
    f.finishScan(apps);
    QCoreApplication::processEvents();
    QCOMPARE(cachedAtRefresh, std::optional(true));
}

// The icons loaded at once are those of the first apps in the grid's order, not in the scanner's.
void TestAppState::warmUpFollowsTheGridsOrder()
{
    // Forty apps arrive in reverse name order, while the grid shows them by name. The icons loaded
    // at once must be the grid's first ones, and the background rest must follow in the grid's
    // order.
    AppStateFixture f;
    f.start();
    QCoreApplication::processEvents();
    QList<AppInfo> apps;
    for (int i = 39; i >= 0; --i) // the scanner's order runs backwards through the names
        apps.append(app(u"org.example.app%1"_qs.arg(i, 2, 10, QChar(u'0')), u"App %1"_qs.arg(i, 2, 10, QChar(u'0'))));
    f.finishScan(apps);
    QCoreApplication::processEvents();
    QStringList loaded = f.iconSource.loads();
    loaded.sort();
    QStringList firstInGrid;
    for (int i = 0; i < IconCache::synchronousWarmupCount; ++i)
        firstInGrid.append(apps.at(39 - i).path());
    firstInGrid.sort();
    QCOMPARE(loaded, firstInGrid);
    // The rest in the background, also in the grid's order.
    f.iconExecutor.runAll();
    QCOMPARE(f.iconSource.loads().mid(IconCache::synchronousWarmupCount),
             QStringList({apps.at(9).path(), apps.at(8).path(), apps.at(7).path(), apps.at(6).path(),
                          apps.at(5).path(), apps.at(4).path(), apps.at(3).path(), apps.at(2).path(),
                          apps.at(1).path(), apps.at(0).path()}));
}

QTEST_MAIN(TestAppState)
#include "tst_appstate.moc"
