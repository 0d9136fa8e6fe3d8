/*
 * Tests the settings sheet in two layers. SettingsSheetModel's height rule and hidden-app count
 * are checked without a window. The sheet itself is checked inside the full launcher window
 * through SettingsMain, driven by real clicks, keys and wheel events. The export and import tests
 * go through Qt's own QML file dialogs, found by object name and by visible text. They write files
 * into RulesTransfer::startFolder and into temporary folders in the home folder. initTestCase
 * installs Qt's translations first, and the dialog tests rely on that to find the Chinese button
 * labels. Each window test builds its own SettingsMain. Files in the start folder can outlast a
 * row, which is why the round trip handles an export that already exists.
 */
#include "fixtureapps.h"
#include "mainviewcontroller.h"
#include "qttranslations.h"
#include "rulestransfer.h"
#include "settingssheetmodel.h"
#include "settingsmain.h"
#include "viewtest.h"

#include "appstatefixture.h"
#include "supervisionfixtures.h"
#include "fake/fakeclipboard.h"
#include "fake/fakesystemsettings.h"
#include "launchpromptmodels.h"
#include "appgroup.h"
#include "quitplan.h"
#include "restrictionrule.h"
#include "supervisionexporter.h"
#include "supervisionimporter.h"

#include <QDir>
#include <QFile>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The settings sheet in the launcher window over a state object on fakes: its height rule, its rows, and the rules
// file's round trip through the file dialogs, driven with real clicks and keys.
class TestSettingsView : public QObject
{
    Q_OBJECT

    QTemporaryDir m_icons;

    using Main = SettingsMain;

    // Returns an empty array when the file cannot be opened, so comparing against a missing file
    // yields a mismatch, not an error.
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The visible item showing exactly `text` (a label of Qt's own dialog, or a file in its list).
    static QQuickItem *itemWithText(QQuickItem *under, const QString &text)
    {
        // Searches depth-first and returns the first match. Only visible children are entered, so
        // labels on hidden pages and in closed dialogs are never matched.
        if (under->isVisible() && under->property("text").toString() == text)
            return under;
        for (QQuickItem *child : under->childItems())
            if (QQuickItem *found = child->isVisible() ? itemWithText(child, text) : nullptr)
                return found;
        return nullptr;
    }
    // Clicks the file in Qt's own open dialog, then its "打开" button.
    static void chooseInOpenDialog(Main &m, const QString &fileName)
    {
        QQuickItem *entry = nullptr;
        // The assignment sits inside QTRY_VERIFY so that the search is retried until the dialog's
        // file list has filled in.
        QTRY_VERIFY((entry = itemWithText(m.view.view()->contentItem(), fileName)));
        m.view.click(ViewTest::centreOf(entry));
        // The dialog's own button, in the window's overlay (the main view's key hints say "打开" too).
        QQuickItem *overlay = nullptr;
        // Scans the top-level children for the overlay, and the last one found is used. This keeps
        // the "打开" key hints of the main view out of the search.
        for (QQuickItem *child : m.view.view()->contentItem()->childItems())
            if (child->inherits("QQuickOverlay"))
                overlay = child;
        QVERIFY(overlay);
        QQuickItem *open = itemWithText(overlay, u"打开"_s);
        QVERIFY(open);
        // The button, or the item wrapping it, is enabled only once the click has selected the
        // file. Clicking earlier would do nothing.
        QTRY_VERIFY(open->isEnabled() || (open->parentItem() && open->parentItem()->isEnabled()));
        m.view.click(ViewTest::centreOf(open));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_icons.isValid());
        // Qt's own dialogs in Chinese, as the program loads them.
        QCOMPARE(QtTranslations::install(*QCoreApplication::instance()).size(), 2);
    }

    void heightRule_data()
    {
        QTest::addColumn<double>("screen");
        QTest::addColumn<double>("window"); // 0: none
        QTest::addColumn<double>("content"); // -1: not measured yet
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("divider");

        // The limit is the visible height less 180: 700 − 180 = 520. The divider shows whenever
        // the content is taller than what the sheet gets.
        QTest::newRow("700: never above 520, divider while taller") << 700.0 << 900.0 << 600.0 << 520.0 << true;
        QTest::newRow("700: content that fits, no divider") << 700.0 << 900.0 << 400.0 << 400.0 << false;
        // An unmeasured content height uses the model's 480 placeholder. That fits under 800 − 180
        // = 620, so there is no divider.
        QTest::newRow("not measured counts as 480") << 800.0 << 900.0 << -1.0 << 480.0 << false;
        QTest::newRow("a taller screen raises the limit") << 1000.0 << 1200.0 << 900.0 << 820.0 << true;
        // At 180 the limit is 180 − 180 = 0, and it stays at 0 below that, never going negative.
        QTest::newRow("180: nothing, with the divider") << 180.0 << 900.0 << 300.0 << 0.0 << true;
        QTest::newRow("below 180: nothing") << 120.0 << 900.0 << 300.0 << 0.0 << true;
        // The shorter of screen and window counts: 600 − 180 = 420.
        QTest::newRow("a window shorter than its screen") << 1000.0 << 600.0 << 900.0 << 420.0 << true;
        // With neither a screen nor a window, 800 is assumed, giving 620.
        QTest::newRow("no window: 800") << 0.0 << 0.0 << 700.0 << 620.0 << true;
    }
    void heightRule()
    {
        QFETCH(double, screen);
        QFETCH(double, window);
        QFETCH(double, content);
        QFETCH(double, height);
        QFETCH(bool, divider);
        // A 0 in the table stands for "no value" and becomes std::nullopt. The divider is then
        // read straight from the rule: the height it gives is less than the content.
        const double h = SettingsSheetModel::visibleHeight(screen > 0 ? std::optional(screen) : std::nullopt,
                                                           window > 0 ? std::optional(window) : std::nullopt);
        const double measured = content < 0 ? SettingsSheetModel::unmeasuredContentHeight : content;
        QCOMPARE(SettingsSheetModel::scrollHeightFor(h, measured), height);
        QCOMPARE(SettingsSheetModel::scrollHeightFor(h, measured) < measured, divider);
    }

    void heightFollowsTheWindow()
    {
        QQuickWindow window;
        window.resize(500, 900);
        SettingsSheetModel model;
        // Before any window is set, the model uses its 800 default. The scroll height is the 480
        // placeholder, which fits under 620.
        QCOMPARE(model.screenHeight(), 800.0);
        QCOMPARE(model.scrollHeight(), 480.0);
        model.setWindow(&window);
        const double available = window.screen()->availableGeometry().height();
        // Once a window is set, the screen height is the smaller of the screen's available height
        // and the window's 900. The spy is only set up afterwards, so it sees only the resize.
        QCOMPARE(model.screenHeight(), std::min(available, 900.0));
        QSignalSpy spy(&model, &SettingsSheetModel::heightsChanged);
        window.resize(500, 400);
        QVERIFY(!spy.isEmpty());
        QCOMPARE(model.screenHeight(), std::min(available, 400.0));
        model.setContentHeight(1000);
        // With 1000 of content, the scroll height is capped at the visible height less 180, and
        // the divider shows.
        QCOMPARE(model.scrollHeight(), std::min(available, 400.0) - 180);
        QVERIFY(model.showsDivider());
    }

    // The count follows hideApp and unhideApp on the state itself, with no refresh call. The
    // detail text switches as soon as the count leaves 0.
    void hiddenRowCountsSnapshotsOfTargetableApps()
    {
        AppStateFixture f;
        AppState &state = f.start();
        const QList<AppInfo> apps = FixtureApps::make(3, m_icons.path());
        f.finishScan(apps);
        SettingsSheetModel model;
        model.setState(&state);
        QCOMPARE(model.hiddenCount(), 0);
        QCOMPARE(model.hiddenDetail(), u"暂无已隐藏应用"_s);
        state.hideApp(apps.at(1));
        QCOMPARE(model.hiddenCount(), 1);
        QCOMPARE(model.hiddenDetail(), u"查看已隐藏的应用，并可取消隐藏"_s);
        state.hideApp(apps.at(2));
        QCOMPARE(model.hiddenCount(), 2);
        state.unhideApp(apps.at(1));
        state.unhideApp(apps.at(2));
        QCOMPARE(model.hiddenCount(), 0);
    }

    void sheetFitsAndScrollsWithTheDivider()
    {
        Main m(u"tst_settingsview"_s, m_icons.path());
        m.openSettings();
        QQuickItem *scroller = m.item(u"settingsScroller"_s);
        QQuickItem *cards = m.item(u"settingsCards"_s);
        QQuickItem *divider = m.item(u"footerDivider"_s);
        QVERIFY(scroller && cards && divider);
        // At the window's normal size, the whole card stack fits, so the scroller is exactly as
        // tall as the cards and has no divider.
        QTRY_COMPARE(scroller->height(), cards->implicitHeight());
        QVERIFY(!divider->isVisible());
        QCOMPARE(m.item(u"hiddenAppsRow"_s)->property("detail").toString(), u"暂无已隐藏应用"_s);
        QVERIFY(!m.item(u"viewHiddenButton"_s)->isEnabled());
        QCOMPARE(m.rulesDetail(), u"导出为 JSON 备份；导入将全量覆盖当前规则、计划与分组"_s);
        m.view.grab(u"设置-完整显示"_s);

        // A short window: the area is cut down, scrolls, and the footer's divider shows.
        m.view.view()->resize(1030, 520);
        // A window 520 high leaves 520 − 180 = 340 for the scroller.
        QTRY_COMPARE(scroller->height(), 520.0 - 180);
        QTRY_VERIFY(divider->isVisible());
        // A negative wheel delta scrolls down, which moves contentY above 0.
        m.view.wheel(ViewTest::centreOf(scroller), QPoint(0, -480));
        QTRY_VERIFY(scroller->property("contentY").toDouble() > 0);
        m.view.grab(u"设置-滚动与分隔线"_s);

        // Steppers write through at once; Return closes.
        const int columns = m.state().gridPreferredColumns();
        // The window is brought back to full size first, so that the stepper is reachable again
        // before its plus is clicked.
        m.view.view()->resize(1030, 763);
        QTRY_COMPARE(scroller->height(), cards->implicitHeight());
        QQuickItem *plus = ViewTest::itemIn(m.item(u"columnsStepper"_s), u"plus"_s);
        QVERIFY(plus);
        m.view.click(ViewTest::centreOf(plus));
        QCOMPARE(m.state().gridPreferredColumns(), columns + 1);
        // Return closes the sheet without any other step, and the column change has already been
        // written.
        m.view.key(Qt::Key_Return);
        QTRY_VERIFY(!m.state().showSettings());
    }

    void viewHiddenLeavesSearchAndGroup()
    {
        Main m(u"tst_settingsview"_s, m_icons.path());
        m.state().hideApp(m.apps.at(3));
        // The group is saved so that selecting its storeID refers to a stored group, not just a
        // pending one.
        auto *group = m.state().container().mainContext().insert(
            std::make_unique<AppGroup>(u"工作"_s, 0, QStringList{m.apps.at(0).bundleID}));
        QVERIFY(m.state().container().mainContext().save() == SaveResult::saved);
        m.state().setSearchText(u"app"_s);
        m.state().setSelectedGroupID(group->storeID());
        m.state().setSelectedAppID(m.apps.at(0).bundleID);
        // The token is taken before the click, so the check below proves exactly one pager reset.
        const int token = m.state().pagerResetToken();
        m.openSettings();
        QCOMPARE(m.item(u"hiddenAppsRow"_s)->property("detail").toString(), u"查看已隐藏的应用，并可取消隐藏"_s);
        m.clickItem(u"viewHiddenButton"_s);
        QTRY_VERIFY(!m.state().showSettings());
        QCOMPARE(m.state().searchText(), QString());
        QVERIFY(!m.state().selectedGroupID());
        QVERIFY(m.state().showHiddenApps());
        QVERIFY(!m.state().selectedAppID());
        QCOMPARE(m.state().pagerResetToken(), token + 1);
    }

    void openSupervisionAndNotifications()
    {
        Main m(u"tst_settingsview"_s, m_icons.path());
        m.openSettings();
        // Only the notification page is refused here. The calls show it being tried first, then
        // general settings as the fallback, and with that fallback no toast appears.
        m.systemSettings.refuseNotificationSettings();
        m.clickItem(u"openNotificationsButton"_s);
        QCOMPARE(m.systemSettings.calls(), (QStringList{u"notifications"_s, u"settings"_s}));
        QVERIFY(m.state().showSettings());
        QCOMPARE(m.state().toast().message(), QString());
        // A desktop whose settings program we do not know: the toast says so, as the banner's "去开启" does.
        m.systemSettings.refuseSettings();
        m.clickItem(u"openNotificationsButton"_s);
        QCOMPARE(m.state().toast().message(), u"未能打开通知设置，请在桌面设置中开启"_s);
        QVERIFY(m.state().showSettings());

        m.state().supervisionInitialTab = SupervisionTab::quit;
        m.clickItem(u"openSupervisionButton"_s);
        QVERIFY(!m.state().showSettings());
        QVERIFY(m.state().showSupervision());
        // The panel opened on the tab asked for and handed the request back.
        QTRY_VERIFY(m.item(u"supervisionPanel"_s));
        QCOMPARE(m.item(u"supervisionPanel"_s)->property("model").value<QObject *>()->property("tab").toString(),
                 u"quit"_s);
        // After opening, the panel resets the requested tab to launch, so the next opening starts
        // there unless it is asked otherwise.
        QCOMPARE(m.state().supervisionInitialTab, SupervisionTab::launch);
        QTRY_VERIFY(!m.item(u"settingsScroller"_s) || !m.item(u"settingsScroller"_s)->isVisible());
    }

    // Qt's own save dialog, a path typed into its name field: written where the user said, or the toast says it
    // could not be; never nested inside the folder the dialog shows.
    void typedPathsInQtsOwnDialog_data()
    {
        // "@" stands for a temporary folder in the home folder holding "there/" and the file "plain", "&" for its
        // name there.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written"); // relative to that folder; empty: nothing
        QTest::addColumn<QString>("toast");
        QTest::newRow("an absolute path into another folder") << u"@/there/abs.json"_s << u"there/abs.json"_s
                                                              << QString();
        QTest::newRow("a path from the home folder") << u"~/&/there/abs.json"_s << u"there/abs.json"_s << QString();
        QTest::newRow("an absolute path into folders that are not there")
            << u"@/A/B/abs.json"_s << QString() << u"导出失败：无法写入「abs.json」"_s;
        QTest::newRow("an absolute path that cannot be written")
            << u"@/plain/abs.json"_s << QString() << u"导出失败：无法写入「abs.json」"_s;
        QTest::newRow("a relative path into a folder that is not there")
            << u"sub/abs.json"_s << QString() << u"导出失败：无法写入「abs.json」"_s;
    }
    void typedPathsInQtsOwnDialog()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QString, toast);
        // The folder is made inside the home folder so that the "~/" row can reach it by its name.
        // "there" is a real subfolder; "plain" is a file, so a path through it cannot be written.
        QTemporaryDir elsewhere(QDir::home().filePath(u"elsewhere-XXXXXX"_s));
        QVERIFY(QDir(elsewhere.path()).mkpath(u"there"_s));
        QFile plain(elsewhere.filePath(u"plain"_s));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // The replacements turn the table's placeholders into real paths only once the folder's
        // random name is known.
        typed.replace(u'@', elsewhere.path());
        typed.replace(u'&', QFileInfo(elsewhere.path()).fileName());
        const QString start = RulesTransfer::startFolder().toLocalFile();
        // The start folder's listing is taken before the export, to prove that no typed path was
        // created inside it.
        const QStringList startBefore = QDir(start).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        Main m(u"tst_settingsview"_s, m_icons.path());
        m.openSettings();
        m.clickItem(u"exportButton"_s);
        QObject *saveDialog = nullptr;
        QTRY_VERIFY((saveDialog = m.shownDialog(u"saveDialog"_s)));
        QTest::qWait(300);
        QQuickItem *nameField = m.item(u"fileNameTextField"_s);
        QVERIFY(nameField);
        m.view.click(ViewTest::centreOf(nameField));
        // Ctrl+A selects the proposed name, so the typed text replaces it rather than being added
        // to it.
        m.view.key(Qt::Key_A, Qt::ControlModifier);
        m.view.type(typed);
        QCOMPARE(nameField->property("text").toString(), typed);
        // Calls the dialog's accept directly instead of clicking its button, so the typed text is
        // submitted as it stands.
        QVERIFY(QMetaObject::invokeMethod(saveDialog, "accept"));

        if (!written.isEmpty()) {
            QTRY_COMPARE(m.rulesDetail(), u"已导出：abs.json"_s);
            QVERIFY(std::holds_alternative<SupervisionExport>(
                SupervisionImporter::decode(readAll(elsewhere.filePath(written)))));
            QCOMPARE(m.state().toast().message(), QString());
        } else {
            // On failure, the toast names only the file part, abs.json, and no folder "A" has been
            // made along the way.
            QTRY_COMPARE(m.state().toast().message(), toast);
            QVERIFY(m.rulesDetail() != u"已导出：abs.json"_s);
            QVERIFY(!QFile::exists(elsewhere.filePath(u"A"_s)));
            QVERIFY(QFileInfo(elsewhere.filePath(u"plain"_s)).isFile());
        }
        // Nothing was made inside the folder the dialog showed.
        QCOMPARE(QDir(start).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), startBefore);
        QVERIFY(m.state().showSettings());
    }

    void roundTripThroughTheDialogs_data()
    {
        QTest::addColumn<QString>("source"); // empty: the file just exported
        QTest::newRow("the exported file") << QString();
        QTest::newRow("the golden file") << QStringLiteral(TARNWICK_TEST_DATA_DIR "/supervision-rules.json");
    }
    void roundTripThroughTheDialogs()
    {
        QFETCH(QString, source);
        Main m(u"tst_settingsview"_s, m_icons.path());
        // One group, one restriction rule on that group and one quit plan are saved before the
        // sheet opens. These counts show up in the import card's text.
        StoreContext &context = m.state().container().mainContext();
        auto *group = context.insert(std::make_unique<AppGroup>(u"学习"_s, 0, QStringList{m.apps.at(0).bundleID}));
        context.insert(std::make_unique<RestrictionRule>(RestrictionTarget::group, group->refID(), 60, 120,
                                                         QList<int>{1, 2}, true, std::nullopt));
        context.insert(std::make_unique<QuitPlan>(QuitPlanTarget::apps, QString(), QStringList{m.apps.at(1).bundleID},
                                                  600, QList<int>{3}, QuitPlanBlockMode::none, 0, 0, true));
        QVERIFY(context.save() == SaveResult::saved);
        const QString groupID = group->refID();
        m.openSettings();

        // The typed name is resolved in the dialog's start folder, which is where an export of a
        // bare name lands.
        const QString exported = QDir(RulesTransfer::startFolder().toLocalFile()).filePath(u"我的规则.json"_s);
        m.clickItem(u"exportButton"_s);
        QObject *saveDialog = nullptr;
        QTRY_VERIFY((saveDialog = m.shownDialog(u"saveDialog"_s)));
        // Titled, so that task lists name it.
        QCOMPARE(saveDialog->property("title").toString(), u"导出监督规则"_s);
        QTest::qWait(300);
        // Qt's own dialog (no desktop offers one here), with the proposed name in its field.
        QQuickItem *nameField = m.item(u"fileNameTextField"_s);
        QVERIFY(nameField);
        // A fresh dialog proposes the exporter's name for the fixture clock's day, not any earlier
        // answer.
        QCOMPARE(nameField->property("text").toString(), SupervisionExporter::defaultFileName(m.f.clock.now()));
        if (source.isEmpty())
            m.view.grab(u"保存对话框-建议文件名"_s);
        // Its buttons in Chinese; the save panel accepts with "保存".
        QVERIFY(itemWithText(m.view.view()->contentItem(), u"保存"_s));
        QVERIFY(itemWithText(m.view.view()->contentItem(), u"取消"_s));
        // Finding no "Open" label is a check that the dialog's buttons are translated.
        QVERIFY(!itemWithText(m.view.view()->contentItem(), u"Open"_s));
        // Another name, typed as the user would, then the dialog's accept.
        const auto acceptTypedName = [&] {
            m.view.click(ViewTest::centreOf(nameField));
            m.view.key(Qt::Key_A, Qt::ControlModifier);
            m.view.type(u"我的规则.json"_s);
            QCOMPARE(nameField->property("text").toString(), u"我的规则.json"_s);
            QVERIFY(QMetaObject::invokeMethod(saveDialog, "accept"));
        };
        // The file may already exist from the earlier row, or from an earlier run. In that case
        // the replace card has to appear before anything is written.
        const bool existed = QFile::exists(exported);
        const QByteArray before = existed ? readAll(exported) : QByteArray();
        acceptTypedName();
        if (existed) {
            // The first row's export is there: nothing is replaced before the user says yes.
            QTRY_VERIFY(m.item(u"replaceCardTitle"_s) && m.item(u"replaceCardTitle"_s)->isVisible());
            QCOMPARE(m.item(u"replaceCardTitle"_s)->property("text").toString(),
                     u"「我的规则.json」已存在，要替换它吗？"_s);
            QCOMPARE(readAll(exported), before);
            QTest::qWait(250);
            m.view.grab(u"替换确认卡片"_s);
            // Escape dismisses the replace card, which leaves both the file's bytes and the rules
            // line unchanged.
            m.view.key(Qt::Key_Escape);
            QTRY_VERIFY(!m.item(u"replaceCardTitle"_s) || !m.item(u"replaceCardTitle"_s)->isVisible());
            QVERIFY(m.rulesDetail() != u"已导出：我的规则.json"_s);
            QCOMPARE(readAll(exported), before);
            // Again, and yes.
            m.clickItem(u"exportButton"_s);
            QTRY_VERIFY((saveDialog = m.shownDialog(u"saveDialog"_s)));
            QTest::qWait(300);
            nameField = m.item(u"fileNameTextField"_s);
            QVERIFY(nameField);
            // A new dialog proposes the day's name again, not the one typed before.
            QCOMPARE(nameField->property("text").toString(), SupervisionExporter::defaultFileName(m.f.clock.now()));
            // The second attempt goes through a new dialog whose field holds the proposed name
            // again, so the name is typed once more.
            acceptTypedName();
            QTRY_VERIFY(m.item(u"replaceCardTitle"_s) && m.item(u"replaceCardTitle"_s)->isVisible());
            QTest::qWait(250);
            m.clickItem(u"replaceConfirm"_s);
            QTRY_VERIFY(readAll(exported) != before);
        }
        QTRY_COMPARE(m.rulesDetail(), u"已导出：我的规则.json"_s);
        QVERIFY(m.state().showSettings());
        QVERIFY(QFile::exists(exported));

        // Edits after the export.
        context.insert(std::make_unique<AppGroup>(u"娱乐"_s, 1, QStringList{}));
        context.fetch<RestrictionRule>().first()->setIsEnabled(false);
        QVERIFY(context.save() == SaveResult::saved);

        // The file to import lies in the folder the open dialog starts in.
        const QString name = source.isEmpty() ? QFileInfo(exported).fileName() : QFileInfo(source).fileName();
        // A golden file has to be in the start folder for it to show in the open dialog's list.
        if (!source.isEmpty())
            QVERIFY(QFile::copy(source, QDir(RulesTransfer::startFolder().toLocalFile()).filePath(name)));
        m.clickItem(u"importButton"_s);
        QObject *openDialog = nullptr;
        QTRY_VERIFY((openDialog = m.shownDialog(u"openDialog"_s)));
        QCOMPARE(openDialog->property("title").toString(), u"导入监督规则"_s);
        chooseInOpenDialog(m, name);
        QTRY_VERIFY(m.item(u"importCardTitle"_s) && m.item(u"importCardTitle"_s)->isVisible());
        // The card lists the current state on the left (1 rule, 1 plan, 2 groups after the edit)
        // and the file's own counts on the right.
        const QString fileCounts = source.isEmpty() ? u"1 条规则、1 条计划、1 个分组"_s : u"2 条规则、2 条计划、2 个分组"_s;
        QCOMPARE(m.item(u"importCardTitle"_s)->property("text").toString(),
                 u"将覆盖当前的 1 条禁启规则、1 条计划、2 个分组与禁启标语，替换为文件中的 "_s + fileCounts
                     + u"。此操作不可撤销。"_s);
        QTest::qWait(250);
        if (source.isEmpty()) {
            m.view.grab(u"导入确认卡片"_s);
            // Escape leaves everything, the line included, and the sheet stays.
            m.view.key(Qt::Key_Escape);
            QTRY_VERIFY(!m.item(u"importCardTitle"_s) || !m.item(u"importCardTitle"_s)->isVisible());
            QVERIFY(m.state().showSettings());
            QCOMPARE(m.rulesDetail(), u"已导出：我的规则.json"_s);
            QCOMPARE(context.fetch<AppGroup>().size(), 2);
            m.clickItem(u"importButton"_s);
            QTRY_VERIFY(m.shownDialog(u"openDialog"_s));
            chooseInOpenDialog(m, name);
            QTRY_VERIFY(m.item(u"importCardTitle"_s) && m.item(u"importCardTitle"_s)->isVisible());
            QTest::qWait(250);
        }
        m.clickItem(u"importConfirm"_s);
        const QString counts = source.isEmpty() ? u"（规则 1 · 计划 1 · 分组 1）"_s : u"（规则 2 · 计划 2 · 分组 2）"_s;
        // The rules line shows the file name and the imported counts once the import has been
        // applied.
        QTRY_COMPARE(m.rulesDetail(), u"已导入："_s + name + counts);
        QVERIFY(m.state().showSettings());
        QStringList ids;
        // Groups are read in sort-index order, so the ID list is compared in a stable order.
        for (AppGroup *g : context.fetch<AppGroup>({}, &AppGroup::bySortIndex))
            ids.append(g->refID());
        // Importing the exported file restores just the original group by its refID. The golden
        // file brings the two fixture IDs in the sort order it stores.
        const QStringList expectedIDs = source.isEmpty()
                                            ? QStringList{groupID}
                                            : QStringList{SupervisionFixtures::entertainmentID, SupervisionFixtures::workID};
        QCOMPARE(ids, expectedIDs);
        if (source.isEmpty()) {
            // The rule that was disabled after the export is enabled again, because the file's
            // copy replaces it.
            QVERIFY(context.fetch<RestrictionRule>().first()->isEnabled());
            m.view.grab(u"设置-已导入"_s);
        }
    }
};

QTEST_MAIN(TestSettingsView)
#include "tst_settingsview.moc"
