/*
 * Exercises the focus-session store against real files in temporary folders: writing and reading
 * the compact JSON list, keeping only sessions whose deadline lies ahead, and editing by append,
 * replace and remove. Most cases plant a file by hand with writeFile and json, then call
 * activeSessions or load and check both the returned list and the bytes left on disk. Damage is
 * handled at two levels: an entry that cannot be read is left out of the result, while an
 * unreadable whole file, a pipe, a folder or an oversized file is moved to a ".corrupt" name (or
 * the next free "-2" name) before the empty list is written in its place. Every case shares the
 * fixed moment now and the three fixed sessions, so all deadlines are measured against one clock.
 */
#include "focussessionstore.h"

#include "datalocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Fixed reference moment at midday, so every deadline below is an offset from one known instant
// rather than from the system clock.
const Instant now = Instant{std::chrono::sys_days{std::chrono::year{2026} / 3 / 2}} + 12h;

// Builds a session with the given UUID and deadline and a fixed bundle and app name; blockMinutes
// stays unset unless passed, which decides whether that key is written at all (see fileFormat).
FocusSession session(const char *uuid, Instant deadline, std::optional<int> blockMinutes = std::nullopt)
{
    FocusSession s;
    s.id = QUuid::fromString(QLatin1StringView(uuid));
    s.bundleID = u"org.editor"_qs;
    s.appName = u"编辑器"_qs;
    s.deadline = deadline;
    s.blockMinutes = blockMinutes;
    return s;
}

// first has 30 block minutes, second has none and third has zero, so an explicit zero can be told
// apart from an absent value.
const FocusSession first = session("11111111-1111-4111-8111-111111111111", now + 10min, 30);
const FocusSession second = session("22222222-2222-4222-8222-222222222222", now + 20min);
const FocusSession third = session("33333333-3333-4333-8333-333333333333", now + 30min, 0);

// Returns a marker text instead of empty bytes when the file cannot be opened, so a missing file
// fails comparisons against "[]" or an empty file rather than matching them.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return f.readAll();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // Parent folders are made first so a file can be planted before the store has created its
    // directory; a mkpath failure is not checked here and shows up as open failing.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray json(const QJsonArray &array)
{
    // Compact form, the same shape the store itself writes.
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

} // namespace

class TestFocusSessionStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaultFolderIsTheDataFolderAndIsNotCreatedUpFront();
    void fileFormat();
    void activeSessionsKeepOnlyDeadlinesAhead_data();
    void activeSessionsKeepOnlyDeadlinesAhead();
    void damagedEntryLosesOnlyItself_data();
    void damagedEntryLosesOnlyItself();
    void unreadableFileIsKeptAsideBeforeTheNextWrite_data();
    void unreadableFileIsKeptAsideBeforeTheNextWrite();
    void whatIsNoFileIsKeptAside_data();
    void whatIsNoFileIsKeptAside();
    void appendReplaceRemoveKeepOrderAndExpiredEntries();
    void failedWriteLeavesThePreviousFile();
    void badByteInOneNoteCostsNothingElse();
    void unreadableEntriesAndUnknownKeysSurviveEveryWrite();
    void linkedFileLeftoversAndEarlierCopies();
};

void TestFocusSessionStore::defaultFolderIsTheDataFolderAndIsNotCreatedUpFront()
{
    FocusSessionStore store;
    QCOMPARE(store.directory(), DataLocation::dataFolder());
    QCOMPARE(store.filePath(), DataLocation::dataFolder() + u"/sessions.json"_qs);
    // load on a missing file returns the empty list without creating the folder; the first check
    // assumes the test environment has no data folder yet.
    QVERIFY(!QDir(store.directory()).exists());
    QCOMPARE(store.load(), QList<FocusSession>{});
    QVERIFY(!QDir(store.directory()).exists());
}

void TestFocusSessionStore::fileFormat()
{
    QTemporaryDir dir;
    // The nested path does not exist yet, so saveAll has to create every missing folder on the
    // way.
    FocusSessionStore store(dir.path() + u"/nested/Tarnwick"_qs);
    FocusSession noted = first;
    noted.taskNote = u"写完第三章"_qs;
    // Ninety seconds and 250 ms past the epoch the format counts from, which must come out as the
    // fractional number 90.25.
    noted.deadline = Instant{std::chrono::sys_days{std::chrono::year{2001} / 1 / 1}} + 90s + 250ms;
    QCOMPARE(store.saveAll({noted, second}), FocusSessionStore::WriteResult::written);

    const QByteArray bytes = readAll(store.filePath());
    QVERIFY(!bytes.contains('\n')); // compact
    const auto array = QJsonDocument::fromJson(bytes).array();
    QCOMPARE(array.size(), 2);
    const auto a = array.at(0).toObject();
    QCOMPARE(a.value(u"id"_qs).toString(), u"11111111-1111-4111-8111-111111111111"_qs);
    QCOMPARE(a.value(u"taskNote"_qs).toString(), u"写完第三章"_qs);
    QCOMPARE(a.value(u"deadline"_qs).toDouble(), 90.25); // seconds since 2001-01-01 UTC
    QCOMPARE(a.value(u"blockMinutes"_qs).toInt(), 30);
    const auto b = array.at(1).toObject();
    // Optional fields that are unset are left out of the object entirely instead of being written
    // as null.
    QVERIFY(!b.contains(u"taskNote"_qs));
    QVERIFY(!b.contains(u"blockMinutes"_qs));
    // The round trip keeps the non-ASCII note and the sub-second part of the deadline.
    QCOMPARE(store.load(), (QList<FocusSession>{noted, second}));
}

void TestFocusSessionStore::activeSessionsKeepOnlyDeadlinesAhead_data()
{
    QTest::addColumn<QList<FocusSession>>("stored");
    QTest::addColumn<QList<FocusSession>>("kept");
    const FocusSession atNow = session("44444444-4444-4444-8444-444444444444", now);
    const FocusSession past = session("55555555-5555-4555-8555-555555555555", now - 1h);
    const FocusSession justAhead = session("66666666-6666-4666-8666-666666666666", now + 1us);
    QTest::newRow("one expired, one running") << QList<FocusSession>{past, first} << QList<FocusSession>{first};
    // A deadline equal to now is dropped, so only deadlines strictly after now are kept, while now
    // + 1us survives.
    QTest::newRow("a deadline of exactly now has passed") << QList<FocusSession>{atNow} << QList<FocusSession>{};
    QTest::newRow("a microsecond ahead is kept") << QList<FocusSession>{justAhead}
                                                 << QList<FocusSession>{justAhead};
    QTest::newRow("order is kept") << QList<FocusSession>{third, past, first}
                                   << QList<FocusSession>{third, first};
    QTest::newRow("no file yet") << QList<FocusSession>{} << QList<FocusSession>{};
}

void TestFocusSessionStore::activeSessionsKeepOnlyDeadlinesAhead()
{
    QFETCH(QList<FocusSession>, stored);
    QFETCH(QList<FocusSession>, kept);
    QTemporaryDir dir;
    FocusSessionStore store(dir.path());
    // The "no file yet" row skips saving, so activeSessions runs with no file present.
    if (!stored.isEmpty())
        QCOMPARE(store.saveAll(stored), FocusSessionStore::WriteResult::written);

    QCOMPARE(store.activeSessions(now), kept);
    QCOMPARE(store.load(), kept); // rewritten with exactly the kept ones
    // Dropping expired sessions is not damage, so no copy is set aside.
    QVERIFY(!QFile::exists(store.filePath() + u".corrupt"_qs));
}

void TestFocusSessionStore::damagedEntryLosesOnlyItself_data()
{
    QTest::addColumn<QJsonValue>("damaged");
    // Starts from second's valid JSON and either removes the key (when given Undefined) or
    // overwrites it, so each row differs from a readable entry in exactly one field.
    auto broken = [](const char *key, const QJsonValue &value) {
        QJsonObject o = second.toJson();
        if (value.isUndefined())
            o.remove(QLatin1StringView(key));
        else
            o.insert(QLatin1StringView(key), value);
        return QJsonValue(o);
    };
    QTest::newRow("no id") << broken("id", QJsonValue::Undefined);
    QTest::newRow("id that is no UUID") << broken("id", u"not-a-uuid"_qs);
    QTest::newRow("deadline as text") << broken("deadline", u"2026-03-02"_qs);
    QTest::newRow("no app name") << broken("appName", QJsonValue::Undefined);
    // blockMinutes must be a whole number; 2.5 makes the whole entry unreadable.
    QTest::newRow("block minutes with a fraction") << broken("blockMinutes", 2.5);
    QTest::newRow("a number instead of an object") << QJsonValue(42);
    QTest::newRow("null") << QJsonValue(QJsonValue::Null);
}

void TestFocusSessionStore::damagedEntryLosesOnlyItself()
{
    QFETCH(QJsonValue, damaged);
    QTemporaryDir dir;
    FocusSessionStore store(dir.path());
    // third written with a lowercase id and an extra key must still read back equal to third.
    QJsonObject lowerCase = third.toJson();
    lowerCase.insert(u"id"_qs, FocusSession::uuidText(third.id).toLower()); // read in either case
    lowerCase.insert(u"futureKey"_qs, true);                              // unknown keys are ignored
    // The damaged entry sits between two good ones, showing that it does not cut off later entries
    // and that the survivors keep their order.
    QVERIFY(writeFile(store.filePath(), json({first.toJson(), damaged, lowerCase})));

    QCOMPARE(store.activeSessions(now), (QList<FocusSession>{first, third}));
    QCOMPARE(store.load(), (QList<FocusSession>{first, third}));
    // One bad entry does not make the file unreadable, so nothing is moved aside.
    QVERIFY(!QFile::exists(store.filePath() + u".corrupt"_qs));
}

void TestFocusSessionStore::unreadableFileIsKeptAsideBeforeTheNextWrite_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not JSON") << QByteArray("[{\"id\": \"1111");
    QTest::newRow("an object, not a list") << QByteArray("{\"sessions\":[]}");
    // An empty file counts as unreadable, not as an empty list.
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe", 3);
}

void TestFocusSessionStore::unreadableFileIsKeptAsideBeforeTheNextWrite()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    FocusSessionStore store(dir.path());
    QVERIFY(writeFile(store.filePath(), bytes));

    QCOMPARE(store.activeSessions(now), QList<FocusSession>{});
    // The original bytes are copied aside unchanged and the file itself is rewritten as the empty
    // list.
    QCOMPARE(readAll(store.filePath()), QByteArray("[]"));
    QCOMPARE(readAll(store.filePath() + u".corrupt"_qs), bytes);

    // Kept aside once: later writes go to the new file and leave the kept copy alone.
    store.append(first);
    QCOMPARE(store.load(), QList<FocusSession>{first});
    QCOMPARE(readAll(store.filePath() + u".corrupt"_qs), bytes);
}

void TestFocusSessionStore::whatIsNoFileIsKeptAside_data()
{
    // A named pipe would hang the start, a device or a huge file eat memory without end: none is read, and each
    // goes aside as a damaged file does before the load writes the empty list in its place.
    QTest::addColumn<QString>("what");
    QTest::newRow("a named pipe") << u"pipe"_qs;
    QTest::newRow("a link to a named pipe") << u"link to pipe"_qs;
    QTest::newRow("a folder") << u"folder"_qs;
    QTest::newRow("a file past the bound") << u"huge"_qs;
}

// Builds each kind of non-file at the sessions path, then checks that the very same filesystem
// object was renamed to ".corrupt" and a regular file holding "[]" took its place.
void TestFocusSessionStore::whatIsNoFileIsKeptAside()
{
    QFETCH(QString, what);
    QTemporaryDir dir;
    FocusSessionStore store(dir.path());
    const QString path = store.filePath();
    const QString pipe = dir.filePath(u"pipe"_qs);
    if (what == u"pipe") {
        // The pipe is made at the sessions path itself, readable and writable by the owner only.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (what == u"link to pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // The relative target is resolved against the link's own folder, so the link points at the
        // pipe in dir.
        QVERIFY(QFile::link(u"pipe"_qs, path));
    } else if (what == u"folder") {
        QVERIFY(QDir().mkpath(path));
    } else {
        QVERIFY(writeFile(path, json({first.toJson()})));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.resize(FocusSessionStore::maxFileSize + 1)); // sparse: costs no disk
    }
    struct stat before{};
    // lstat records the object at the path itself, which is the link rather than the pipe in the
    // link case.
    QCOMPARE(::lstat(QFile::encodeName(path).constData(), &before), 0);

    QCOMPARE(store.activeSessions(now), QList<FocusSession>{});
    // Unlike a link to a regular file (see linkedFileLeftoversAndEarlierCopies), a link to a pipe
    // is replaced by a real file instead of being written through.
    QVERIFY(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
    QCOMPARE(readAll(path), QByteArray("[]"));
    struct stat aside{};
    QCOMPARE(::lstat(QFile::encodeName(path + u".corrupt"_qs).constData(), &aside), 0);
    QCOMPARE(aside.st_mode & S_IFMT, before.st_mode & S_IFMT);
    // Matching file type and inode show the original object was renamed aside, not copied or
    // opened.
    QCOMPARE(aside.st_ino, before.st_ino);
    if (what == u"link to pipe")
        QVERIFY(!QFileInfo(pipe).isFile() && QFileInfo::exists(pipe));
    store.append(second);
    QCOMPARE(store.load(), QList<FocusSession>{second});
}

void TestFocusSessionStore::appendReplaceRemoveKeepOrderAndExpiredEntries()
{
    QTemporaryDir dir;
    FocusSessionStore store(dir.path());
    const FocusSession expired = session("77777777-7777-4777-8777-777777777777", now - 1h);
    // Appending does not filter, so the expired session stays in the file; only activeSessions
    // drops expired ones.
    store.append(expired);
    store.append(first);
    store.append(second);
    QCOMPARE(store.load(), (QList<FocusSession>{expired, first, second}));

    FocusSession resumed = first;
    resumed.deadline = now + 2h;
    // replace finds the session by id and keeps its place in the list.
    store.replace(resumed);
    QCOMPARE(store.load(), (QList<FocusSession>{expired, resumed, second}));

    store.remove(second.id);
    store.remove(QUuid::createUuid()); // unknown: nothing changes
    QCOMPARE(store.load(), (QList<FocusSession>{expired, resumed}));

    // A folder in the file's place cannot be read; it is moved aside whole before the next write.
    QTemporaryDir other;
    FocusSessionStore blocked(other.path());
    // The folder has content, so moving it aside must take the whole tree.
    QVERIFY(QDir().mkpath(blocked.filePath() + u"/inner"_qs));
    QCOMPARE(blocked.load(), QList<FocusSession>{});
    blocked.append(first);
    QCOMPARE(blocked.load(), QList<FocusSession>{first});
    QVERIFY(QDir(blocked.filePath() + u".corrupt/inner"_qs).exists());
}

void TestFocusSessionStore::failedWriteLeavesThePreviousFile()
{
    QTemporaryDir dir;
    // A folder that can never be made: its parent is a regular file (tests run as root, so no permission tricks).
    QVERIFY(writeFile(dir.path() + u"/plain"_qs, "x"));
    // The folder can never be made because its parent path is a regular file, so every write here
    // fails.
    FocusSessionStore unwritable(dir.path() + u"/plain/Tarnwick"_qs);
    QCOMPARE(unwritable.saveAll({first}), FocusSessionStore::WriteResult::failed);
    unwritable.append(first); // ignored, and nothing breaks
    // load under such a path simply yields the empty list.
    QCOMPARE(unwritable.load(), QList<FocusSession>{});

    // An unreadable file whose first aside name is taken (here by a folder) goes to the next one; what holds the
    // name stays as it is.
    FocusSessionStore store(dir.path());
    QVERIFY(writeFile(store.filePath(), "{broken"));
    // ".corrupt" is taken by a folder that has a child, so that name cannot be reused by a rename.
    QVERIFY(QDir().mkpath(store.filePath() + u".corrupt/taken"_qs));
    QCOMPARE(store.activeSessions(now), QList<FocusSession>{});
    QCOMPARE(store.saveAll({first}), FocusSessionStore::WriteResult::written);
    // With ".corrupt" taken, the damaged bytes go to ".corrupt-2".
    QCOMPARE(readAll(store.filePath() + u".corrupt-2"_qs), QByteArray("{broken"));
    QVERIFY(QDir(store.filePath() + u".corrupt/taken"_qs).exists());
}

void TestFocusSessionStore::badByteInOneNoteCostsNothingElse()
{
    QTemporaryDir dir;
    FocusSessionStore store(dir.path());
    FocusSession noted = first;
    noted.taskNote = u"写完@章"_qs;
    QByteArray bytes = json({noted.toJson(), second.toJson(), third.toJson()});
    bytes.replace("@", "\xff"); // one byte that is no UTF-8, inside the first session's note
    QVERIFY(writeFile(store.filePath(), bytes));

    // The test expects the bad byte to be read as U+FFFD while the rest of that note and the other
    // two sessions keep their values.
    noted.taskNote = u"写完\uFFFD章"_qs;
    QCOMPARE(store.activeSessions(now), (QList<FocusSession>{noted, second, third}));
    QCOMPARE(store.load(), (QList<FocusSession>{noted, second, third}));
    QVERIFY(!QFile::exists(store.filePath() + u".corrupt"_qs));
}

void TestFocusSessionStore::unreadableEntriesAndUnknownKeysSurviveEveryWrite()
{
    // As a newer version might write the file: a key this version does not know, and entries it cannot read.
    QTemporaryDir dir;
    FocusSessionStore store(dir.path());
    QJsonObject firstPlus = first.toJson();
    firstPlus.insert(u"pauseHistory"_qs, QJsonArray{QJsonObject{{u"at"_qs, 1.5}}});
    firstPlus.insert(u"taskNote"_qs, u"旧的"_qs);
    QJsonObject unreadable = second.toJson();
    // The id is well formed, but the deadline given as an object makes this entry unreadable.
    unreadable.insert(u"id"_qs, u"33333333-aaaa-4aaa-8aaa-333333333333"_qs);
    unreadable.insert(u"deadline"_qs, QJsonObject{{u"seconds"_qs, 1e9}, {u"zone"_qs, u"UTC"_qs}});
    const QJsonValue notAnObject(u"a session of a kind yet to come"_qs);
    // An expired entry that also carries an unknown key; it is the only one activeSessions removes
    // from the file.
    QJsonObject expired = session("55555555-5555-4555-8555-555555555555", now - 1h).toJson();
    expired.insert(u"pauseHistory"_qs, QJsonArray{});
    QVERIFY(writeFile(store.filePath(), json({firstPlus, unreadable, expired, notAnObject, second.toJson()})));

    FocusSession firstRead = first;
    firstRead.taskNote = u"旧的"_qs;
    QCOMPARE(store.activeSessions(now), (QList<FocusSession>{firstRead, second}));
    // After filtering, the file still holds the unknown key, the unreadable entry and the
    // non-object value, all in their original order.
    QCOMPARE(QJsonDocument::fromJson(readAll(store.filePath())).array(),
             (QJsonArray{firstPlus, unreadable, notAnObject, second.toJson()}));

    // Replacing a session writes our keys (an optional one now absent goes) and keeps the unknown one.
    FocusSession resumed = first;
    resumed.deadline = now + 3h;
    store.replace(resumed);
    store.append(third);
    store.remove(second.id);
    QJsonObject resumedPlus = resumed.toJson();
    // The expected object is the store's own keys for resumed plus the carried-over unknown key;
    // the old taskNote is gone because resumed has none.
    resumedPlus.insert(u"pauseHistory"_qs, firstPlus.value(u"pauseHistory"_qs));
    QCOMPARE(QJsonDocument::fromJson(readAll(store.filePath())).array(),
             (QJsonArray{resumedPlus, unreadable, notAnObject, third.toJson()}));
    QCOMPARE(store.load(), (QList<FocusSession>{resumed, third}));
}

void TestFocusSessionStore::linkedFileLeftoversAndEarlierCopies()
{
    // The sessions file is a link into another folder, damaged for the second time, with a temporary file that a
    // killed write left beside it.
    QTemporaryDir dir;
    FocusSessionStore store(dir.filePath(u"data/Tarnwick"_qs));
    QVERIFY(QDir(dir.path()).mkpath(u"data/Tarnwick"_qs));
    QVERIFY(writeFile(dir.filePath(u"elsewhere/sessions.json"_qs), "[{\"id\""));
    QVERIFY(writeFile(dir.filePath(u"elsewhere/sessions.json.corrupt"_qs), "first damage"));
    QVERIFY(writeFile(dir.filePath(u"elsewhere/.sessions.json.Ab12Cd"_qs), "[]"));
    QVERIFY(writeFile(dir.filePath(u"data/Tarnwick/.sessions.json.Ef34Gh"_qs), "[]"));
    // Resolved from data/Tarnwick, the relative target reaches elsewhere/sessions.json.
    QVERIFY(QFile::link(u"../../elsewhere/sessions.json"_qs, store.filePath()));

    QCOMPARE(store.activeSessions(now), QList<FocusSession>{});
    store.append(first);
    // The link itself is kept, and the new contents are written into the folder it points to.
    QVERIFY(QFileInfo(store.filePath()).isSymLink());
    // A second store on the target folder reads back what was written through the link.
    QCOMPARE(FocusSessionStore(dir.filePath(u"elsewhere"_qs)).load(), QList<FocusSession>{first});
    QCOMPARE(readAll(dir.filePath(u"elsewhere/sessions.json.corrupt"_qs)), QByteArray("first damage"));
    // ".corrupt" already holds the earlier damage, so this damage goes to the next free name,
    // "-2", and the earlier copy stays unchanged.
    QCOMPARE(readAll(dir.filePath(u"elsewhere/sessions.json.corrupt-2"_qs)), QByteArray("[{\"id\""));
    QVERIFY(!QFile::exists(dir.filePath(u"elsewhere/.sessions.json.Ab12Cd"_qs)));
    // The dot-prefixed temporary leftover beside the link is removed as well, leaving only the
    // link in the store's folder.
    QCOMPARE(QDir(store.directory()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"sessions.json"_qs});
}

QTEST_GUILESS_MAIN(TestFocusSessionStore)
#include "tst_focussessionstore.moc"
