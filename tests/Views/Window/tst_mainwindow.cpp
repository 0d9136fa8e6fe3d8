#include "appstatefixture.h"
#include "applists.h"
#include "fake/fakeclipboard.h"
#include "fake/fakesystemsettings.h"
#include "launchpromptmodels.h"
#include "mainviewcontroller.h"
#include "mainwindowsizing.h"
#include "preferences.h"
#include "tarnwickapp.h"
#include "viewsetup.h"
#include "viewtest.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QQuickItem>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace AppLists;

// The application entry with the launcher window as main.cpp makes it: one window at its first size, shown before
// its content at start, its content made anew at every showing, the delegate's state while it is on screen, the quit
// handshake through Ctrl+Q and the card, and the grid filled by the first scan.
class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void defaultSize_data();
    void defaultSize();
    void firstSizeIsTheSettledSize_data();
    void firstSizeIsTheSettledSize();
    void oneWindowShownAgain();
    void shownAgainInsideTheScreen();
    void closedMaximisedShownAgainAtItsSize();
    void bannerCountsAtTheShowingThatShowsIt();
    void windowShownBeforeItsContent_data();
    void windowShownBeforeItsContent();
    void closedWindowQuitsAtOnce();
    void quitHandshake_data();
    void quitHandshake();
    void gridFilledByTheFirstScan();

private:
    struct Harness
    {
        AppStateFixture fixture;
        QQmlEngine engine;
        FakeClipboard clipboard;
        FakeSystemSettings systemSettings;
        int terminations = 0;
        QSize firstSize;
        // The window's size as each showing maps it: at its first exposure.
        struct Exposures : QObject
        {
            QList<QSize> *sizes = nullptr;
            bool exposed = false;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                auto *window = qobject_cast<QWindow *>(watched);
                if (window && event->type() == QEvent::Hide)
                    exposed = false;
                if (window && event->type() == QEvent::Expose && window->isExposed() && !exposed) {
                    exposed = true;
                    sizes->append(window->size());
                }
                return false;
            }
        };
        QList<QSize> mappedSizes;
        Exposures exposures;
        // The window's sizing for the run, as main.cpp makes it (no window manager tells frames here).
        MainWindowSizing sizing{nullptr};
        std::unique_ptr<TarnwickApp> app;

        // `prepare` fills the preferences before the state starts.
        explicit Harness(const std::function<void(MemoryPreferences &)> &prepare = {})
        {
            exposures.sizes = &mappedSizes;
            ViewSetup::prepareEngine(engine, nullptr);
            if (prepare)
                prepare(fixture.preferences);
            AppState &state = fixture.start();
            app = std::make_unique<TarnwickApp>(state, engine, QUrl(u"qrc:/Tarnwick/Views/Window/MainWindowContent.qml"_qs),
                                                MainWindowSizer::firstWindowSize(fixture.preferences),
                                                [this] { ++terminations; });
            // Ctrl+Q reaches the delegate through the factory, as main.cpp wires it.
            auto *factory = new MainViewFactory(
                MainViewController::Services{state, fixture.activation, fixture.clock, fixture.clock,
                                             &fixture.iconCache, {}, [this] { app->delegate().requestQuit(); },
                                             nullptr, &sizing},
                app.get());

            auto *prompts = new LaunchPromptModels(state, clipboard, systemSettings, app.get());
            app->setWindowProperties({{u"state"_qs, QVariant::fromValue(&state)},
                                      {u"factory"_qs, QVariant::fromValue(factory)},
                                      {u"prompts"_qs, QVariant::fromValue(prompts)}});
            QObject::connect(app.get(), &TarnwickApp::mainWindowMade, app.get(), [this, &state](QQuickWindow *window) {
                firstSize = window->size();
                prepareShowings(*window, state);
                window->installEventFilter(&exposures);
            });
        }
        // As main.cpp has it: every showing prepared before its map.
        void prepareShowings(QQuickWindow &window, const AppState &state)
        {
            sizing.prepareEveryShowing(window, [&state] {
                return MainWindowSizing::Showing{MainViewController::preferenceOf(state), state.showNotificationGuide()};
            });
        }
        QQuickWindow *show()
        {
            if (!app->showMainWindow())
                return nullptr;
            QQuickWindow *window = app->mainWindow();
            if (!QTest::qWaitForWindowExposed(window))
                return nullptr;
            return window;
        }
        // Sheets and overlays lie in the window's overlay layer, outside the content: search the whole window.
        QQuickItem *item(const QString &name) const
        {
            return ViewTest::itemIn(app->mainWindow()->contentItem(), name);
        }
        MainViewController *controller() const
        {
            QQuickItem *content = item(u"mainContent"_qs);
            QObject *view = content ? content->property("item").value<QObject *>() : nullptr;
            return view ? view->property("controller").value<MainViewController *>() : nullptr;
        }
    };

    std::unique_ptr<ViewTest> m_shots; // the screenshot folder and the program's look
};

void TestMainWindow::init()
{
    m_shots = std::make_unique<ViewTest>(u"tst_mainwindow"_qs);
}

void TestMainWindow::cleanup()
{
    m_shots.reset();
}

void TestMainWindow::defaultSize_data()
{
    QTest::addColumn<QJsonValue>("columns");
    QTest::addColumn<QJsonValue>("rows");
    QTest::addColumn<QSize>("expected");
    const QJsonValue none(QJsonValue::Undefined);
    QTest::newRow("nothing stored") << none << none << QSize(1030, 737);
    QTest::newRow("12 by 8") << QJsonValue(12) << QJsonValue(8) << QSize(11 * 30 + 12 * 110 + 80, 7 * 20 + 8 * 114 + 221);
    QTest::newRow("5 by 2") << QJsonValue(5) << QJsonValue(2) << QSize(4 * 30 + 5 * 110 + 80, 20 + 2 * 114 + 221);
    QTest::newRow("out of range counts as 7 by 4") << QJsonValue(13) << QJsonValue(1) << QSize(1030, 737);
}

void TestMainWindow::defaultSize()
{
    QFETCH(QJsonValue, columns);
    QFETCH(QJsonValue, rows);
    QFETCH(QSize, expected);
    MemoryPreferences preferences;
    if (!columns.isUndefined())
        preferences.setValue(u"gridPreferredColumns"_qs, columns);
    if (!rows.isUndefined())
        preferences.setValue(u"gridPreferredRows"_qs, rows);
    QCOMPARE(MainWindowSizer::firstWindowSize(preferences), expected);
    // The stored icon scale plays no part.
    preferences.setDouble(u"gridIconScale"_qs, 1.5);
    QCOMPARE(MainWindowSizer::firstWindowSize(preferences), expected);
}

void TestMainWindow::firstSizeIsTheSettledSize_data()
{
    QTest::addColumn<QJsonValue>("columns");
    QTest::addColumn<QJsonValue>("rows");
    QTest::addColumn<QJsonValue>("layout");
    const QJsonValue none(QJsonValue::Undefined);
    QTest::newRow("nothing stored") << none << none << none;
    QTest::newRow("5 by 3") << QJsonValue(5) << QJsonValue(3) << none;
    QTest::newRow("8 by 6") << QJsonValue(8) << QJsonValue(6) << none;
    QTest::newRow("6 by 5") << QJsonValue(6) << QJsonValue(5) << none;
    QTest::newRow("6 by 5, vertical") << QJsonValue(6) << QJsonValue(5) << QJsonValue(u"vertical"_qs);
    QTest::newRow("12 by 8, larger than most screens") << QJsonValue(12) << QJsonValue(8) << none;
}

// The window is sized before its map, before its content can be measured; the content's layout then measures the
// chrome the real main view laid out around the grid area. The two agree: the window keeps the size it maps at,
// the preference's held to the screen's available area, whatever the screen.
void TestMainWindow::firstSizeIsTheSettledSize()
{
    QFETCH(QJsonValue, columns);
    QFETCH(QJsonValue, rows);
    QFETCH(QJsonValue, layout);
    Harness h([&](MemoryPreferences &preferences) {
        if (!columns.isUndefined())
            preferences.setValue(u"gridPreferredColumns"_qs, columns);
        if (!rows.isUndefined())
            preferences.setValue(u"gridPreferredRows"_qs, rows);
        if (!layout.isUndefined())
            preferences.setValue(u"gridLayoutMode"_qs, layout);
    });
    QQuickWindow *window = h.show();
    QVERIFY2(window, qPrintable(h.app->windowError()));
    QCOMPARE(h.firstSize, MainWindowSizer::firstWindowSize(h.fixture.preferences));
    QTRY_VERIFY(h.controller() && h.controller()->sizer().didApplyInitialSize());
    const AppState &state = *h.fixture.state;
    const MainWindowSizer &sizer = h.controller()->sizer();
    QCOMPARE(sizer.chromeHeight(), MainWindowSizer::firstChrome);
    const QSizeF settled = MainWindowSizer::contentSize(MainViewController::preferenceOf(state), sizer.chromeHeight());
    const QSize held = MainWindowSizer::place(settled, window->screen()->availableGeometry(), QRect(),
                                              sizer.normalMargins().value_or(QMargins()))
                           .contentSize;
    QCOMPARE(h.mappedSizes, QList<QSize>{held});
    QTest::qWait(100);
    QCOMPARE(window->size(), held);
}

void TestMainWindow::oneWindowShownAgain()
{
    Harness h;
    QQuickWindow *window = h.show();
    QVERIFY2(window, qPrintable(h.app->windowError()));
    QCOMPARE(h.firstSize, QSize(1030, 737));
    QCOMPARE(h.app->delegate().state.data(), h.fixture.state.get());
    QCOMPARE(h.fixture.state->mainWindow.data(), window);
    const QPointer<MainViewController> firstContent = h.controller();
    QVERIFY(firstContent);

    window->close();
    QTRY_VERIFY(!window->isVisible());
    QVERIFY(!h.app->delegate().state);
    QVERIFY(!h.fixture.state->mainWindow);
    QTRY_VERIFY(!firstContent); // the content goes with the showing

    // A second start's request, or any other call, shows the same window again: never a second one, with new content.
    QCOMPARE(h.show(), window);
    QVERIFY(window->isVisible());
    QCOMPARE(h.app->delegate().state.data(), h.fixture.state.get());
    QCOMPARE(h.fixture.state->mainWindow.data(), window);
    QTRY_VERIFY(h.controller());
}

// The screens changed while the window was closed, leaving its place mostly off the screen: shown again, it is
// pulled back inside the available area, its size kept.
void TestMainWindow::shownAgainInsideTheScreen()
{
    Harness h;
    QQuickWindow *window = h.show();
    QVERIFY(window);
    QTRY_VERIFY(h.controller() && h.controller()->sizer().didApplyInitialSize());
    const QSize size = window->size();
    window->close();
    QTRY_VERIFY(!window->isVisible());
    const QRect available = window->screen()->availableGeometry();
    window->setPosition(available.right() - 100, available.bottom() - 100);
    QCOMPARE(h.show(), window);
    QTRY_VERIFY(h.controller() && h.controller()->sizer().didApplyInitialSize());
    QTRY_VERIFY2(available.contains(window->frameGeometry()),
                 qPrintable(u"%1,%2 %3x%4 in %5,%6 %7x%8"_qs.arg(window->frameGeometry().x()).arg(window->frameGeometry().y())
                 .arg(window->frameGeometry().width()).arg(window->frameGeometry().height()).arg(available.x()).arg(available.y()).arg(available.width()).arg(available.height())));
    QCOMPARE(window->size(), size);
}

// Closed while maximised, the window shows again at the preferred size, no longer maximised, from its map on; and
// stays so at the next showing, made by another caller.
void TestMainWindow::closedMaximisedShownAgainAtItsSize()
{
    Harness h;
    QQuickWindow *window = h.show();
    QVERIFY(window);
    QTRY_VERIFY(h.controller() && h.controller()->sizer().didApplyInitialSize());
    const QSize preferred = window->size();
    window->showMaximized();
    QTRY_VERIFY(window->windowStates() & Qt::WindowMaximized);
    QTest::qWait(50); // the platform's own word on the state
    window->close();
    QTRY_VERIFY(!window->isVisible());
    for (int showing = 1; showing <= 2; ++showing) {
        if (showing == 1) {
            QCOMPARE(h.show(), window);
        } else {
            // Shown by whoever asks, as the program's activation does: prepared all the same.
            window->showNormal();
            QVERIFY(QTest::qWaitForWindowExposed(window));
        }
        QCOMPARE(h.mappedSizes.last(), preferred);
        QVERIFY(!(window->windowStates() & Qt::WindowMaximized));
        QTRY_VERIFY(h.controller() && h.controller()->sizer().didApplyInitialSize());
        QTest::qWait(100);
        QCOMPARE(window->size(), preferred);
        QVERIFY(window->screen()->availableGeometry().contains(window->frameGeometry()));
        window->close();
        QTRY_VERIFY(!window->isVisible());
    }
}

// The notification banner that comes while the window shows makes it taller by the banner's share; a showing made
// while the state still asks for the banner maps at that size, and keeps it; the banner closed makes it shorter.
void TestMainWindow::bannerCountsAtTheShowingThatShowsIt()
{
    Harness h;
    QQuickWindow *window = h.show();
    QVERIFY(window);
    QTRY_VERIFY(h.controller() && h.controller()->sizer().didApplyInitialSize());
    const QSize without = window->size();
    h.fixture.state->setShowNotificationGuide(true);
    QTRY_COMPARE(window->size(), without + QSize(0, 64));
    window->close();
    QTRY_VERIFY(!window->isVisible());
    QCOMPARE(h.show(), window);
    QCOMPARE(h.mappedSizes.last(), without + QSize(0, 64));
    QTRY_VERIFY(h.controller() && h.controller()->sizer().didApplyInitialSize());
    QTest::qWait(100);
    QCOMPARE(window->size(), without + QSize(0, 64));
    window->grabWindow().save(m_shots->screenshotDir() + u"/shown-again-with-the-banner.png"_qs);
    QCOMPARE(h.controller()->sizer().bannerChromeHeight(), 64.0);
    h.fixture.state->setShowNotificationGuide(false);
    QTRY_COMPARE(window->size(), without);
}

void TestMainWindow::windowShownBeforeItsContent_data()
{
    QTest::addColumn<bool>("closedMeanwhile");
    QTest::newRow("still open when the content is ready") << false;
    QTest::newRow("closed before the content is ready") << true;
}

void TestMainWindow::windowShownBeforeItsContent()
{
    QFETCH(bool, closedMeanwhile);
    Harness h;
    // As main.cpp does before the state exists: the window, empty, at its first size.
    std::unique_ptr<QQuickWindow> made = TarnwickApp::makeWindow(MainWindowSizer::firstWindowSize(h.fixture.preferences));
    QQuickWindow *window = made.get();
    QCOMPARE(window->title(), u"Tarnwick"_qs);
    QCOMPARE(window->size(), QSize(1030, 737));
    QCOMPARE(window->minimumSize(), QSize(694, 503));
    h.prepareShowings(*window, *h.fixture.state);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    h.app->adoptWindow(std::move(made));
    QCOMPARE(h.app->mainWindow(), window);
    // Without content the window holds no state: a quit ends the program at once.
    QVERIFY(!h.app->delegate().state);
    QVERIFY(!h.fixture.state->mainWindow);

    if (closedMeanwhile) {
        window->close();
        QTRY_VERIFY(!window->isVisible());
    }
    QVERIFY2(h.app->finishStart(), qPrintable(h.app->windowError()));
    if (closedMeanwhile) {
        // It stays closed, and empty, until it is asked for.
        QTest::qWait(50);
        QVERIFY(!window->isVisible());
        QVERIFY(!h.app->content());
        QVERIFY(!h.app->delegate().state);
        QCOMPARE(h.firstSize, QSize());
        QCOMPARE(h.show(), window);
    }
    QVERIFY(window->isVisible());
    QVERIFY(h.app->content());
    QCOMPARE(h.firstSize, QSize(1030, 737));
    QCOMPARE(h.app->delegate().state.data(), h.fixture.state.get());
    QCOMPARE(h.fixture.state->mainWindow.data(), window);
    QTRY_VERIFY(h.controller() && h.controller()->sizer().didApplyInitialSize());
    // The content fills the window, and follows it (the sizer, done, leaves a size the user gives it alone).
    QCOMPARE(h.app->content()->size(), QSizeF(window->size()));
    window->resize(1200, 820);
    QTRY_COMPARE(window->size(), QSize(1200, 820));
    QTRY_COMPARE(h.app->content()->size(), QSizeF(1200, 820));
}

void TestMainWindow::closedWindowQuitsAtOnce()
{
    Harness h;
    QQuickWindow *window = h.show();
    QVERIFY(window);
    window->close();
    QTRY_VERIFY(!window->isVisible());
    h.app->delegate().requestQuit();
    QCOMPARE(h.terminations, 1);
    QVERIFY(!h.fixture.state->showQuitConfirm());
}

void TestMainWindow::quitHandshake_data()
{
    QTest::addColumn<QString>("answer"); // an item to click, or a key
    QTest::addColumn<bool>("ends");
    QTest::newRow("仍要退出") << u"quitButton"_qs << true;
    QTest::newRow("继续自控") << u"keepButton"_qs << false;
    QTest::newRow("click beside the card") << u"scrim"_qs << false;
    QTest::newRow("Return") << u"Return"_qs << false;
    QTest::newRow("Escape") << u"Escape"_qs << false;
}

void TestMainWindow::quitHandshake()
{
    QFETCH(QString, answer);
    QFETCH(bool, ends);
    Harness h;
    QQuickWindow *window = h.show();
    QVERIFY(window);
    const int activationsBefore = h.fixture.activation.activateCount();

    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(h.fixture.state->showQuitConfirm());
    QVERIFY(h.app->delegate().isTerminationPending());
    QCOMPARE(h.fixture.activation.activateCount(), activationsBefore + 1); // it comes to the front
    QCOMPARE(h.terminations, 0);
    QQuickItem *card = nullptr;
    QTRY_VERIFY((card = h.item(u"card"_qs)) && card->isVisible());
    QTest::qWait(450); // the card's entrance
    window->grabWindow().save(m_shots->screenshotDir() + u"/quit-card.png"_qs);

    if (answer == u"Return"_qs) {
        QTest::keyClick(window, Qt::Key_Return);
    } else if (answer == u"Escape"_qs) {
        QTest::keyClick(window, Qt::Key_Escape);
    } else if (answer == u"scrim"_qs) {
        // The window's top-left corner lies on the scrim, far beside the card.
        QVERIFY(ViewTest::itemIn(card->parentItem(), u"scrim"_qs));
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(8, 8));
    } else {
        QQuickItem *target = ViewTest::itemIn(card, answer);
        QVERIFY2(target, qPrintable(answer));
        QTest::mouseClick(window, Qt::LeftButton, {}, ViewTest::centreOf(target).toPoint());
    }

    QCOMPARE(h.terminations, ends ? 1 : 0);
    QVERIFY(!h.fixture.state->showQuitConfirm());
    QVERIFY(!h.app->delegate().isTerminationPending());
    QTRY_VERIFY(!h.item(u"card"_qs));
}

void TestMainWindow::gridFilledByTheFirstScan()
{
    Harness h;
    QQuickWindow *window = h.show();
    QVERIFY(window);
    MainViewController *controller = h.controller();
    QVERIFY(controller);
    QCOMPARE(controller->pagedGrid()->apps()->count(), 0);

    h.fixture.finishScan({app(u"org.example.jia"_qs, u"甲"_qs), app(u"org.example.yi"_qs, u"乙"_qs),
                          app(u"org.example.bing"_qs, u"丙"_qs)});
    QTRY_COMPARE(controller->pagedGrid()->apps()->count(), 3);
    QTest::qWait(100);
    window->grabWindow().save(m_shots->screenshotDir() + u"/first-scan.png"_qs);
}

// The offscreen platform's one screen is 800 x 600 unless a configuration names another: too small for the window's
// sizes, which the sizer would cap. It gets a screen of 1920 x 1200 here.
int main(int argc, char *argv[])
{
    QTemporaryDir folder;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        QFile config(folder.filePath(u"offscreen.json"_qs));
        if (!config.open(QIODevice::WriteOnly))
            return 1;
        config.write(R"({"screens": [{"name": "large", "x": 0, "y": 0, "width": 1920, "height": 1200,
                                       "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        config.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
    }
    QGuiApplication app(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainwindow.moc"
