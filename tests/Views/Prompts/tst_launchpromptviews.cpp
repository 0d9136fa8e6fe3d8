/*
 * Drives the launch-prompt QML views through ViewTest with real key presses, clicks and mouse
 * moves, then checks what each input did to the shared app state, the fake opener, clipboard and
 * settings, and grabs screenshots of each look. Every test builds a fresh Harness, which starts
 * the fixture at a fixed instant with the game app, builds LaunchPromptModels over its state,
 * clipboard and settings, and records each quit-card answer. A test first puts the state in place
 * (a daily block, an ad-hoc block, a pending focus app or the quit flag), then loads the view and
 * waits for the animations to settle before sending input. Data-driven tests pick one set-up or
 * action per row by a string tag.
 */
#include "launchpromptfixture.h"
#include "launchpromptmodels.h"
#include "viewtest.h"

#include <QQuickItem>
#include <QTest>

using namespace LaunchPromptApps;

// The launch prompts in a window, driven with real keys and clicks: the blocked-launch prompt, the focus set-up
// sheet, the quit card (also over an open sheet) and the notification guide banner; screenshots of each look.
namespace {

// Window for the prompt, the quit card and the overlay page; the sheet tests load without a size
// and the banner uses its own 760 by 60.
const QSize windowSize(760, 620);
// Longer than every entrance and fade.
constexpr int settle = 600;

// Per-test fixture: a fresh one in each test function keeps clock, blocks, overrides, opener and
// clipboard records from leaking between rows.
struct Harness : LaunchPromptFixture
{
    // Owned here so the pointer handed to QML by properties() lives as long as the harness.
    std::unique_ptr<LaunchPromptModels> models;
    // Each bool given to replyToTermination, in call order; an empty list means the quit card
    // never answered.
    QList<bool> quitAnswers;

    Harness()
    {
        // A fixed start instant makes f.clock.now() the same in every run, so expected deadlines
        // and override ends can be computed exactly.
        start(Instants::fromDateTime(QDateTime::fromString(u"2026-03-02T13:30:00Z"_qs, Qt::ISODate)), {gameApp});
        // Built after start(), since it dereferences the state that start() leaves in place.
        models = std::make_unique<LaunchPromptModels>(*state, clipboard, settings);
        // Replaces the termination reply with a recorder, so a test sees both what the quit card
        // answered and how many times.
        state->replyToTermination = [this](bool approve) { quitAnswers.append(approve); };
    }
    // Minutes from midnight: blockGame(0, 23 * 60) blocks from 0 to 1380, that is up to 23:00, on
    // every day.
    void blockGame(int startMinute, int endMinute) { blockEveryDay(game, startMinute, endMinute); }
    // The ad-hoc block ends at the fixture clock's now plus length, e.g. 40 minutes gives now + 40
    // min.
    void adHoc(const QString &id, Duration length) { adHocUntil(id, f.clock.now() + length); }
    // The one property the prompt, the sheet and the banner receive; the quit card is given the
    // state instead.
    [[nodiscard]] QVariantMap properties() const { return {{u"models"_qs, QVariant::fromValue(models.get())}}; }
};

} // namespace

// Each test checks both what is on screen and the state changes an input causes, so a row can fail
// on either.
class TestLaunchPromptViews : public QObject
{
    Q_OBJECT
private:
    // Loads the prompt for the harness's current prompt; false when it does not load.
    bool loadPrompt(ViewTest &view, Harness &h)
    {
        // Set before loadView so the icon cache is in place when the view is created.
        view.setIconCache(h.f.iconCache);
        if (!view.loadView(u"BlockedPromptView"_qs, h.properties(), windowSize))
            return false;
        // Waits 600 ms so the entrance has finished before any input or screenshot.
        QTest::qWait(settle);
        return true;
    }
    // False both when no item has that name and when it is hidden, so a false check cannot tell
    // the two apart.
    static bool shown(ViewTest &view, const QString &name)
    {
        QQuickItem *item = view.item(name);
        return item && item->isVisible();
    }

private Q_SLOTS:
    void promptLooks_data()
    {
        // "which" picks the set-up and "shot" names the screenshot taken at the end.
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("shot");
        QTest::newRow("ordinary") << u"ordinary"_qs << u"拦截提示_普通应用_倒计时与原因"_qs;
        QTest::newRow("embedded") << u"embedded"_qs << u"拦截提示_内置应用"_qs;
        QTest::newRow("ignore panel") << u"ignore"_qs << u"拦截提示_忽略面板展开"_qs;
        QTest::newRow("no info panel") << u"bare"_qs << u"拦截提示_无信息面板"_qs;
        QTest::newRow("ad-hoc only") << u"adhoc"_qs << u"拦截提示_仅临时禁启_无箭头"_qs;
    }
    void promptLooks()
    {
        QFETCH(QString, which);
        QFETCH(QString, shot);
        Harness h;
        // "embedded" launches the wechat app under a 95-minute ad-hoc block; "bare" sets the
        // prompt directly with no info, skipping requestLaunch; "adhoc" uses only a 40-minute
        // ad-hoc block; "ordinary" and "ignore" share the daily block.
        if (which == u"embedded") {
            h.adHoc(wechatEx, std::chrono::minutes{95});
            h.state->requestLaunch(wechatApp());
        } else if (which == u"bare") {
            h.state->setBlockedPrompt(AppState::BlockedPromptInfo{gameApp, std::nullopt});
        } else if (which == u"adhoc") {
            h.adHoc(game, std::chrono::minutes{40});
            h.state->requestLaunch(gameApp);
        } else {
            h.blockGame(0, 23 * 60);
            h.state->requestLaunch(gameApp);
        }
        // Every set-up must leave a blocked prompt, or the view has nothing to show.
        QVERIFY(h.state->blockedPrompt());
        ViewTest view(u"tst_launchpromptviews"_qs);
        QVERIFY2(loadPrompt(view, h), qPrintable(view.errors()));
        // Only the "ignore" row opens the ignore panel, and it must be visible after the settle
        // wait.
        if (which == u"ignore") {
            view.click(ViewTest::centreOf(view.item(u"ignoreToggle"_qs)));
            QTest::qWait(settle);
            QVERIFY(shown(view, u"ignorePanel"_qs));
        }
        // Expected visibility by row: the bare prompt hides the info panel, countdown and reasons;
        // the chevron shows only for the rows blocked by the daily rule, not for ad-hoc or
        // embedded.
        QCOMPARE(shown(view, u"appBadge"_qs), which != u"embedded");
        QCOMPARE(shown(view, u"embeddedBadge"_qs), which == u"embedded");
        QCOMPARE(shown(view, u"infoPanel"_qs), which != u"bare");
        QCOMPARE(shown(view, u"countdownRow"_qs), which != u"bare");
        QCOMPARE(shown(view, u"reasonsRow"_qs), which != u"bare");
        QCOMPARE(shown(view, u"chevron"_qs), which == u"ordinary" || which == u"ignore");
        view.grab(shot);
    }

    void promptAnswers_data()
    {
        QTest::addColumn<QString>("action");
        // "closed" says whether the action should dismiss the prompt.
        QTest::addColumn<bool>("closed");
        QTest::newRow("Return") << u"return"_qs << true;
        QTest::newRow("Escape") << u"escape"_qs << true;
        QTest::newRow("click on the scrim") << u"scrim"_qs << true;
        QTest::newRow("click on the card") << u"card"_qs << false;
        QTest::newRow("click on the message") << u"message"_qs << false;
        QTest::newRow("好，先专注") << u"button"_qs << true;
        QTest::newRow("Ctrl+Return answers nothing") << u"ctrlReturn"_qs << false;
    }
    void promptAnswers()
    {
        QFETCH(QString, action);
        QFETCH(bool, closed);
        Harness h;
        h.blockGame(0, 23 * 60);
        h.state->requestLaunch(gameApp);
        ViewTest view(u"tst_launchpromptviews"_qs);
        QVERIFY2(loadPrompt(view, h), qPrintable(view.errors()));
        QQuickItem *card = view.item(u"card"_qs);
        // The scrim click at (12, 12) lands in the window corner outside the card; the card click
        // lands 8 px in from the card's left edge at half its height.
        if (action == u"return")
            view.key(Qt::Key_Return);
        else if (action == u"escape")
            view.key(Qt::Key_Escape);
        else if (action == u"scrim")
            view.click(QPointF(12, 12));
        else if (action == u"card")
            view.click(ViewTest::pointIn(card, QPointF(8, card->height() / 2)));
        else if (action == u"message")
            view.click(ViewTest::centreOf(view.item(u"slogan"_qs)));
        else if (action == u"button")
            view.click(ViewTest::centreOf(view.item(u"focusButton"_qs)));
        else
            view.key(Qt::Key_Return, Qt::ControlModifier);
        // No row here grants anything: a dismissing action must leave no grace override and open
        // nothing, and a non-dismissing one leaves the prompt up.
        QCOMPARE(!h.state->blockedPrompt(), closed);
        QVERIFY(h.state->graceOverrides().isEmpty());
        QVERIFY(h.f.opener.requests().isEmpty());
    }

    // A number typed into the minutes field counts before "确定"; Return from the field commits it, then dismisses.
    void typedMinutes_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("确定") << u"confirm"_qs;
        QTest::newRow("Return") << u"return"_qs;
        QTest::newRow("忽略 1 分钟") << u"one"_qs;
        QTest::newRow("暂停本次限制") << u"session"_qs;
    }
    void typedMinutes()
    {
        QFETCH(QString, then);
        Harness h;
        h.blockGame(0, 23 * 60);
        h.state->requestLaunch(gameApp);
        ViewTest view(u"tst_launchpromptviews"_qs);
        QVERIFY2(loadPrompt(view, h), qPrintable(view.errors()));
        view.click(ViewTest::centreOf(view.item(u"ignoreToggle"_qs)));
        QTest::qWait(settle);
        // The typed text goes to the child item named "input", not to the field item itself.
        QQuickItem *input = view.item(u"ignoreMinutesField"_qs)->findChild<QQuickItem *>(u"input"_qs);
        QVERIFY(input);
        view.click(ViewTest::centreOf(input));
        // The click must give the input focus, or the keys below would go elsewhere.
        QVERIFY(input->hasActiveFocus());
        // Ctrl+A selects the existing value so typing "20" replaces it instead of adding to it.
        view.key(Qt::Key_A, Qt::ControlModifier);
        view.type(u"20"_qs);
        // Captured before the action so expected override ends use the same instant the state
        // uses.
        const Instant now = h.f.clock.now();
        // Left empty for Return: that row expects the prompt to close with no override and nothing
        // opened.
        std::optional<Instant> end;
        if (then == u"confirm") {
            view.click(ViewTest::centreOf(view.item(u"ignoreConfirm"_qs)));
            // The typed 20 minutes, not the field's earlier value, sets the end: now + 20 min.
            end = now + std::chrono::minutes{20};
        } else if (then == u"return") {
            view.key(Qt::Key_Return);
        } else if (then == u"one") {
            view.click(ViewTest::centreOf(view.item(u"ignoreOneMinute"_qs)));
            // The one-minute button ignores the typed 20: now + 1 min.
            end = now + std::chrono::minutes{1};
        } else {
            // Computed before the click, from the same now, so it matches the override the click
            // grants.
            end = h.state->ignoreSessionEnd(game, now);
            view.click(ViewTest::centreOf(view.item(u"ignoreSession"_qs)));
        }
        QVERIFY(!h.state->blockedPrompt());
        // A granted ignore means exactly one override ending at end and exactly one open request
        // for the game's path.
        if (end) {
            QCOMPARE(h.state->graceOverrides().size(), 1);
            QVERIFY(h.state->graceOverrides().first().until == *end);
            QCOMPARE(h.f.opener.requests(), QStringList{u"open "_qs + gameApp.path()});
        } else {
            QVERIFY(h.state->graceOverrides().isEmpty());
            QVERIFY(h.f.opener.requests().isEmpty());
        }
    }

    // With a daily rule the reasons row acts as a link: pointing hand on hover, and a click closes
    // the prompt and opens supervision on the restrict tab.
    void reasonsLinkOpensTheRules()
    {
        Harness h;
        h.blockGame(0, 23 * 60);
        h.state->requestLaunch(gameApp);
        ViewTest view(u"tst_launchpromptviews"_qs);
        QVERIFY2(loadPrompt(view, h), qPrintable(view.errors()));
        QQuickItem *row = view.item(u"reasonsRow"_qs);
        view.mouseMove(ViewTest::centreOf(row));
        QCOMPARE(view.cursorShape(), Qt::PointingHandCursor);
        view.grab(u"拦截提示_原因行悬停"_qs);
        view.click(ViewTest::centreOf(row));
        QVERIFY(!h.state->blockedPrompt());
        QVERIFY(h.state->showSupervision());
        QCOMPARE(h.state->supervisionInitialTab, SupervisionTab::restrict);
    }

    // With only an ad-hoc block the reasons row is inert: arrow cursor, and a click leaves the
    // prompt up and supervision closed.
    void adHocReasonsLeadNowhere()
    {
        Harness h;
        h.adHoc(game, std::chrono::minutes{40});
        h.state->requestLaunch(gameApp);
        ViewTest view(u"tst_launchpromptviews"_qs);
        QVERIFY2(loadPrompt(view, h), qPrintable(view.errors()));
        QQuickItem *row = view.item(u"reasonsRow"_qs);
        view.mouseMove(ViewTest::centreOf(row));
        QCOMPARE(view.cursorShape(), Qt::ArrowCursor);
        view.click(ViewTest::centreOf(row));
        QVERIFY(h.state->blockedPrompt());
        QVERIFY(!h.state->showSupervision());
    }

    // --- The focus set-up sheet.

    void sheetLooks_data()
    {
        QTest::addColumn<QString>("which");
        // "which" picks the set-up and "shot" names the screenshot.
        QTest::addColumn<QString>("shot");
        QTest::newRow("ordinary") << u"ordinary"_qs << u"定时退出表_普通应用"_qs;
        QTest::newRow("embedded") << u"embedded"_qs << u"定时退出表_内置应用"_qs;
        QTest::newRow("block off") << u"blockOff"_qs << u"定时退出表_关闭到期禁止"_qs;
        QTest::newRow("chip 15") << u"chip"_qs << u"定时退出表_选中15"_qs;
    }
    void sheetLooks()
    {
        QFETCH(QString, which);
        QFETCH(QString, shot);
        Harness h;
        // A pending focus app is what the sheet shows; only the "embedded" row uses the wechat
        // app.
        h.state->setPendingFocusApp(which == u"embedded" ? wechatApp() : gameApp);
        ViewTest view(u"tst_launchpromptviews"_qs);
        view.setIconCache(h.f.iconCache);
        QVERIFY2(view.loadView(u"FocusSetupSheet"_qs, h.properties()), qPrintable(view.errors()));
        if (which == u"blockOff")
            view.click(ViewTest::centreOf(view.item(u"blockCheckbox"_qs)));
        if (which == u"chip")
            view.click(ViewTest::centreOf(view.item(u"chip15"_qs)));
        // Typed without a click: the note field has the keys from the start.
        if (which == u"ordinary")
            view.type(u"读书"_qs);
        // A short wait for the click or typing to take effect before the checks.
        QTest::qWait(100);
        // The embedded app hides the direct-open button; turning the block checkbox off hides the
        // block minutes field.
        QCOMPARE(shown(view, u"directButton"_qs), which != u"embedded");
        QCOMPARE(shown(view, u"blockMinutesField"_qs), which != u"blockOff");
        // The three chips share the row beside the 92-point field: as wide as each other, the last one ending where
        // the note field above ends.
        QQuickItem *field = view.item(u"minutesField"_qs);
        QQuickItem *note = view.item(u"noteField"_qs);
        QCOMPARE(field->width(), 92.0);
        const QList<QQuickItem *> chips{view.item(u"chip10"_qs), view.item(u"chip15"_qs), view.item(u"chip30"_qs)};
        // Three 8 px gaps: one after the 92-point field and one between each pair of chips; a
        // 380-wide note field gives (380 - 92 - 24) / 3 = 88 per chip.
        for (QQuickItem *chip : chips)
            QCOMPARE(chip->width(), (note->width() - 92 - 3 * 8) / 3);
        // Right edges compared in scene coordinates, so differing parents do not matter.
        QCOMPARE(ViewTest::pointIn(chips.last(), {chips.last()->width(), 0}).x(),
                 ViewTest::pointIn(note, {note->width(), 0}).x());
        view.grab(shot);
    }

    void sheetKeys_data()
    {
        // Per row: app kind, key action, expected session count, whether the app was opened and
        // whether the pending app remains.
        QTest::addColumn<bool>("embedded");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("sessions");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("pending");
        QTest::newRow("Return starts") << false << u"return"_qs << 1 << true << false;
        QTest::newRow("Escape cancels") << false << u"escape"_qs << 0 << false << false;
        QTest::newRow("Ctrl+Shift+Return opens directly") << false << u"direct"_qs << 0 << true << false;
        QTest::newRow("embedded: Ctrl+Shift+Return does nothing") << true << u"direct"_qs << 0 << false << true;
        QTest::newRow("embedded: Return starts, opens nothing") << true << u"return"_qs << 1 << false << false;
    }
    void sheetKeys()
    {
        QFETCH(bool, embedded);
        QFETCH(QString, keys);
        QFETCH(int, sessions);
        QFETCH(bool, opened);
        QFETCH(bool, pending);
        Harness h;
        const AppInfo a = embedded ? wechatApp() : gameApp;
        h.state->setPendingFocusApp(a);
        ViewTest view(u"tst_launchpromptviews"_qs);
        view.setIconCache(h.f.iconCache);
        QVERIFY2(view.loadView(u"FocusSetupSheet"_qs, h.properties()), qPrintable(view.errors()));
        // The note field has the keys from the start.
        view.type(u" 读书 "_qs);
        if (keys == u"return")
            view.key(Qt::Key_Return);
        else if (keys == u"escape")
            view.key(Qt::Key_Escape);
        else
            view.key(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(h.state->sessionManager().sessions().size(), sessions);
        if (sessions)
            QCOMPARE(h.state->sessionManager().sessions().first().taskNote, std::optional(u" 读书 "_qs));
        // Starting a session clears the clipboard and then sets it to the note; "set " plus " 读书 "
        // gives the double space.
        QCOMPARE(h.clipboard.calls(), (sessions ? QStringList{u"clear"_qs, u"set  读书 "_qs} : QStringList()));
        QCOMPARE(h.f.opener.requests(), opened ? QStringList{u"open "_qs + a.path()} : QStringList());
        // Only the embedded Ctrl+Shift+Return row leaves the sheet pending; every other row closes
        // it.
        QCOMPARE(h.state->pendingFocusApp().has_value(), pending);
    }

    // A number typed into the minutes field counts for the start button, by a click or by Return from the field.
    void sheetTypedMinutes_data()
    {
        // Whether the typed minutes are committed by Return in the field or by the start button.
        QTest::addColumn<bool>("byReturn");
        QTest::newRow("start button") << false;
        QTest::newRow("Return in the field") << true;
    }
    void sheetTypedMinutes()
    {
        QFETCH(bool, byReturn);
        Harness h;
        h.state->setPendingFocusApp(gameApp);
        ViewTest view(u"tst_launchpromptviews"_qs);
        view.setIconCache(h.f.iconCache);
        QVERIFY2(view.loadView(u"FocusSetupSheet"_qs, h.properties()), qPrintable(view.errors()));
        QQuickItem *input = view.item(u"minutesField"_qs)->findChild<QQuickItem *>(u"input"_qs);
        view.click(ViewTest::centreOf(input));
        view.key(Qt::Key_A, Qt::ControlModifier);
        view.type(u"20"_qs);
        if (byReturn)
            view.key(Qt::Key_Return);
        else
            view.click(ViewTest::centreOf(view.item(u"startButton"_qs)));
        QCOMPARE(h.state->sessionManager().sessions().size(), 1);
        // Either way the deadline is now + 20 min, not the field's earlier value.
        QVERIFY(h.state->sessionManager().sessions().first().deadline == h.f.clock.now() + std::chrono::minutes{20});
    }

    // --- The quit card.

    void quitAnswers_data()
    {
        QTest::addColumn<QString>("action");
        // Each row's expected recorded answers: false keeps running, true quits, empty means no
        // answer.
        QTest::addColumn<QList<bool>>("answers");
        QTest::newRow("Return keeps running") << u"return"_qs << QList<bool>{false};
        QTest::newRow("Escape keeps running") << u"escape"_qs << QList<bool>{false};
        QTest::newRow("scrim keeps running") << u"scrim"_qs << QList<bool>{false};
        QTest::newRow("继续自控") << u"keep"_qs << QList<bool>{false};
        QTest::newRow("仍要退出") << u"quit"_qs << QList<bool>{true};
        QTest::newRow("a click on the card answers nothing") << u"card"_qs << QList<bool>{};
    }
    void quitAnswers()
    {
        QFETCH(QString, action);
        QFETCH(QList<bool>, answers);
        Harness h;
        // Set before loading so the card is showing when the view starts.
        h.state->setShowQuitConfirm(true);
        ViewTest view(u"tst_launchpromptviews"_qs);
        // The quit card takes the state directly rather than the models.
        QVERIFY2(view.loadView(u"QuitConfirmCard"_qs, {{u"state"_qs, QVariant::fromValue(h.state)}}, windowSize),
                 qPrintable(view.errors()));
        QTest::qWait(settle);
        if (action == u"return")
            view.key(Qt::Key_Return);
        else if (action == u"escape")
            view.key(Qt::Key_Escape);
        else if (action == u"scrim")
            view.click(QPointF(12, 12));
        else if (action == u"keep")
            view.click(ViewTest::centreOf(view.item(u"keepButton"_qs)));
        else if (action == u"quit")
            view.click(ViewTest::centreOf(view.item(u"quitButton"_qs)));
        else
            view.click(ViewTest::centreOf(view.item(u"warning"_qs)));
        QCOMPARE(h.quitAnswers, answers);
        // Any answer closes the card; only the card-click row, with no answer, leaves it up.
        QCOMPARE(h.state->showQuitConfirm(), answers.isEmpty());
    }

    // The quit card raised over an open sheet takes the keys; the sheet stays open behind it.
    void quitCardOverTheSheet()
    {
        Harness h;
        h.state->setPendingFocusApp(gameApp);
        ViewTest view(u"tst_launchpromptviews"_qs);
        view.setIconCache(h.f.iconCache);
        // A page holding both overlays, so the test sees which one takes the keys.
        QVERIFY2(view.loadFile(QStringLiteral(TARNWICK_TEST_QML_DIR "/LaunchOverlaysPage.qml"),
                               {{u"models"_qs, QVariant::fromValue(h.models.get())},
                                {u"state"_qs, QVariant::fromValue(h.state)}},
                               windowSize),
                 qPrintable(view.errors()));
        QTest::qWait(settle);
        // Raised only after the sheet has settled, so the card sits over an open sheet.
        h.state->setShowQuitConfirm(true);
        QTest::qWait(settle);
        view.grab(u"退出确认_盖在定时退出表上"_qs);
        // On the sheet alone this opens the app directly; with the card up it must open nothing.
        view.key(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(h.f.opener.requests().isEmpty());
        // Return answers the card with false and does not start a session on the sheet behind it.
        view.key(Qt::Key_Return);
        QCOMPARE(h.quitAnswers, QList<bool>{false});
        QVERIFY(h.state->pendingFocusApp());
        QVERIFY(h.state->sessionManager().sessions().isEmpty());
        // Waits for the card to leave before keys are expected to reach the sheet again.
        QTest::qWait(settle);
        // The sheet has the keys again.
        view.key(Qt::Key_Escape);
        // Escape now cancels the sheet, clearing the pending app.
        QVERIFY(!h.state->pendingFocusApp());
    }

    // --- The notification guide banner.

    void banner_data()
    {
        QTest::addColumn<QString>("button");
        // "refuseAll" makes both settings calls fail; "calls" is the expected call record and
        // "toast" the expected message.
        QTest::addColumn<bool>("refuseAll");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("toast");
        QTest::newRow("去开启") << u"openSettings"_qs << false << QStringList{u"notifications"_qs} << QString();
        // When both refuse, the notification page is tried and then the general settings, and a
        // toast reports the failure.
        QTest::newRow("去开启, nothing opens") << u"openSettings"_qs << true
                                             << QStringList{u"notifications"_qs, u"settings"_qs}
                                             << u"未能打开通知设置，请在桌面设置中开启"_qs;
        QTest::newRow("close") << u"closeButton"_qs << false << QStringList() << QString();
    }
    void banner()
    {
        QFETCH(QString, button);
        QFETCH(bool, refuseAll);
        QFETCH(QStringList, calls);
        QFETCH(QString, toast);
        Harness h;
        h.settings.refuseNotificationSettings(refuseAll);
        h.settings.refuseSettings(refuseAll);
        ViewTest view(u"tst_launchpromptviews"_qs);
        QVERIFY2(view.loadView(u"NotificationGuideBanner"_qs, h.properties(), QSize(760, 60)),
                 qPrintable(view.errors()));
        // The banner screenshot is taken once, for the row where opening succeeds.
        if (button == u"openSettings" && !refuseAll)
            view.grab(u"通知引导横幅"_qs);
        int dismissed = 0;
        // The string-based connect reaches the banner's QML dismiss signal; deleting on dismiss
        // lets the destroyed count stand for the dismissals.
        QObject::connect(view.root(), SIGNAL(dismiss()), view.root(), SLOT(deleteLater()));
        QObject::connect(view.root(), &QObject::destroyed, [&] { ++dismissed; });
        QQuickItem *target = view.item(button);
        view.mouseMove(ViewTest::centreOf(target));
        QCOMPARE(view.cursorShape(), Qt::PointingHandCursor);
        view.click(ViewTest::centreOf(target));
        QCoreApplication::processEvents();
        // Each button, including the one whose settings fail to open, dismisses the banner exactly
        // once.
        QCOMPARE(dismissed, 1);
        QCOMPARE(h.settings.calls(), calls);
        // An empty toast is expected whenever the settings did open or were not asked for.
        QCOMPARE(h.state->toast().message(), toast);
    }
};

// Generates main(), which runs every private slot of the class as a test.
QTEST_MAIN(TestLaunchPromptViews)
#include "tst_launchpromptviews.moc"
