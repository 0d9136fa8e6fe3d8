#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One installed desktop entry, as far as telling its processes apart needs it.
struct DesktopAppEntry
{
    QString bundleID;      // the desktop-file id without ".desktop"
    QString localizedName; // the Name for the user's language
    QString exec;          // the Exec value, its general escapes resolved (as DesktopEntry::exec() gives it)
    QString filePath;      // where the entry lies, to recognise GIO_LAUNCHED_DESKTOP_FILE
    QString startupWMClass{}; // the WM_CLASS its windows carry, when the entry names one
    QString workingDirectory{}; // the Path value: the folder a launch runs the program in; empty when it names none

    friend bool operator==(const DesktopAppEntry &, const DesktopAppEntry &) = default;
};

// What a window says of the app it belongs to, as the desktops' window trackers read it.
struct WindowAppHints
{
    QString gtkApplicationID; // _GTK_APPLICATION_ID: a desktop-file id
    QString kdeDesktopFile;   // _KDE_NET_WM_DESKTOP_FILE: a desktop-file id (with or without ".desktop") or a path
    QString instanceName;     // WM_CLASS
    QString className;

    friend bool operator==(const WindowAppHints &, const WindowAppHints &) = default;
};

// The installed entries, looked up by what a process shows of itself (the entry file it was launched from, its
// executable and arguments) and by what a window says of its app. An entry is known by the program its Exec runs:
// past the plain wrappers in front of it (env, nice, ionice, taskset, timeout, stdbuf, setsid, nohup, with their
// options), and only where that program is no interpreter, shell or other wrapper (sh, python3, wine, flatpak ...),
// since one of those runs any number of unrelated programs. Entries whose launches run the same thing (a copy of an
// entry under another id, one that differs only in env's assignments) are one family: one app, whichever of them is
// named. A program that several families run (distributions ship several entries per program) names one of them only
// where the process's arguments tell them apart, never by a guess. Immutable after construction; any thread.
class DesktopEntryLookup
{
public:
    // Where the program of an Exec line is.
    struct ProgramLocation
    {
        // A program that no link leads to lies where it is named; so a plain path is a location too.
        ProgramLocation(const QString &path)
            : file(path)
            , named(path)
        {
        }
        ProgramLocation(QString file, QString named)
            : file(std::move(file))
            , named(std::move(named))
        {
        }

        QString file;  // the canonical path of the file that runs: every link resolved
        // The program where the Exec names it: found on the search path, its folders resolved, but a link in its
        // last part kept. /snap/bin/firefox stays itself, where its file is the snap program that every snap app's
        // link leads to.
        QString named;

        friend bool operator==(const ProgramLocation &, const ProgramLocation &) = default;
    };
    // Finds the program of an Exec line; none when it cannot be found.
    using ProgramResolver = std::function<std::optional<ProgramLocation>(const QString &program)>;

    DesktopEntryLookup() = default;
    explicit DesktopEntryLookup(const QList<DesktopAppEntry> &entries,
                               const ProgramResolver &resolve = searchPathResolver());

    // The programs as a launch finds them: a bare name in the first folder of $PATH (or of `searchPath`) that holds
    // an executable file of that name, an absolute path as it is; a relative path is none.
    [[nodiscard]] static ProgramResolver searchPathResolver();
    [[nodiscard]] static ProgramResolver searchPathResolver(const QStringList &searchPath);
    // The entries of desktop files as the installed-app scanner finds them: the id from where each file lies among
    // the application roots, the Name for `locales` (POSIX form, most preferred first), the Exec, StartupWMClass and
    // Path values. A file that cannot be read as a desktop entry is left out.
    [[nodiscard]] static QList<DesktopAppEntry> readEntries(const QStringList &paths, const QStringList &roots,
                                                            const QStringList &locales);
    // The program word of an Exec value: the first argument, with the quoting of the Desktop Entry Specification
    // undone; empty when there is none.
    [[nodiscard]] static QString execProgram(const QString &exec);
    [[nodiscard]] static bool isWrapperProgram(const QString &path);
    // The command that an Exec's words (program first, field codes expanded) run past the plain wrappers in front of
    // them: env ("NAME=value" words, -i, -u NAME, -C DIR, --), nice (-n N), ionice (-c N, -n N), taskset (MASK, or -c
    // LIST), timeout (-s SIG, -k T, then the duration), stdbuf (-i, -o, -e MODE), setsid (-f, -w) and nohup, one in
    // front of another too. The words as they are without such a wrapper; none where a wrapper has a word this does
    // not know (env -S, an option not listed) or runs nothing. env's assignments are left out.
    [[nodiscard]] static std::optional<QStringList> commandPastWrappers(const QStringList &words);
    // The desktop-file id of an entry path: what follows the last "applications/" folder, "/" turned into "-", less
    // ".desktop"; none when the path lies in no such folder or is no desktop file.
    [[nodiscard]] static std::optional<QString> desktopFileID(const QString &path);

    [[nodiscard]] bool contains(const QString &bundleID) const { return m_names.contains(bundleID); }
    [[nodiscard]] QString localizedName(const QString &bundleID) const { return m_names.value(bundleID); }
    // The entries of the family of `bundleID`, in the order they came; `bundleID` alone when it has no other.
    [[nodiscard]] QStringList family(const QString &bundleID) const;
    [[nodiscard]] bool isSameApp(const QString &a, const QString &b) const;
    [[nodiscard]] bool hasSameFamilies(const DesktopEntryLookup &other) const { return m_families == other.m_families; }
    // The entry of an executable that the entries of exactly one family run: the family's first.
    [[nodiscard]] std::optional<QString> bundleIDForExecutable(const QString &executable) const;
    // The entries that run the executable, in the order they came.
    [[nodiscard]] QStringList bundleIDsForExecutable(const QString &executable) const;
    // Whether entries of several families run the executable, so that only the arguments (or a window) can tell
    // which one a process is.
    [[nodiscard]] bool isSharedExecutable(const QString &executable) const;
    // The entry of a process that runs `executable` with `commandLine` (its program word first): the one family that
    // runs the executable; of several, the one that the command line tells, where it tells. The entries in question
    // are those whose program has the file name of the command line's program word ("gvim" and "vim" may run one
    // file), or all of them where none has. Of those, an entry fits when the command line has its arguments (in their
    // order, among others); the one that fits and has every argument of each other fitting entry besides (one of its
    // own family aside) is the one. A family is named by its first entry. None where that is not exactly one family.
    [[nodiscard]] std::optional<QString> bundleIDForCommandLine(const QString &executable,
                                                                const QStringList &commandLine) const;
    [[nodiscard]] std::optional<QString> bundleIDForDesktopFile(const QString &path) const;
    // The entry a window names, in the order the desktops' window trackers ask: _GTK_APPLICATION_ID, then
    // _KDE_NET_WM_DESKTOP_FILE, as desktop-file ids; then the WM_CLASS instance name and then its class name against
    // each entry's StartupWMClass, then against each entry's id, then against the file name of each entry's program
    // (past the plain wrappers, no other wrapper), letter case aside. A step that fits one entry decides; one that
    // fits several leaves the later steps to choose among those; where none settles on one, the family's first entry
    // when those left are all of one family, else none.
    [[nodiscard]] std::optional<QString> bundleIDForWindow(const WindowAppHints &hints) const;
    // bundleIDForWindow for a window of which only the WM_CLASS is known.
    [[nodiscard]] std::optional<QString> bundleIDForWindowClass(const QString &instanceName,
                                                                const QString &className) const;

private:
    struct Runner
    {
        QString bundleID;
        QString programName;   // the file name of the program as the Exec line writes it, past the plain wrappers
        QStringList arguments; // the program's arguments, without the field codes that expand to nothing
    };
    QHash<QString, QString> m_names;
    QHash<QString, QString> m_byFile;
    QHash<QString, QList<Runner>> m_runners; // by canonical executable, no wrappers
    // Case-folded names to the entries they fit, each entry once.
    QHash<QString, QStringList> m_byFoldedID;
    QHash<QString, QStringList> m_byWindowClass;
    QHash<QString, QStringList> m_byProgramName;
    QHash<QString, QStringList> m_families; // the entries of each family of two or more, by each of them

    // What makes two entries one app: their launches run the same thing. That is the same program, compared by the
    // file it resolves to (a bare name and its path, /bin/x and /usr/bin/x, a link and the file it leads to are
    // one), except where that file runs other programs (isWrapperProgram: the snap program, busybox, an
    // interpreter): there it is the program as the Exec names it (ProgramLocation::named), since such a file runs
    // what the name it is started under, and its arguments, say; the same arguments, field codes left out (a copy's
    // Exec may name its own file or name); and the same working folder (Path), as a cleaned path. Plain wrappers in
    // front (commandPastWrappers) are no part of it. None when the Exec cannot be read.
    [[nodiscard]] static std::optional<QString> familyKey(const DesktopAppEntry &entry,
                                                          const ProgramResolver &resolve);
    [[nodiscard]] QStringList entriesOfDesktopID(const QString &id) const;
    // The first entry of the family of `ids` when they are all of one; none when they are not, or there are none.
    [[nodiscard]] std::optional<QString> oneApp(const QStringList &ids) const;
};
