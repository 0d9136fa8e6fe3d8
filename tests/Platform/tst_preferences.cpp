/*
 * Tests two Preferences back ends: MemoryPreferences for typed reads of stored JSON values and for
 * change notices, and JsonFilePreferences for keeping values in a JSON file that each change
 * rewrites and a new instance reads back. A value of the wrong type reads as absent rather than
 * being converted. Content that cannot be read, whether damaged JSON, a pipe, a folder or an
 * oversized file, is moved aside under a ".corrupt" name before the next write, and a failed write
 * leaves the old file in place while keeping the value in memory. Each file test works in its own
 * temporary folder.
 */
#include "fake/memorypreferences.h"
#include "jsonfilepreferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

class TestPreferences : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void wrongTypesReadAsAbsent_data();
    void wrongTypesReadAsAbsent();
    void numberMapSkipsNonNumbers();
    void changesAreSignalledOnce();
    void fileRoundTripKeepsTypes();
    void defaultFileLivesInTheConfigFolder();
    void unreadableFileIsKeptAside();
    void whatIsNoFileIsKeptAside_data();
    void whatIsNoFileIsKeptAside();
    void failedWriteLeavesTheOldFile();
    void badBytesCostOnlyTheirTextAndUnknownKeysStay();
    void linkedFileLeftoversAndEarlierCopies();
};

void TestPreferences::wrongTypesReadAsAbsent_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<bool>("isBool");
    QTest::addColumn<bool>("isInteger");
    QTest::addColumn<bool>("isDouble");
    QTest::addColumn<bool>("isString");
    QTest::addColumn<bool>("isStringList");
    QTest::newRow("a Boolean") << QJsonValue(true) << true << false << false << false << false;
    QTest::newRow("the text true") << QJsonValue(u"true"_qs) << false << false << false << true << false;
    // A whole number reads both as an integer and as a double, while 7.5 reads only as a double.
    QTest::newRow("the number 1") << QJsonValue(1) << false << true << true << false << false;
    QTest::newRow("a fraction") << QJsonValue(7.5) << false << false << true << false << false;
    QTest::newRow("a list of texts") << QJsonValue(QJsonArray{u"a"_qs, u"b"_qs}) << false << false << false << false
                                     << true;
    // One non-text element makes the whole list absent rather than a shorter list.
    QTest::newRow("a list with a number") << QJsonValue(QJsonArray{u"a"_qs, 2}) << false << false << false << false
                                          << false;
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false << false << false << false << false;
}

void TestPreferences::wrongTypesReadAsAbsent()
{
    QFETCH(QJsonValue, stored);
    MemoryPreferences prefs;
    // setValue stores raw JSON, so each typed getter below is checked against the same stored
    // value.
    prefs.setValue(u"k"_qs, stored);
    QFETCH(bool, isBool);
    QFETCH(bool, isInteger);
    QFETCH(bool, isDouble);
    QFETCH(bool, isString);
    QFETCH(bool, isStringList);
    QCOMPARE(prefs.boolValue(u"k"_qs).has_value(), isBool);
    QCOMPARE(prefs.integerValue(u"k"_qs).has_value(), isInteger);
    QCOMPARE(prefs.doubleValue(u"k"_qs).has_value(), isDouble);
    QCOMPARE(prefs.stringValue(u"k"_qs).has_value(), isString);
    QCOMPARE(prefs.stringList(u"k"_qs).has_value(), isStringList);
    QVERIFY(!prefs.boolValue(u"missing"_qs));
}

void TestPreferences::numberMapSkipsNonNumbers()
{
    MemoryPreferences prefs;
    // Only numeric members survive: a = 1.5 is kept, while the text and the null are skipped,
    // leaving one entry.
    prefs.setValue(u"m"_qs, QJsonObject{{u"a"_qs, 1.5}, {u"b"_qs, u"soon"_qs}, {u"c"_qs, QJsonValue::Null}});
    const auto map = prefs.numberMap(u"m"_qs);
    QVERIFY(map);
    QCOMPARE(map->size(), 1);
    QCOMPARE(map->value(u"a"_qs), 1.5);
    prefs.setString(u"m"_qs, u"not a map"_qs);
    // A value that is not an object gives no map at all, not an empty one.
    QVERIFY(!prefs.numberMap(u"m"_qs));
}

void TestPreferences::changesAreSignalledOnce()
{
    MemoryPreferences prefs;
    QStringList changed;
    connect(&prefs, &Preferences::valueChanged, this, [&](const QString &k) { changed.append(k); });
    prefs.setBool(u"hideAfterLaunch"_qs, true);
    prefs.setBool(u"hideAfterLaunch"_qs, true); // no change, no notice
    prefs.remove(u"hideAfterLaunch"_qs);
    // Removing a key that is already gone gives no notice, so there are two notices and two writes
    // in all: the first set and the first remove.
    prefs.remove(u"hideAfterLaunch"_qs);
    QCOMPARE(changed, (QStringList{u"hideAfterLaunch"_qs, u"hideAfterLaunch"_qs}));
    QCOMPARE(prefs.writeCount(), 2);
}

void TestPreferences::fileRoundTripKeepsTypes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"nested/defaults.json"_qs);
    {
        JsonFilePreferences prefs(path);
        prefs.setBool(u"b"_qs, false);
        prefs.setInteger(u"i"_qs, 12);
        prefs.setDouble(u"d"_qs, 1.25);
        prefs.setString(u"s"_qs, u"专注"_qs);
        // The list keeps its order and its duplicate "x".
        prefs.setStringList(u"l"_qs, {u"x"_qs, u"y"_qs, u"x"_qs});
        prefs.setNumberMap(u"m"_qs, {{u"com.a"_qs, 1772452800.5}});
        QVERIFY(prefs.lastWriteSucceeded());
    }
    JsonFilePreferences again(path);
    QCOMPARE(again.boolValue(u"b"_qs), std::optional<bool>(false));
    QCOMPARE(again.integerValue(u"i"_qs), std::optional<qint64>(12));
    QCOMPARE(again.doubleValue(u"d"_qs), std::optional<double>(1.25));
    QCOMPARE(again.stringValue(u"s"_qs), std::optional<QString>(u"专注"_qs));
    QCOMPARE(again.stringList(u"l"_qs), std::optional<QStringList>({u"x"_qs, u"y"_qs, u"x"_qs}));
    QCOMPARE(again.numberMap(u"m"_qs)->value(u"com.a"_qs), 1772452800.5);
    // A string stored under "s" reads as no bool.
    QVERIFY(!again.boolValue(u"s"_qs));
}

void TestPreferences::defaultFileLivesInTheConfigFolder()
{
    QCOMPARE(JsonFilePreferences::defaultFilePath(),
             qEnvironmentVariable("XDG_CONFIG_HOME") + u"/Tarnwick/defaults.json"_qs);
}

void TestPreferences::unreadableFileIsKeptAside()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"defaults.json"_qs);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Truncated JSON that cannot be parsed.
    f.write("{ \"half\": ");
    f.close();
    JsonFilePreferences prefs(path);
    QVERIFY(!prefs.contains(u"half"_qs));
    prefs.setBool(u"b"_qs, true);
    // By the time of the first write, the damaged bytes have been moved aside unchanged under the
    // ".corrupt" name, and the write put a fresh file at the path.
    QFile aside(path + u".corrupt"_qs);
    QVERIFY(aside.open(QIODevice::ReadOnly));
    QCOMPARE(aside.readAll(), QByteArray("{ \"half\": "));
    QCOMPARE(JsonFilePreferences(path).boolValue(u"b"_qs), std::optional<bool>(true));
}

void TestPreferences::whatIsNoFileIsKeptAside_data()
{
    // A named pipe would hang the start, a device or a huge file eat memory without end: none is read, and each
    // goes aside as a damaged file does, so that the first change writes a fresh file in its place.
    QTest::addColumn<QString>("what");
    QTest::newRow("a named pipe") << u"pipe"_qs;
    QTest::newRow("a link to a named pipe") << u"link to pipe"_qs;
    QTest::newRow("a folder") << u"folder"_qs;
    QTest::newRow("a file past the bound") << u"huge"_qs;
}

void TestPreferences::whatIsNoFileIsKeptAside()
{
    QFETCH(QString, what);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"defaults.json"_qs);
    const QString pipe = dir.filePath(u"pipe"_qs);
    if (what == u"pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (what == u"link to pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // The link target is relative, so it resolves to the pipe in the same folder.
        QVERIFY(QFile::link(u"pipe"_qs, path));
    } else if (what == u"folder") {
        QVERIFY(QDir().mkpath(path));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write("{\"gridPreferredRows\": 5") > 0);
        // The content starts with a valid-looking key so that contains() can show that nothing was
        // read from a file over the bound.
        QVERIFY(f.resize(JsonFilePreferences::maxFileSize + 1)); // sparse: costs no disk
    }
    struct stat before{};
    // lstat records a link as a link, not as its target, so the type and inode compared below
    // belong to whatever stood at the path itself.
    QCOMPARE(::lstat(QFile::encodeName(path).constData(), &before), 0);

    JsonFilePreferences prefs(path);
    QVERIFY(!prefs.contains(u"gridPreferredRows"_qs));
    prefs.setBool(u"hideAfterLaunch"_qs, true);
    QVERIFY(prefs.lastWriteSucceeded());
    // The new file is a regular file in place of whatever stood there, including a link.
    QVERIFY(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
    QCOMPARE(JsonFilePreferences(path).boolValue(u"hideAfterLaunch"_qs), std::optional<bool>(true));
    // What stood there is kept as it was, under the damaged file's name; a link's pipe is left where it is.
    struct stat aside{};
    QCOMPARE(::lstat(QFile::encodeName(path + u".corrupt"_qs).constData(), &aside), 0);
    QCOMPARE(aside.st_mode & S_IFMT, before.st_mode & S_IFMT);
    // Same type and same inode means the entry was renamed aside, not copied.
    QCOMPARE(aside.st_ino, before.st_ino);
    if (what == u"link to pipe")
        QVERIFY(!QFileInfo(pipe).isFile() && QFileInfo::exists(pipe));
}

void TestPreferences::failedWriteLeavesTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"defaults.json"_qs);
    JsonFilePreferences prefs(path);
    prefs.setString(u"blockedSlogan"_qs, u"先做完正事"_qs);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    // Tests run as root, so permissions cannot make a write fail; a file-size limit can.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit tiny = old;
    tiny.rlim_cur = 64;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    prefs.setString(u"big"_qs, QString(4096, u'x'));
    // The limit is restored at once so that later writes in this test and in other tests are not
    // cut short.
    setrlimit(RLIMIT_FSIZE, &old);

    QVERIFY(!prefs.lastWriteSucceeded());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    f.close();
    QCOMPARE(prefs.stringValue(u"big"_qs)->size(), 4096); // kept in memory
    // The next change writes the whole state, including the value whose write failed.
    prefs.setBool(u"next"_qs, true); // and written with the next change
    QVERIFY(prefs.lastWriteSucceeded());
    QCOMPARE(JsonFilePreferences(path).stringValue(u"big"_qs)->size(), 4096);
}

void TestPreferences::badBytesCostOnlyTheirTextAndUnknownKeysStay()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"defaults.json"_qs);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A stray byte in one text, a key a newer version wrote, and a value of a type this version does not expect.
    f.write("{\"blockedSlogan\": \"先做\xff完\", \"hideAfterLaunch\": true, "
            "\"futureKey\": {\"list\": [1, 2.5, \"x\", null]}, \"gridPreferredColumns\": \"seven\"}");
    f.close();

    JsonFilePreferences prefs(path);
    // Only the stray byte is replaced with U+FFFD; the rest of the text survives.
    QCOMPARE(prefs.stringValue(u"blockedSlogan"_qs), std::optional<QString>(u"先做\uFFFD完"_qs));
    QCOMPARE(prefs.boolValue(u"hideAfterLaunch"_qs), std::optional<bool>(true));
    QCOMPARE(prefs.integerValue(u"gridPreferredColumns"_qs), std::nullopt);

    prefs.setInteger(u"gridPreferredRows"_qs, 5);
    QVERIFY(prefs.lastWriteSucceeded());
    // A file that parses is not moved aside even when it holds unknown keys or values of the wrong
    // type.
    QVERIFY(!QFile::exists(path + u".corrupt"_qs));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QJsonObject written = QJsonDocument::fromJson(f.readAll()).object();
    QCOMPARE(written.value(u"futureKey"_qs),
             QJsonValue(QJsonObject{{u"list"_qs, QJsonArray{1, 2.5, u"x"_qs, QJsonValue::Null}}}));
    QCOMPARE(written.value(u"gridPreferredColumns"_qs), QJsonValue(u"seven"_qs));
    QCOMPARE(written.value(u"blockedSlogan"_qs), QJsonValue(u"先做\uFFFD完"_qs));
    QCOMPARE(written.value(u"hideAfterLaunch"_qs), QJsonValue(true));
    QCOMPARE(written.value(u"gridPreferredRows"_qs), QJsonValue(5));
    // Five: the four original keys, including the unknown one and the mistyped one written back
    // unchanged, plus the new key.
    QCOMPARE(written.size(), 5);
}

void TestPreferences::linkedFileLeftoversAndEarlierCopies()
{
    // The preferences file is a link into a folder of dotfiles, damaged for the second time, and a killed write
    // left a temporary file beside it.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(u"config/Tarnwick"_qs));
    QVERIFY(QDir(dir.path()).mkpath(u"dotfiles"_qs));
    // Returns true only when the file opens and every byte is written.
    auto put = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    QVERIFY(put(u"dotfiles/defaults.json"_qs, "{ \"half\": "));
    QVERIFY(put(u"dotfiles/defaults.json.corrupt"_qs, "first damage"));
    QVERIFY(put(u"dotfiles/.defaults.json.x1Y2z3"_qs, "{\"left\": "));
    const QString link = dir.filePath(u"config/Tarnwick/defaults.json"_qs);
    QVERIFY(QFile::link(u"../../dotfiles/defaults.json"_qs, link));

    JsonFilePreferences prefs(link);
    // The leftover temporary file beside the link's target is gone as soon as the instance is
    // constructed, before any write.
    QVERIFY(!QFile::exists(dir.filePath(u"dotfiles/.defaults.json.x1Y2z3"_qs)));
    prefs.setBool(u"b"_qs, true);
    QVERIFY(prefs.lastWriteSucceeded());
    // The link stays a link; the fresh content went to its target in dotfiles.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(JsonFilePreferences(dir.filePath(u"dotfiles/defaults.json"_qs)).boolValue(u"b"_qs),
             std::optional<bool>(true));
    QFile first(dir.filePath(u"dotfiles/defaults.json.corrupt"_qs));
    QVERIFY(first.open(QIODevice::ReadOnly));
    QCOMPARE(first.readAll(), QByteArray("first damage"));
    // ".corrupt" is already taken by the earlier damage, so the new damaged copy goes to
    // ".corrupt-2" and the first copy is left untouched.
    QFile second(dir.filePath(u"dotfiles/defaults.json.corrupt-2"_qs));
    QVERIFY(second.open(QIODevice::ReadOnly));
    QCOMPARE(second.readAll(), QByteArray("{ \"half\": "));
    // The folder holding the link contains only the link: the corrupt copies and temporary files
    // are kept beside the target.
    QCOMPARE(QDir(dir.filePath(u"config/Tarnwick"_qs)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"defaults.json"_qs});
}

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
