#pragma once

#include "fixtureapps.h"
#include "launchpromptmodels.h"
#include "mainviewcontroller.h"
#include "viewtest.h"

#include "appstatefixture.h"
#include "fake/fakeclipboard.h"
#include "fake/fakesystemsettings.h"

#include <QQuickWindow>
#include <QTest>

// The launcher window over a state object on fakes with its settings sheet to open, driven with real clicks and
// keys; for the settings sheet's view tests.
struct SettingsMain
{
    AppStateFixture f;
    FakeSystemSettings systemSettings;
    FakeClipboard clipboard;
    std::unique_ptr<MainViewFactory> factory;
    std::unique_ptr<LaunchPromptModels> prompts;
    ViewTest view;
    QList<AppInfo> apps;

    SettingsMain(const QString &testName, const QString &iconDir, QSize size = QSize(1030, 763))
        : view(testName)
    {
        f.start();
        QVERIFY(f.state);
        f.state->systemSettings = &systemSettings;
        apps = FixtureApps::make(12, iconDir);
        f.finishScan(apps);
        factory = std::make_unique<MainViewFactory>(MainViewController::Services{
            *f.state, f.activation, f.clock, f.clock, &f.iconCache,
            [iconDir](const AppInfo &app) {
                return QUrl::fromLocalFile(FixtureApps::iconPath(iconDir, app.bundleID.right(3).toInt()))
                    .toString();
            },
            [] {}});
        prompts = std::make_unique<LaunchPromptModels>(*f.state, clipboard, systemSettings);
        view.setIconCache(f.iconCache);
        QVERIFY2(view.loadView(u"MainView"_qs,
                               {{u"state"_qs, QVariant::fromValue(f.state.get())},
                                {u"factory"_qs, QVariant::fromValue(factory.get())},
                                {u"prompts"_qs, QVariant::fromValue(prompts.get())}},
                               size),
                 qPrintable(view.errors()));
        QCoreApplication::processEvents();
    }
    AppState &state() { return *f.state; }
    // Items of popups live in the window's overlay, beside the main view.
    QQuickItem *item(const QString &name) const { return ViewTest::itemIn(view.view()->contentItem(), name); }
    QObject *object(const QString &name) const
    {
        return view.view()->contentItem()->findChild<QObject *>(name, Qt::FindChildrenRecursively);
    }
    // The file dialog of that name that is open now: every opening makes a new one.
    QObject *shownDialog(const QString &name) const
    {
        for (QObject *dialog : view.view()->contentItem()->findChildren<QObject *>(name))
            if (dialog->property("visible").toBool())
                return dialog;
        return nullptr;
    }
    void openSettings()
    {
        view.key(Qt::Key_Comma, Qt::ControlModifier);
        QTRY_VERIFY(item(u"settingsScroller"_qs));
        QTest::qWait(250); // the sheet's opening
    }
    void clickItem(const QString &name)
    {
        QQuickItem *target = item(name);
        QVERIFY2(target, qPrintable(name));
        view.click(ViewTest::centreOf(target));
    }
    QString rulesDetail() const
    {
        QQuickItem *row = item(u"rulesRow"_qs);
        return row ? row->property("detail").toString() : QString();
    }
};

