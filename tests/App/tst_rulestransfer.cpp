/*
 * Exercises RulesTransfer, which writes the supervision store (groups, restriction rules, quit
 * plans and the blocked slogan) to a JSON file and imports such a file back over the store. It
 * also exercises SettingsActions' fallback for opening notification settings. Each case builds an
 * AppStateFixture, starts it to get an AppState, fills the main StoreContext if needed, and drives
 * the transfer through its two-step flows. Export runs prepareExport then finishExport, with
 * confirmReplace or cancelReplace when asked. Import runs beginImport then confirmImport or
 * cancelImport. A RecordingRearm takes the rearm hooks, so its calls list shows which rearm steps
 * ran and in what order, and QTemporaryDir keeps every file in a throwaway folder.
 */
#include "appgroup.h"
#include "appstatefixture.h"
#include "fake/fakesystemsettings.h"
#include "floatingtoastcontroller.h"
#include "quitplan.h"
#include "recordingrearm.h"
#include "restrictionrule.h"
#include "rulestransfer.h"
#include "settingsactions.h"
#include "supervisionexporter.h"
#include "supervisionfixtures.h"
#include "supervisionimporter.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/types.h>

using namespace Qt::StringLiterals;

namespace {

// Read once, so tests seed and read the slogan under the same preference key the importer uses.
const QString sloganKey = SupervisionImporter::blockedSloganKey.toString();

// Returns an empty array when the file cannot be opened, so a missing file compares like empty
// content instead of failing inside this helper.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the file opened and every byte went out; callers wrap it in QVERIFY so a short
// write stops the test at once.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// One group with a rule and a plan on it, one app rule, disabled and paused records among them.
void fillStore(StoreContext &context)
{
    // The group goes in first because the group rule and the plan below point at it by its refID;
    // in all fillStore leaves 1 group, 2 restriction rules and 1 quit plan, the counts that
    // exports and the import confirmation check.
    auto *group = context.insert(std::make_unique<AppGroup>(u"旧分组"_s, 0, QStringList{u"a.old"_s}));
    context.insert(std::make_unique<RestrictionRule>(RestrictionTarget::group, group->refID(), 60, 120,
                                                     QList<int>{1, 2}, false, std::nullopt));
    auto *rule = context.insert(std::make_unique<RestrictionRule>(RestrictionTarget::app, u"a.old"_s, 0, 30,
                                                                  QList<int>{}, true, std::nullopt));
    // The pause gives the export a record with a pausedUntil value to carry.
    rule->setPausedUntil(SupervisionFixtures::utc(2030, 1, 1));
    context.insert(std::make_unique<QuitPlan>(QuitPlanTarget::group, group->refID(), QStringList{}, 600,
                                              QList<int>{3}, QuitPlanBlockMode::none, 0, 0, false));
}

} // namespace

// Qt Test class: each private slot is a test, and a slot with a matching _data slot runs once per
// row that its data slot adds.
class TestRulesTransfer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void texts();
    void exports_data();
    void exports();
    void proposedName();
    void chosenPath_data();
    void chosenPath();
    void dialogThatAskedIsNotAskedAgain_data();
    void dialogThatAskedIsNotAskedAgain();
    void existingFileIsReplacedOnlyOnYes_data();
    void existingFileIsReplacedOnlyOnYes();
    void refusedFiles_data();
    void refusedFiles();
    void importReplacesAndRearmsInOrder();
    void cancelLeavesEverything();
    void failedSaveLeavesEverythingAndRearmsNothing();
    void notificationSettingsFallBack_data();
    void notificationSettingsFallBack();
};

// The confirmation takes six counts, store side first: (5, 2, 3, 1, 0, 12) puts 5 rules, 2 plans
// and 3 groups on the store side and 1 rule, 0 plans and 12 groups on the file side.
void TestRulesTransfer::texts()
{
    QCOMPARE(RulesTransfer::confirmationText(5, 2, 3, 1, 0, 12),
             u"将覆盖当前的 5 条禁启规则、2 条计划、3 个分组与禁启标语，替换为文件中的 1 条规则、0 条计划、12 个分组。此操作不可撤销。"_s);
    // The imported line takes the file name, then the rule, plan and group counts, in that order.
    QCOMPARE(RulesTransfer::importedLine(u"backup.json"_s, 3, 2, 4), u"已导入：backup.json（规则 3 · 计划 2 · 分组 4）"_s);
    // A file name that looks like a placeholder stays as it is.
    QCOMPARE(RulesTransfer::importedLine(u"%2%1.json"_s, 1, 2, 3), u"已导入：%2%1.json（规则 1 · 计划 2 · 分组 3）"_s);
}

// Each row sets up the store and a target; on success outcome holds the line shown and toast stays
// empty, on failure outcome is empty and toast holds the message.
void TestRulesTransfer::exports_data()
{
    QTest::addColumn<bool>("filled");
    QTest::addColumn<QString>("slogan"); // "-" for none stored
    QTest::addColumn<QString>("groupName");
    QTest::addColumn<QString>("target"); // relative to the temp folder, which holds "sub/" and the file "plain"
    QTest::addColumn<bool>("dialogOpens");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("toast");

    // Even an empty store yields a file, and with no slogan stored the written JSON must still
    // carry an empty slogan.
    QTest::newRow("an empty store writes") << false << u"-"_s << QString() << u"out.json"_s << true
                                           << u"已导出：out.json"_s << QString();
    // The target sits in the existing sub folder, yet the outcome line names only the file.
    QTest::newRow("the store and the slogan") << true << u"专注"_s << QString() << u"sub/备份.json"_s << true
                                              << u"已导出：备份.json"_s << QString();
    // A group renamed to a lone high surrogate makes prepareExport return false, so the dialog
    // never opens and the row ends there.
    QTest::newRow("half a surrogate pair opens no dialog")
        << true << u"-"_s << QString(QChar(0xD83D)) << u"out.json"_s << false << QString() << QString();
    // Where the user said, or not at all: no folder is made, and the toast says the file could not be written.
    QTest::newRow("a folder that is not there writes nothing")
        << true << u"-"_s << QString() << u"A/B/abs.json"_s << true << QString() << u"导出失败：无法写入「abs.json」"_s;
    // plain is a regular file made in exports(), so plain/out.json has no folder to go into.
    QTest::newRow("a folder under a regular file writes nothing")
        << true << u"-"_s << QString() << u"plain/out.json"_s << true << QString() << u"导出失败：无法写入「out.json」"_s;
    // sub is an existing folder, so writing to it as a file must fail, and the toast names sub.
    QTest::newRow("a folder's own name writes nothing")
        << true << u"-"_s << QString() << u"sub"_s << true << QString() << u"导出失败：无法写入「sub」"_s;
}

// finishExport without a prior prepareExport must write nothing; after prepareExport the row's
// target is written, or refused with a toast, and then the file is decoded to check its contents.
void TestRulesTransfer::exports()
{
    QFETCH(bool, filled);
    QFETCH(QString, slogan);
    QFETCH(QString, groupName);
    QFETCH(QString, target);
    QFETCH(bool, dialogOpens);
    QFETCH(QString, outcome);
    QFETCH(QString, toast);

    AppStateFixture f;
    // The "-" marker leaves the slogan preference unset, which is not the same as storing an empty
    // string.
    if (slogan != u"-"_s)
        f.preferences.setString(sloganKey, slogan);
    AppState &state = f.start();
    StoreContext &context = state.container().mainContext();
    if (filled)
        fillStore(context);
    // Renames the one group fillStore made; the only row with a groupName is filled, since an
    // empty store has no group for first().
    if (!groupName.isEmpty())
        context.fetch<AppGroup>().first()->setName(groupName);
    QTemporaryDir dir;
    // Builds the layout the targets rely on: a regular file named plain and an empty folder named
    // sub.
    QVERIFY(writeFile(dir.filePath(u"plain"_s), "x"));
    QVERIFY(QDir(dir.path()).mkpath(u"sub"_s));

    RecordingRearm rearm;
    RulesTransfer transfer(state, rearm);
    // Nothing has been prepared yet, so there are no bytes to write and the file must not appear.
    transfer.finishExport(QUrl::fromLocalFile(dir.filePath(u"early.json"_s))); // nothing prepared: nothing written
    QVERIFY(!QFile::exists(dir.filePath(u"early.json"_s)));
    QCOMPARE(transfer.prepareExport(), dialogOpens);
    if (!dialogOpens)
        return;
    const QString path = dir.filePath(target);
    // Qt's own dialog gives a typed name as a URL without a scheme.
    transfer.finishExport(filled ? QUrl(path) : QUrl::fromLocalFile(path));
    QCOMPARE(transfer.outcomeLine(), outcome);
    QCOMPARE(state.toast().message(), toast);
    // None of the targets is an existing regular file, so no replace question is raised, and an
    // export never calls a rearm step.
    QVERIFY(!transfer.hasPendingReplace());
    QVERIFY(rearm.calls.isEmpty());
    // On failure nothing may stand at the path as a file, and the missing A folder must not have
    // been created on the way.
    if (outcome.isEmpty()) {
        QVERIFY(!QFileInfo(path).isFile());
        QVERIFY(!QFile::exists(dir.filePath(u"A"_s)));
        return;
    }
    const QJsonObject written = QJsonDocument::fromJson(readAll(path)).object();
    // toString with a default tells a missing key from an empty one: with no slogan stored the key
    // must be present and hold an empty string.
    QCOMPARE(written.value(u"blockedSlogan"_s).toString(u"absent"_s), slogan == u"-"_s ? QString() : slogan);
    // Decoding through the importer checks that the written file reads back as a valid export with
    // fillStore's 1 group, 2 rules and 1 plan.
    auto decoded = SupervisionImporter::decode(readAll(path));
    const auto *file = std::get_if<SupervisionExport>(&decoded);
    QVERIFY(file);
    QCOMPARE(file->groups.size(), filled ? 1 : 0);
    QCOMPARE(file->restrictionRules.size(), filled ? 2 : 0);
    QCOMPARE(file->quitPlans.size(), filled ? 1 : 0);
}

// The proposed file takes its date from the fixture clock and sits in startFolder().
void TestRulesTransfer::proposedName()
{
    AppStateFixture f;
    // This clock value is where the 2026-03-07 in the expected file name comes from.
    f.clock.advanceTo(SupervisionFixtures::utc(2026, 3, 7, 12));
    AppState &state = f.start();
    RecordingRearm rearm;
    RulesTransfer transfer(state, rearm);
    QVERIFY(transfer.prepareExport());
    QCOMPARE(transfer.proposedFile().fileName(), u"Tarnwick监督规则-2026-03-07.json"_s);
    // Dropping the file name and trailing slashes from both sides compares the folders alone.
    QCOMPARE(transfer.proposedFile().adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash),
             RulesTransfer::startFolder().adjusted(QUrl::StripTrailingSlash));
    // The prepared bytes go when the dialog is cancelled.
    transfer.cancelExport();
    QTemporaryDir dir;
    // After cancelExport there are no prepared bytes, so this finishExport writes nothing and sets
    // no outcome line.
    transfer.finishExport(QUrl::fromLocalFile(dir.filePath(u"x.json"_s)));
    QVERIFY(transfer.outcomeLine().isEmpty());
}

// Each row gives the dialog's answer, the folder the dialog showed, and the local path chosenPath
// should derive, or an empty string when no local file is named; chosenPath() passes the same home
// folder for every row.
void TestRulesTransfer::chosenPath_data()
{
    QTest::addColumn<QUrl>("file");
    QTest::addColumn<QUrl>("folder");
    QTest::addColumn<QString>("path");

    const QUrl home = QUrl::fromLocalFile(u"/home/ann"_s);
    QTest::newRow("a chosen file") << QUrl::fromLocalFile(u"/home/ann/备份.json"_s) << home << u"/home/ann/备份.json"_s;
    // The portal's answer, percent-encoded.
    QTest::newRow("the portal's answer") << QUrl(u"file:///home/ann/Tarnwick%E7%9B%91%E7%9D%A3.json"_s) << home
                                         << u"/home/ann/Tarnwick监督.json"_s;
    QTest::newRow("a chosen file in another folder")
        << QUrl::fromLocalFile(u"/srv/x.json"_s) << home << u"/srv/x.json"_s;
    // Qt's own dialog: the folder it showed, a slash and the text as typed.
    QTest::newRow("typed name") << QUrl(u"/home/ann/备份.json"_s) << home << u"/home/ann/备份.json"_s;
    // The shown folder, a second slash, then /A/B/abs.json: the double slash marks a typed
    // absolute path, which replaces the shown folder.
    QTest::newRow("typed absolute path") << QUrl(u"/home/ann//A/B/abs.json"_s) << home << u"/A/B/abs.json"_s;
    // From the root folder the join gives three slashes, and ///etc/x.json must resolve to
    // /etc/x.json.
    QTest::newRow("typed absolute path from the root folder")
        << QUrl(u"///etc/x.json"_s) << QUrl::fromLocalFile(u"/"_s) << u"/etc/x.json"_s;
    // Root folder plus a bare typed name gives //x.json, which must become /x.json rather than be
    // read as a host.
    QTest::newRow("typed name in the root folder") << QUrl(u"//x.json"_s) << QUrl::fromLocalFile(u"/"_s) << u"/x.json"_s;
    QTest::newRow("typed relative path") << QUrl(u"/home/ann/A/B/x.json"_s) << home << u"/home/ann/A/B/x.json"_s;
    // The .. segment is resolved, putting the file one folder above the one shown.
    QTest::newRow("typed path up a folder") << QUrl(u"/home/ann/../up.json"_s) << home << u"/home/up.json"_s;
    // The shown folder may itself come as a scheme-less URL; the double slash after it still marks
    // a typed absolute path.
    QTest::newRow("the folder shown without a scheme")
        << QUrl(u"/home/ann//tmp/x.json"_s) << QUrl(u"/home/ann"_s) << u"/tmp/x.json"_s;
    // With no folder known, the path of the answer is taken as it stands.
    QTest::newRow("no folder known") << QUrl(u"/home/ann/x.json"_s) << QUrl() << u"/home/ann/x.json"_s;
    // A typed "~/" is the home folder (here /home/ann), from any folder shown; only a leading "~/".
    const QUrl documents = QUrl::fromLocalFile(u"/home/ann/文档"_s);
    // A ~ segment right after the shown folder's path stands for a typed ~/ and is replaced by the
    // home folder.
    QTest::newRow("typed from the home folder") << QUrl(u"/home/ann/文档/~/x.json"_s) << documents
                                                << u"/home/ann/x.json"_s;
    // After ~ becomes the home folder, .. is resolved too, so the first folder after ~ cancels out
    // and x.json lands in 规则 under home.
    QTest::newRow("typed from the home folder into a folder of it")
        << QUrl(u"/srv/~/备份/../规则/x.json"_s) << QUrl::fromLocalFile(u"/srv"_s) << u"/home/ann/规则/x.json"_s;
    // Qt cannot read "~" as the host its answer from the root folder seems to name.
    QTest::newRow("typed from the home folder in the root folder: lost") << QUrl(u"//~/x.json"_s)
                                                                         << QUrl::fromLocalFile(u"/"_s) << QString();
    // Only a ~ that is a whole segment directly after the shown folder counts; ~x.json is an
    // ordinary file name.
    QTest::newRow("a name that starts with a tilde") << QUrl(u"/home/ann/文档/~x.json"_s) << documents
                                                     << u"/home/ann/文档/~x.json"_s;
    // A ~ segment deeper in the typed text is kept as an ordinary folder name.
    QTest::newRow("a tilde further in") << QUrl(u"/home/ann/文档/a/~/x.json"_s) << documents
                                        << u"/home/ann/文档/a/~/x.json"_s;
    // A file URL names a real file, so its ~ folder is never replaced by the home folder.
    QTest::newRow("a chosen folder named ~") << QUrl::fromLocalFile(u"/home/ann/文档/~/x.json"_s) << documents
                                             << u"/home/ann/文档/~/x.json"_s;
    // A relative answer and any scheme other than file both yield an empty path.
    QTest::newRow("a relative answer names no file") << QUrl(u"x.json"_s) << home << QString();
    QTest::newRow("another scheme names no file") << QUrl(u"sftp://host/x.json"_s) << home << QString();
}

void TestRulesTransfer::chosenPath()
{
    QFETCH(QUrl, file);
    QFETCH(QUrl, folder);
    QFETCH(QString, path);
    // The third argument is the home folder that replaces a leading ~ segment.
    QCOMPARE(RulesTransfer::chosenPath(file, folder, u"/home/ann"_s), path);
}

// dialogAsks is what the hook reports: whether the save dialog already asked before replacing an
// existing file.
void TestRulesTransfer::dialogThatAskedIsNotAskedAgain_data()
{
    QTest::addColumn<bool>("dialogAsks");
    QTest::newRow("Qt's own dialog or GTK's: the card asks") << false;
    QTest::newRow("the portal's dialog asked: written at once") << true;
}

// The transfer holds a replace question only when the dialog did not ask; when it did, the file is
// written at once.
void TestRulesTransfer::dialogThatAskedIsNotAskedAgain()
{
    QFETCH(bool, dialogAsks);
    AppStateFixture f;
    AppState &state = f.start();
    int askedTheDialog = 0;
    // Counts the calls, so the test can check that an existing target makes finishExport ask the
    // hook exactly once.
    state.saveDialogAsksBeforeReplacing = [&] {
        ++askedTheDialog;
        return dialogAsks;
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(u"备份.json"_s);
    QVERIFY(writeFile(path, "earlier backup"));
    RecordingRearm rearm;
    RulesTransfer transfer(state, rearm);
    QVERIFY(transfer.prepareExport());
    transfer.finishExport(QUrl::fromLocalFile(path));
    QCOMPARE(askedTheDialog, 1);
    QCOMPARE(transfer.hasPendingReplace(), !dialogAsks);
    // The earlier content survives only when the transfer is holding its own question.
    QCOMPARE(readAll(path) == "earlier backup", !dialogAsks);
    QCOMPARE(transfer.outcomeLine(), dialogAsks ? u"已导出：备份.json"_s : QString());
}

void TestRulesTransfer::existingFileIsReplacedOnlyOnYes_data()
{
    // The answer column chooses how the pending question is ended.
    QTest::addColumn<QString>("answer"); // "replace", "cancel" or "export again"
    QTest::newRow("yes replaces") << u"replace"_s;
    QTest::newRow("no keeps the earlier file") << u"cancel"_s;
    QTest::newRow("a new export drops the question") << u"export again"_s;
}

// Every answer must end the pending question; only replace may overwrite the earlier file, and no
// answer calls a rearm step.
void TestRulesTransfer::existingFileIsReplacedOnlyOnYes()
{
    QFETCH(QString, answer);
    AppStateFixture f;
    f.clock.advanceTo(SupervisionFixtures::utc(2026, 3, 7, 12));
    AppState &state = f.start();
    fillStore(state.container().mainContext());
    QTemporaryDir dir;
    // The first export of the day, kept as a backup.
    const QString path = dir.filePath(u"Tarnwick监督规则-2026-03-07.json"_s);
    QVERIFY(writeFile(path, "earlier backup"));

    RecordingRearm rearm;
    RulesTransfer transfer(state, rearm);
    // Counts pendingReplaceChanged, which must fire exactly once as the question is raised.
    QSignalSpy asked(&transfer, &RulesTransfer::pendingReplaceChanged);
    QVERIFY(transfer.prepareExport());
    transfer.finishExport(QUrl::fromLocalFile(path));
    QVERIFY(transfer.hasPendingReplace());
    QCOMPARE(asked.count(), 1);
    QCOMPARE(transfer.replaceQuestion(), u"「Tarnwick监督规则-2026-03-07.json」已存在，要替换它吗？"_s);
    QCOMPARE(readAll(path), QByteArray("earlier backup")); // nothing written while it asks
    QVERIFY(transfer.outcomeLine().isEmpty());

    // Replace writes a valid export over the earlier file and sets the outcome line; cancel leaves
    // both the file and the line untouched.
    if (answer == u"replace") {
        transfer.confirmReplace();
        QVERIFY(std::holds_alternative<SupervisionExport>(SupervisionImporter::decode(readAll(path))));
        QCOMPARE(transfer.outcomeLine(), u"已导出：Tarnwick监督规则-2026-03-07.json"_s);
    } else if (answer == u"cancel") {
        transfer.cancelReplace();
        QCOMPARE(readAll(path), QByteArray("earlier backup"));
        QVERIFY(transfer.outcomeLine().isEmpty());
    } else {
        // A fresh prepareExport drops the pending question without touching the earlier file, and
        // its finishExport writes to a different target.
        QVERIFY(transfer.prepareExport());
        transfer.finishExport(QUrl::fromLocalFile(dir.filePath(u"other.json"_s)));
        QCOMPARE(transfer.outcomeLine(), u"已导出：other.json"_s);
        QCOMPARE(readAll(path), QByteArray("earlier backup"));
    }
    // With the question gone, cancelReplace and confirmReplace do nothing, so the earlier file
    // stays unless replace already overwrote it.
    QVERIFY(!transfer.hasPendingReplace());
    transfer.cancelReplace();
    transfer.confirmReplace(); // nothing pending: nothing happens
    if (answer != u"replace")
        QCOMPARE(readAll(path), QByteArray("earlier backup"));
    QVERIFY(rearm.calls.isEmpty());
}

// Rows with an empty toast must be refused silently; a wrong version, a wrong identifier or
// dangling group references must raise the toast given.
void TestRulesTransfer::refusedFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("toast");

    QTest::newRow("cancelled") << u"cancel"_s << QString();
    QTest::newRow("missing file") << u"missing"_s << QString();
    QTest::newRow("folder") << u"folder"_s << QString();
    QTest::newRow("FIFO") << u"fifo"_s << QString();
    QTest::newRow("version 2") << u"version"_s << u"不是有效的Tarnwick监督规则文件"_s;
    QTest::newRow("another identifier") << u"format"_s << u"不是有效的Tarnwick监督规则文件"_s;
    QTest::newRow("broken group reference") << u"broken"_s << u"文件中的分组引用不完整"_s;
}

// Each kind puts something at rules.json that beginImport must turn down, leaving no pending
// import, no outcome line and no rearm call.
void TestRulesTransfer::refusedFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, toast);

    AppStateFixture f;
    AppState &state = f.start();
    QTemporaryDir dir;
    QString path = dir.filePath(u"rules.json"_s);
    // goldenBytes is a valid export; each kind edits it with QByteArray::replace, which changes
    // every occurrence.
    QByteArray golden = SupervisionFixtures::goldenBytes();
    // folder and fifo put something other than a regular file at the path; version and format
    // change the file's header fields; broken swaps every occurrence of the work group's id for an
    // id no group has, then restores the real id only where it is followed by the group's name, so
    // only the references dangle.
    if (kind == u"folder"_s)
        QVERIFY(QDir(dir.path()).mkdir(u"rules.json"_s));
    else if (kind == u"fifo"_s)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == u"version"_s)
        QVERIFY(writeFile(path, golden.replace("\"formatVersion\": 1", "\"formatVersion\": 2")));
    else if (kind == u"format"_s)
        QVERIFY(writeFile(path, golden.replace("\"tarnwick-supervision\"", "\"other-supervision\"")));
    else if (kind == u"broken"_s)
        QVERIFY(writeFile(path, golden.replace(SupervisionFixtures::workID.toUtf8(), "0F6B2D4C-0000-0000-0000-000000000000")
                                    .replace("\"0F6B2D4C-0000-0000-0000-000000000000\",\n      \"name\"",
                                             "\"" + SupervisionFixtures::workID.toUtf8() + "\",\n      \"name\"")));
    RecordingRearm rearm;
    RulesTransfer transfer(state, rearm);
    // An empty URL stands for a dialog the user cancelled.
    transfer.beginImport(kind == u"cancel"_s ? QUrl() : QUrl::fromLocalFile(path));
    QVERIFY(!transfer.hasPendingImport());
    QCOMPARE(state.toast().message(), toast);
    QVERIFY(transfer.outcomeLine().isEmpty());
    QVERIFY(rearm.calls.isEmpty());
}

// Imports the golden file twice over a saved, filled store and checks that confirmImport clears,
// rearms, announces and reports in a fixed order.
void TestRulesTransfer::importReplacesAndRearmsInOrder()
{
    AppStateFixture f;
    f.preferences.setString(sloganKey, u"旧标语"_s);
    AppState &state = f.start();
    StoreContext &context = state.container().mainContext();
    fillStore(context);
    // The store is saved first so the import has saved records to replace; a selected group is set
    // so there is a selection the import must clear.
    QVERIFY(context.save() == SaveResult::saved);
    state.setSelectedGroupID(context.fetch<AppGroup>().first()->storeID());

    QTemporaryDir dir;
    const QString path = dir.filePath(u"backup.json"_s);
    QVERIFY(writeFile(path, SupervisionFixtures::goldenBytes()));

    RecordingRearm rearm;
    RulesTransfer transfer(state, rearm);
    // Every signal handler writes into rearm.calls, so signals and rearm steps land in one list in
    // the order they happened.
    connect(&state, &AppState::changed, this, [&] { rearm.calls.append(u"changed"_s); });
    connect(&state, &AppState::selectedGroupIDChanged, this, [&] { rearm.calls.append(u"selection cleared"_s); });
    connect(&transfer, &RulesTransfer::outcomeLineChanged, this, [&] { rearm.calls.append(u"outcome"_s); });
    connect(&transfer, &RulesTransfer::pendingImportChanged, this,
            [&] { rearm.calls.append(transfer.hasPendingImport() ? u"pending"_s : u"pending cleared"_s); });

    // Round two imports over the store round one produced, whose counts already match the file's,
    // and with no group selected.
    for (int round = 0; round < 2; ++round) {
        transfer.beginImport(QUrl::fromLocalFile(path));
        QVERIFY(transfer.hasPendingImport());
        const QString storeSide = round == 0 ? u"将覆盖当前的 2 条禁启规则、1 条计划、1 个分组"_s
                                             : u"将覆盖当前的 2 条禁启规则、2 条计划、2 个分组"_s;
        QCOMPARE(transfer.confirmationTitle(),
                 storeSide + u"与禁启标语，替换为文件中的 2 条规则、2 条计划、2 个分组。此操作不可撤销。"_s);
        // Empties the record before confirmImport, so what beginImport did is not compared.
        rearm.take();
        transfer.confirmImport();
        QStringList expected{u"pending cleared"_s, u"refresh"_s, u"sweepRunningBlocked"_s,
                             u"scheduleNextWindowSweep"_s, u"refreshSupervisionStatus"_s, u"reschedule"_s,
                             u"changed"_s};
        if (round == 0) // the stale selection goes after the announcement, and the line comes last
            expected << u"selection cleared"_s << u"changed"_s << u"outcome"_s;
        // The setters' observers may announce more than once; repeats in a row count as one.
        QStringList seen;
        // Collapses runs of one entry: changed, changed becomes one changed, while a changed after
        // some other entry stays.
        for (const QString &call : rearm.take())
            if (seen.isEmpty() || seen.last() != call)
                seen.append(call);
        QCOMPARE(seen, expected);
        QCOMPARE(transfer.outcomeLine(), u"已导入：backup.json（规则 2 · 计划 2 · 分组 2）"_s);
        QVERIFY(!transfer.hasPendingImport());
        // Each round ends with the question closed and no group selected.
        QVERIFY(!state.selectedGroupID());
    }

    // The store holds the file, group ids included, and the slogan.
    QStringList ids;
    // Sorted by sortIndex, the groups carry the file's own ids in the file's order.
    for (AppGroup *group : context.fetch<AppGroup>({}, &AppGroup::bySortIndex))
        ids.append(group->refID());
    QCOMPARE(ids, (QStringList{SupervisionFixtures::entertainmentID, SupervisionFixtures::workID}));
    // The slogan preference now holds the golden document's slogan.
    QCOMPARE(f.preferences.stringValue(sloganKey), SupervisionFixtures::goldenDocument().blockedSlogan);
    // No unsaved changes remain, so the import has saved what it wrote.
    QVERIFY(!context.hasChanges());
}

// An export runs first so the transfer has an outcome line, which a cancelled import must leave as
// it was.
void TestRulesTransfer::cancelLeavesEverything()
{
    AppStateFixture f;
    f.preferences.setString(sloganKey, u"旧标语"_s);
    AppState &state = f.start();
    StoreContext &context = state.container().mainContext();
    fillStore(context);
    QVERIFY(context.save() == SaveResult::saved);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"backup.json"_s);
    QVERIFY(writeFile(path, SupervisionFixtures::goldenBytes()));

    RecordingRearm rearm;
    RulesTransfer transfer(state, rearm);
    QVERIFY(transfer.prepareExport());
    transfer.finishExport(QUrl::fromLocalFile(dir.filePath(u"earlier.json"_s)));
    transfer.beginImport(QUrl::fromLocalFile(path));
    QVERIFY(transfer.hasPendingImport());
    transfer.cancelImport();
    QVERIFY(!transfer.hasPendingImport());
    // The import was cancelled, so the store, the slogan and the outcome line must still be the
    // ones from before.
    transfer.confirmImport(); // nothing pending: nothing happens
    QCOMPARE(context.fetch<AppGroup>().first()->name(), u"旧分组"_s);
    QCOMPARE(context.fetch<RestrictionRule>().size(), 2);
    QCOMPARE(f.preferences.stringValue(sloganKey), u"旧标语"_s);
    QCOMPARE(transfer.outcomeLine(), u"已导出：earlier.json"_s);
    QVERIFY(rearm.calls.isEmpty());
}

// A failed save during confirmImport must leave store, slogan and outcome line as they were, and
// must call no rearm step.
void TestRulesTransfer::failedSaveLeavesEverythingAndRearmsNothing()
{
    AppStateFixture f;
    f.preferences.setString(sloganKey, u"旧标语"_s);
    // The records are seeded through the fixture rather than inserted through the main context.
    f.seedStore(fillStore);
    AppState &state = f.start();
    StoreContext &context = state.container().mainContext();
    QCOMPARE(context.fetch<RestrictionRule>().size(), 2);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"backup.json"_s);
    QVERIFY(writeFile(path, SupervisionFixtures::goldenBytes()));
    RecordingRearm rearm;
    RulesTransfer transfer(state, rearm);
    transfer.beginImport(QUrl::fromLocalFile(path));
    QVERIFY(transfer.hasPendingImport());
    // The store file refuses every new group, through a second connection to it.
    sqlite3 *probe = nullptr;
    QCOMPARE(sqlite3_open_v2(state.container().filePath().toUtf8().constData(), &probe, SQLITE_OPEN_READWRITE,
                             nullptr),
             SQLITE_OK);
    // RAISE(ABORT) makes every insert into the AppGroup table fail, so the import's save fails
    // once it writes a group.
    const char *trigger = "CREATE TRIGGER refuse BEFORE INSERT ON \"AppGroup\" BEGIN SELECT RAISE(ABORT, 'refused'); END;";
    const int created = sqlite3_exec(probe, trigger, nullptr, nullptr, nullptr);
    // The probe is closed before the check, so it does not stay open when the comparison fails.
    sqlite3_close(probe);
    QCOMPARE(created, SQLITE_OK);
    transfer.confirmImport();
    // The failure toast, the absent outcome line and the unchanged group, rules and slogan show
    // that nothing was kept.
    QCOMPARE(state.toast().message(), u"导入失败，数据未改动"_s);
    QVERIFY(!transfer.hasPendingImport());
    QVERIFY(transfer.outcomeLine().isEmpty());
    QVERIFY(rearm.calls.isEmpty());
    QCOMPARE(context.fetch<RestrictionRule>().size(), 2);
    QCOMPARE(context.fetch<AppGroup>().first()->name(), u"旧分组"_s);
    QCOMPARE(f.preferences.stringValue(sloganKey), u"旧标语"_s);
}

// refuseNotifications and refuseSettings make the fake settings turn down the notification page
// and the general settings program.
void TestRulesTransfer::notificationSettingsFallBack_data()
{
    QTest::addColumn<bool>("refuseNotifications");
    QTest::addColumn<bool>("refuseSettings");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("toast");

    QTest::newRow("the notification page opens") << false << false << QStringList{u"notifications"_s} << QString();
    QTest::newRow("refused: the settings program")
        << true << false << QStringList{u"notifications"_s, u"settings"_s} << QString();
    // As the banner's "去开启" does on a desktop without a settings program we know.
    QTest::newRow("both refused: the toast says so")
        << true << true << QStringList{u"notifications"_s, u"settings"_s} << u"未能打开通知设置，请在桌面设置中开启"_s;
}

// openNotificationSettings tries the notification page first and falls back to the settings
// program; only when both refuse does a toast appear.
void TestRulesTransfer::notificationSettingsFallBack()
{
    QFETCH(bool, refuseNotifications);
    QFETCH(bool, refuseSettings);
    QFETCH(QStringList, calls);
    QFETCH(QString, toast);
    FakeSystemSettings settings;
    settings.refuseNotificationSettings(refuseNotifications);
    settings.refuseSettings(refuseSettings);
    VirtualClock clock;
    FloatingToastController toasts(clock);
    SettingsActions::openNotificationSettings(settings, toasts);
    QCOMPARE(settings.calls(), calls);
    QCOMPARE(toasts.message(), toast);
    QCOMPARE(toasts.isShown(), !toast.isEmpty());
}

QTEST_GUILESS_MAIN(TestRulesTransfer)
#include "tst_rulestransfer.moc"
