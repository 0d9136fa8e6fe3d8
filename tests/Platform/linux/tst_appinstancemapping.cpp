/*
 * Checks how processes read from fixture /proc trees are grouped into app instances and which
 * desktop entry names each, together with the rules that grouping rests on: app units in cgroup
 * paths, the program word of an Exec line, wrapper programs, desktop-file ids, window properties,
 * command lines and entry families. Two entry sets are used. entries() builds a lookup from an
 * in-memory list whose resolver touches no file. packaged() writes real programs, links and
 * .desktop files below a temporary root once, in initTestCase, so link following and search-path
 * resolution run on real files. Each data-driven slot pairs a _data function that adds rows with a
 * slot that fetches them; instances() writes a row's processes with ProcTree, reads them back
 * through ProcFs and compares describe()'s sorted lines with the expected ones.
 */
#include "linux/appinstancemapping.h"
#include "linux/desktopentrylookup.h"
#include "linux/procfs.h"
#include "proctree.h"

#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

using Processes = QList<FixtureProcess>;

// Which processes make which app instance, decided on fixture /proc trees (read back through the /proc reader), and
// the rules it rests on: unit names, Exec lines, wrappers, desktop-file ids.
class TestAppInstanceMapping : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the other slots and fills m_root and m_packaged, which windowApps,
    // commandLines and familiesOfPackagedEntries read.
    void initTestCase();
    void appUnit_data();
    void appUnit();
    void execProgram_data();
    void execProgram();
    void wrapperPrograms_data();
    void wrapperPrograms();
    void commandPastWrappers_data();
    void commandPastWrappers();
    void desktopFileID_data();
    void desktopFileID();
    void instances_data();
    void instances();
    void knownMembershipsStay();
    void entriesFromDesktopFiles();
    void windowApps_data();
    void windowApps();
    void commandLines_data();
    void commandLines();
    void commandLineFromProc();
    void familiesOfPackagedEntries();
    void families_data();
    void families();

private:
    // The in-memory entry set: seventeen entries with ids, names, Exec lines and .desktop paths,
    // and no files behind them; each call builds a new lookup.
    static DesktopEntryLookup entries();
    // Apps as their packages install them, below `root` (which stands for /): binaries, launch scripts and links to
    // them, desktop entries in a system folder and in the user's, one of them shadowing a system entry and one a copy
    // under another id, as a menu editor makes them.
    static DesktopEntryLookup packaged(const QString &root);

    // Owns the folder packaged() writes into, so the files stay on disk for as long as the test
    // object lives and every slot can use m_root.
    QTemporaryDir m_packagedDir;
    QString m_root; // the packaged apps' "/"
    // Read once in initTestCase and used read-only afterwards, so no slot can change what another
    // slot sees.
    DesktopEntryLookup m_packaged;
    // "bundle: pid pid", one line per instance, sorted.
    static QStringList describe(const QHash<qint64, AppInstanceMapping::Membership> &mapping);
};

namespace {

// The system entry folder as a string, used for the in-memory entries' paths and in GIO launch
// variables; nothing is written there.
const QString apps = QStringLiteral("/usr/share/applications/");

// Creates the parent folders, writes the bytes and adds the execute bits, so the file is an
// executable program both to the search-path resolver and to a link that points at it.
void writeProgram(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    ProcTree::write(path, text);
    // The new bits are ORed onto the permissions the file already has, so its read and write bits
    // stay as written.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
}

// Makes a symbolic link at `path` that points to `target`, creating the link's folder first. The
// arguments come in the opposite order to QFile::link(target, linkName).
void link(const QString &path, const QString &target)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile::link(target, path);
}

} // namespace

// The resolver maps a bare program word to /usr/bin/<word> and keeps an absolute path unchanged.
// As a result, chromium and chrome-webapp share /usr/bin/chromium, and the instances rows need a
// command line to tell those two entries apart.
DesktopEntryLookup TestAppInstanceMapping::entries()
{
    // The list holds the cases the instances rows lean on: chromium and chrome-webapp run one
    // program, notes and mynotes have the same Exec line, quake and quake-wayland differ only in
    // an env assignment, and tuner, renderer, splitter and shelled put wrappers in front of their
    // program.
    const QList<DesktopAppEntry> list{
        {u"xterm"_qs, u"XTerm"_qs, u"xterm"_qs, apps + u"xterm.desktop"_qs},
        {u"firefox"_qs, u"火狐"_qs, u"/usr/lib/firefox/firefox %u"_qs, apps + u"firefox.desktop"_qs},
        {u"gimp"_qs, u"GIMP"_qs, u"gimp-2.10 %U"_qs, apps + u"gimp.desktop"_qs},
        {u"chromium"_qs, u"Chromium"_qs, u"chromium %U"_qs, apps + u"chromium.desktop"_qs},
        {u"chrome-webapp"_qs, u"Web App"_qs, u"chromium --app-id=abc"_qs, apps + u"chrome-webapp.desktop"_qs},
        {u"pytool"_qs, u"Py Tool"_qs, u"python3 /usr/share/pytool/main.py"_qs, apps + u"pytool.desktop"_qs},
        {u"pyrun"_qs, u"Py Run"_qs, u"/usr/bin/python3.11 -m run"_qs, apps + u"pyrun.desktop"_qs},
        {u"game"_qs, u"Game"_qs, u"/opt/game/start.sh"_qs, apps + u"game.desktop"_qs},
        {u"flatapp"_qs, u"Flat"_qs, u"flatpak run org.example.Flat"_qs, apps + u"flatapp.desktop"_qs},
        // Plain wrappers in front of the program.
        {u"tuner"_qs, u"Tuner"_qs, u"env -u LANG GDK_BACKEND=x11 /opt/tuner/tuner --quiet %U"_qs,
         apps + u"tuner.desktop"_qs},
        {u"renderer"_qs, u"Renderer"_qs, u"nice -n 5 renderer"_qs, apps + u"renderer.desktop"_qs},
        {u"splitter"_qs, u"Splitter"_qs, u"env -S \"/opt/split/splitter --x\""_qs, apps + u"splitter.desktop"_qs},
        {u"shelled"_qs, u"Shelled"_qs, u"env FOO=1 sh -c \"exec /opt/shelled/shelled\""_qs,
         apps + u"shelled.desktop"_qs},
        // A copy under another id in the user's folder, and two entries that differ only in env's assignments.
        {u"notes"_qs, u"Notes"_qs, u"/usr/bin/notes %F"_qs, apps + u"notes.desktop"_qs},
        {u"mynotes"_qs, u"My Notes"_qs, u"/usr/bin/notes %F"_qs,
         u"/home/u/.local/share/applications/mynotes.desktop"_qs},
        {u"quake"_qs, u"Quake"_qs, u"env SDL_VIDEODRIVER=x11 /opt/quake/quake"_qs, apps + u"quake.desktop"_qs},
        {u"quake-wayland"_qs, u"Quake"_qs, u"env SDL_VIDEODRIVER=wayland /opt/quake/quake"_qs,
         apps + u"quake-wayland.desktop"_qs},
    };
    // Programs on the search path live in /usr/bin; no file is looked at.
    return DesktopEntryLookup(list, [](const QString &program) -> std::optional<QString> {
        // Every name gets an answer here, so no program is ever unresolved. For example, gimp-2.10
        // becomes /usr/bin/gimp-2.10, which is the executable the gimp rows of instances_data give
        // their processes.
        return program.startsWith(u'/') ? program : u"/usr/bin/"_qs + program;
    });
}

// Writes the installed layout below `root` and returns a lookup over the entries read from its
// user and system applications folders, with <root>/usr/bin as the only search path.
DesktopEntryLookup TestAppInstanceMapping::packaged(const QString &root)
{
    // Binaries get these bytes and scripts get a #! line, so the two kinds of file differ in
    // content the way installed ones do.
    const QByteArray binary = "\x7f" "ELF";
    writeProgram(root + u"/opt/google/chrome/chrome"_qs, binary);
    // A launch script that execs the chrome binary beside it. The google-chrome entry reaches it
    // through the link made next, and the windowApps row expects the window class google-chrome to
    // name that entry.
    writeProgram(root + u"/opt/google/chrome/google-chrome"_qs,
                 "#!/bin/bash\nHERE=\"`dirname \"$0\"`\"\nexec -a \"$0\" \"$HERE/chrome\" \"$@\"\n");
    link(root + u"/usr/bin/google-chrome-stable"_qs, root + u"/opt/google/chrome/google-chrome"_qs);
    writeProgram(root + u"/opt/zotero/zotero"_qs, binary);
    // Zotero's entry runs this script, while its window class Zotero (with instance Navigator)
    // names the entry only through StartupWMClass.
    writeProgram(root + u"/usr/bin/zotero"_qs, "#!/bin/sh\nexec /opt/zotero/zotero \"$@\"\n");
    writeProgram(root + u"/usr/bin/python3.11"_qs, binary);
    // python3 is a link to python3.11, so both names lead to one interpreter file, which the rows
    // expect never to count as an app's executable.
    link(root + u"/usr/bin/python3"_qs, root + u"/usr/bin/python3.11"_qs);
    // Meld is a python script whose entry runs the bare name meld; the windowApps row expects the
    // class meld to name org.gnome.Meld through that name.
    writeProgram(root + u"/usr/bin/meld"_qs, "#!/usr/bin/python3\nimport meld.meldapp\n");
    writeProgram(root + u"/usr/share/pytool/main.py"_qs, "import tkinter\n");
    writeProgram(root + u"/usr/bin/vim.gtk3"_qs, binary);
    // vim and gvim both lead to vim.gtk3, so it is the executable of two entries, vim.desktop and
    // gvim.desktop. In commandLines it is the one executable expected to be shared.
    link(root + u"/usr/bin/vim"_qs, root + u"/usr/bin/vim.gtk3"_qs);
    link(root + u"/usr/bin/gvim"_qs, root + u"/usr/bin/vim.gtk3"_qs);
    writeProgram(root + u"/usr/lib/firefox-esr/firefox-esr"_qs, binary);
    writeProgram(root + u"/usr/bin/gnome-calculator"_qs, binary);
    writeProgram(root + u"/usr/lib/libreoffice/program/soffice"_qs, "#!/bin/sh\nexec oosplash \"$@\"\n");
    // All three libreoffice entries run this link with different arguments, so only their
    // StartupWMClass values can tell their windows apart.
    link(root + u"/usr/bin/libreoffice"_qs, root + u"/usr/lib/libreoffice/program/soffice"_qs);
    // The Zettlr entry's id differs from the window class zettlr in case only, and the row expects
    // the class to name it anyway.
    writeProgram(root + u"/opt/Zettlr/zettlr-launch.sh"_qs, "#!/bin/sh\nexec /opt/Zettlr/zettlr \"$@\"\n");
    writeProgram(root + u"/usr/bin/kate"_qs, binary);
    writeProgram(root + u"/opt/tuner/tuner"_qs, binary);
    writeProgram(root + u"/opt/nicer/nicer"_qs, binary);
    writeProgram(root + u"/opt/split/splitter"_qs, binary);
    writeProgram(root + u"/opt/shelled/shelled"_qs, binary);
    // sh and env exist in <root>/usr/bin so that the wrappers in the Exec lines below resolve on
    // this search path.
    writeProgram(root + u"/usr/bin/sh"_qs, binary);
    writeProgram(root + u"/usr/bin/env"_qs, binary);
    writeProgram(root + u"/opt/writer/writer"_qs, binary);
    writeProgram(root + u"/opt/game/game"_qs, binary);

    // Each folder path ends in a slash, so the file names written below are appended directly.
    const QString system = root + u"/usr/share/applications/"_qs;
    const QString user = root + u"/home/u/.local/share/applications/"_qs;
    QDir().mkpath(system);
    QDir().mkpath(user);
    // Writes a minimal entry. Every @ becomes `root`, so absolute paths in Exec point inside the
    // fixture, and `more` appends extra keys such as StartupWMClass or Terminal.
    const auto entry = [&root](const QString &path, const QString &name, const QString &exec,
                               const QByteArray &more = {}) {
        QString text = u"[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n"_qs.arg(name, exec);
        // The replace runs over the whole text, name included; none of the names given here
        // contains an @.
        text.replace(u"@"_qs, root);
        ProcTree::write(path, text.toUtf8() + more);
    };
    entry(system + u"google-chrome.desktop"_qs, u"Google Chrome"_qs, u"@/usr/bin/google-chrome-stable %U"_qs);
    entry(system + u"zotero.desktop"_qs, u"Zotero"_qs, u"@/usr/bin/zotero -url %U"_qs, "StartupWMClass=Zotero\n");
    entry(system + u"org.gnome.Meld.desktop"_qs, u"Meld"_qs, u"meld %F"_qs);
    entry(system + u"pytool.desktop"_qs, u"Py Tool"_qs, u"python3 @/usr/share/pytool/main.py"_qs);
    entry(system + u"vim.desktop"_qs, u"Vim"_qs, u"vim %F"_qs, "Terminal=true\n");
    entry(system + u"gvim.desktop"_qs, u"GVim"_qs, u"gvim -f %F"_qs, "StartupWMClass=Gvim\n");
    entry(system + u"firefox-esr.desktop"_qs, u"Firefox ESR"_qs, u"@/usr/lib/firefox-esr/firefox-esr %u"_qs,
          "StartupWMClass=firefox-esr\n");
    // A copy of firefox-esr under the id firefox-esr-1 in the user's folder, with the same Exec
    // line and StartupWMClass. The rows expect both to be one family, with the copy first.
    entry(user + u"firefox-esr-1.desktop"_qs, u"Firefox ESR"_qs, u"@/usr/lib/firefox-esr/firefox-esr %u"_qs,
          "StartupWMClass=firefox-esr\n");
    entry(system + u"org.gnome.Calculator.desktop"_qs, u"Calculator"_qs, u"gnome-calculator"_qs);
    // Same id as the system calculator but in the user's folder: the windowApps row expects a
    // single entry, org.gnome.Calculator.
    entry(user + u"org.gnome.Calculator.desktop"_qs, u"My Calculator"_qs, u"gnome-calculator --mode=advanced"_qs);
    // Writes libreoffice-writer and libreoffice-calc. They run one program and differ in their
    // --writer or --calc argument and their StartupWMClass.
    for (const char *part : {"writer", "calc"}) {
        const QString name = QString::fromLatin1(part);
        entry(system + u"libreoffice-%1.desktop"_qs.arg(name), u"LibreOffice "_qs + name,
              u"libreoffice --%1 %U"_qs.arg(name), "StartupWMClass=libreoffice-" + QByteArray(part) + "\n");
    }
    entry(system + u"libreoffice-startcenter.desktop"_qs, u"LibreOffice"_qs, u"libreoffice %U"_qs,
          "StartupWMClass=libreoffice-startcenter\n");
    entry(system + u"Zettlr.desktop"_qs, u"Zettlr"_qs, u"@/opt/Zettlr/zettlr-launch.sh %U"_qs);
    entry(system + u"org.kde.kate.desktop"_qs, u"Kate"_qs, u"kate -b %U"_qs);
    // Plain wrappers in front of the program, and a copy of an entry as a menu editor makes it.
    entry(system + u"org.example.Tuner.desktop"_qs, u"Tuner"_qs,
          u"env -u LANG GDK_BACKEND=x11 @/opt/tuner/tuner %U"_qs);
    // nice -n 5 in front of the program; the rows expect the window class nicer to reach this
    // entry past the wrapper.
    entry(system + u"org.example.Nicer.desktop"_qs, u"Nicer"_qs, u"nice -n 5 @/opt/nicer/nicer"_qs);
    // env -S wraps the whole command in one quoted word. The rows expect no program name to be
    // read from it.
    entry(system + u"org.example.Splitter.desktop"_qs, u"Splitter"_qs, u"env -S \"@/opt/split/splitter --x\""_qs);
    entry(system + u"org.example.Shelled.desktop"_qs, u"Shelled"_qs,
          u"env FOO=1 sh -c \"exec @/opt/shelled/shelled\""_qs);
    // Writer and its copy mywriter share an Exec line, which makes them one family whose first
    // member is mywriter, because the user's folder is read first.
    entry(system + u"org.example.Writer.desktop"_qs, u"Writer"_qs, u"@/opt/writer/writer %F"_qs);
    entry(user + u"mywriter.desktop"_qs, u"My Writer"_qs, u"@/opt/writer/writer %F"_qs);
    // The two game entries differ only in the value of SDL_VIDEODRIVER, so the rows expect one app
    // named com.example.Game, which comes first by file name.
    entry(system + u"com.example.Game.desktop"_qs, u"Game"_qs, u"env SDL_VIDEODRIVER=x11 @/opt/game/game"_qs);
    entry(system + u"com.example.GameWayland.desktop"_qs, u"Game"_qs,
          u"env SDL_VIDEODRIVER=wayland @/opt/game/game"_qs);

    // The user's folder is listed before the system one, and each folder is sorted by name. This
    // order of paths decides which entry comes first in a family, and rows such as mywriter and
    // firefox-esr-1 expect exactly this.
    QStringList paths;
    for (const QString &folder : {user, system}) {
        for (const QString &name : QDir(folder).entryList({u"*.desktop"_qs}, QDir::Files, QDir::Name))
            paths.append(folder + name);
    }
    // The folders are the bases that ids are taken relative to; in entriesFromDesktopFiles,
    // sub/tool.desktop below the user folder becomes sub-tool.
    const auto read = DesktopEntryLookup::readEntries(paths, {user, system}, {u"C"_qs});
    // Programs on the search path live in <root>/usr/bin.
    return DesktopEntryLookup(read, DesktopEntryLookup::searchPathResolver({root + u"/usr/bin"_qs}));
}

// m_root is canonical, so paths the resolver reaches by following links can be compared with the
// paths written into the entries.
void TestAppInstanceMapping::initTestCase()
{
    // If the temporary folder could not be made, the whole test case stops here instead of every
    // slot failing for its own reason.
    QVERIFY(m_packagedDir.isValid());
    m_root = QFileInfo(m_packagedDir.path()).canonicalFilePath();
    m_packaged = packaged(m_root);
}

// Groups pids by instanceID, sorts each group, writes one "bundle: pids" line per instance and
// sorts the lines. For example, {200 and 201 in one org.gnome.Calculator instance} gives
// "org.gnome.Calculator: 200 201". Two instances of one bundle give two lines, which is how the
// row with two scopes of one app is checked.
QStringList TestAppInstanceMapping::describe(const QHash<qint64, AppInstanceMapping::Membership> &mapping)
{
    // Keyed by instance id so that members of one instance are gathered together. The id itself
    // never appears in the output, so the expected lines do not depend on how ids are formed.
    QMap<QString, QList<qint64>> members;
    QHash<QString, QString> bundles;
    for (auto it = mapping.cbegin(); it != mapping.cend(); ++it) {
        members[it->instanceID].append(it.key());
        // One bundle per instance is assumed: if members disagreed, the last one inserted would be
        // kept.
        bundles.insert(it->instanceID, it->bundleID);
    }
    QStringList out;
    for (auto it = members.begin(); it != members.end(); ++it) {
        // QHash iteration order is arbitrary, so the pids are sorted to make each line stable.
        std::sort(it->begin(), it->end());
        QStringList pids;
        for (const qint64 pid : *it)
            pids.append(QString::number(pid));
        out.append(bundles.value(it.key()) + u": "_qs + pids.join(u' '));
    }
    // The map's order follows the instance ids, which the expected lists do not name, so the lines
    // are sorted by their own text.
    out.sort();
    return out;
}

// Unit names paired with the bundle id the app-unit parser should read from each. The rows cover
// scopes with a launcher and a random part, services with an optional @random, systemd's \x
// escapes, and names that are no app unit.
void TestAppInstanceMapping::appUnit_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("bundleID"); // empty: no app unit
    QTest::newRow("scope with launcher") << "app-gnome-org.gnome.Calculator-4242.scope" << "org.gnome.Calculator";
    QTest::newRow("scope without launcher") << "app-firefox-77.scope" << "firefox";
    // \x2d is an escaped dash, so the dash belongs to the id and is not a separator.
    QTest::newRow("escaped dash in the id") << "app-gnome-my\\x2dapp-9.scope" << "my-app";
    // Each escaped byte stands for one byte, and the bytes together form UTF-8 that the parser is
    // expected to decode as a whole.
    QTest::newRow("escaped non-ASCII id") << "app-kde-\\xe8\\xae\\xb0\\xe4\\xba\\x8b-3.scope" << "记事";
    QTest::newRow("service with random") << "app-org.kde.dolphin@a1b2c3.service" << "org.kde.dolphin";
    QTest::newRow("service with launcher and random") << "app-gnome-org.gnome.Nautilus@12ab.service"
                                                      << "org.gnome.Nautilus";
    QTest::newRow("service without random") << "app-org.example.Tool.service" << "org.example.Tool";
    QTest::newRow("flatpak scope") << "app-flatpak-org.mozilla.firefox-12345.scope" << "org.mozilla.firefox";
    // A scope needs its random part after the id; a service does not, as the row above shows.
    QTest::newRow("scope without random") << "app-firefox.scope" << "";
    // Four dash-separated parts between app- and .scope are more than launcher, id and random
    // allow.
    QTest::newRow("scope with too many parts") << "app-a-b-c-1.scope" << "";
    QTest::newRow("empty random of a service") << "app-x@.service" << "";
    QTest::newRow("session scope") << "session-2.scope" << "";
    QTest::newRow("the app slice") << "app.slice" << "";
    QTest::newRow("a system service") << "cron.service" << "";
    // An empty id between the dashes gives no unit at all.
    QTest::newRow("empty id") << "app--5.scope" << "";
}

// Checks the parser on the bare name, then on a cgroup path where the unit is nested under
// app-outer-1.scope. If the unit is an app unit it must win; if it is not, the outer scope gives
// the bundle outer.
void TestAppInstanceMapping::appUnit()
{
    QFETCH(QString, unit);
    QFETCH(QString, bundleID);
    const auto u = AppInstanceMapping::appUnit(unit);
    QCOMPARE(u ? u->bundleID : QString(), bundleID);
    // The innermost app unit on a path is the one that counts.
    const auto nested = AppInstanceMapping::appUnitOfCgroup(u"/user.slice/app-outer-1.scope/"_qs + unit);
    QCOMPARE(nested ? nested->bundleID : QString(), bundleID.isEmpty() ? u"outer"_qs : bundleID);
}

// Exec lines and the program word expected from each. Field codes after the program are dropped,
// double quotes group words and take backslash escapes, leading blanks are skipped, and an
// unclosed quote or an empty line gives an empty program.
void TestAppInstanceMapping::execProgram_data()
{
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QString>("program");
    QTest::newRow("name and field codes") << "gimp-2.10 %U" << "gimp-2.10";
    QTest::newRow("absolute path") << "/usr/lib/firefox/firefox %u" << "/usr/lib/firefox/firefox";
    QTest::newRow("quoted with a space") << "\"/opt/My App/run\" --x" << "/opt/My App/run";
    QTest::newRow("escaped quote inside quotes") << "\"/opt/a\\\"b\" x" << "/opt/a\"b";
    QTest::newRow("leading blanks") << "   tool" << "tool";
    QTest::newRow("unclosed quote") << "\"/opt/x" << "";
    QTest::newRow("empty") << "" << "";
}

void TestAppInstanceMapping::execProgram()
{
    QFETCH(QString, exec);
    QFETCH(QString, program);
    QCOMPARE(DesktopEntryLookup::execProgram(exec), program);
}

// Paths that count as wrappers: shells, env, interpreters with or without a version suffix,
// flatpak, snap and the dynamic loader. Names like pythonista, envelope and snapper only begin
// like a wrapper, and the rows expect them not to count as one.
void TestAppInstanceMapping::wrapperPrograms_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("wrapper");
    for (const char *w : {"/bin/sh", "/usr/bin/bash", "/usr/bin/env", "/usr/bin/python3", "/usr/bin/python3.11",
                          "/usr/bin/perl", "/usr/bin/perl5.36.0", "/usr/bin/flatpak", "/usr/bin/snap",
                          "/usr/bin/node18", "/usr/bin/gjs-console", "/usr/bin/electron25",
                          "/lib64/ld-linux-x86-64.so.2"})
        QTest::newRow(w) << QString::fromLatin1(w) << true;
    for (const char *p : {"/usr/bin/firefox", "/usr/bin/gimp-2.10", "/usr/bin/pythonista", "/usr/bin/shotwell",
                          "/usr/bin/envelope", "/opt/snapper"})
        QTest::newRow(p) << QString::fromLatin1(p) << false;
}

void TestAppInstanceMapping::wrapperPrograms()
{
    QFETCH(QString, path);
    QFETCH(bool, wrapper);
    QCOMPARE(DesktopEntryLookup::isWrapperProgram(path), wrapper);
}

// Words are joined with | so that a row fits one string. The expected value is the command that
// remains once the wrappers in front are read past, or - when the words cannot be read past.
void TestAppInstanceMapping::commandPastWrappers_data()
{
    QTest::addColumn<QString>("words"); // separated by "|"
    QTest::addColumn<QString>("command"); // "-": none

    QTest::newRow("no wrapper") << "gimp-2.10|a.png" << "gimp-2.10|a.png";
    // env's -i, -u NAME and -C DIR are read past together with their values, and so are
    // assignments; A=b=c counts as one assignment even though it holds a second =.
    QTest::newRow("env with assignments and options")
        << "/usr/bin/env|-i|-u|LANG|-C|/tmp|GDK_BACKEND=x11|A=b=c|/opt/tool/tool|--x" << "/opt/tool/tool|--x";
    QTest::newRow("env's options end at --") << "env|--|A=1|tool" << "tool";
    QTest::newRow("nice -n 5") << "nice|-n|5|tool|a" << "tool|a";
    QTest::newRow("nice without options") << "nice|tool" << "tool";
    QTest::newRow("ionice -c 3 -n 7") << "ionice|-c|3|-n|7|tool" << "tool";
    QTest::newRow("taskset with a mask") << "taskset|0x3|tool" << "tool";
    QTest::newRow("taskset -c with a list") << "taskset|-c|0-2,4|tool" << "tool";
    QTest::newRow("timeout with its options and a duration") << "timeout|-s|KILL|-k|5s|1.5h|tool" << "tool";
    QTest::newRow("stdbuf") << "stdbuf|-o|L|-e|0|tool" << "tool";
    QTest::newRow("setsid -f -w") << "setsid|-f|-w|tool" << "tool";
    QTest::newRow("nohup") << "nohup|tool|-x" << "tool|-x";
    QTest::newRow("one in front of another") << "env|A=1|nice|-n|5|tool|x" << "tool|x";
    // A shell is not read past: the words after it are a script, so the shell itself is the
    // command.
    QTest::newRow("env before a shell: the shell") << "env|A=1|sh|-c|exec tool" << "sh|-c|exec tool";
    // From here on every row expects no command: -S, an option outside the known set, a value
    // joined to its option, a bad number or mask, a missing duration, or nothing left to run.
    QTest::newRow("env -S is not read") << "env|-S|tool --x" << "-";
    QTest::newRow("an option not listed") << "env|-0|tool" << "-";
    QTest::newRow("a joined option") << "nice|-n5|tool" << "-";
    QTest::newRow("nice -n without a number") << "nice|-n|five|tool" << "-";
    QTest::newRow("taskset without a mask") << "taskset|-p|tool" << "-";
    QTest::newRow("timeout without a duration") << "timeout|tool" << "-";
    QTest::newRow("a wrapper that runs nothing") << "env|A=1" << "-";
}

// Splits the row on |, so an empty element stays a word. A missing result is mapped to - so that
// it differs from an empty join.
void TestAppInstanceMapping::commandPastWrappers()
{
    QFETCH(QString, words);
    QFETCH(QString, command);
    const auto read = DesktopEntryLookup::commandPastWrappers(words.split(u'|'));
    QCOMPARE(read ? read->join(u'|') : u"-"_qs, command);
}

// A file below an applications folder gets the id of its path from that folder, with / turned into
// -; for example, kde4/konsole.desktop gives kde4-konsole.
void TestAppInstanceMapping::desktopFileID_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("id"); // empty: none
    QTest::newRow("top level") << "/usr/share/applications/org.gnome.Terminal.desktop" << "org.gnome.Terminal";
    QTest::newRow("sub folder") << "/usr/share/applications/kde4/konsole.desktop" << "kde4-konsole";
    QTest::newRow("user folder") << "/home/u/.local/share/applications/a/b.desktop" << "a-b";
    QTest::newRow("not in an applications folder") << "/tmp/x.desktop" << "";
    QTest::newRow("not a desktop file") << "/usr/share/applications/x.txt" << "";
}

void TestAppInstanceMapping::desktopFileID()
{
    QFETCH(QString, path);
    QFETCH(QString, id);
    // A missing id becomes the empty string, which is the row's marker for none.
    QCOMPARE(DesktopEntryLookup::desktopFileID(path).value_or(QString()), id);
}

// Each row is a list of processes and the lines describe() is expected to give for the mapping.
void TestAppInstanceMapping::instances_data()
{
    QTest::addColumn<Processes>("processes");
    QTest::addColumn<QStringList>("expected");

    const QString xterm = u"/usr/bin/xterm"_qs, bash = u"/usr/bin/bash"_qs, firefox = u"/usr/lib/firefox/firefox"_qs;
    const QString gimp = u"/usr/bin/gimp-2.10"_qs;
    // Launch variables naming xterm.desktop and pid 400, given to every process of the terminal
    // rows.
    const auto xtermLaunch = gioLaunch(apps + u"xterm.desktop"_qs, 400);

    // A launcher's scope gives its bundle to every process inside it, including a helper whose
    // executable belongs to no entry.
    QTest::newRow("every process of a launcher's scope, whatever it runs")
        << Processes{process(200, 1, u"/usr/bin/gnome-calculator"_qs,
                             userScope(u"app-gnome-org.gnome.Calculator-4242.scope"_qs)),
                     process(201, 200, u"/usr/libexec/calc-helper"_qs,
                             userScope(u"app-gnome-org.gnome.Calculator-4242.scope"_qs))}
        << QStringList{u"org.gnome.Calculator: 200 201"_qs};
    QTest::newRow("two scopes of one app are two instances")
        << Processes{process(210, 1, u"/usr/bin/app"_qs, userScope(u"app-gnome-tool-1.scope"_qs)),
                     process(211, 1, u"/usr/bin/app"_qs, userScope(u"app-gnome-tool-2.scope"_qs))}
        << QStringList{u"tool: 210"_qs, u"tool: 211"_qs};
    QTest::newRow("service of an app")
        << Processes{process(220, 1, u"/usr/bin/dolphin"_qs, userScope(u"app-org.kde.dolphin@a1b2.service"_qs))}
        << QStringList{u"org.kde.dolphin: 220"_qs};
    QTest::newRow("session scope and plain services are no app")
        << Processes{process(230, 1, u"/usr/bin/some"_qs, u"/user.slice/user-1000.slice/session-2.scope"_qs),
                     process(231, 1, u"/usr/sbin/cron"_qs, u"/system.slice/cron.service"_qs)}
        << QStringList{};
    // The GIO variables name pid 300. Its child inherits them and runs the same program, so the
    // child joins the same instance.
    QTest::newRow("launched by GIO, with a child running the same program")
        << Processes{process(300, 1, gimp, u"/"_qs, gioLaunch(apps + u"gimp.desktop"_qs, 300)),
                     process(301, 300, gimp, u"/"_qs, gioLaunch(apps + u"gimp.desktop"_qs, 300))}
        << QStringList{u"gimp: 300 301"_qs};
    // All five processes carry xterm's launch variables. The row expects only xterm itself in
    // xterm's instance, firefox and its child in a firefox instance of their own, and neither bash
    // nor vim in any app.
    QTest::newRow("a terminal's shell and what is started from it")
        << Processes{process(400, 1, xterm, u"/"_qs, xtermLaunch), process(401, 400, bash, u"/"_qs, xtermLaunch),
                     process(402, 401, u"/usr/bin/vim"_qs, u"/"_qs, xtermLaunch),
                     process(403, 401, firefox, u"/"_qs, xtermLaunch),
                     process(404, 403, firefox, u"/"_qs, xtermLaunch)}
        << QStringList{u"firefox: 403 404"_qs, u"xterm: 400"_qs};
    // GIO_LAUNCHED_DESKTOP_FILE_PID names 409, which is not this process and is not in the list,
    // so the variables give no app.
    QTest::newRow("inherited GIO variables of a process that is gone")
        << Processes{process(410, 1, u"/usr/bin/unknown"_qs, u"/"_qs, gioLaunch(apps + u"xterm.desktop"_qs, 409))}
        << QStringList{};
    // Inside the terminal's scope the shell joins xterm, unlike in the GIO row above, but firefox
    // and its child still form their own instance.
    QTest::newRow("a terminal's scope holds the terminal, not another entry's program")
        << Processes{process(500, 1, xterm, userScope(u"app-gnome-xterm-5.scope"_qs)),
                     process(501, 500, bash, userScope(u"app-gnome-xterm-5.scope"_qs)),
                     process(502, 501, firefox, userScope(u"app-gnome-xterm-5.scope"_qs)),
                     process(503, 502, firefox, userScope(u"app-gnome-xterm-5.scope"_qs))}
        << QStringList{u"firefox: 502 503"_qs, u"xterm: 500 501"_qs};
    // dash is a wrapper and game-real is no entry's executable, yet the row expects both to join
    // the game launch named in their environment with pid 600.
    QTest::newRow("a launch script's program joins it")
        << Processes{process(600, 1, u"/usr/bin/dash"_qs, u"/"_qs, gioLaunch(apps + u"game.desktop"_qs, 600)),
                     process(601, 600, u"/opt/game/bin/game-real"_qs, u"/"_qs,
                             gioLaunch(apps + u"game.desktop"_qs, 600))}
        << QStringList{u"game: 600 601"_qs};
    // gimp-2.10 is the Exec program of gimp only, so 700 and its child form one instance, and 702,
    // whose parent is 1, forms another.
    QTest::newRow("the executable of exactly one entry")
        << Processes{process(700, 1, gimp), process(701, 700, gimp), process(702, 1, gimp)}
        << QStringList{u"gimp: 700 701"_qs, u"gimp: 702"_qs};
    QTest::newRow("an executable of two entries, no command line to tell them apart: neither")
        << Processes{process(710, 1, u"/usr/bin/chromium"_qs)} << QStringList{};
    const QString chromium = u"/usr/bin/chromium"_qs;
    // Command lines are read here because /usr/bin/chromium is shared. --app-id=abc matches
    // chrome-webapp's Exec line, and a bare chromium matches chromium's.
    QTest::newRow("the command line tells two entries of one program apart")
        << Processes{withCommandLine(process(711, 1, chromium), {u"chromium"_qs}),
                     withCommandLine(process(712, 1, chromium),
                                     {u"/usr/bin/chromium"_qs, u"--app-id=abc"_qs, u"--no-first-run"_qs})}
        << QStringList{u"chrome-webapp: 712"_qs, u"chromium: 711"_qs};
    // The child takes its parent's instance; its --type=renderer argument is not compared with any
    // Exec line.
    QTest::newRow("a child of a program of two entries stays in its instance, whatever its arguments")
        << Processes{withCommandLine(process(713, 1, chromium), {u"chromium"_qs, u"--app-id=abc"_qs}),
                     withCommandLine(process(714, 713, chromium), {u"chromium"_qs, u"--type=renderer"_qs})}
        << QStringList{u"chrome-webapp: 713 714"_qs};
    // The unit names chrome-webapp, with its dash escaped. The bare command line alone would point
    // to chromium, and the row expects the unit to win.
    QTest::newRow("a launcher's unit of one of two entries of a program holds its processes")
        << Processes{withCommandLine(process(715, 1, chromium, userScope(u"app-gnome-chrome\\x2dwebapp-3.scope"_qs)),
                                     {u"chromium"_qs})}
        << QStringList{u"chrome-webapp: 715"_qs};
    // pytool and pyrun both run python3, but the row expects neither interpreter path, nor
    // flatpak, to be matched.
    QTest::newRow("an interpreter is never matched by its executable")
        << Processes{process(720, 1, u"/usr/bin/python3"_qs), process(721, 1, u"/usr/bin/python3.11"_qs),
                     process(722, 1, u"/usr/bin/flatpak"_qs)}
        << QStringList{};
    // A child that runs a program of no entry stays out, even though its parent is mapped.
    QTest::newRow("the child of a matched program that runs something else")
        << Processes{process(730, 1, gimp), process(731, 730, u"/usr/bin/script-fu"_qs)}
        << QStringList{u"gimp: 730"_qs};
    // The launched file is not among the entries, but its path below an applications folder still
    // gives the id sub-tool.
    QTest::newRow("an entry file outside the index names its id")
        << Processes{process(800, 1, u"/opt/t/tool"_qs, u"/"_qs,
                             gioLaunch(u"/home/u/.local/share/applications/sub/tool.desktop"_qs, 800))}
        << QStringList{u"sub-tool: 800"_qs};
    // gimp started from xterm's launch forms its own gimp instance, because its executable names
    // an entry of its own.
    QTest::newRow("a program with an identity of its own, started by a launched app")
        << Processes{process(900, 1, xterm, u"/"_qs, gioLaunch(apps + u"xterm.desktop"_qs, 900)),
                     process(901, 900, gimp, u"/"_qs, gioLaunch(apps + u"xterm.desktop"_qs, 900))}
        << QStringList{u"gimp: 901"_qs, u"xterm: 900"_qs};
    // Start times 20 and 10 put the child after its parent, and the child comes first in the list.
    // The row expects the mapping to follow parentage, not list order.
    QTest::newRow("a child listed before its parent is still decided after it")
        << Processes{process(951, 950, gimp, u"/"_qs, {}, 20), process(950, 1, gimp, u"/"_qs, {}, 10)}
        << QStringList{u"gimp: 950 951"_qs};
    QTest::newRow("env with assignments and options in front: its program")
        << Processes{process(1000, 1, u"/opt/tuner/tuner"_qs)} << QStringList{u"tuner: 1000"_qs};
    QTest::newRow("nice -n 5 in front: its program")
        << Processes{process(1010, 1, u"/usr/bin/renderer"_qs)} << QStringList{u"renderer: 1010"_qs};
    // The same program as the splitter entry, but that entry's env -S is not read past, so the row
    // expects no app.
    QTest::newRow("env -S in front: no app by its program, as before")
        << Processes{process(1020, 1, u"/opt/split/splitter"_qs)} << QStringList{};
    // Neither the shell nor the program its -c string starts gets shelled's bundle.
    QTest::newRow("env in front of a shell: no app by the shell or what it runs")
        << Processes{process(1030, 1, u"/usr/bin/dash"_qs), process(1031, 1030, u"/opt/shelled/shelled"_qs)}
        << QStringList{};
    // notes and mynotes have the same Exec line. notes comes first in entries(), and the row
    // expects it to name the app.
    QTest::newRow("a copied entry's program from a shell: their app, named by the first")
        << Processes{process(1040, 1, u"/usr/bin/notes"_qs)} << QStringList{u"notes: 1040"_qs};
    // When a GIO launch or a launcher's scope names the copy, the row expects the copy's id rather
    // than the family's first.
    QTest::newRow("a launch that names the copy is the copy's")
        << Processes{process(1050, 1, u"/usr/bin/notes"_qs, u"/"_qs,
                             gioLaunch(u"/home/u/.local/share/applications/mynotes.desktop"_qs, 1050)),
                     process(1051, 1, u"/usr/bin/notes"_qs, userScope(u"app-gnome-mynotes-8.scope"_qs))}
        << QStringList{u"mynotes: 1050"_qs, u"mynotes: 1051"_qs};
    QTest::newRow("entries that differ only in env's assignments are one app")
        << Processes{process(1060, 1, u"/opt/quake/quake"_qs)} << QStringList{u"quake: 1060"_qs};
    // Neither process has an exe link: 2 has parent 0, as a kernel thread does, and 990 stands for
    // a process whose link cannot be read.
    QTest::newRow("kernel threads and unreadable processes are no app")
        << Processes{process(2, 0), process(990, 1)} << QStringList{};
}

// Writes every process before reading any, so the files for a parent exist when its child is read.
void TestAppInstanceMapping::instances()
{
    QFETCH(Processes, processes);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    ProcTree tree(dir.path());
    QList<ProcessFacts> facts;
    for (const auto &p : processes)
        tree.add(p);
    const auto lookup = entries();
    for (const auto &p : processes) {
        auto f = ProcFs::facts(tree.root(), p.pid);
        // Each fixture process has a stat file, so a missing result here would mean the reader
        // rejected the fixture.
        QVERIFY(f.has_value());
        // As the running instances read them: the command line only where it may tell entries apart.
        if (lookup.isSharedExecutable(f->executable))
            ProcFs::readCommandLine(tree.root(), *f);
        facts.append(*f);
    }
    QCOMPARE(describe(AppInstanceMapping::mapAll(facts, lookup)), expected);
}

// mapAll gets only the child as new facts, plus the parent's facts and membership from an earlier
// scan. The row expects the child to take that membership unchanged and the parent to keep it.
void TestAppInstanceMapping::knownMembershipsStay()
{
    // A parent seen in an earlier scan keeps its instance, and its new child joins it.
    ProcessFacts parent;
    parent.pid = 10;
    parent.executable = u"/usr/bin/gimp-2.10"_qs;
    const AppInstanceMapping::Membership earlier{u"gimp"_qs, u"exe:10:1"_qs, AppInstanceMapping::Source::executable, 10};
    ProcessFacts child = parent;
    child.pid = 11;
    child.parentPid = 10;
    child.startTime = 5;
    const auto mapping = AppInstanceMapping::mapAll({child}, entries(), {{10, parent}}, {{10, earlier}});
    QCOMPARE(mapping.value(11), earlier);
    QCOMPARE(mapping.value(10), earlier);
}

// Reads three files: a user entry in a sub folder whose Exec path is quoted and holds a space and
// whose name has a zh_CN form, a system gimp entry, and a file without a group. The broken file is
// expected to be dropped, leaving two entries in path order.
void TestAppInstanceMapping::entriesFromDesktopFiles()
{
    QTemporaryDir dir;
    const QString user = dir.path() + u"/user/applications"_qs, system = dir.path() + u"/system/applications"_qs;
    QDir().mkpath(user + u"/sub"_qs);
    QDir().mkpath(system);
    ProcTree::write(user + u"/sub/tool.desktop"_qs,
                    "[Desktop Entry]\nType=Application\nName=Tool\nName[zh_CN]=工具\nExec=\"/opt/my tools/tool\" %f\n");
    ProcTree::write(system + u"/gimp.desktop"_qs, "[Desktop Entry]\nType=Application\nName=GIMP\nExec=gimp-2.10 %U\n");
    ProcTree::write(system + u"/broken.desktop"_qs, "no group here\n");
    const QStringList paths{user + u"/sub/tool.desktop"_qs, system + u"/gimp.desktop"_qs, system + u"/broken.desktop"_qs};
    // zh_CN is the one locale asked for, so the tool entry's Name[zh_CN] becomes its localized
    // name, and GIMP, which has no zh_CN name, keeps Name.
    const auto read = DesktopEntryLookup::readEntries(paths, {user, system}, {u"zh_CN"_qs});
    QCOMPARE(read.size(), 2);
    QCOMPARE(read[0].bundleID, u"sub-tool"_qs);
    QCOMPARE(read[0].localizedName, u"工具"_qs);
    QCOMPARE(read[1].bundleID, u"gimp"_qs);
    QCOMPARE(read[1].localizedName, u"GIMP"_qs);

    const DesktopEntryLookup lookup(read, [](const QString &p) -> std::optional<QString> {
        return p.startsWith(u'/') ? p : u"/usr/bin/"_qs + p;
    });
    // The quoted path with its space is kept whole as the executable the entry is found by.
    QCOMPARE(lookup.bundleIDForExecutable(u"/opt/my tools/tool"_qs).value_or(QString()), u"sub-tool"_qs);
    QCOMPARE(lookup.bundleIDForExecutable(u"/usr/bin/gimp-2.10"_qs).value_or(QString()), u"gimp"_qs);
    QCOMPARE(lookup.bundleIDForDesktopFile(user + u"/sub/tool.desktop"_qs).value_or(QString()), u"sub-tool"_qs);
    QCOMPARE(lookup.localizedName(u"gimp"_qs), u"GIMP"_qs);
}

// Window properties and the bundle id each set should name. The GTK id, then the KDE desktop file,
// then the WM_CLASS pair are tried in the order the rows show; the lookup is m_packaged.
void TestAppInstanceMapping::windowApps_data()
{
    QTest::addColumn<QString>("gtkApplicationID");
    QTest::addColumn<QString>("kdeDesktopFile"); // "@" stands for the root
    QTest::addColumn<QString>("instanceName");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("bundleID"); // empty: none

    QTest::newRow("a script in front of a binary, by the entry's id")
        << "" << "" << "google-chrome" << "Google-chrome" << "google-chrome";
    // Every Mozilla window has the instance Navigator, so only the class Zotero can name the
    // entry, and it does so through StartupWMClass.
    QTest::newRow("a script in front of a binary, by its StartupWMClass (every Mozilla window's instance is Navigator)")
        << "" << "" << "Navigator" << "Zotero" << "zotero";
    QTest::newRow("an interpreter-run app, by its launch script's name")
        << "" << "" << "meld" << "Meld" << "org.gnome.Meld";
    QTest::newRow("an interpreter-run app, by the entry's id") << "" << "" << "pytool" << "Pytool" << "pytool";
    QTest::newRow("an interpreter's own name names no app") << "" << "" << "python3" << "Python3" << "";
    QTest::newRow("two entries of one program, by StartupWMClass") << "" << "" << "gvim" << "Gvim" << "gvim";
    QTest::newRow("entries of one launch script, by the class that one of them names")
        << "" << "" << "libreoffice" << "libreoffice-writer" << "libreoffice-writer";
    // vim.gtk3 is the program of both vim and gvim, so its name alone picks neither.
    QTest::newRow("the name of a program that two entries run names neither")
        << "" << "" << "vim.gtk3" << "Vim.gtk3" << "";
    // The class firefox-esr is the StartupWMClass of both the entry and its copy, and the id
    // firefox-esr decides between them.
    QTest::newRow("a copy under another id shares the StartupWMClass, and the id decides")
        << "" << "" << "Navigator" << "firefox-esr" << "firefox-esr";
    QTest::newRow("a copy under the same id in the user's folder is the one entry")
        << "" << "" << "gnome-calculator" << "Gnome-calculator" << "org.gnome.Calculator";
    QTest::newRow("a window class that differs from the entry id in case only")
        << "" << "" << "zettlr" << "zettlr" << "Zettlr";
    QTest::newRow("_GTK_APPLICATION_ID, where the class is the interpreter's")
        << "org.gnome.Meld" << "" << "python3" << "Python3" << "org.gnome.Meld";
    // A GTK id that names an entry wins over a class that names another entry.
    QTest::newRow("_GTK_APPLICATION_ID outranks a class that names another entry")
        << "org.gnome.Calculator" << "" << "gvim" << "Gvim" << "org.gnome.Calculator";
    // A GTK id that names no entry is passed over, and the class decides.
    QTest::newRow("_GTK_APPLICATION_ID of no entry leaves it to the class")
        << "org.example.Unknown" << "" << "google-chrome" << "Google-chrome" << "google-chrome";
    // _KDE_NET_WM_DESKTOP_FILE is accepted as a bare id, as a file name, or as a full path, and
    // all three name org.kde.kate.
    QTest::newRow("_KDE_NET_WM_DESKTOP_FILE as an id") << "" << "org.kde.kate" << "kate" << "kate" << "org.kde.kate";
    QTest::newRow("_KDE_NET_WM_DESKTOP_FILE as a file name")
        << "" << "org.kde.kate.desktop" << "" << "" << "org.kde.kate";
    QTest::newRow("_KDE_NET_WM_DESKTOP_FILE as a path")
        << "" << "@/usr/share/applications/org.kde.kate.desktop" << "" << "" << "org.kde.kate";
    QTest::newRow("a class of no entry") << "" << "" << "xlogo" << "XLogo" << "";
    QTest::newRow("env with assignments and options in front, by its program's name")
        << "" << "" << "tuner" << "Tuner" << "org.example.Tuner";
    QTest::newRow("nice -n 5 in front, by its program's name") << "" << "" << "nicer" << "Nicer" << "org.example.Nicer";
    QTest::newRow("env -S in front: no program's name, as before") << "" << "" << "splitter" << "Splitter" << "";
    QTest::newRow("env in front of a shell: no program's name") << "" << "" << "shelled" << "Shelled" << "";
    // writer is the program of both Writer entries. mywriter, read first from the user's folder,
    // names their family.
    QTest::newRow("a copied entry's program: their app, named by the first (the user's folder comes first)")
        << "" << "" << "writer" << "Writer" << "mywriter";
    QTest::newRow("a copied entry by its id is that entry")
        << "" << "" << "org.example.Writer" << "Writer" << "org.example.Writer";
    QTest::newRow("entries that differ only in env's assignments: their app")
        << "" << "" << "game" << "Game" << "com.example.Game";
    QTest::newRow("a window with none of these") << "" << "" << "" << "" << "";
}

// Asks for the bundle of a window from all four properties. When neither the GTK nor the KDE
// property is set, the class-only lookup must give the same answer.
void TestAppInstanceMapping::windowApps()
{
    QFETCH(QString, gtkApplicationID);
    QFETCH(QString, kdeDesktopFile);
    QFETCH(QString, instanceName);
    QFETCH(QString, className);
    QFETCH(QString, bundleID);
    const auto &lookup = m_packaged;
    // The @ in a path-form KDE property is turned into the fixture root, so that the path points
    // at the written file.
    kdeDesktopFile.replace(u"@"_qs, m_root);
    QCOMPARE(lookup.bundleIDForWindow({gtkApplicationID, kdeDesktopFile, instanceName, className}).value_or(QString()),
             bundleID);
    if (gtkApplicationID.isEmpty() && kdeDesktopFile.isEmpty()) {
        QCOMPARE(lookup.bundleIDForWindowClass(instanceName, className).value_or(QString()), bundleID);
    }
}

// Executables are written as below the root, and the slot prefixes m_root; command lines are given
// as read from cmdline.
void TestAppInstanceMapping::commandLines_data()
{
    QTest::addColumn<QString>("executable"); // below the root
    QTest::addColumn<QStringList>("commandLine");
    QTest::addColumn<QString>("bundleID"); // empty: none

    const QString vim = u"/usr/bin/vim.gtk3"_qs, firefox = u"/usr/lib/firefox-esr/firefox-esr"_qs;
    QTest::newRow("gvim with its entry's argument") << vim << QStringList{u"gvim"_qs, u"-f"_qs, u"notes.txt"_qs}
                                                   << "gvim";
    QTest::newRow("vim from a terminal's shell") << vim << QStringList{u"vim"_qs, u"notes.txt"_qs} << "vim";
    // The program word is the path /usr/bin/gvim and -f is missing, so the row expects neither
    // gvim nor vim.
    QTest::newRow("gvim without its entry's argument: neither")
        << vim << QStringList{u"/usr/bin/gvim"_qs, u"notes.txt"_qs} << "";
    // The path vim.gtk3 matches neither entry's program word, vim or gvim, so -f, which only
    // gvim's Exec line has, decides.
    QTest::newRow("a program word of neither entry: the arguments decide")
        << vim << QStringList{u"/usr/bin/vim.gtk3"_qs, u"-f"_qs} << "gvim";
    // The user's folder is read first: the copy is the first entry of their family.
    QTest::newRow("a copy under another id with the same arguments: their app")
        << firefox << QStringList{u"firefox-esr"_qs} << "firefox-esr-1";
    QTest::newRow("more arguments: still their app")
        << firefox << QStringList{u"firefox-esr"_qs, u"--private-window"_qs} << "firefox-esr-1";
    QTest::newRow("two entries that differ only in env's assignments: their app")
        << u"/opt/game/game"_qs << QStringList{u"/opt/game/game"_qs} << "com.example.Game";
    QTest::newRow("the executable of one entry, whatever its arguments")
        << u"/usr/bin/gnome-calculator"_qs << QStringList{u"gnome-calculator"_qs, u"--mode=basic"_qs}
        << "org.gnome.Calculator";
    // chrome is what the google-chrome script execs, not the program any entry names, so its
    // command line names nothing.
    QTest::newRow("a launch script's program is no entry's executable")
        << u"/opt/google/chrome/chrome"_qs << QStringList{u"/usr/bin/google-chrome-stable"_qs} << "";
    QTest::newRow("an interpreter is no entry's executable")
        << u"/usr/bin/python3.11"_qs << QStringList{u"python3"_qs, u"/usr/share/pytool/main.py"_qs} << "";
    QTest::newRow("an empty command line") << vim << QStringList{} << "";
}

// Checks the bundle for a command line. It then checks that, among these rows' executables, only
// vim.gtk3 counts as shared and would have its command line read at all.
void TestAppInstanceMapping::commandLines()
{
    QFETCH(QString, executable);
    QFETCH(QStringList, commandLine);
    QFETCH(QString, bundleID);
    const auto &lookup = m_packaged;
    QCOMPARE(lookup.bundleIDForCommandLine(m_root + executable, commandLine).value_or(QString()), bundleID);
    // Only an executable of several apps has its command line read at all.
    QCOMPARE(lookup.isSharedExecutable(m_root + executable), executable == u"/usr/bin/vim.gtk3"_qs);
}

// Four cmdline cases: NUL-separated words with a space kept inside one word, no file, an empty
// file, and words whose last one lacks its trailing NUL.
void TestAppInstanceMapping::commandLineFromProc()
{
    QTemporaryDir dir;
    ProcTree tree(dir.path());
    tree.add(withCommandLine(process(10, 1, u"/usr/bin/vim.gtk3"_qs), {u"gvim"_qs, u"-f"_qs, u"my notes.txt"_qs}));
    tree.add(process(11, 1, u"/usr/bin/vim.gtk3"_qs)); // no cmdline to read
    tree.add(process(12, 1, u"/usr/bin/vim.gtk3"_qs));
    // An empty cmdline, as a zombie shows, is expected to read as no command line, not as an empty
    // list.
    ProcTree::write(dir.path() + u"/12/cmdline"_qs, ""); // a zombie's
    tree.add(process(13, 1, u"/usr/bin/vim.gtk3"_qs));
    // The length 6 keeps the embedded NUL; QByteArray built from a plain const char* stops at the
    // first NUL.
    ProcTree::write(dir.path() + u"/13/cmdline"_qs, QByteArray("vim\0-R", 6)); // no NUL at the end
    QStringList read;
    for (const qint64 pid : {10, 11, 12, 13}) {
        auto facts = ProcFs::facts(dir.path(), pid);
        // facts() alone never fills the command line; the caller must ask through readCommandLine.
        QVERIFY(facts && !facts->commandLine); // not read unless asked for
        ProcFs::readCommandLine(dir.path(), *facts);
        read.append(facts->commandLine ? facts->commandLine->join(u'|') : u"none"_qs);
    }
    QCOMPARE(read, (QStringList{u"gvim|-f|my notes.txt"_qs, u"none"_qs, u"none"_qs, u"vim|-R"_qs}));
}

// Families over the packaged entries, ordered as the entries were read, with the user's folder
// first.
void TestAppInstanceMapping::familiesOfPackagedEntries()
{
    const auto &lookup = m_packaged;
    // A copy, and entries that differ only in env's assignments, are one app; entries whose arguments differ stay
    // apart, and so does each entry of no other.
    QCOMPARE(lookup.family(u"org.example.Writer"_qs), (QStringList{u"mywriter"_qs, u"org.example.Writer"_qs}));
    QCOMPARE(lookup.family(u"mywriter"_qs), lookup.family(u"org.example.Writer"_qs));
    QCOMPARE(lookup.family(u"com.example.GameWayland"_qs),
             (QStringList{u"com.example.Game"_qs, u"com.example.GameWayland"_qs}));
    QCOMPARE(lookup.family(u"firefox-esr"_qs), (QStringList{u"firefox-esr-1"_qs, u"firefox-esr"_qs}));
    QCOMPARE(lookup.family(u"libreoffice-writer"_qs), QStringList{u"libreoffice-writer"_qs});
    QCOMPARE(lookup.family(u"gvim"_qs), QStringList{u"gvim"_qs});
    // An id of no entry is its own one-member family.
    QCOMPARE(lookup.family(u"org.example.Unknown"_qs), QStringList{u"org.example.Unknown"_qs});
    QVERIFY(lookup.isSameApp(u"com.example.Game"_qs, u"com.example.GameWayland"_qs));
    QVERIFY(!lookup.isSameApp(u"libreoffice-writer"_qs, u"libreoffice-calc"_qs));
    // The copy of an entry that names its own file or name in its Exec (%k, %c) is still a copy.
    const QList<DesktopAppEntry> withCodes{
        {u"a"_qs, u"A"_qs, u"/opt/a/a --file %k --name %c %U"_qs, apps + u"a.desktop"_qs},
        {u"a-copy"_qs, u"A copy"_qs, u"/opt/a/a --file %k --name %c %U"_qs,
         u"/home/u/.local/share/applications/a-copy.desktop"_qs},
        {u"a-other"_qs, u"A"_qs, u"/opt/a/a --file %k --name %c --other %U"_qs, apps + u"a-other.desktop"_qs}};
    // The identity resolver leaves every program word as written, so the Exec lines are compared
    // on their own words.
    const DesktopEntryLookup coded(withCodes, [](const QString &p) -> std::optional<QString> { return p; });
    QCOMPARE(coded.family(u"a"_qs), (QStringList{u"a"_qs, u"a-copy"_qs}));
    QCOMPARE(coded.family(u"a-other"_qs), QStringList{u"a-other"_qs});
}

// Each row gives two entries, a and b, and whether they should be one app.
void TestAppInstanceMapping::families_data()
{
    // Files below a root of their own, which stands for "/": "path" a program, "path -> target" a link, written as
    // the target is ("@" is the root; without it, relative to the link's folder). Two entries, a and b, read from
    // desktop files; programs found on a search path of that root, links followed by the real resolver.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("execA");
    QTest::addColumn<QString>("pathA"); // Path=, empty: none
    QTest::addColumn<QString>("execB");
    QTest::addColumn<QString>("pathB");
    QTest::addColumn<bool>("oneApp");

    // The snap program and two links to it: alpha and beta in <root>/snap/bin.
    const QStringList snap{u"@/usr/bin/snap"_qs, u"@/snap/bin/alpha -> @/usr/bin/snap"_qs,
                           u"@/snap/bin/beta -> @/usr/bin/snap"_qs};
    // The BAMF hint is an env assignment in front of the program; %1 is filled with the snap's
    // name by arg().
    const QString hint = u"env BAMF_DESKTOP_FILE_HINT=@/var/lib/snapd/desktop/applications/%1_%1.desktop "_qs;
    // Both links lead to the one snap program, yet the row expects two apps: the link names keep
    // them apart.
    QTest::newRow("two snap apps, links to the one snap program: two apps")
        << snap << hint.arg(u"alpha"_qs) + u"@/snap/bin/alpha %U"_qs << ""
        << hint.arg(u"beta"_qs) + u"@/snap/bin/beta %U"_qs << "" << false;
    QTest::newRow("two snap apps by their names on the search path: two apps")
        << snap << u"alpha %U"_qs << "" << u"beta %U"_qs << "" << false;
    QTest::newRow("a snap app and its copy: one app")
        << snap << hint.arg(u"alpha"_qs) + u"@/snap/bin/alpha %U"_qs << ""
        << hint.arg(u"alpha"_qs) + u"@/snap/bin/alpha %U"_qs << "" << true;
    // The bare name alpha is found in <root>/snap/bin, at the same link the other entry names by
    // path.
    QTest::newRow("a snap app by its name and by its path: one app")
        << snap << u"alpha %U"_qs << "" << hint.arg(u"alpha"_qs) + u"@/snap/bin/alpha %U"_qs << "" << true;
    // The relative targets are taken from the links' own folder, so both lead to
    // <root>/usr/bin/busybox, and the applets stay two apps.
    QTest::newRow("busybox applets, links to the one busybox: two apps")
        << QStringList{u"@/usr/bin/busybox"_qs, u"@/usr/bin/vi -> busybox"_qs, u"@/usr/bin/top -> busybox"_qs}
        << "vi" << "" << "top" << "" << false;
    const QStringList games{u"@/opt/game1/start.sh"_qs, u"@/opt/game2/start.sh"_qs};
    QTest::newRow("entries that differ only in Path=: two apps")
        << games << "./start.sh" << "@/opt/game1" << "./start.sh" << "@/opt/game2" << false;
    // //opt/./game1/ names the same folder as /opt/game1 once doubled slashes, . and the trailing
    // slash are set aside.
    QTest::newRow("one Path= written two ways: one app")
        << games << "./start.sh" << "@/opt/game1" << "./start.sh" << "@//opt/./game1/" << true;
    QTest::newRow("a Path= and none: two apps")
        << QStringList{u"@/usr/bin/tool"_qs} << "tool" << "@/srv" << "tool" << "" << false;
    QTest::newRow("an entry and its copy: one app")
        << QStringList{u"@/opt/writer/writer"_qs} << "@/opt/writer/writer --new %F" << "@/srv"
        << "@/opt/writer/writer --new %F" << "@/srv" << true;
    QTest::newRow("a bare name and its absolute path: one app")
        << QStringList{u"@/usr/bin/tool"_qs} << "tool %F" << "" << "@/usr/bin/tool %F" << "" << true;
    // ../lib/firefox/firefox is taken from <root>/usr/bin, so the bare name and the absolute path
    // lead to one file.
    QTest::newRow("a bare name whose file is a link into /usr/lib, and the program there: one app")
        << QStringList{u"@/usr/lib/firefox/firefox"_qs, u"@/usr/bin/firefox -> ../lib/firefox/firefox"_qs}
        << "firefox %u" << "" << "@/usr/lib/firefox/firefox %u" << "" << true;
    // A chain of two links, editor to alternatives to vim.basic, is followed to its end.
    QTest::newRow("an alternatives link and the program it names: one app")
        << QStringList{u"@/usr/bin/vim.basic"_qs, u"@/etc/alternatives/editor -> @/usr/bin/vim.basic"_qs,
                       u"@/usr/bin/editor -> @/etc/alternatives/editor"_qs}
        << "editor" << "" << "vim.basic" << "" << true;
    // <root>/bin is a link to usr/bin, as on a merged /usr, and python3 is a link to python3.11
    // beside it.
    const QStringList mergedUsr{u"@/bin -> usr/bin"_qs, u"@/usr/bin/python3.11"_qs,
                                u"@/usr/bin/python3 -> python3.11"_qs, u"@/opt/tool/tool.py"_qs};
    QTest::newRow("an interpreter through /bin and through /usr/bin on a merged /usr: one app")
        << mergedUsr << "@/bin/python3 @/opt/tool/tool.py" << "" << "@/usr/bin/python3 @/opt/tool/tool.py" << ""
        << true;
    QTest::newRow("an interpreter by its bare name, found in /bin, and by its path: one app")
        << mergedUsr << "python3 @/opt/tool/tool.py" << "" << "@/usr/bin/python3 @/opt/tool/tool.py" << "" << true;
    // The same interpreter with different script arguments is expected to be two apps.
    QTest::newRow("one interpreter running two scripts: two apps")
        << mergedUsr << "python3 @/opt/tool/tool.py" << "" << "python3 @/opt/tool/other.py" << "" << false;
}

// Writes a row's files and two entries into a fresh root, then checks isSameApp both ways and b's
// family.
void TestAppInstanceMapping::families()
{
    QFETCH(QStringList, files);
    QFETCH(QString, execA);
    QFETCH(QString, pathA);
    QFETCH(QString, execB);
    QFETCH(QString, pathB);
    QFETCH(bool, oneApp);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Canonical, so that resolved link targets compare with the paths written into the Exec lines.
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    const auto rooted = [&root](QString text) { return text.replace(u"@"_qs, root); };
    for (const QString &file : std::as_const(files)) {
        // A file with " -> " is a link and the rest are programs; a relative target is written as
        // given, so it is resolved from the link's folder.
        const QStringList parts = rooted(file).split(u" -> "_qs);
        if (parts.size() == 2) {
            QDir().mkpath(QFileInfo(parts[0]).path());
            // QFile::link fails when the link path already exists or cannot be made, and the row
            // then fails here.
            QVERIFY(QFile::link(parts[1], parts[0]));
        } else {
            writeProgram(parts[0], "\x7f" "ELF");
        }
    }
    const QString applications = root + u"/usr/share/applications/"_qs;
    QDir().mkpath(applications);
    const auto entry = [&](const QString &id, const QString &exec, const QString &path) {
        // Each entry's Name is its id, and its Path= line is added only when the column is not
        // empty.
        QString text = u"[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n"_qs.arg(id, rooted(exec));
        if (!path.isEmpty())
            text += u"Path="_qs + rooted(path) + u'\n';
        ProcTree::write(applications + id + u".desktop"_qs, text.toUtf8());
        return applications + id + u".desktop"_qs;
    };
    const QStringList paths{entry(u"a"_qs, execA, pathA), entry(u"b"_qs, execB, pathB)};
    // <root>/bin comes before <root>/usr/bin, so a bare python3 is found through the /bin link in
    // the merged-/usr rows.
    const DesktopEntryLookup lookup(
        DesktopEntryLookup::readEntries(paths, {applications}, {u"C"_qs}),
        DesktopEntryLookup::searchPathResolver({root + u"/usr/local/bin"_qs, root + u"/bin"_qs,
                                                root + u"/usr/bin"_qs, root + u"/snap/bin"_qs}));
    QCOMPARE(lookup.isSameApp(u"a"_qs, u"b"_qs), oneApp);
    QCOMPARE(lookup.isSameApp(u"b"_qs, u"a"_qs), oneApp);
    // a is read before b, so when the two are one app, b's family lists a first.
    QCOMPARE(lookup.family(u"b"_qs), oneApp ? (QStringList{u"a"_qs, u"b"_qs}) : QStringList{u"b"_qs});
}

// Runs the slots under a QCoreApplication, so no window system is needed.
QTEST_GUILESS_MAIN(TestAppInstanceMapping)
#include "tst_appinstancemapping.moc"
