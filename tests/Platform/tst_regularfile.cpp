#include "regularfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// Reading a file that may be anything: what is read, what is refused and why. A pipe or a device must be refused
// without waiting (the test would hang), and a file past the bound without reading it.
class TestRegularFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void whatStandsThere_data();
    void whatStandsThere();
    void growingPastTheBoundWhileRead();
};

namespace {

using Outcome = RegularFile::Outcome;

constexpr qint64 bound = 16;

// Makes `what` at `path` inside `dir`; false when it cannot.
bool make(const QTemporaryDir &dir, const QString &what, const QString &path)
{
    const QString full = dir.filePath(path);
    const auto file = [&](const QString &at, const QByteArray &bytes) {
        QFile f(at);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    const auto link = [&](const QString &target) { return QFile::link(target, full); };
    const auto fifo = [&](const QString &at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; };
    if (what == u"nothing")
        return true;
    if (what == u"empty file")
        return file(full, {});
    if (what == u"small file")
        return file(full, "{\"a\": 1}");
    if (what == u"file at the bound")
        return file(full, QByteArray(bound, 'x'));
    if (what == u"file past the bound")
        return file(full, QByteArray(bound + 1, 'x'));
    if (what == u"huge sparse file") {
        QFile f(full);
        return f.open(QIODevice::WriteOnly) && f.resize(qint64(8) * 1024 * 1024 * 1024);
    }
    if (what == u"link to a small file")
        return file(dir.filePath(u"target"_qs), "linked") && link(u"target"_qs);
    if (what == u"link to nothing")
        return link(u"nowhere"_qs);
    if (what == u"links in a circle")
        return QFile::link(full, dir.filePath(u"other"_qs)) && link(u"other"_qs);
    if (what == u"folder")
        return QDir().mkpath(full);
    if (what == u"named pipe")
        return fifo(full);
    if (what == u"link to a named pipe")
        return fifo(dir.filePath(u"pipe"_qs)) && link(u"pipe"_qs);
    if (what == u"link to /dev/zero")
        return link(u"/dev/zero"_qs);
    if (what == u"link to /dev/urandom")
        return link(u"/dev/urandom"_qs);
    if (what == u"link to /dev/null")
        return link(u"/dev/null"_qs);
    if (what == u"file in a linked folder") {
        return QDir().mkpath(dir.filePath(u"real"_qs)) && file(dir.filePath(u"real/f"_qs), "in real")
            && QFile::link(u"real"_qs, dir.filePath(u"linked"_qs));
    }
    if (what == u"path under a file")
        return file(dir.filePath(u"plain"_qs), "x");
    return false;
}

} // namespace

void TestRegularFile::whatStandsThere_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QByteArray>("bytes");
    // Read by its own name (links refused): a link in the file's place is nothing to read, wherever it leads.
    QTest::addColumn<int>("ownOutcome");
    const auto row = [](const char *what, Outcome outcome, const QByteArray &bytes = {},
                        const QString &path = u"f"_qs) {
        const bool link = QByteArrayView(what).startsWith("link");
        QTest::newRow(what) << QString::fromUtf8(what) << path << int(outcome) << bytes
                            << int(link ? Outcome::notRegular : outcome);
    };
    row("nothing", Outcome::missing);
    row("empty file", Outcome::read);
    row("small file", Outcome::read, "{\"a\": 1}");
    row("file at the bound", Outcome::read, QByteArray(bound, 'x'));
    row("file past the bound", Outcome::tooLarge);
    row("huge sparse file", Outcome::tooLarge);
    row("link to a small file", Outcome::read, "linked");
    row("link to nothing", Outcome::missing);
    row("links in a circle", Outcome::unreadable);
    row("folder", Outcome::notRegular);
    row("named pipe", Outcome::notRegular);
    row("link to a named pipe", Outcome::notRegular);
    row("link to /dev/zero", Outcome::notRegular);
    row("link to /dev/urandom", Outcome::notRegular);
    row("link to /dev/null", Outcome::notRegular);
    row("path under a file", Outcome::missing, {}, u"plain/f"_qs);
    row("file in a linked folder", Outcome::read, "in real", u"linked/f"_qs);
}

void TestRegularFile::whatStandsThere()
{
    QFETCH(QString, what);
    QFETCH(QString, path);
    QFETCH(int, outcome);
    QFETCH(QByteArray, bytes);
    QFETCH(int, ownOutcome);
    QTemporaryDir dir;
    QVERIFY(make(dir, what, path));
    const RegularFile::Contents contents = RegularFile::read(dir.filePath(path), bound);
    QCOMPARE(int(contents.outcome), outcome);
    QCOMPARE(contents.ok(), outcome == int(Outcome::read));
    QCOMPARE(contents.bytes, bytes);
    const RegularFile::Contents own = RegularFile::read(dir.filePath(path), bound, RegularFile::Links::refuse);
    QCOMPARE(int(own.outcome), ownOutcome);
    QCOMPARE(own.bytes, ownOutcome == int(Outcome::read) ? bytes : QByteArray());
}

void TestRegularFile::growingPastTheBoundWhileRead()
{
    // A pipe's writer cannot make a regular file of it; a file that grows between the look and the read can still
    // pass its bound. /proc files say they hold nothing and then give their text: the bound holds all the same.
    const RegularFile::Contents small = RegularFile::read(u"/proc/self/status"_qs, 4);
    QCOMPARE(small.outcome, Outcome::tooLarge);
    QVERIFY(small.bytes.isEmpty());
    const RegularFile::Contents whole = RegularFile::read(u"/proc/self/status"_qs, 1024 * 1024);
    QCOMPARE(whole.outcome, Outcome::read);
    QVERIFY(whole.bytes.startsWith("Name:"));
}

QTEST_GUILESS_MAIN(TestRegularFile)
#include "tst_regularfile.moc"
