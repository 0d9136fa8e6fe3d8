/*
 * Exercises AtomicFile's static functions on files in temporary folders. It covers keepAside
 * moving a file to numbered .corrupt copies, and write making or refusing missing folders. It
 * covers write and keepAside following symbolic links, write refusing what is not a regular file,
 * and replace putting a private regular file at the path itself. It also covers removal of
 * leftover temporaries named after the target, and validUtf8's handling of bad bytes. The helpers
 * read, write and list files for the checks.
 */
#include "atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// An unopenable file reads as the text <missing>, so it cannot pass for an empty file in a
// comparison.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

// Makes the parent folders first. The result is true only if every byte was written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Every entry of a folder, hidden ones too, sorted.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// "name=contents" of every copy kept aside, in number order.
QStringList copies(const QString &file)
{
    QStringList out;
    // Number 1 is f.corrupt with no suffix and the rest are f.corrupt-N. Looking up to 6 means a
    // sixth copy would show, while every expected list stops at 5.
    for (int n = 1; n <= 6; ++n) {
        const QString name = n == 1 ? file + u".corrupt"_qs : file + u".corrupt-"_qs + QString::number(n);
        if (QFileInfo::exists(name))
            out << QFileInfo(name).fileName() + u'=' + QString::fromUtf8(readAll(name));
    }
    return out;
}

} // namespace

class TestAtomicFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keepAsideNumbersTheCopies_data();
    void keepAsideNumbersTheCopies();
    void missingFolders_data();
    void missingFolders();
    void writeGoesThroughLinks_data();
    void writeGoesThroughLinks();
    void keepAsideMovesTheLinkedFile();
    void whatIsNoFileIsNeverWrittenOrMoved_data();
    void whatIsNoFileIsNeverWrittenOrMoved();
    void staleTemporariesAreRemoved();
    void replaceWritesByItsOwnName_data();
    void replaceWritesByItsOwnName();
    void invalidUtf8BecomesReplacementCharacters_data();
    void invalidUtf8BecomesReplacementCharacters();
};

// A new copy takes the number after the highest present. When number 5 is taken, copy 1 is removed
// if present and the rest are renumbered from 1 in order, with the new one after them. For example
// 2, 3 and 5 become 1, 2 and 3, and the new copy is 4.
void TestAtomicFile::keepAsideNumbersTheCopies_data()
{
    QTest::addColumn<QStringList>("present"); // copies there before, by number, with their contents
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("the first copy") << QStringList{} << QStringList{u"f.corrupt=new"_qs};
    QTest::newRow("a second copy takes the next number")
        << QStringList{u"1=a"_qs} << QStringList{u"f.corrupt=a"_qs, u"f.corrupt-2=new"_qs};
    QTest::newRow("the fifth copy")
        << QStringList{u"1=a"_qs, u"2=b"_qs, u"3=c"_qs, u"4=d"_qs}
        << QStringList{u"f.corrupt=a"_qs, u"f.corrupt-2=b"_qs, u"f.corrupt-3=c"_qs, u"f.corrupt-4=d"_qs,
                       u"f.corrupt-5=new"_qs};
    QTest::newRow("a sixth copy removes the oldest and moves the others down")
        << QStringList{u"1=a"_qs, u"2=b"_qs, u"3=c"_qs, u"4=d"_qs, u"5=e"_qs}
        << QStringList{u"f.corrupt=b"_qs, u"f.corrupt-2=c"_qs, u"f.corrupt-3=d"_qs, u"f.corrupt-4=e"_qs,
                       u"f.corrupt-5=new"_qs};
    QTest::newRow("after a gap the new copy still comes last")
        << QStringList{u"1=a"_qs, u"3=c"_qs} << QStringList{u"f.corrupt=a"_qs, u"f.corrupt-3=c"_qs, u"f.corrupt-4=new"_qs};
    QTest::newRow("a full row with a gap closes up")
        << QStringList{u"2=b"_qs, u"3=c"_qs, u"5=e"_qs}
        << QStringList{u"f.corrupt=b"_qs, u"f.corrupt-2=c"_qs, u"f.corrupt-3=e"_qs, u"f.corrupt-4=new"_qs};
}

void TestAtomicFile::keepAsideNumbersTheCopies()
{
    QFETCH(QStringList, present);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"f"_qs);
    for (const QString &copy : present) {
        // A row such as 3=c writes c to f.corrupt-3.
        const int n = copy.section(u'=', 0, 0).toInt();
        QVERIFY(writeFile(n == 1 ? file + u".corrupt"_qs : file + u".corrupt-"_qs + QString::number(n),
                          copy.section(u'=', 1).toUtf8()));
    }
    QVERIFY(writeFile(file, "new"));
    QVERIFY(AtomicFile::keepAside(file));
    QVERIFY(!QFileInfo::exists(file));
    QCOMPARE(copies(file), expected);
    // With the file already gone the call still succeeds and leaves the copies as they were.
    QVERIFY(AtomicFile::keepAside(file)); // nothing there: nothing to do
    QCOMPARE(copies(file), expected);
}

void TestAtomicFile::missingFolders_data()
{
    QTest::addColumn<QString>("path"); // relative to the temporary folder, which holds "there/" and the file "plain"
    QTest::addColumn<bool>("create");
    QTest::addColumn<bool>("written");
    // create makes missing parents for the program's own file, while refuse writes only into a
    // folder that exists.
    QTest::newRow("own file: its folders are made") << "a/b/f.json" << true << true;
    QTest::newRow("named file: an existing folder") << "there/f.json" << false << true;
    // Where the user said, or not at all: no folders are made on the way.
    QTest::newRow("named file: a missing folder") << "a/b/f.json" << false << false;
    QTest::newRow("named file: a missing folder in an existing one") << "there/a/f.json" << false << false;
    // A path under a regular file stands for a folder that can never be written (the tests run as root).
    QTest::newRow("named file: under a regular file") << "plain/f.json" << false << false;
    QTest::newRow("own file: under a regular file") << "plain/a/f.json" << true << false;
}

void TestAtomicFile::missingFolders()
{
    QFETCH(QString, path);
    QFETCH(bool, create);
    QFETCH(bool, written);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(u"there"_qs));
    QVERIFY(writeFile(dir.filePath(u"plain"_qs), "a file"));
    // The listing taken before lets a failed write show that it made nothing.
    const QStringList before = entries(dir.path());
    QCOMPARE(AtomicFile::write(dir.filePath(path), "{}",
                               create ? AtomicFile::MissingFolders::create : AtomicFile::MissingFolders::refuse),
             written);
    QCOMPARE(QFileInfo::exists(dir.filePath(path)), written);
    if (written) {
        QCOMPARE(readAll(dir.filePath(path)), QByteArray("{}"));
    } else {
        // Nothing was made on the way, and the file in the way is as it was.
        QCOMPARE(entries(dir.path()), before);
        QCOMPARE(entries(dir.filePath(u"there"_qs)), QStringList());
        QCOMPARE(readAll(dir.filePath(u"plain"_qs)), QByteArray("a file"));
    }
}

// Links are followed to the end, through a chain or to a file not there yet. The bytes land at the
// final target and the link stays a link.
void TestAtomicFile::writeGoesThroughLinks_data()
{
    QTest::addColumn<QString>("link");   // relative to the temporary folder
    QTest::addColumn<QString>("points"); // what the link holds; "@" stands for the temporary folder
    QTest::addColumn<QString>("target"); // the file that must get the bytes
    QTest::newRow("a relative link into another folder") << "home/f.json" << "../dotfiles/f.json" << "dotfiles/f.json";
    QTest::newRow("an absolute link") << "home/f.json" << "@/dotfiles/f.json" << "dotfiles/f.json";
    QTest::newRow("a link to a link") << "home/f.json" << "../mid/f.json" << "dotfiles/f.json";
    QTest::newRow("a link whose file is not there yet") << "home/f.json" << "../dotfiles/new.json"
                                                        << "dotfiles/new.json";
}

void TestAtomicFile::writeGoesThroughLinks()
{
    QFETCH(QString, link);
    QFETCH(QString, points);
    QFETCH(QString, target);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(u"home"_qs));
    QVERIFY(QDir(dir.path()).mkpath(u"mid"_qs));
    QVERIFY(writeFile(dir.filePath(u"dotfiles/f.json"_qs), "old"));
    // mid/f.json is a second link to the real file, for the link-to-a-link row.
    QVERIFY(QFile::link(u"../dotfiles/f.json"_qs, dir.filePath(u"mid/f.json"_qs)));
    points.replace(u'@', dir.path());
    QVERIFY(QFile::link(points, dir.filePath(link)));

    QCOMPARE(AtomicFile::resolvedPath(dir.filePath(link)), QDir::cleanPath(dir.filePath(target)));
    QVERIFY(AtomicFile::write(dir.filePath(link), "new", AtomicFile::MissingFolders::refuse));
    QVERIFY(QFileInfo(dir.filePath(link)).isSymLink());
    QCOMPARE(readAll(dir.filePath(target)), QByteArray("new"));
    QCOMPARE(readAll(dir.filePath(link)), QByteArray("new"));
    // No temporary file stays behind, in either folder.
    QCOMPARE(entries(dir.filePath(u"home"_qs)), QStringList{u"f.json"_qs});
    // Temporaries begin with a dot, as staleTemporariesAreRemoved shows, so a dot entry here would
    // be one left behind.
    for (const QString &name : entries(dir.filePath(u"dotfiles"_qs)))
        QVERIFY2(!name.startsWith(u'.'), qPrintable(name));
}

// keepAside moves the real file behind the link, so its copy sits beside it in dotfiles. The link
// stays, so the next write goes through it to dotfiles again.
void TestAtomicFile::keepAsideMovesTheLinkedFile()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(u"dotfiles/f.json"_qs), "{broken"));
    QVERIFY(QDir(dir.path()).mkpath(u"home"_qs));
    QVERIFY(QFile::link(u"../dotfiles/f.json"_qs, dir.filePath(u"home/f.json"_qs)));
    QVERIFY(AtomicFile::keepAside(dir.filePath(u"home/f.json"_qs)));
    QCOMPARE(readAll(dir.filePath(u"dotfiles/f.json.corrupt"_qs)), QByteArray("{broken"));
    QVERIFY(AtomicFile::write(dir.filePath(u"home/f.json"_qs), "{}", AtomicFile::MissingFolders::refuse));
    QVERIFY(QFileInfo(dir.filePath(u"home/f.json"_qs)).isSymLink());
    QCOMPARE(readAll(dir.filePath(u"dotfiles/f.json"_qs)), QByteArray("{}"));
}

void TestAtomicFile::whatIsNoFileIsNeverWrittenOrMoved_data()
{
    // What stands at home/f: a pipe of its own, or a link to a pipe or a folder in another folder ("elsewhere").
    QTest::addColumn<QString>("what");
    QTest::newRow("a named pipe") << u"pipe"_qs;
    QTest::newRow("a link to a named pipe elsewhere") << u"link to pipe"_qs;
    QTest::newRow("a link to a folder elsewhere") << u"link to folder"_qs;
}

// write fails on a pipe, or a link to a pipe or folder, and leaves it as it was. The
// stale-temporary sweep does not touch dot files beside what a link points to. keepAside then
// moves the thing at the path itself aside, and a later write makes a plain regular file.
void TestAtomicFile::whatIsNoFileIsNeverWrittenOrMoved()
{
    QFETCH(QString, what);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(u"home"_qs));
    QVERIFY(QDir(dir.path()).mkpath(u"elsewhere/folder"_qs));
    const QString path = dir.filePath(u"home/f"_qs);
    const QString pipe = dir.filePath(u"elsewhere/pipe"_qs);
    QCOMPARE(::mkfifo(QFile::encodeName(what == u"pipe" ? path : pipe).constData(), 0600), 0);
    if (what == u"link to pipe")
        QVERIFY(QFile::link(u"../elsewhere/pipe"_qs, path));
    else if (what == u"link to folder")
        QVERIFY(QFile::link(u"../elsewhere/folder"_qs, path));
    // Something that looks like a temporary file of what the link points to: not ours to clean.
    QVERIFY(writeFile(dir.filePath(u"elsewhere/.pipe.AbC123"_qs), "x"));
    QVERIFY(writeFile(dir.filePath(u"elsewhere/.folder.AbC123"_qs), "x"));
    const QStringList elsewhere = entries(dir.filePath(u"elsewhere"_qs));
    // lstat reports a link as a link rather than what it points to; 0 means nothing is there.
    const auto kind = [](const QString &p) {
        struct stat info{};
        return ::lstat(QFile::encodeName(p).constData(), &info) == 0 ? info.st_mode & S_IFMT : 0;
    };
    const mode_t before = kind(path);

    QVERIFY(!AtomicFile::write(path, "{}", AtomicFile::MissingFolders::create));
    QCOMPARE(kind(path), before);
    AtomicFile::removeStaleTemporaries(path);
    QVERIFY(AtomicFile::keepAside(path));
    // The thing at the path itself went aside, as it was; what a link points to stayed where it was.
    QCOMPARE(kind(path + u".corrupt"_qs), before);
    QCOMPARE(entries(dir.filePath(u"elsewhere"_qs)), elsewhere);
    QVERIFY(AtomicFile::write(path, "{}", AtomicFile::MissingFolders::create));
    QCOMPARE(kind(path), mode_t(S_IFREG));
    QCOMPARE(readAll(path), QByteArray("{}"));
}

// replace puts a new regular file at the path whatever stood there, without writing through a
// link. It fails on a folder, and it does not make a missing parent.
void TestAtomicFile::replaceWritesByItsOwnName_data()
{
    // What stands at home/f; whether the program's own file takes its place.
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("written");
    QTest::newRow("nothing") << u"nothing"_qs << true;
    QTest::newRow("an old file") << u"file"_qs << true;
    QTest::newRow("a link to a file elsewhere") << u"link to file"_qs << true;
    QTest::newRow("a link to nothing") << u"dangling link"_qs << true;
    QTest::newRow("a named pipe") << u"pipe"_qs << true;
    QTest::newRow("a link to a device") << u"link to device"_qs << true;
    QTest::newRow("a folder") << u"folder"_qs << false;
    QTest::newRow("no folder to hold it: none is made") << u"no folder"_qs << false;
}

void TestAtomicFile::replaceWritesByItsOwnName()
{
    QFETCH(QString, what);
    QFETCH(bool, written);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(u"elsewhere"_qs));
    QVERIFY(writeFile(dir.filePath(u"elsewhere/notes"_qs), "the user's"));
    if (what != u"no folder")
        QVERIFY(QDir(dir.path()).mkpath(u"home"_qs));
    const QString path = dir.filePath(u"home/f"_qs);
    if (what == u"file")
        QVERIFY(writeFile(path, "old"));
    else if (what == u"link to file")
        QVERIFY(QFile::link(u"../elsewhere/notes"_qs, path));
    else if (what == u"dangling link")
        QVERIFY(QFile::link(u"../elsewhere/made/new"_qs, path));
    else if (what == u"pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (what == u"link to device")
        QVERIFY(QFile::link(u"/dev/null"_qs, path));
    else if (what == u"folder")
        QVERIFY(QDir().mkpath(path));

    QCOMPARE(AtomicFile::replace(path, "{}"), written);
    const QFileInfo info(path);
    // The path itself must now be a regular file with the new bytes, not a link to one.
    QCOMPARE(info.isFile() && !info.isSymLink() && readAll(path) == "{}", written);
    if (written)
        QCOMPARE(info.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // Nothing reached through a link, nothing made, no temporary left.
    QCOMPARE(entries(dir.filePath(u"elsewhere"_qs)), QStringList{u"notes"_qs});
    QCOMPARE(readAll(dir.filePath(u"elsewhere/notes"_qs)), QByteArray("the user's"));
    QCOMPARE(QFileInfo::exists(dir.filePath(u"home"_qs)), what != u"no folder");
    if (what != u"no folder")
        QCOMPARE(entries(dir.filePath(u"home"_qs)), QStringList{u"f"_qs});
}

// A stale temporary is a dot, the full file name, a dot and exactly six letters or digits. Five or
// seven characters, a dash, no leading dot, another file's name, or a .corrupt suffix all stay.
// Called through a link, the sweep clears both the link's folder and the target's folder.
void TestAtomicFile::staleTemporariesAreRemoved()
{
    QTemporaryDir dir;
    const QStringList ours{u".defaults.json.AbC123"_qs, u".defaults.json.zzzzzz"_qs, u".defaults.json.000000"_qs};
    const QStringList others{
        u"defaults.json"_qs,           u".defaults.json.AbC12"_qs,  u".defaults.json.AbC1234"_qs,
        u".defaults.json.AbC-12"_qs,   u"defaults.json.AbC123"_qs,  u".sessions.json.AbC123"_qs,
        u"defaults.json.corrupt"_qs,   u".defaults.json.corrupt"_qs,
    };
    for (const QString &name : ours + others)
        QVERIFY(writeFile(dir.filePath(name), "x"));
    // Beside the file a link points to as well.
    QVERIFY(writeFile(dir.filePath(u"dotfiles/.defaults.json.Q1w2E3"_qs), "x"));
    QVERIFY(writeFile(dir.filePath(u"dotfiles/defaults.json"_qs), "{}"));
    QVERIFY(QDir(dir.path()).mkpath(u"home"_qs));
    QVERIFY(writeFile(dir.filePath(u"home/.defaults.json.R4t5Y6"_qs), "x"));
    QVERIFY(QFile::link(u"../dotfiles/defaults.json"_qs, dir.filePath(u"home/defaults.json"_qs)));

    AtomicFile::removeStaleTemporaries(dir.filePath(u"defaults.json"_qs));
    QStringList expected = others;
    expected << u"dotfiles"_qs << u"home"_qs;
    expected.sort();
    QCOMPARE(entries(dir.path()), expected);

    // Through the link both home and dotfiles lose their temporaries and keep defaults.json.
    AtomicFile::removeStaleTemporaries(dir.filePath(u"home/defaults.json"_qs));
    QCOMPARE(entries(dir.filePath(u"home"_qs)), QStringList{u"defaults.json"_qs});
    QCOMPARE(entries(dir.filePath(u"dotfiles"_qs)), QStringList{u"defaults.json"_qs});
}

// Valid UTF-8 is kept byte for byte, and bad sequences become the replacement character's three
// bytes. In these rows a stray byte gives one, a character cut short after two bytes gives two,
// and the three bytes of an encoded surrogate give three.
void TestAtomicFile::invalidUtf8BecomesReplacementCharacters_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("valid text is kept byte for byte") << QByteArray("{\"a\":\"专注\"}") << QByteArray("{\"a\":\"专注\"}");
    QTest::newRow("a stray byte") << QByteArray("[\"a\xff" "b\"]") << QByteArray("[\"a\xef\xbf\xbd" "b\"]");
    QTest::newRow("a character cut short")
        << QByteArray("[\"\xe4\xb8\"]") << QByteArray("[\"\xef\xbf\xbd\xef\xbf\xbd\"]");
    QTest::newRow("an encoded surrogate") << QByteArray("[\"\xed\xa0\x80\"]")
                                          << QByteArray("[\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"]");
}

void TestAtomicFile::invalidUtf8BecomesReplacementCharacters()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    QCOMPARE(AtomicFile::validUtf8(bytes), expected);
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
