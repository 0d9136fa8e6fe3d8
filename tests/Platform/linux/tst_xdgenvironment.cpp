/*
 * Checks XdgEnvironment's static functions against process environments built from NAME=value
 * strings rather than the real one. It covers the list of application folders, the current desktop
 * names, and whether a program is found and runnable along PATH. The last test points PATH at a
 * fixture tree it writes.
 */
#include "fixturetree.h"

#include "linux/xdgenvironment.h"

#include <QTest>

// Where the application folders are and which desktop this is, from environments the test makes up.
class TestXdgEnvironment : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void applicationRoots_data();
    void applicationRoots();
    void currentDesktops();
    void programExists_data();
    void programExists();
};

namespace {

// Splits each pair at its first '=', so a value may hold further '=' signs.
QProcessEnvironment environment(const QStringList &pairs)
{
    QProcessEnvironment env;
    for (const auto &pair : pairs) {
        const qsizetype eq = pair.indexOf(u'=');
        env.insert(pair.first(eq), pair.sliced(eq + 1));
    }
    return env;
}

} // namespace

// Each XDG data folder gains /applications, the data home first, then the data dirs. Trailing
// slashes go, relative and empty entries are skipped, and a repeat keeps its first place. Without
// the variables the defaults are ~/.local/share and then /usr/local/share and /usr/share. The
// replacement variable's folders are used as they are, without /applications. If it holds only
// empty entries, the XDG rules apply as before.
void TestXdgEnvironment::applicationRoots_data()
{
    QTest::addColumn<QStringList>("env");
    QTest::addColumn<QStringList>("roots");

    QTest::newRow("data home first, then the data dirs")
        << QStringList{u"HOME=/home/u"_qs, u"XDG_DATA_HOME=/d/home"_qs, u"XDG_DATA_DIRS=/d/one:/d/two/"_qs}
        << QStringList{u"/d/home/applications"_qs, u"/d/one/applications"_qs, u"/d/two/applications"_qs};
    QTest::newRow("defaults") << QStringList{u"HOME=/home/u"_qs}
                              << QStringList{u"/home/u/.local/share/applications"_qs,
                                             u"/usr/local/share/applications"_qs, u"/usr/share/applications"_qs};
    QTest::newRow("relative entries ignored")
        << QStringList{u"HOME=/home/u"_qs, u"XDG_DATA_HOME=rel"_qs, u"XDG_DATA_DIRS=rel:/d/one::"_qs}
        << QStringList{u"/home/u/.local/share/applications"_qs, u"/d/one/applications"_qs};
    QTest::newRow("a folder named twice counts once")
        << QStringList{u"XDG_DATA_HOME=/d/one"_qs, u"XDG_DATA_DIRS=/d/two:/d/one:/d/two"_qs}
        << QStringList{u"/d/one/applications"_qs, u"/d/two/applications"_qs};
    QTest::newRow("replaced for demos")
        << QStringList{u"HOME=/home/u"_qs, u"TARNWICK_APP_DIRS=/demo/a::/demo/b:/demo/a"_qs}
        << QStringList{u"/demo/a"_qs, u"/demo/b"_qs};
    QTest::newRow("an empty replacement replaces nothing")
        << QStringList{u"HOME=/home/u"_qs, u"XDG_DATA_DIRS=/d/one"_qs, u"TARNWICK_APP_DIRS=:"_qs}
        << QStringList{u"/home/u/.local/share/applications"_qs, u"/d/one/applications"_qs};
}

void TestXdgEnvironment::applicationRoots()
{
    QFETCH(QStringList, env);
    QFETCH(QStringList, roots);
    QCOMPARE(XdgEnvironment::applicationRoots(environment(env)), roots);
}

// XDG_CURRENT_DESKTOP splits at ':' with empty parts dropped; when unset the list is empty.
void TestXdgEnvironment::currentDesktops()
{
    QCOMPARE(XdgEnvironment::currentDesktops(environment({u"XDG_CURRENT_DESKTOP=ubuntu:GNOME:"_qs})),
             (QStringList{u"ubuntu"_qs, u"GNOME"_qs}));
    QCOMPARE(XdgEnvironment::currentDesktops(QProcessEnvironment()), QStringList{});
}

// A bare name is looked for in each PATH folder, past one that does not exist. Only a runnable
// regular file counts. An absolute path is checked directly, and a relative path with a slash is
// not searched at all.
void TestXdgEnvironment::programExists_data()
{
    QTest::addColumn<QString>("program"); // "@" stands for the fixture folder
    QTest::addColumn<bool>("exists");
    QTest::newRow("name found on the path") << u"tool"_qs << true;
    QTest::newRow("name not on the path") << u"other"_qs << false;
    QTest::newRow("a file that cannot run") << u"data"_qs << false;
    QTest::newRow("a folder of that name") << u"folder"_qs << false;
    QTest::newRow("absolute path") << u"@/bin/tool"_qs << true;
    QTest::newRow("absolute path missing") << u"@/bin/none"_qs << false;
    QTest::newRow("relative path") << u"bin/tool"_qs << false;
    QTest::newRow("empty") << QString() << false;
}

void TestXdgEnvironment::programExists()
{
    QFETCH(QString, program);
    QFETCH(bool, exists);
    FixtureTree tree;
    const QString tool = tree.write(u"bin/tool"_qs, "#!/bin/sh\n");
    // Only tool gets the owner execute bit; data has none, and folder is a directory.
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    tree.write(u"bin/data"_qs, "x");
    tree.mkdir(u"bin/folder"_qs);
    program.replace(u'@', tree.path());
    const auto env = environment({u"PATH=/nonexistent:"_qs + tree.path(u"bin"_qs)});
    QCOMPARE(XdgEnvironment::programExists(program, env), exists);
}

QTEST_GUILESS_MAIN(TestXdgEnvironment)
#include "tst_xdgenvironment.moc"
