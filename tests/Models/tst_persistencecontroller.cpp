/*
 * Exercises the store that PersistenceController::makeContainer and StoreContainer::open set up in
 * a temporary folder. It covers where the file goes, which missing, damaged or foreign files are
 * refused with which StoreOpenError and message, and that one file is held by one store even
 * through links. It also covers that every stored value comes back after reopening, how bad stored
 * values are read, how failed saves keep changes pending, and how group references migrate to
 * stable identifiers. TempBase gives each test its own folder and opens the store there with a
 * fixed clock. RawDatabase is a second SQLite connection that inspects the file, edits or damages
 * it, adds triggers or holds locks, and describe() flattens every record so two stores compare
 * line by line.
 */
#include "adhocblock.h"
#include "appgroup.h"
#include "appmeta.h"
#include "datalocation.h"
#include "persistencecontroller.h"
#include "quitplan.h"
#include "restrictionrule.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The fixed clock for every store opened here. Its half second shows up as 1772452800500000 in the
// counts the expected lines use, for example the firstSeenAt of a meta made by makeStoreWithRows.
const Instant now = Instants::fromSecondsSince1970(1772452800.5);

// Builds an instant straight from a Duration count. As the expected texts show, one count is a
// microsecond since 1970, so micros(-1) is one tick before it.
Instant micros(qint64 count)
{
    return Instant{Duration{count}};
}

// A second, plain connection to a store file: what another process would see, and a way to get in the store's way.
class RawDatabase
{
public:
    explicit RawDatabase(const QString &path)
    {
        // The path is encoded the way Qt encodes file names, so it names the same file the store
        // opens. The file is created if it is not there yet.
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr);
    }
    // Closing releases any lock this connection holds when the object leaves scope. An example is
    // the one taken by BEGIN EXCLUSIVE.
    ~RawDatabase() { sqlite3_close_v2(m_db); }
    // Not copyable, since two copies would close the same handle twice.
    RawDatabase(const RawDatabase &) = delete;
    RawDatabase &operator=(const RawDatabase &) = delete;

    // Runs one or more statements separated by semicolons. It is true only when all of them
    // succeed, so one QVERIFY checks a whole script.
    bool exec(const char *sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    // The first column of the first row as text; a null string when the query fails or yields nothing.
    QString value(const char *sql)
    {
        sqlite3_stmt *statement = nullptr;
        QString out;
        // Only the first row is stepped; later rows are ignored.
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        // Called on every path. Finalizing a null statement left by a failed prepare does nothing.
        sqlite3_finalize(statement);
        return out;
    }

private:
    sqlite3 *m_db = nullptr;
};

// The text overloads give each kind of value one spelling for describe(). An absent optional is
// none, instants are raw counts, and lists are bracketed and comma-joined with no spaces.
QString text(bool v)
{
    return v ? u"true"_qs : u"false"_qs;
}
QString text(Instant t)
{
    // Prints the raw count, so dates compare to the microsecond, negative ones before 1970
    // included.
    return QString::number(t.time_since_epoch().count());
}
QString text(const std::optional<Instant> &t)
{
    return t ? QString::number(t->time_since_epoch().count()) : u"none"_qs;
}
QString text(const std::optional<int> &v)
{
    return v ? QString::number(*v) : u"none"_qs;
}
QString text(const std::optional<bool> &v)
{
    return v ? (*v ? u"true"_qs : u"false"_qs) : u"none"_qs;
}
QString text(const std::optional<QString> &v)
{
    // Quoting keeps an empty alias, written "", apart from a missing one, written none.
    // reopenShowsEveryValue relies on that.
    return v ? u'"' + *v + u'"' : u"none"_qs;
}
QString text(const QList<int> &v)
{
    QStringList parts;
    for (int i : v)
        parts.append(QString::number(i));
    // Order and duplicates are kept, so [7,1,7,3] would show any reordering or deduplication after
    // reopening.
    return u'[' + parts.join(u',') + u']';
}
QString text(const QStringList &v)
{
    return u'[' + v.join(u',') + u']';
}

// Every column of every live record, with its store identifier: two stores with equal lines hold the same data.
QStringList describe(StoreContext &context)
{
    QStringList out;
    // Records come out type by type in a fixed order: AppMeta, AppGroup, RestrictionRule,
    // QuitPlan, AdHocBlock. Within a type they follow fetch's order. storeOfVersion1 compares the
    // whole list, so this order is part of its expectation.
    for (const AppMeta *r : context.fetch<AppMeta>())
        out << (QStringList{r->storeID().text(), r->bundleID(), text(r->isPinned()), QString::number(r->launchCount()),
                            text(r->lastLaunchedAt()), text(r->firstSeenAt()), text(r->missingSince()),
                            text(r->sortIndex()), text(r->isHidden()), text(r->aliasName())})
                   .join(u" | ");
    // A group line has six fields. badStoredValues keeps only the first four, leaving out stableID
    // and refID.
    for (const AppGroup *r : context.fetch<AppGroup>())
        out << (QStringList{r->storeID().text(), r->name(), QString::number(r->sortIndex()), text(r->bundleIDs()),
                            text(r->stableID()), r->refID()})
                   .join(u" | ");
    for (const RestrictionRule *r : context.fetch<RestrictionRule>())
        out << (QStringList{r->storeID().text(), QString::number(r->targetKindRaw()), r->targetID(),
                            QString::number(r->startMinute()), QString::number(r->endMinute()), text(r->weekdays()),
                            text(r->isEnabled()), text(r->pausedUntil()), text(r->onceDate())})
                   .join(u" | ");
    for (const QuitPlan *r : context.fetch<QuitPlan>())
        out << (QStringList{r->storeID().text(), QString::number(r->targetKindRaw()), r->groupID(),
                            text(r->bundleIDs()), QString::number(r->quitMinute()), text(r->weekdays()),
                            QString::number(r->blockModeRaw()), QString::number(r->blockMinutes()),
                            QString::number(r->blockUntilMinute()), text(r->isEnabled()), text(r->pausedUntil())})
                   .join(u" | ");
    for (const AdHocBlock *r : context.fetch<AdHocBlock>())
        out << (QStringList{r->storeID().text(), r->bundleID(), text(r->until())}).join(u" | ");
    return out;
}

// Each instance owns a fresh temporary folder that is removed with it, so tests never see each
// other's stores. open() always uses that folder, so calling it twice reaches the same file.
class TempBase
{
public:
    TempBase() { QVERIFY(m_dir.isValid()); }
    QString path() const { return m_dir.path(); }
    // The layout the controller uses under a base folder: a Tarnwick folder holding
    // Tarnwick.store, as firstStartCreatesFolderAndFile checks.
    QString storeFile() const { return m_dir.path() + u"/Tarnwick/Tarnwick.store"_qs; }
    // false asks for a file-backed store. The clock lambda always returns now, so the creation
    // times written are known in advance.
    ContainerResult open() const { return PersistenceController::makeContainer(false, [] { return now; }, path()); }
    void writeFile(const QString &relative, const QByteArray &bytes) const
    {
        const QString full = m_dir.filePath(relative);
        // Parent folders are made first, so a path like Tarnwick/Tarnwick.store can be written
        // before any store has made its folder.
        QDir().mkpath(QFileInfo(full).path());
        QFile f(full);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private:
    QTemporaryDir m_dir;
};

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // Gives an empty array when the file can't be opened, so a before-and-after comparison also
    // covers a file that stays absent.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A store file with one saved row of each type, through the store itself.
void makeStoreWithRows(const TempBase &base)
{
    // Each record is the first of its type, which is why the expected lines in badStoredValues all
    // carry p1.
    auto opened = base.open();
    QVERIFY(opened.container);
    StoreContext &context = opened.container->mainContext();
    context.fetchOrCreateMeta(u"com.example.a"_qs);
    context.insert(std::make_unique<AppGroup>(u"g"_qs, 0, QStringList{u"com.example.a"_qs}));
    context.insert(std::make_unique<RestrictionRule>(RestrictionTarget::app, u"com.example.a"_qs, 0, 60,
                                                     QList<int>{1}, true, std::nullopt));
    context.insert(std::make_unique<QuitPlan>(QuitPlanTarget::apps, QString(), QStringList{u"com.example.a"_qs}, 0,
                                              QList<int>{1}, QuitPlanBlockMode::none, 0, 0, true));
    context.insert(std::make_unique<AdHocBlock>(u"com.example.a"_qs, now));
    // The container is destroyed on return. The caller can then reopen or edit the file without
    // being refused as in use.
    QVERIFY(context.save() == SaveResult::saved);
}

} // namespace

class TestPersistenceController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstStartCreatesFolderAndFile();
    void defaultFolderIsTheUsersDataFolder();
    void unusableLocation_data();
    void unusableLocation();
    void unreadableFile_data();
    void unreadableFile();
    void readOnlyFileIsRefused();
    void secondStoreOnOneFileIsRefused();
    void storeReachedThroughALinkIsOneStore_data();
    void storeReachedThroughALinkIsOneStore();
    void whatStandsInTheStoresPlace_data();
    void whatStandsInTheStoresPlace();
    void inMemoryTouchesNoDisk();
    void reopenShowsEveryValue();
    void datesSurviveReopen_data();
    void datesSurviveReopen();
    void badStoredValues_data();
    void badStoredValues();
    void failedSaveKeepsChangesPending_data();
    void failedSaveKeepsChangesPending();
    void refusedChangeHoldsBackOnlyWhatItTouches_data();
    void refusedChangeHoldsBackOnlyWhatItTouches();
    void discardAfterAPartlyWrittenSave();
    void laterSaveAlsoWritesOlderUnrelatedChanges();
    void waitsForAnotherConnectionsWrite_data();
    void waitsForAnotherConnectionsWrite();
    void numbersAreNeverReusedAcrossStarts();
    void migration_data();
    void migration();
    void migrationAcrossStarts();
    void storeOfVersion1();
};

void TestPersistenceController::firstStartCreatesFolderAndFile()
{
    TempBase temp;
    // Two missing levels below the temporary folder, which makeContainer must create along with
    // Tarnwick.
    const QString base = temp.path() + u"/missing/parents"_qs;
    auto opened = PersistenceController::makeContainer(false, [] { return now; }, base);
    QVERIFY(opened.container);
    QVERIFY(!opened.error);
    QCOMPARE(opened.container->filePath(), base + u"/Tarnwick/Tarnwick.store"_qs);
    QVERIFY(!opened.container->isInMemory());
    QVERIFY(QFileInfo(opened.container->filePath()).isFile());

    StoreContext &context = opened.container->mainContext();
    // On an empty store the migration finds nothing to rewrite and leaves no changes pending.
    PersistenceController::migrateGroupReferencesToStableID(context);
    QVERIFY(!context.hasChanges());
    QCOMPARE(context.count<AppGroup>(), 0);
    RawDatabase raw(opened.container->filePath());
    // A fresh file already carries its schema version and all five record tables, with no rows in
    // any.
    QCOMPARE(raw.value("SELECT value FROM StoreInfo WHERE key = 'schemaVersion'"), u"1.0.0"_qs);
    QCOMPARE(raw.value("SELECT (SELECT count(*) FROM AppMeta) + (SELECT count(*) FROM AppGroup) + "
                       "(SELECT count(*) FROM RestrictionRule) + (SELECT count(*) FROM QuitPlan) + "
                       "(SELECT count(*) FROM AdHocBlock)"),
             u"0"_qs);
    // Releases the first store; otherwise the second open would be refused as in use.
    opened.container.reset();

    // The folder being there already is fine.
    auto again = PersistenceController::makeContainer(false, [] { return now; }, base);
    QVERIFY(again.container);
}

void TestPersistenceController::defaultFolderIsTheUsersDataFolder()
{
    const QString root = qEnvironmentVariable("TARNWICK_TEST_ROOT");
    // Runs only when the runner has pointed XDG_DATA_HOME into its own root, so a real user's data
    // folder is never touched.
    if (root.isEmpty() || !qEnvironmentVariable("XDG_DATA_HOME").startsWith(root))
        QSKIP("runs only in the private home the test runner makes");
    // With no base folder, the store goes under the data folder, which here follows XDG_DATA_HOME.
    // DataLocation::dataFolder() names the Tarnwick folder itself.
    auto opened = PersistenceController::makeContainer(false, [] { return now; });
    QVERIFY(opened.container);
    QCOMPARE(opened.container->filePath(), qEnvironmentVariable("XDG_DATA_HOME") + u"/Tarnwick/Tarnwick.store"_qs);
    QCOMPARE(opened.container->filePath(), DataLocation::dataFolder() + u"/Tarnwick.store"_qs);
}

void TestPersistenceController::unusableLocation_data()
{
    QTest::addColumn<QString>("file");    // a regular file made first, relative to the temporary folder
    QTest::addColumn<QString>("base");    // the base folder handed in
    QTest::addColumn<QString>("folder");  // made as a folder first, if any
    QTest::addColumn<StoreOpenError>("error");
    // The first three rows put a regular file where the controller must make a folder, so each
    // expects folderUnavailable. Only the last row gets as far as opening the store's name, which
    // is a folder, and expects cannotOpen.
    QTest::newRow("the base is a regular file") << "base" << "base" << "" << StoreOpenError::folderUnavailable;
    QTest::newRow("the base lies under a regular file") << "file" << "file/base" << ""
                                                        << StoreOpenError::folderUnavailable;
    QTest::newRow("a regular file is named Tarnwick") << "base/Tarnwick" << "base" << ""
                                                      << StoreOpenError::folderUnavailable;
    QTest::newRow("the store file is a folder") << "" << "base" << "base/Tarnwick/Tarnwick.store"
                                                << StoreOpenError::cannotOpen;
}

void TestPersistenceController::unusableLocation()
{
    QFETCH(QString, file);
    QFETCH(QString, base);
    QFETCH(QString, folder);
    QFETCH(StoreOpenError, error);
    TempBase temp;
    if (!file.isEmpty())
        temp.writeFile(file, "not a folder");
    if (!folder.isEmpty())
        QVERIFY(QDir(temp.path()).mkpath(folder));
    // The base is built from the row's relative path. For example, file/base puts the base under
    // the regular file named file.
    auto opened = PersistenceController::makeContainer(false, [] { return now; }, temp.path() + u'/' + base);
    QVERIFY(!opened.container);
    QCOMPARE(opened.error, std::optional(error));
    // The file that was in the way still holds its bytes, so a refused open neither replaced nor
    // truncated it.
    if (!file.isEmpty())
        QCOMPARE(fileBytes(temp.path() + u'/' + file), QByteArray("not a folder"));
}

void TestPersistenceController::unreadableFile_data()
{
    QTest::addColumn<QString>("damage"); // what is done to a store file with rows (or instead of one)
    QTest::addColumn<std::optional<StoreOpenError>>("error");
    // Each damage word is carried out in unreadableFile. A row expecting no error must end with a
    // working store.
    QTest::newRow("bytes of no database") << "garbage" << std::optional(StoreOpenError::notAStore);
    QTest::newRow("a database of another program") << "foreign" << std::optional(StoreOpenError::notAStore);
    QTest::newRow("a store of another schema version")
        << "version" << std::optional(StoreOpenError::unsupportedVersion);
    QTest::newRow("a store without its version") << "no version" << std::optional(StoreOpenError::notAStore);
    QTest::newRow("a store missing a table") << "drop table" << std::optional(StoreOpenError::notAStore);
    QTest::newRow("a store with a column missing") << "drop column" << std::optional(StoreOpenError::notAStore);
    QTest::newRow("a store with damaged pages") << "overwrite page" << std::optional(StoreOpenError::damaged);
    QTest::newRow("a truncated store") << "truncate" << std::optional(StoreOpenError::damaged);
    // These two pass SQLite's quick check and load rows of garbage whose index no longer matches.
    QTest::newRow("a flipped bit in an app's identifier") << "flip" << std::optional(StoreOpenError::damaged);
    QTest::newRow("a store cut short by one byte") << "cut 1" << std::optional(StoreOpenError::damaged);
    QTest::newRow("a store cut short by 67 bytes") << "cut 67" << std::optional(StoreOpenError::damaged);
    QTest::newRow("a file of one letter") << "x" << std::optional(StoreOpenError::notAStore);
    QTest::newRow("a file of one newline") << "newline" << std::optional(StoreOpenError::notAStore);
    // Short files of any content are refused, unlike the zero-length file in the last row.
    QTest::newRow("a file of 511 zero bytes") << "zeros" << std::optional(StoreOpenError::notAStore);
    QTest::newRow("an empty database another program marked as its own")
        << "foreign empty" << std::optional(StoreOpenError::notAStore);
    // A zero-length file is what SQLite treats as an empty database, so the store sets it up as
    // new rather than refusing it.
    QTest::newRow("an empty file becomes a new store") << "empty" << std::optional<StoreOpenError>();
}

void TestPersistenceController::unreadableFile()
{
    QFETCH(QString, damage);
    QFETCH(std::optional<StoreOpenError>, error);
    TempBase temp;
    const QString path = temp.storeFile();
    if (damage == u"garbage") {
        QByteArray bytes;
        // Filler of 8192 bytes, the same on every run, whose first byte is zero and so not the
        // start of an SQLite header.
        for (int i = 0; i < 8192; ++i)
            bytes.append(char((i * 7919) % 251));
        temp.writeFile(u"Tarnwick/Tarnwick.store"_qs, bytes);
    } else if (damage == u"foreign") {
        QDir().mkpath(QFileInfo(path).path());
        RawDatabase raw(path);
        // A well-formed SQLite database whose only table is not one of the store's, so the store's
        // own schema check has to refuse it.
        QVERIFY(raw.exec("CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('hello')"));
    } else if (damage == u"foreign empty") {
        QDir().mkpath(QFileInfo(path).path());
        RawDatabase raw(path);
        // Creating and dropping a table leaves no tables. The file is no longer zero-length,
        // though, and carries a foreign application_id, so it is not read like the empty row.
        QVERIFY(raw.exec("PRAGMA application_id = 1234; CREATE TABLE t (x); DROP TABLE t"));
    } else if (damage == u"empty" || damage == u"x" || damage == u"newline" || damage == u"zeros") {
        temp.writeFile(u"Tarnwick/Tarnwick.store"_qs, damage == u"x"         ? QByteArray("x")
                                                      : damage == u"newline" ? QByteArray("\n")
                                                      : damage == u"zeros"   ? QByteArray(511, '\0')
                                                                             : QByteArray());
    } else {
        // The remaining damages start from a real store with one row of each type.
        makeStoreWithRows(temp);
        if (damage == u"version" || damage == u"no version" || damage == u"drop table" || damage == u"drop column") {
            RawDatabase raw(path);
            // Edits made through SQL keep the file a well-formed database, so only the store's own
            // checks can notice them. Version 2.0.0 is reported as unsupported and the others as
            // not a store.
            const char *sql = damage == u"version"      ? "UPDATE StoreInfo SET value = '2.0.0'"
                              : damage == u"no version" ? "DELETE FROM StoreInfo"
                              : damage == u"drop table" ? "DROP TABLE QuitPlan"
                                                        : "ALTER TABLE AppGroup DROP COLUMN stableID";
            QVERIFY(raw.exec(sql));
        } else {
            QByteArray bytes = fileBytes(path);
            // The file must exceed three 4096-byte pages for the page offsets below to fall inside
            // it.
            QVERIFY(bytes.size() > 3 * 4096);
            if (damage == u"truncate") {
                // Keeps two whole pages and 100 bytes of the third.
                bytes.truncate(2 * 4096 + 100);
            } else if (damage.startsWith(u"cut ")) {
                bytes.chop(damage.mid(4).toInt());
            } else if (damage == u"flip") {
                // The first copy of the identifier, in the table or in its index: either way the two disagree.
                const qsizetype at = bytes.indexOf("com.example.a");
                QVERIFY(at > 0);
                // Offset 12 is the last letter of com.example.a. XOR with 0x02 turns that 'a'
                // (0x61) into 'c' (0x63).
                bytes[at + 12] = char(bytes[at + 12] ^ 0x02);
            } else
                bytes.replace(2 * 4096, 4096, QByteArray(4096, '\x5a'));
            temp.writeFile(u"Tarnwick/Tarnwick.store"_qs, bytes);
        }
    }

    // Read before opening, so the check below can show that a refused open wrote nothing.
    const QByteArray before = fileBytes(path);
    auto opened = temp.open();
    QCOMPARE(opened.error, error);
    // A container and an error never come together; exactly one of them is set.
    QCOMPARE(bool(opened.container), !error);
    if (error) {
        QVERIFY(opened.message.contains(path)); // the program stops with this line
        QCOMPARE(opened.message, storeOpenErrorMessage(*error, path));
        opened.container.reset();
        QCOMPARE(fileBytes(path), before); // a file that cannot be opened is left as it was
    } else {
        QVERIFY(opened.message.isEmpty());
    }
}

void TestPersistenceController::readOnlyFileIsRefused()
{
    // What SQLite does when the file cannot be opened for writing (a read-only mount, an immutable file): it opens
    // it for reading only. Made here with the open flag, since tests run as root.
    TempBase temp;
    makeStoreWithRows(temp);
    const QByteArray before = fileBytes(temp.storeFile());
    // Opening with StoreFileAccess::readOnly gives the store a connection it cannot write through.
    // It must refuse that with readOnly.
    auto opened = StoreContainer::open(temp.storeFile(), [] { return now; }, StoreFileAccess::readOnly);
    QVERIFY(!opened.container);
    QCOMPARE(opened.error, std::optional(StoreOpenError::readOnly));
    QCOMPARE(opened.message, u"数据文件 "_qs + temp.storeFile() + u" 或它所在的文件夹无法写入。"_qs);
    // The refusal left the file's bytes as they were.
    QCOMPARE(fileBytes(temp.storeFile()), before);
    QVERIFY(temp.open().container); // and nothing of it stays in the way
}

void TestPersistenceController::secondStoreOnOneFileIsRefused()
{
    TempBase temp;
    auto first = temp.open();
    QVERIFY(first.container);
    // A saved row gives the first store data of its own in the file, and the refusal below must
    // not disturb it.
    first.container->mainContext().fetchOrCreateMeta(u"com.example.a"_qs);
    QVERIFY(first.container->mainContext().save() == SaveResult::saved);

    // Same folder and same file while the first container is alive, so the open is refused as
    // inUse.
    auto second = temp.open();
    QVERIFY(!second.container);
    QCOMPARE(second.error, std::optional(StoreOpenError::inUse));
    QCOMPARE(second.message, u"数据文件 "_qs + temp.storeFile() + u" 正被另一个运行中的 Tarnwick 使用。"_qs);
    // The refusal costs the first store nothing.
    first.container->mainContext().fetchOrCreateMeta(u"com.example.b"_qs);
    QVERIFY(first.container->mainContext().save() == SaveResult::saved);

    // An in-memory store is no file and never in the way.
    QVERIFY(PersistenceController::makeContainer(true, [] { return now; }).container);
    first.container.reset();
    auto third = temp.open();
    QVERIFY(third.container);
    // Both rows of the first store are in the file, including the one saved after the refusal.
    QCOMPARE(third.container->mainContext().count<AppMeta>(), 2);
}

void TestPersistenceController::storeReachedThroughALinkIsOneStore_data()
{
    // Two data folders, "a" and "b"; b reaches a's store through a link. Whichever opens first holds the store, and
    // the other is refused as "in use", under whichever name it asks.
    // made in b: "file" links b/Tarnwick/Tarnwick.store, "folder" b/Tarnwick, "hard" makes b's store file a hard
    // link of a's
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("linkFirst"); // b (the linked name) opens first
    QTest::addColumn<bool>("fileExists"); // a's store is there before either opens
    QTest::newRow("a linked store file, its own name first") << u"file"_qs << false << true;
    QTest::newRow("a linked store file, the link first") << u"file"_qs << true << true;
    QTest::newRow("a link to a store not made yet, the link first") << u"file"_qs << true << false;
    QTest::newRow("a linked data folder, the link first") << u"folder"_qs << true << true;
    QTest::newRow("a linked data folder, its own name first") << u"folder"_qs << false << true;
    QTest::newRow("a hard link in another folder, its own name first") << u"hard"_qs << false << true;
    QTest::newRow("a hard link in another folder, the hard link first") << u"hard"_qs << true << true;
}

void TestPersistenceController::storeReachedThroughALinkIsOneStore()
{
    QFETCH(QString, link);
    QFETCH(bool, linkFirst);
    QFETCH(bool, fileExists);
    QTemporaryDir dir;
    const QString a = dir.filePath(u"a"_qs);
    const QString b = dir.filePath(u"b"_qs);
    QVERIFY(QDir().mkpath(a + u"/Tarnwick"_qs));
    QVERIFY(QDir().mkpath(b));
    if (fileExists) {
        auto made = PersistenceController::makeContainer(false, [] { return now; }, a);
        QVERIFY(made.container);
    }
    if (link == u"file") {
        QVERIFY(QDir().mkpath(b + u"/Tarnwick"_qs));
        // A relative link, resolved from b/Tarnwick, so b reaches a's store file only through it.
        QVERIFY(QFile::link(u"../../a/Tarnwick/Tarnwick.store"_qs, b + u"/Tarnwick/Tarnwick.store"_qs));
    } else if (link == u"hard") {
        QVERIFY(QDir().mkpath(b + u"/Tarnwick"_qs));
        // A hard link gives one file two directory entries, and neither path resolves to the
        // other. The store must still see that both names are one file.
        QCOMPARE(::link(QFile::encodeName(a + u"/Tarnwick/Tarnwick.store"_qs).constData(),
                        QFile::encodeName(b + u"/Tarnwick/Tarnwick.store"_qs).constData()),
                 0);
    } else {
        // An absolute link makes b/Tarnwick the same folder as a/Tarnwick.
        QVERIFY(QFile::link(a + u"/Tarnwick"_qs, b + u"/Tarnwick"_qs));
    }
    const auto open = [](const QString &base) {
        return PersistenceController::makeContainer(false, [] { return now; }, base);
    };

    // When a's file is not there yet and the link opens first, the store opened through the link
    // creates a's file at the link's target, as checked further down.
    auto first = open(linkFirst ? b : a);
    QVERIFY(first.container);
    first.container->mainContext().fetchOrCreateMeta(u"com.example.first"_qs);
    QVERIFY(first.container->mainContext().save() == SaveResult::saved);
    auto second = open(linkFirst ? a : b);
    QVERIFY(!second.container);
    QCOMPARE(second.error, std::optional(StoreOpenError::inUse));
    // The message names the path as asked for, built from the base handed in, not the file the
    // link resolves to.
    QCOMPARE(second.message, u"数据文件 "_qs + (linkFirst ? a : b) + u"/Tarnwick/Tarnwick.store 正被另一个运行中的 Tarnwick 使用。"_qs);

    // Once the first is closed, the other name opens the same store.
    first = {};
    // The empty assignment above destroyed the first container and released the file, so the other
    // name now opens the same store.
    auto later = open(linkFirst ? a : b);
    QVERIFY(later.container);
    QVERIFY(later.container->mainContext().meta(u"com.example.first"_qs));
    QVERIFY(QFileInfo(a + u"/Tarnwick/Tarnwick.store"_qs).isFile());
    if (link == u"hard") {
        struct stat info{};
        QCOMPARE(::stat(QFile::encodeName(b + u"/Tarnwick/Tarnwick.store"_qs).constData(), &info), 0);
        // Still two names for the file, so the store did not put a new file of its own in place of
        // the hard link.
        QCOMPARE(info.st_nlink, nlink_t(2));
    } else {
        // The link survived use, so the store did not write a new regular file in its place.
        QVERIFY(QFileInfo(b + u"/Tarnwick"_qs).isSymLink()
                || QFileInfo(b + u"/Tarnwick/Tarnwick.store"_qs).isSymLink());
    }
    // The lock is the store file's own: no file besides it, in either folder.
    const auto listing = [](const QString &folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    };
    // Checked while later still holds the store: no journal, WAL or separate lock file sits beside
    // the store file in either folder.
    QCOMPARE(listing(a + u"/Tarnwick"_qs), QStringList{u"Tarnwick.store"_qs});
    QCOMPARE(listing(b), QStringList{u"Tarnwick"_qs});
    QCOMPARE(listing(b + u"/Tarnwick"_qs), QStringList{u"Tarnwick.store"_qs});
}

// In the store's place: a link to a device, a FIFO or a link to one is refused as no store, before anything is
// locked or made, anywhere; a link to a regular file in another folder is the store, and nothing is made beside it.
void TestPersistenceController::whatStandsInTheStoresPlace_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<std::optional<StoreOpenError>>("error");
    QTest::newRow("a link to /dev/zero") << u"link to /dev/zero"_qs << std::optional(StoreOpenError::notAStore);
    QTest::newRow("a FIFO") << u"fifo"_qs << std::optional(StoreOpenError::notAStore);
    QTest::newRow("a link to a FIFO in another folder") << u"link to fifo"_qs
                                                        << std::optional(StoreOpenError::notAStore);
    QTest::newRow("a link to an empty file in another folder") << u"link to file"_qs << std::optional<StoreOpenError>();
    QTest::newRow("a link to a store in another folder") << u"link to store"_qs << std::optional<StoreOpenError>();
}

void TestPersistenceController::whatStandsInTheStoresPlace()
{
    QFETCH(QString, what);
    QFETCH(std::optional<StoreOpenError>, error);
    TempBase temp;
    const QString store = temp.storeFile();
    const QString elsewhere = temp.path() + u"/elsewhere"_qs;
    QVERIFY(QDir().mkpath(QFileInfo(store).path()));
    QVERIFY(QDir().mkpath(elsewhere));
    // Creates a named pipe with owner read and write, true on success.
    const auto fifo = [](const QString &at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; };
    QString target; // what the link names
    if (what == u"fifo") {
        QVERIFY(fifo(store));
    } else if (what == u"link to /dev/zero") {
        target = u"/dev/zero"_qs;
    } else if (what == u"link to fifo") {
        target = elsewhere + u"/pipe"_qs;
        QVERIFY(fifo(target));
    } else if (what == u"link to file") {
        target = elsewhere + u"/data.store"_qs;
        temp.writeFile(u"elsewhere/data.store"_qs, QByteArray());
    } else {
        target = elsewhere + u"/data.store"_qs;
        QVERIFY(PersistenceController::makeContainer(false, [] { return now; }, elsewhere).container);
        QVERIFY(QFile::rename(elsewhere + u"/Tarnwick/Tarnwick.store"_qs, target));
        QVERIFY(QDir(elsewhere + u"/Tarnwick"_qs).removeRecursively());
    }
    // Every case but the bare FIFO puts a symbolic link at the store's own path.
    if (!target.isEmpty())
        QVERIFY(QFile::link(target, store));
    const auto listing = [](const QString &folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    };
    const QStringList storeFolderBefore = listing(QFileInfo(store).path());
    const QStringList elsewhereBefore = listing(elsewhere);
    // Notes whether a lock file beside the device existed before, so the check below shows the
    // open made none there.
    const bool deviceLockBefore = QFileInfo::exists(u"/dev/zero-lock"_qs);

    auto opened = temp.open();
    QCOMPARE(opened.error, error);
    if (error) {
        QVERIFY(!opened.container);
        QCOMPARE(opened.message, u"数据文件 "_qs + store + u" 不是 Tarnwick 的数据库，未作任何改动。"_qs);
    } else {
        QVERIFY(opened.container);
        opened.container->mainContext().fetchOrCreateMeta(u"com.example.a"_qs);
        QVERIFY(opened.container->mainContext().save() == SaveResult::saved);
        QVERIFY(QFileInfo(store).isSymLink());
        QVERIFY(QFileInfo(target).size() > 0); // the store is the file the link names
    }
    // Neither folder gained or lost an entry, whether the open was refused or not.
    QCOMPARE(listing(QFileInfo(store).path()), storeFolderBefore);
    QCOMPARE(listing(elsewhere), elsewhereBefore);
    QCOMPARE(QFileInfo::exists(u"/dev/zero-lock"_qs), deviceLockBefore);

    // The file is given back with the store: a second store opens it again, and finds the first one's row.
    if (!error) {
        // Drops the first container so the second open is not refused as in use.
        opened = {};
        auto again = temp.open();
        QVERIFY(again.container);
        QVERIFY(again.container->mainContext().meta(u"com.example.a"_qs));
    }
}

void TestPersistenceController::inMemoryTouchesNoDisk()
{
    TempBase temp;
    // A base folder is passed but unused by an in-memory store, so nothing is created under it.
    auto opened = PersistenceController::makeContainer(true, [] { return now; }, temp.path() + u"/base"_qs);
    QVERIFY(opened.container);
    QVERIFY(opened.container->isInMemory());
    QVERIFY(opened.container->filePath().isEmpty());
    StoreContext &context = opened.container->mainContext();
    context.insert(std::make_unique<AppGroup>(u"g"_qs, 0, QStringList{}));
    QVERIFY(context.save() == SaveResult::saved);
    // Even after a save the temporary folder stays empty; not even the base folder is made.
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});

    // Another in-memory store starts empty.
    auto other = PersistenceController::makeContainer(true, [] { return now; });
    // Each in-memory store has its own data, so the group saved in the first one is not seen here.
    QCOMPARE(other.container->mainContext().count<AppGroup>(), 0);
}

void TestPersistenceController::reopenShowsEveryValue()
{
    TempBase temp;
    QStringList before;
    {
        auto opened = temp.open();
        QVERIFY(opened.container);
        StoreContext &context = opened.container->mainContext();

        AppMeta *full = context.fetchOrCreateMeta(u"com.example.full"_qs);
        full->setIsPinned(true);
        full->setLaunchCount(42);
        // Odd microsecond counts would expose any rounding of dates to milliseconds or seconds.
        full->setLastLaunchedAt(micros(1772452800123457));
        full->setMissingSince(micros(1769904000000001));
        full->setSortIndex(-3);
        full->setIsHidden(true);
        // Non-ASCII text and a tab must come back unchanged.
        full->setAliasName(u"名字 with\ttab"_qs);
        AppMeta *bare = context.fetchOrCreateMeta(u"com.example.bare"_qs);
        // An unset hidden flag reads back as none, while the snapshot shows it as false.
        bare->setIsHidden(std::nullopt);
        AppMeta *empty = context.fetchOrCreateMeta(u"com.example.empty-alias"_qs);
        // An empty alias must stay apart from no alias at all.
        empty->setAliasName(QString(u""_qs));

        // A duplicate bundle identifier in a group is kept as given.
        auto *legacy = context.insert(std::make_unique<AppGroup>(
            u"工作/学习"_qs, 2, QStringList{u"com.example.x"_qs, u"com.example.y"_qs, u"com.example.x"_qs}));
        // A group with no stable id falls back to its store text for refID, which the check after
        // reopening reads as p1.
        legacy->setStableID(std::nullopt);
        // A negative sort index and an empty member list.
        context.insert(std::make_unique<AppGroup>(u"empty"_qs, -1, QStringList{}));

        // A start of 1439 after an end of 0, unordered duplicate weekdays and a raw target kind of
        // 7 set directly must all be stored as given.
        auto *odd = context.insert(std::make_unique<RestrictionRule>(RestrictionTarget::app, u"com.example.x"_qs,
                                                                     1439, 0, QList<int>{7, 1, 7, 3}, false,
                                                                     std::nullopt));
        odd->setTargetKindRaw(7);
        odd->setPausedUntil(micros(1772460000000009));
        // Names the legacy group by its refID, so the reference must still match after reopening.
        context.insert(std::make_unique<RestrictionRule>(RestrictionTarget::group, legacy->refID(), 60, 120,
                                                         QList<int>{}, true, micros(1772409600000000)));

        auto *plan = context.insert(std::make_unique<QuitPlan>(
            QuitPlanTarget::apps, QString(), QStringList{u"b"_qs, u"a"_qs, u"b"_qs}, 1380, QList<int>{},
            QuitPlanBlockMode::minutes, 0, 1439, true));
        // Raw block mode 9 is stored as is, and blockMode() reads it as none, as checked at the
        // end.
        plan->setBlockModeRaw(9);
        plan->setTargetKindRaw(5);
        // A paused-until one tick before 1970.
        plan->setPausedUntil(micros(-1));
        context.insert(std::make_unique<AdHocBlock>(u"com.example.full"_qs, micros(1772456400250000)));

        // Lines are taken before saving and compared both after the save and after reopening.
        // Saving must change nothing visible, and reading back must match.
        before = describe(context);
        QVERIFY(context.save() == SaveResult::saved);
        QCOMPARE(describe(context), before);
    }

    auto reopened = temp.open();
    QVERIFY(reopened.container);
    StoreContext &context = reopened.container->mainContext();
    QCOMPARE(describe(context), before);
    // The lines cover these; spelled out where a mix-up would be easy.
    QCOMPARE(context.meta(u"com.example.bare"_qs)->isHidden(), std::nullopt);
    QCOMPARE(context.meta(u"com.example.bare"_qs)->snapshot().isHidden, false);
    QCOMPARE(context.meta(u"com.example.bare"_qs)->aliasName(), std::nullopt);
    QCOMPARE(context.meta(u"com.example.empty-alias"_qs)->aliasName(), std::optional(QString()));
    // firstSeenAt comes from the store's clock when the meta is created.
    QCOMPARE(context.meta(u"com.example.full"_qs)->firstSeenAt(), now);
    const AppGroup *legacy = context.fetch<AppGroup>().first();
    QCOMPARE(legacy->refID(), u"x-tarnwick://AppGroup/p1"_qs);
    // The rule still names the legacy group by that same text after reopening.
    QCOMPARE(context.fetch<RestrictionRule>().last()->targetID(), legacy->refID());
    QCOMPARE(context.fetch<QuitPlan>().first()->blockMode(), QuitPlanBlockMode::none);
    QCOMPARE(context.fetch<QuitPlan>().first()->blockModeRaw(), 9);
}

void TestPersistenceController::datesSurviveReopen_data()
{
    QTest::addColumn<Instant>("date");
    QTest::newRow("microseconds") << micros(1772452800123456);
    QTest::newRow("the 1970 epoch") << micros(0);
    QTest::newRow("one microsecond before 1970") << micros(-1);
    // The distant past must survive too, whatever its count.
    QTest::newRow("the distant past") << Instants::distantPast();
    // The largest count the store accepts as a date. badStoredValues shows that one more is
    // dropped.
    QTest::newRow("the last microsecond of 9999") << micros(253402300799999999);
}

void TestPersistenceController::datesSurviveReopen()
{
    QFETCH(Instant, date);
    TempBase temp;
    {
        auto opened = temp.open();
        StoreContext &context = opened.container->mainContext();
        // The same instant goes into a block's end and into an optional meta date, two different
        // columns.
        context.insert(std::make_unique<AdHocBlock>(u"a"_qs, date));
        context.fetchOrCreateMeta(u"a"_qs)->setLastLaunchedAt(date);
        QVERIFY(context.save() == SaveResult::saved);
    }
    auto reopened = temp.open();
    StoreContext &context = reopened.container->mainContext();
    QCOMPARE(context.fetch<AdHocBlock>().first()->until(), date);
    QCOMPARE(context.meta(u"a"_qs)->lastLaunchedAt(), std::optional(date));
}

void TestPersistenceController::badStoredValues_data()
{
    // What another program or a database tool may leave in the file, set into the store of makeStoreWithRows(): a
    // bad value an app or a group can do without is dropped for the value of a new record; a rule, a plan or a block
    // without a usable time, kind or date is refused (read as not there); never the whole store.
    QTest::addColumn<QByteArray>("sql");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("expected"); // the record's line in describe(); empty: refused
    // The placeholders, in order, are isPinned, launchCount, firstSeenAt and sortIndex. As made,
    // firstSeenAt is now in microseconds.
    const QString meta = u"x-tarnwick://AppMeta/p1 | com.example.a | %1 | %2 | none | %3 | none | %4 | false | none"_qs;
    const QString metaAsMade = meta.arg(u"false"_qs, u"0"_qs, u"1772452800500000"_qs, u"none"_qs);
    const QString group = u"x-tarnwick://AppGroup/p1 | g | %1 | [com.example.a]"_qs;
    const QString rule = u"x-tarnwick://RestrictionRule/p1 | %1 | com.example.a | 0 | 60 | %2 | true | %3 | none"_qs;
    // The plan's groupID is empty, hence the two spaces between separators.
    const QString plan = u"x-tarnwick://QuitPlan/p1 | 1 |  | [com.example.a] | 0 | %1 | 0 | 0 | 0 | true | none"_qs;
    const QString block = u"x-tarnwick://AdHocBlock/p1 | com.example.a | 1772452800500000"_qs;
    // Each row's SQL runs on a store from makeStoreWithRows before the store is reopened.
    const auto row = [](const char *name, const char *sql, const char *type, const QString &expected) {
        QTest::newRow(name) << QByteArray(sql) << QString::fromUtf8(type) << expected;
    };

    // SELECT 1 changes nothing and gives the baseline line for its type.
    row("nothing changed: a rule", "SELECT 1", "rule", rule.arg(u"0"_qs, u"[1]"_qs, u"none"_qs));
    row("text as a rule's start minute", "UPDATE RestrictionRule SET startMinute = 'noon'", "rule", {});
    row("a rule's end minute of 1440", "UPDATE RestrictionRule SET endMinute = 1440", "rule", {});
    row("a negative start minute", "UPDATE RestrictionRule SET startMinute = -1", "rule", {});
    row("a fraction as a start minute", "UPDATE RestrictionRule SET startMinute = 600.5", "rule", {});
    // 4294967296 is 2^32, so the value cannot fit a 32-bit int.
    row("a start minute beyond 32 bits", "UPDATE RestrictionRule SET startMinute = 4294967296", "rule", {});
    // A BLOB holding the digits 60 is not read as the number 60.
    row("a number written as text is still text", "UPDATE RestrictionRule SET endMinute = CAST('60' AS BLOB)",
        "rule", {});
    // Only 1 and 7 survive. 99 and 0 lie outside 1 to 7, 2.5 is not whole, and "3" is a string.
    row("weekday 99 and 0 among a rule's days", "UPDATE RestrictionRule SET weekdays = '[1,99,0,7,2.5,\"3\"]'",
        "rule", rule.arg(u"0"_qs, u"[1,7]"_qs, u"none"_qs));
    // A value that is no list gives an empty day list instead of refusing the rule.
    row("weekdays that are no list", "UPDATE RestrictionRule SET weekdays = 'Mon'", "rule",
        rule.arg(u"0"_qs, u"[]"_qs, u"none"_qs));
    row("a rule's enabled flag of 2", "UPDATE RestrictionRule SET isEnabled = 2", "rule", {});
    row("text as a rule's target kind", "UPDATE RestrictionRule SET targetKindRaw = 'group'", "rule", {});
    row("target kind 7 stays as it is", "UPDATE RestrictionRule SET targetKindRaw = 7", "rule",
        rule.arg(u"7"_qs, u"[1]"_qs, u"none"_qs));
    row("text as a paused-until date is dropped", "UPDATE RestrictionRule SET pausedUntil = 'tomorrow'", "rule",
        rule.arg(u"0"_qs, u"[1]"_qs, u"none"_qs));
    // One count past the last microsecond of 9999. The paused-until is dropped but the rule stays.
    row("a paused-until date past the year 9999 is dropped",
        "UPDATE RestrictionRule SET pausedUntil = 253402300800000000", "rule",
        rule.arg(u"0"_qs, u"[1]"_qs, u"none"_qs));
    row("the last microsecond of 9999 is a date", "UPDATE RestrictionRule SET pausedUntil = 253402300799999999",
        "rule", rule.arg(u"0"_qs, u"[1]"_qs, u"253402300799999999"_qs));
    row("text as a one-off date", "UPDATE RestrictionRule SET onceDate = 'today'", "rule", {});

    row("nothing changed: a plan", "SELECT 1", "plan", plan.arg(u"[1]"_qs));
    row("text as a plan's quit minute", "UPDATE QuitPlan SET quitMinute = 'late'", "plan", {});
    row("a plan's quit minute of 1440", "UPDATE QuitPlan SET quitMinute = 1440", "plan", {});
    row("block minutes below 0", "UPDATE QuitPlan SET blockMinutes = -5", "plan", {});
    row("a block-until minute of 1440", "UPDATE QuitPlan SET blockUntilMinute = 1440", "plan", {});
    row("text as a plan's block mode", "UPDATE QuitPlan SET blockModeRaw = 'until'", "plan", {});
    row("weekday 8 among a plan's days", "UPDATE QuitPlan SET weekdays = '[8,1]'", "plan", plan.arg(u"[1]"_qs));

    row("text as a block's end", "UPDATE AdHocBlock SET \"until\" = 'soon'", "block", {});
    row("nothing changed: a block", "SELECT 1", "block", block);

    // With any one of these fields bad, the meta reads as a new record would be made: not pinned,
    // no launches and no sort index, with firstSeenAt kept.
    row("text as an app's pinned flag", "UPDATE AppMeta SET isPinned = 'yes'", "meta", metaAsMade);
    row("text as an app's launch count", "UPDATE AppMeta SET launchCount = 'many'", "meta", metaAsMade);
    row("a negative launch count", "UPDATE AppMeta SET launchCount = -3", "meta", metaAsMade);
    row("a launch count in range stays", "UPDATE AppMeta SET launchCount = 12, isPinned = 1", "meta",
        meta.arg(u"true"_qs, u"12"_qs, u"1772452800500000"_qs, u"none"_qs));
    row("a sort index beyond 32 bits", "UPDATE AppMeta SET sortIndex = 4294967296", "meta", metaAsMade);
    row("text as an app's sort index", "UPDATE AppMeta SET sortIndex = 'first'", "meta", metaAsMade);
    row("a negative sort index stays", "UPDATE AppMeta SET sortIndex = -3", "meta",
        meta.arg(u"false"_qs, u"0"_qs, u"1772452800500000"_qs, u"-3"_qs));
    // A bad firstSeenAt comes back as 0, the 1970 count, not as the clock's now.
    row("text as an app's first-seen date", "UPDATE AppMeta SET firstSeenAt = 'long ago'", "meta",
        meta.arg(u"false"_qs, u"0"_qs, u"0"_qs, u"none"_qs));
    // A group's bad sort index falls back to 0 while the group itself stays.
    row("text as a group's sort index", "UPDATE AppGroup SET sortIndex = 'top'", "group", group.arg(u"0"_qs));
}

void TestPersistenceController::badStoredValues()
{
    QFETCH(QByteArray, sql);
    QFETCH(QString, type);
    QFETCH(QString, expected);
    TempBase temp;
    makeStoreWithRows(temp);
    {
        // The raw connection is closed at the end of this block, before the store opens the file.
        RawDatabase raw(temp.storeFile());
        QVERIFY(raw.exec(sql.constData()));
    }
    // The bytes after the edit, kept to show below that reading the store wrote nothing back.
    const QByteArray stored = fileBytes(temp.storeFile());

    auto reopened = temp.open();
    QVERIFY(reopened.container);
    StoreContext &context = reopened.container->mainContext();
    const QMap<QString, QString> prefixes{{u"meta"_qs, u"x-tarnwick://AppMeta/"_qs},
                                          {u"group"_qs, u"x-tarnwick://AppGroup/"_qs},
                                          {u"rule"_qs, u"x-tarnwick://RestrictionRule/"_qs},
                                          {u"plan"_qs, u"x-tarnwick://QuitPlan/"_qs},
                                          {u"block"_qs, u"x-tarnwick://AdHocBlock/"_qs}};
    QStringList lines;
    // Only lines of the type under test are kept whole. Each other type adds just its key, so the
    // comparison also proves the four other records all loaded.
    for (const QString &line : describe(context)) {
        for (auto it = prefixes.begin(); it != prefixes.end(); ++it) {
            if (!line.startsWith(*it))
                continue;
            // Group lines keep their first four fields, since the last two are the stableID and
            // refID.
            if (it.key() == type)
                lines << (type == u"group" ? line.section(u" | "_qs, 0, 3) : line);
            else
                lines << it.key(); // the others are all there
        }
    }
    QStringList wanted;
    for (auto it = prefixes.begin(); it != prefixes.end(); ++it) {
        if (it.key() != type)
            wanted << it.key();
        else if (!expected.isEmpty())
            wanted << expected;
    }
    // Sorting makes the comparison ignore the order of types.
    lines.sort();
    wanted.sort();
    QCOMPARE(lines, wanted);
    // Reading changed nothing in the file; a refused record is left as it was.
    QCOMPARE(fileBytes(temp.storeFile()), stored);
    // A record made now takes a number no refused record holds.
    if (expected.isEmpty() && type == u"rule") {
        auto *made = context.insert(std::make_unique<RestrictionRule>(RestrictionTarget::app, u"b"_qs, 0, 1,
                                                                      QList<int>{}, true, std::nullopt));
        QVERIFY(context.save() == SaveResult::saved);
        // The refused rule still holds p1 in the file, so a new rule takes p2 although the store
        // loaded none.
        QCOMPARE(made->storeID().text(), u"x-tarnwick://RestrictionRule/p2"_qs);
    }
}

void TestPersistenceController::failedSaveKeepsChangesPending_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("the file refuses a row") << "trigger";
    QTest::newRow("another connection holds the file") << "lock";
    QTest::newRow("another connection reads while the save commits") << "read";
}

void TestPersistenceController::failedSaveKeepsChangesPending()
{
    QFETCH(QString, obstacle);
    TempBase temp;
    auto opened = temp.open();
    QVERIFY(opened.container);
    StoreContext &context = opened.container->mainContext();
    AppMeta *meta = context.fetchOrCreateMeta(u"com.example.a"_qs);
    QVERIFY(context.save() == SaveResult::saved);

    RawDatabase raw(temp.storeFile());
    if (obstacle == u"trigger") {
        // A trigger that aborts every insert into QuitPlan makes the store's save fail on the
        // plan.
        QVERIFY(raw.exec("CREATE TRIGGER refuse BEFORE INSERT ON QuitPlan BEGIN SELECT RAISE(ABORT, 'no'); END"));
    } else if (obstacle == u"lock") {
        // An exclusive transaction on the other connection keeps the store from writing at all.
        QVERIFY(raw.exec("BEGIN EXCLUSIVE"));
    } else {
        // An open read keeps the commit from taking the file: the writes went through and the commit fails.
        QVERIFY(raw.exec("BEGIN"));
        // The read must actually run, since SQLite's BEGIN takes no lock until the first
        // statement.
        QCOMPARE(raw.value("SELECT count(*) FROM AppMeta"), u"1"_qs);
    }

    // Rows of several tables, the plan last: a failure on it must take the others with it.
    context.insert(std::make_unique<AppGroup>(u"g"_qs, 0, QStringList{}));
    meta->setIsPinned(true);
    context.insert(std::make_unique<QuitPlan>(QuitPlanTarget::group, u"G"_qs, QStringList{}, 0, QList<int>{},
                                              QuitPlanBlockMode::none, 0, 0, true));
    const auto mark = context.mark();
    QVERIFY(context.save() == SaveResult::failed);
    QVERIFY(context.hasChanges());
    // The failed save kept the new group in memory, and the meta change with it.
    QCOMPARE(context.count<AppGroup>(), 1);
    QCOMPARE(meta->isPinned(), true);
    QVERIFY(context.save() == SaveResult::failed); // and again, while the obstacle stays

    // A failed save leaves marks usable: what came after one is taken back, what came before stays.
    context.insert(std::make_unique<AdHocBlock>(u"com.example.a"_qs, now));
    // The mark is still valid and undoes only the block inserted after it, leaving the plan
    // pending.
    QVERIFY(context.rollback(mark));
    QCOMPARE(context.count<AdHocBlock>(), 0);
    QCOMPARE(context.count<QuitPlan>(), 1);

    if (obstacle == u"trigger") {
        // The save reached the plan yet left no group row and no pinned flag in the file, so it
        // was all or nothing.
        QCOMPARE(raw.value("SELECT count(*) FROM AppGroup"), u"0"_qs);
        QCOMPARE(raw.value("SELECT isPinned FROM AppMeta"), u"0"_qs);
        QVERIFY(raw.exec("DROP TRIGGER refuse"));
    } else {
        // Ends the other connection's transaction so the store can write again.
        QVERIFY(raw.exec("ROLLBACK"));
    }
    QCOMPARE(raw.value("SELECT count(*) FROM AppGroup"), u"0"_qs);
    context.fetchOrCreateMeta(u"com.example.b"_qs); // a change made after the failure
    QVERIFY(context.save() == SaveResult::saved);
    QVERIFY(!context.hasChanges());
    const QStringList saved = describe(context);
    opened.container.reset();

    auto reopened = temp.open();
    // A fresh container reads back exactly what the old one held, plan and pinned flag included.
    QCOMPARE(describe(reopened.container->mainContext()), saved);
    QCOMPARE(reopened.container->mainContext().count<QuitPlan>(), 1);
    QCOMPARE(reopened.container->mainContext().meta(u"com.example.a"_qs)->isPinned(), true);
}

void TestPersistenceController::refusedChangeHoldsBackOnlyWhatItTouches_data()
{
    QTest::addColumn<QString>("later");  // what the save after the refused one changes
    QTest::addColumn<bool>("written");   // whether that save writes it
    QTest::newRow("another app") << "other app" << true;
    QTest::newRow("a new group") << "new group" << true;
    QTest::newRow("the refused plan itself") << "plan" << false;
    QTest::newRow("an app the refused save also changed") << "same app" << false;
    QTest::newRow("the refused plan and another app in one save") << "plan and other app" << false;
}

void TestPersistenceController::refusedChangeHoldsBackOnlyWhatItTouches()
{
    // A save the file refuses for good (here a trigger; a damaged page would do the same) is ignored by its caller.
    // It stays pending, and must not take every later save down with it.
    QFETCH(QString, later);
    QFETCH(bool, written);
    TempBase temp;
    auto opened = temp.open();
    StoreContext &context = opened.container->mainContext();
    AppMeta *a = context.fetchOrCreateMeta(u"com.example.a"_qs);
    AppMeta *b = context.fetchOrCreateMeta(u"com.example.b"_qs);
    QVERIFY(context.save() == SaveResult::saved);
    RawDatabase raw(temp.storeFile());
    QVERIFY(raw.exec("CREATE TRIGGER refuse BEFORE INSERT ON QuitPlan BEGIN SELECT RAISE(ABORT, 'no'); END"));

    auto *plan = context.insert(std::make_unique<QuitPlan>(QuitPlanTarget::apps, QString(), QStringList{}, 0,
                                                           QList<int>{1}, QuitPlanBlockMode::none, 0, 0, true));
    a->setIsPinned(true);
    // This save fails on the plan, so the pinned change made along with it is held back too.
    QVERIFY(context.save() == SaveResult::failed);

    // A later value can name two things; plan and other app sets both.
    if (later.contains(u"plan"))
        plan->setQuitMinute(90);
    if (later.contains(u"other app"))
        b->setLaunchCount(3);
    if (later == u"same app")
        a->setLaunchCount(5);
    if (later == u"new group")
        context.insert(std::make_unique<AppGroup>(u"g"_qs, 0, QStringList{}));
    // A save that includes the refused plan, or touches the meta the refused save also changed,
    // fails. One touching neither is written.
    QCOMPARE(context.save(), written ? SaveResult::saved : SaveResult::failed);
    QVERIFY(context.hasChanges()); // the refused plan stays pending either way
    // Neither the plan nor a's pinned flag reached the file, whatever the later save did.
    QCOMPARE(raw.value("SELECT count(*) FROM QuitPlan"), u"0"_qs);
    QCOMPARE(raw.value("SELECT isPinned FROM AppMeta WHERE bundleID = 'com.example.a'"), u"0"_qs);
    const QString launches = raw.value("SELECT launchCount FROM AppMeta WHERE bundleID = 'com.example.b'");
    const QString groups = raw.value("SELECT count(*) FROM AppGroup");
    // When the later save was refused, both values read 0 and join as 00. That means neither b's
    // launch count nor a group was written.
    if (later == u"other app")
        QCOMPARE(launches, u"3"_qs);
    else if (later == u"new group")
        QCOMPARE(groups, u"1"_qs);
    else
        QCOMPARE(launches + groups, u"00"_qs);

    // Once the file takes it, the next save writes whatever is still pending.
    QVERIFY(raw.exec("DROP TRIGGER refuse"));
    // The plan and every change held back with it are written together now.
    QVERIFY(context.save() == SaveResult::saved);
    QVERIFY(!context.hasChanges());
    const QStringList saved = describe(context);
    opened.container.reset();
    QCOMPARE(describe(temp.open().container->mainContext()), saved);
}

void TestPersistenceController::discardAfterAPartlyWrittenSave()
{
    // Going back to the saved state undoes the refused change only: what a later save wrote is the saved state.
    TempBase temp;
    auto opened = temp.open();
    StoreContext &context = opened.container->mainContext();
    AppMeta *a = context.fetchOrCreateMeta(u"com.example.a"_qs);
    QVERIFY(context.save() == SaveResult::saved);
    RawDatabase raw(temp.storeFile());
    QVERIFY(raw.exec("CREATE TRIGGER refuse BEFORE INSERT ON QuitPlan BEGIN SELECT RAISE(ABORT, 'no'); END"));
    context.insert(std::make_unique<QuitPlan>(QuitPlanTarget::apps, QString(), QStringList{}, 0, QList<int>{1},
                                              QuitPlanBlockMode::none, 0, 0, true));
    // The plan is pending and refused from here on.
    QVERIFY(context.save() == SaveResult::failed);
    const auto markBefore = context.mark();
    a->setIsPinned(true);
    // This save writes a's pinned flag while the plan stays pending.
    QVERIFY(context.save() == SaveResult::saved);
    QVERIFY(!context.rollback(markBefore)); // stale: the save wrote something

    // Throws away only the plan. The pinned flag, already written, is now the saved state.
    context.discardPendingChanges();
    QVERIFY(!context.hasChanges());
    QCOMPARE(context.count<QuitPlan>(), 0);
    QCOMPARE(a->isPinned(), true);
    QVERIFY(raw.exec("DROP TRIGGER refuse"));
    QVERIFY(context.save() == SaveResult::saved);
    // With the trigger gone, the save wrote no plan, so the discarded one is gone for good.
    QCOMPARE(raw.value("SELECT count(*) FROM QuitPlan"), u"0"_qs);
    QCOMPARE(raw.value("SELECT isPinned FROM AppMeta"), u"1"_qs);
}

void TestPersistenceController::laterSaveAlsoWritesOlderUnrelatedChanges()
{
    // Three saves pending at once: a plan the file refuses for good, an app's change the file refused only for a
    // while, and a new group. The third save writes its own group and the app's change, and leaves the plan.
    TempBase temp;
    auto opened = temp.open();
    StoreContext &context = opened.container->mainContext();
    AppMeta *b = context.fetchOrCreateMeta(u"com.example.b"_qs);
    QVERIFY(context.save() == SaveResult::saved);
    RawDatabase raw(temp.storeFile());
    QVERIFY(raw.exec("CREATE TRIGGER refuse BEFORE INSERT ON QuitPlan BEGIN SELECT RAISE(ABORT, 'no'); END"));
    // Blocks every update to AppMeta until it is dropped, a refusal that lasts only a while.
    QVERIFY(raw.exec("CREATE TRIGGER refuseForNow BEFORE UPDATE ON AppMeta BEGIN SELECT RAISE(ABORT, 'no'); END"));

    context.insert(std::make_unique<QuitPlan>(QuitPlanTarget::apps, QString(), QStringList{}, 0, QList<int>{1},
                                              QuitPlanBlockMode::none, 0, 0, true));
    QVERIFY(context.save() == SaveResult::failed);
    b->setLaunchCount(7);
    // Fails on the meta update, so the launch count stays pending beside the plan.
    QVERIFY(context.save() == SaveResult::failed);
    QVERIFY(raw.exec("DROP TRIGGER refuseForNow"));
    context.insert(std::make_unique<AppGroup>(u"g"_qs, 0, QStringList{}));
    // This save writes the new group and the older launch count, while the plan is still refused.
    QVERIFY(context.save() == SaveResult::saved);

    QCOMPARE(raw.value("SELECT count(*) FROM AppGroup"), u"1"_qs);
    QCOMPARE(raw.value("SELECT launchCount FROM AppMeta"), u"7"_qs);
    QCOMPARE(raw.value("SELECT count(*) FROM QuitPlan"), u"0"_qs);
    QVERIFY(context.hasChanges());
    QVERIFY(context.save() == SaveResult::failed); // nothing of its own, and the plan is still refused
    QVERIFY(raw.exec("DROP TRIGGER refuse"));
    QVERIFY(context.save() == SaveResult::saved);
    QCOMPARE(raw.value("SELECT count(*) FROM QuitPlan"), u"1"_qs);
}

void TestPersistenceController::waitsForAnotherConnectionsWrite_data()
{
    QTest::addColumn<bool>("whileOpening");
    QTest::newRow("opening the store") << true;
    QTest::newRow("saving") << false;
}

void TestPersistenceController::waitsForAnotherConnectionsWrite()
{
    // Another connection writes for a moment (say, the previous run of the program finishing its last save).
    QFETCH(bool, whileOpening);
    TempBase temp;
    makeStoreWithRows(temp);
    ContainerResult opened;
    if (!whileOpening) {
        opened = temp.open();
        QVERIFY(opened.container);
        opened.container->mainContext().fetchOrCreateMeta(u"com.example.b"_qs);
    }
    RawDatabase raw(temp.storeFile());
    // The raw connection holds the write lock before the store tries to open or to save.
    QVERIFY(raw.exec("BEGIN EXCLUSIVE"));
    // Commits after 50 ms from another thread. The store's open or save has to wait out that lock
    // to succeed.
    std::thread writer([&raw] {
        std::this_thread::sleep_for(50ms);
        std::ignore = raw.exec("COMMIT");
    });
    bool done = false;
    if (whileOpening) {
        opened = temp.open();
        done = bool(opened.container);
    } else {
        done = opened.container->mainContext().save() == SaveResult::saved;
    }
    // Joined before any check, because a joinable std::thread destroyed on an early return would
    // end the program.
    writer.join();
    QVERIFY(done);
    // After the save, the store's new meta sits beside the one from makeStoreWithRows.
    if (!whileOpening)
        QCOMPARE(raw.value("SELECT count(*) FROM AppMeta"), u"2"_qs);
}

void TestPersistenceController::numbersAreNeverReusedAcrossStarts()
{
    TempBase temp;
    {
        auto opened = temp.open();
        StoreContext &context = opened.container->mainContext();
        // Groups take numbers 1, 2 and 3.
        for (const auto &name : {u"1"_qs, u"2"_qs, u"3"_qs})
            context.insert(std::make_unique<AppGroup>(name, 0, QStringList{}));
        // The meta is number 1 of its type.
        AppMeta *meta = context.fetchOrCreateMeta(u"a"_qs);
        QVERIFY(context.save() == SaveResult::saved);
        // Deletes group 3 and meta 1, the highest numbers of their types.
        context.remove(context.fetch<AppGroup>().last());
        context.remove(meta);
        QVERIFY(context.save() == SaveResult::saved);
        // Given out and taken back before any save: still never given again.
        const auto mark = context.mark();
        // The block takes number 1 and is rolled back before any save.
        context.insert(std::make_unique<AdHocBlock>(u"a"_qs, now));
        QVERIFY(context.rollback(mark));
        QVERIFY(context.save() == SaveResult::saved);
    }
    auto reopened = temp.open();
    StoreContext &context = reopened.container->mainContext();
    // Group 4, not 3: the deleted group's number stays used after reopening.
    QCOMPARE(context.insert(std::make_unique<AppGroup>(u"4"_qs, 0, QStringList{}))->storeID().number, 4);
    // Meta 2, though meta 1 was deleted.
    QCOMPARE(context.fetchOrCreateMeta(u"a"_qs)->storeID().number, 2);
    // Block 2: number 1 was given out and rolled back, never saved, yet is not reused.
    QCOMPARE(context.insert(std::make_unique<AdHocBlock>(u"a"_qs, now))->storeID().number, 2);
}

void TestPersistenceController::migration_data()
{
    QTest::addColumn<QString>("record");      // "rule" or "plan"
    QTest::addColumn<int>("kindRaw");
    QTest::addColumn<bool>("groupHasStableID");
    QTest::addColumn<QString>("reference");   // "store text", "stable id", "deleted group", "bundle"
    QTest::addColumn<bool>("rewritten");

    // Raw kind 1 marks a group for a rule but 0 marks a group for a plan. The rows show that the
    // two types number their kinds the other way round.
    QTest::newRow("group rule by store text") << "rule" << 1 << false << "store text" << true;
    QTest::newRow("group rule by store text of a group with a stable id") << "rule" << 1 << true << "store text"
                                                                          << true;
    QTest::newRow("group rule already holding the stable id") << "rule" << 1 << true << "stable id" << false;
    // The store text of a deleted group matches no live group, so the reference is left alone.
    QTest::newRow("group rule naming a deleted group") << "rule" << 1 << false << "deleted group" << false;
    QTest::newRow("group rule naming an app") << "rule" << 1 << false << "bundle" << false;
    QTest::newRow("app rule holding the store text") << "rule" << 0 << false << "store text" << false;
    QTest::newRow("rule of raw kind 7 holding the store text") << "rule" << 7 << false << "store text" << false;
    QTest::newRow("group plan by store text") << "plan" << 0 << false << "store text" << true;
    QTest::newRow("group plan already holding the stable id") << "plan" << 0 << true << "stable id" << false;
    QTest::newRow("group plan naming a deleted group") << "plan" << 0 << true << "deleted group" << false;
    QTest::newRow("app plan holding the store text") << "plan" << 1 << false << "store text" << false;
    QTest::newRow("plan of raw kind 7 holding the store text") << "plan" << 7 << true << "store text" << false;
}

void TestPersistenceController::migration()
{
    QFETCH(QString, record);
    QFETCH(int, kindRaw);
    QFETCH(bool, groupHasStableID);
    QFETCH(QString, reference);
    QFETCH(bool, rewritten);
    auto opened = PersistenceController::makeContainer(true, [] { return now; });
    StoreContext &context = opened.container->mainContext();
    AppGroup *group = context.insert(std::make_unique<AppGroup>(u"g"_qs, 0, QStringList{}));
    if (!groupHasStableID)
        group->setStableID(std::nullopt);
    // A second group, deleted before the save, supplies a store text that no live group holds.
    AppGroup *deleted = context.insert(std::make_unique<AppGroup>(u"deleted"_qs, 1, QStringList{}));
    deleted->setStableID(std::nullopt);
    const QString deletedText = deleted->storeID().text();
    context.remove(deleted);
    const QString stableBefore = group->stableID().value_or(QString());

    // The reference each row puts in the record.
    const QString target = reference == u"store text"      ? group->storeID().text()
                           : reference == u"stable id"     ? stableBefore
                           : reference == u"deleted group" ? deletedText
                                                           : u"com.example.a"_qs;
    RestrictionRule *rule = nullptr;
    QuitPlan *plan = nullptr;
    if (record == u"rule") {
        rule = context.insert(std::make_unique<RestrictionRule>(RestrictionTarget::app, target, 0, 60, QList<int>{1},
                                                                true, std::nullopt));
        // The rule is built as app and then given the row's raw kind, so every kind, 7 included,
        // is tried.
        rule->setTargetKindRaw(kindRaw);
    } else {
        plan = context.insert(std::make_unique<QuitPlan>(QuitPlanTarget::group, target, QStringList{}, 0,
                                                         QList<int>{1}, QuitPlanBlockMode::none, 0, 0, true));
        plan->setTargetKindRaw(kindRaw);
    }
    QVERIFY(context.save() == SaveResult::saved);
    context.fetchOrCreateMeta(u"unrelated"_qs); // pending: written only if the migration saves

    PersistenceController::migrateGroupReferencesToStableID(context);

    // The migration always leaves the group with a stable id, keeping one it already had.
    QVERIFY(group->stableID());
    if (groupHasStableID)
        QCOMPARE(*group->stableID(), stableBefore);
    const QString after = rule ? rule->targetID() : plan->groupID();
    QCOMPARE(after, rewritten ? *group->stableID() : target);
    const bool changed = !groupHasStableID || rewritten;
    // Changes stay pending only when the migration had nothing to do. A run that changed something
    // saves, writing the unrelated meta too.
    QCOMPARE(context.hasChanges(), !changed);
    // The deleted group's object stays reachable and reports itself deleted.
    QVERIFY(deleted->isDeleted());

    // Run again: nothing left to do, nothing saved.
    const QString stableAfter = *group->stableID();
    PersistenceController::migrateGroupReferencesToStableID(context);
    QCOMPARE(*group->stableID(), stableAfter);
    QCOMPARE(rule ? rule->targetID() : plan->groupID(), after);
}

void TestPersistenceController::migrationAcrossStarts()
{
    TempBase temp;
    QString storeText;
    {
        auto opened = temp.open();
        StoreContext &context = opened.container->mainContext();
        AppGroup *group = context.insert(std::make_unique<AppGroup>(u"g"_qs, 0, QStringList{}));
        group->setStableID(std::nullopt);
        // With no stable id, refID is the store text, and the rule names the group by it.
        storeText = group->refID();
        context.insert(std::make_unique<RestrictionRule>(RestrictionTarget::group, storeText, 0, 60, QList<int>{1},
                                                         true, std::nullopt));
        QVERIFY(context.save() == SaveResult::saved);
    }

    // A start whose save fails: the work is lost and done again next time.
    {
        RawDatabase raw(temp.storeFile());
        // Aborts the update the migration makes to the group.
        QVERIFY(raw.exec("CREATE TRIGGER refuse BEFORE UPDATE ON AppGroup BEGIN SELECT RAISE(ABORT, 'no'); END"));
        auto opened = temp.open();
        StoreContext &context = opened.container->mainContext();
        PersistenceController::migrateGroupReferencesToStableID(context);
        // The migration's save failed, so its changes stay pending and are lost when this
        // container closes.
        QVERIFY(context.hasChanges());
        QVERIFY(context.fetch<AppGroup>().first()->stableID()); // in memory it is done
        QVERIFY(raw.exec("DROP TRIGGER refuse"));
    }
    QString stableID;
    {
        auto opened = temp.open();
        StoreContext &context = opened.container->mainContext();
        // The failed run left the file as it was.
        QCOMPARE(context.fetch<AppGroup>().first()->stableID(), std::nullopt);
        PersistenceController::migrateGroupReferencesToStableID(context);
        // This run saved, so nothing is pending.
        QVERIFY(!context.hasChanges());
        stableID = context.fetch<AppGroup>().first()->stableID().value_or(QString());
        QCOMPARE(context.fetch<RestrictionRule>().first()->targetID(), stableID);
    }
    {
        auto opened = temp.open();
        StoreContext &context = opened.container->mainContext();
        QCOMPARE(context.fetch<AppGroup>().first()->stableID(), std::optional(stableID));
        // The migration leaves the group's store number unchanged.
        QCOMPARE(context.fetch<AppGroup>().first()->storeID().text(), storeText);
        QCOMPARE(context.fetch<RestrictionRule>().first()->targetID(), stableID);
        context.fetchOrCreateMeta(u"unrelated"_qs);
        PersistenceController::migrateGroupReferencesToStableID(context);
        QVERIFY(context.hasChanges()); // nothing to migrate: nothing saved
    }
    auto opened = temp.open();
    // The unrelated meta of the last start was never saved, so no meta is in the file.
    QCOMPARE(opened.container->mainContext().count<AppMeta>(), 0);
}

void TestPersistenceController::storeOfVersion1()
{
    // Made by the first version of the store; it must open, unchanged in meaning, in every later one.
    TempBase temp;
    QVERIFY(QDir(temp.path()).mkpath(u"Tarnwick"_qs));
    QVERIFY(QFile::copy(QStringLiteral(TARNWICK_TEST_DATA_DIR "/store-1.0.0.store"), temp.storeFile()));
    // Made owner read-write because a store it cannot write to is refused, as
    // readOnlyFileIsRefused shows.
    QVERIFY(QFile::setPermissions(temp.storeFile(), QFile::ReadOwner | QFile::WriteOwner));
    auto opened = temp.open();
    QVERIFY(opened.container);
    StoreContext &context = opened.container->mainContext();
    // The stable id that group p1 already has in the file, which rule p1 uses to name it.
    const QString work = u"0F8FAD5B-D9CB-469F-A165-70867728950E"_qs;
    // Every record of the old file, in describe's order. Raw kinds 7 and 9, duplicate weekdays and
    // a plan naming a group by store text are all read as stored.
    const QStringList expected{
        u"x-tarnwick://AppMeta/p1 | com.example.editor | true | 12 | 1772452800123456 | 1767225600500000 | none | 3 "
        "| false | \"编辑器\""_qs,
        u"x-tarnwick://AppMeta/p2 | com.example.old | false | 0 | none | 1700000000000001 | 1769904000750000 | none "
        "| none | none"_qs,
        u"x-tarnwick://AppGroup/p1 | 工作 | 0 | [com.example.editor,com.example.b,com.example.editor] | \""_qs + work
            + u"\" | "_qs + work,
        u"x-tarnwick://AppGroup/p2 | Legacy | 1 | [] | none | x-tarnwick://AppGroup/p2"_qs,
        u"x-tarnwick://RestrictionRule/p1 | 1 | "_qs + work + u" | 1320 | 420 | [2,3,4,5,6] | true | 1772460000500000 "
                                                              "| none"_qs,
        u"x-tarnwick://RestrictionRule/p2 | 7 | com.example.old | 60 | 120 | [] | false | none | 1772409600000000"_qs,
        u"x-tarnwick://QuitPlan/p1 | 0 | x-tarnwick://AppGroup/p2 | [] | 1380 | [1,7,7] | 1 | 30 | 0 | true | none"_qs,
        u"x-tarnwick://QuitPlan/p2 | 1 |  | [com.example.b,com.example.a] | 600 | [3] | 9 | 0 | 720 | false | none"_qs,
        u"x-tarnwick://AdHocBlock/p1 | com.example.editor | 1772456400250000"_qs,
    };
    QCOMPARE(describe(context), expected);

    // The start-up migration gives the old group its identifier and points the plan at it.
    PersistenceController::migrateGroupReferencesToStableID(context);
    // Group number 2 is the Legacy group, which has no stable id in the file.
    const AppGroup *legacy = context.record<AppGroup>(StoreID{RecordType::appGroup, 2});
    QVERIFY(legacy && legacy->stableID());
    QCOMPARE(context.fetch<QuitPlan>().first()->groupID(), *legacy->stableID());
    QCOMPARE(context.fetch<RestrictionRule>().first()->targetID(), work);
    // Numbers deleted or taken back in the old file are not given again.
    QCOMPARE(context.fetchOrCreateMeta(u"com.example.new"_qs)->storeID().number, 4);
    QCOMPARE(context.insert(std::make_unique<AppGroup>(u"new"_qs, 2, QStringList{}))->storeID().number, 4);
    QVERIFY(context.save() == SaveResult::saved);
}

QTEST_GUILESS_MAIN(TestPersistenceController)
#include "tst_persistencecontroller.moc"
