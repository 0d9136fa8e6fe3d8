/*
 * Builds, in one pass over the entries, the hashes that every later query only reads: names and
 * entry files by id, case-folded ids, window classes and program names to the entries they fit,
 * runners by canonical executable, and families grouped by a shared launch key. The queries
 * combine these. Command-line lookup filters an executable's runners by their arguments, and
 * window lookup narrows the candidates step by step. A family is always reported by its first
 * entry, so two queries that reach the same family name it the same way.
 */
#include "linux/desktopentrylookup.h"

#include "desktopentry.h"
#include "desktopexec.h"
#include "desktopentryreader.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// An empty name is skipped, so entries without a StartupWMClass add no key. A repeated id is
// skipped, so each list holds an id at most once, in the order the entries came.
void addOnce(QHash<QString, QStringList> &names, const QString &name, const QString &bundleID)
{
    if (name.isEmpty())
        return;
    QStringList &ids = names[name];
    if (!ids.contains(bundleID))
        ids.append(bundleID);
}

// Whether every item of `part` occurs in `whole` in the same order, with anything between.
bool occursIn(const QStringList &part, const QStringList &whole)
{
    // Greedy scan in which `at` only moves forward, so each item must come after the one before
    // it. For example, [a,c] in [a,b,c] finds a at 0 and c at 2, giving true; [c,a] finds c at 2
    // and then no a, giving false. An empty part is always true.
    qsizetype at = 0;
    for (const QString &item : part) {
        while (at < whole.size() && whole.at(at) != item)
            ++at;
        if (at == whole.size())
            return false;
        ++at;
    }
    return true;
}

} // namespace

DesktopEntryLookup::DesktopEntryLookup(const QList<DesktopAppEntry> &entries, const ProgramResolver &resolve)
{
    // Ids are collected under the NUL-joined key from familyKey; only keys with two or more ids
    // become families below.
    QHash<QString, QStringList> byKey; // the entries of each family key
    // Caches each program string's resolution, failures included, so familyKey and the runner step
    // below touch the file system once per program; resolveOnce refers to this cache and lives
    // only during construction.
    QHash<QString, std::optional<ProgramLocation>> resolved;
    const ProgramResolver resolveOnce = [&](const QString &program) {
        auto it = resolved.find(program);
        if (it == resolved.end())
            it = resolved.insert(program, resolve(program));
        return *it;
    };
    for (const auto &entry : entries) {
        // An entry with an empty id, or with an id already seen, enters no index at all.
        if (entry.bundleID.isEmpty() || m_names.contains(entry.bundleID))
            continue; // the first entry of an id is the one that counts
        m_names.insert(entry.bundleID, entry.localizedName);
        if (!entry.filePath.isEmpty())
            m_byFile.insert(QDir::cleanPath(entry.filePath), entry.bundleID);
        addOnce(m_byFoldedID, entry.bundleID.toCaseFolded(), entry.bundleID);
        addOnce(m_byWindowClass, entry.startupWMClass.toCaseFolded(), entry.bundleID);
        if (const auto key = familyKey(entry, resolveOnce))
            byKey[*key].append(entry.bundleID);

        // The words a launch passes whatever it opens; the field codes of files and URLs expand to nothing here.
        const auto words = DesktopExec::expand(entry.exec, {{}, {}, entry.localizedName, entry.filePath});
        QString program;
        QStringList arguments;
        // When the Exec cannot be expanded, the program is read from its first word alone and the
        // runner gets no arguments.
        if (words) {
            const auto command = commandPastWrappers(*words);
            // The entry then stays findable by id, window class and family, but not by program.
            if (!command)
                continue; // a wrapper run in a way not understood: it may run anything
            program = command->first();
            arguments = command->mid(1);
        } else {
            program = execProgram(entry.exec);
        }
        // Checks the program as written; the resolved file is checked again below, since a link
        // such as /snap/bin/x can lead to a wrapper.
        if (program.isEmpty() || isWrapperProgram(program))
            continue;
        // Both the written name and the resolved file's name are keys, so a window class that
        // matches either one fits; "gvim" linked to a file named vim adds "gvim" and "vim".
        addOnce(m_byProgramName, program.section(u'/', -1).toCaseFolded(), entry.bundleID);
        // A process shows the file it runs, so that is what its runners are known by.
        const auto location = resolveOnce(program);
        if (!location)
            continue;
        const QString &path = location->file;
        if (path.isEmpty() || path == u"/" || isWrapperProgram(path))
            continue;
        addOnce(m_byProgramName, path.section(u'/', -1).toCaseFolded(), entry.bundleID);
        // Keyed by the canonical file, since that is what a process shows; programName keeps the
        // written name for matching a command line's program word.
        m_runners[path].append({entry.bundleID, program.section(u'/', -1), arguments});
    }
    // Each member maps to the same list in entry order, so family(id).first() agrees for all of
    // them.
    for (const QStringList &ids : std::as_const(byKey)) {
        if (ids.size() < 2)
            continue;
        for (const QString &id : ids)
            m_families.insert(id, ids);
    }
}

// For example, Exec "env A=1 app --x" with Path "/opt/./a", where app resolves to /usr/bin/app,
// gives the words /opt/a, /usr/bin/app and --x joined by NUL. The entry "app --x" with the same
// Path yields the same key.
std::optional<QString> DesktopEntryLookup::familyKey(const DesktopAppEntry &entry, const ProgramResolver &resolve)
{
    // The command as any launch runs it: the field codes of the name and the entry's own file are no part of it, or
    // a copy would differ from its original by them.
    const auto words = DesktopExec::expand(entry.exec, {});
    if (!words)
        return std::nullopt;
    // When a wrapper is not understood, the whole command, wrapper included, is compared instead
    // of failing.
    QStringList key = commandPastWrappers(*words).value_or(*words);
    // A program that does not resolve stays as written, so only entries writing it identically
    // share a key.
    if (const auto location = resolve(key.first()))
        key.first() = isWrapperProgram(location->file) ? location->named : location->file;
    key.prepend(QDir::cleanPath(entry.workingDirectory));
    return key.join(QChar(0));
}

namespace {

using WordTest = bool (*)(const QString &);

// Every WordTest below anchors its pattern, so the whole word must fit, not just a part of it.
bool matches(const QString &word, const QRegularExpression &pattern)
{
    return pattern.match(word).hasMatch();
}

QRegularExpression anchored(const char *pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(pattern)));
}

bool isAnyWord(const QString &)
{
    return true;
}

bool isInteger(const QString &word)
{
    static const auto pattern = anchored("[+-]?[0-9]+");
    return matches(word, pattern);
}

bool isDuration(const QString &word)
{
    // Accepts "10", "1.5m" and ".5d", but not "5x" or "".
    static const auto pattern = anchored("([0-9]+\\.?[0-9]*|\\.[0-9]+)[smhd]?");
    return matches(word, pattern);
}

bool isSignal(const QString &word)
{
    static const auto pattern = anchored("[A-Za-z0-9+]+");
    return matches(word, pattern);
}

bool isCpuMask(const QString &word)
{
    // Accepts hex groups such as "0x3" or "ff,00ff".
    static const auto pattern = anchored("(0[xX])?[0-9a-fA-F]+(,[0-9a-fA-F]+)*");
    return matches(word, pattern);
}

bool isCpuList(const QString &word)
{
    // Accepts lists such as "0-7:2,9".
    static const auto pattern = anchored("[0-9]+(-[0-9]+(:[0-9]+)?)?(,[0-9]+(-[0-9]+(:[0-9]+)?)?)*");
    return matches(word, pattern);
}

bool isBufferMode(const QString &word)
{
    // Accepts "L" or a number with an optional unit, such as "0" or "4K".
    static const auto pattern = anchored("L|[0-9]+[A-Za-z]*");
    return matches(word, pattern);
}

// Where the program that the plain wrapper `wrapper` (a file name) runs stands among `words`, its options starting
// at `at`; none where it has a word not understood here, or runs nothing.
std::optional<qsizetype> programAfterWrapper(const QString &wrapper, const QStringList &words, qsizetype at)
{
    // `at` is shared with the lambdas: `is` tests the current word against options, and takeValued
    // consumes an option together with its value.
    const qsizetype n = words.size();
    const auto is = [&](std::initializer_list<const char16_t *> options) {
        return at < n && std::any_of(options.begin(), options.end(),
                                     [&](const char16_t *o) { return words.at(at) == QStringView(o); });
    };
    // Takes the option at `at` and its value, when the value is of the right form.
    const auto takeValued = [&](WordTest valid) {
        if (at + 1 >= n || !valid(words.at(at + 1)))
            return false;
        at += 2;
        return true;
    };
    if (wrapper == u"env") {
        // Example: "env -i -C /d -- A=1 app" passes -i, -C /d and --, then the assignment loop
        // skips A=1 and returns the index of app.
        for (;;) {
            if (is({u"-i"})) {
                ++at;
            } else if (is({u"-u", u"-C"})) {
                if (!takeValued(isAnyWord))
                    return std::nullopt;
            } else if (is({u"--"})) {
                ++at;
                break;
            } else {
                break;
            }
        }
        // Requires an '=' after the first character, so a word starting with '=' counts as the
        // program.
        while (at < n && words.at(at).indexOf(u'=') > 0)
            ++at; // an assignment of the program's environment
    } else if (wrapper == u"nice") {
        // Only "-n N" is known; a form such as "nice -5" is left unconsumed and rejected by the
        // final check.
        if (is({u"-n"}) && !takeValued(isInteger))
            return std::nullopt;
    } else if (wrapper == u"ionice") {
        while (is({u"-c", u"-n"})) {
            if (!takeValued(isInteger))
                return std::nullopt;
        }
    } else if (wrapper == u"taskset") {
        // A mask or "-c LIST" is mandatory: "taskset 0x3 app" passes, while "taskset app" fails
        // because "app" is not hex.
        if (is({u"-c"})) {
            if (!takeValued(isCpuList))
                return std::nullopt;
        } else if (at < n && isCpuMask(words.at(at))) {
            ++at;
        } else {
            return std::nullopt;
        }
    } else if (wrapper == u"timeout") {
        // Each option's value is checked by its own test; "timeout -s KILL -k 5 10m app" reaches
        // app.
        while (is({u"-s", u"-k"})) {
            if (!takeValued(words.at(at) == u"-s" ? isSignal : isDuration))
                return std::nullopt;
        }
        if (at >= n || !isDuration(words.at(at)))
            return std::nullopt;
        ++at;
    } else if (wrapper == u"stdbuf") {
        while (is({u"-i", u"-o", u"-e"})) {
            if (!takeValued(isBufferMode))
                return std::nullopt;
        }
    } else if (wrapper == u"setsid") {
        // These flags take no values.
        while (is({u"-f", u"-w"}))
            ++at;
    } else if (wrapper != u"nohup") {
        // nohup takes no options and goes straight to the final check; a name that is not a
        // wrapper handled here has no known syntax.
        return std::nullopt;
    }
    // An option that none of the above took is one this reading does not know.
    if (at >= n || words.at(at).startsWith(u'-'))
        return std::nullopt;
    return at;
}

bool isPlainWrapper(const QString &name)
{
    static const QSet<QString> plain = {u"env"_qs,     u"nice"_qs,   u"ionice"_qs, u"taskset"_qs,
                                        u"timeout"_qs, u"stdbuf"_qs, u"setsid"_qs, u"nohup"_qs};
    return plain.contains(name);
}

} // namespace

std::optional<QStringList> DesktopEntryLookup::commandPastWrappers(const QStringList &words)
{
    qsizetype at = 0;
    // Wrappers may be chained. Example: [nice,-n,5,env,A=1,app,x] gives index 3 for nice, then 5
    // for env, returning [app,x] with env's assignment dropped.
    while (at < words.size() && isPlainWrapper(words.at(at).section(u'/', -1))) {
        const auto program = programAfterWrapper(words.at(at).section(u'/', -1), words, at + 1);
        if (!program)
            return std::nullopt;
        at = *program; // always further on, so the words run out
    }
    // Empty words, or a wrapper-only list, run nothing.
    if (at >= words.size())
        return std::nullopt;
    return words.mid(at);
}

DesktopEntryLookup::ProgramResolver DesktopEntryLookup::searchPathResolver()
{
    // The fallback list applies only when PATH is unset; a PATH that is set but empty searches
    // nothing.
    return searchPathResolver(
        qEnvironmentVariable("PATH", QStringLiteral("/usr/local/bin:/usr/bin:/bin")).split(u':', Qt::SkipEmptyParts));
}

DesktopEntryLookup::ProgramResolver DesktopEntryLookup::searchPathResolver(const QStringList &searchPath)
{
    // A relative path containing '/' gives an empty name and therefore none.
    return [searchPath](const QString &program) -> std::optional<ProgramLocation> {
        QString folder;
        QString name;
        if (program.startsWith(u'/')) {
            const qsizetype slash = program.lastIndexOf(u'/');
            // "/app" lies in "/".
            folder = slash == 0 ? u"/"_qs : program.first(slash);
            name = program.sliced(slash + 1);
        } else if (!program.contains(u'/')) {
            for (const QString &dir : searchPath) {
                const QFileInfo candidate(dir + u'/' + program);
                // Only a bare name's candidate must be an executable file; an absolute path only
                // has to exist for canonicalFilePath.
                if (candidate.isFile() && candidate.isExecutable()) {
                    folder = dir;
                    name = program;
                    break;
                }
            }
        }
        // Also rejects a path ending in '/', whose name is empty.
        if (name.isEmpty() || name == u"." || name == u"..")
            return std::nullopt;
        // canonicalFilePath is empty for a file that does not exist. named joins the resolved
        // folder with the name as written, so a link in the last part is kept.
        const QString file = QFileInfo(folder + u'/' + name).canonicalFilePath();
        const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
        if (file.isEmpty() || canonicalFolder.isEmpty())
            return std::nullopt;
        return ProgramLocation(file, QDir(canonicalFolder).filePath(name));
    };
}

QList<DesktopAppEntry> DesktopEntryLookup::readEntries(const QStringList &paths, const QStringList &roots,
                                                      const QStringList &locales)
{
    QList<DesktopAppEntry> out;
    for (const QString &path : paths) {
        const auto entry = DesktopEntry::load(path);
        if (!entry)
            continue;
        const auto placement = DesktopEntryReader::placement(path, roots);
        // The placement among the roots is preferred; only a file outside them falls back to the
        // path-derived id.
        const auto id = placement ? std::optional<QString>(placement->id) : desktopFileID(path);
        if (!id)
            continue;
        // Values an entry lacks become empty strings.
        out.append({*id, entry->localizedValue(u"Name"_qs, locales).value_or(QString()),
                    entry->exec().value_or(QString()), path,
                    entry->value(u"StartupWMClass"_qs).value_or(QString()),
                    entry->workingDirectory().value_or(QString())});
    }
    return out;
}

QString DesktopEntryLookup::execProgram(const QString &exec)
{
    const QString text = exec.trimmed();
    QString out;
    // A backslash takes the next character literally. For example, "\"my app\" -x" gives "my app".
    if (text.startsWith(u'"')) {
        for (qsizetype i = 1; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == u'\\' && i + 1 < text.size()) {
                out.append(text.at(++i));
                continue;
            }
            if (c == u'"')
                return out;
            out.append(c);
        }
        return {}; // an unclosed quote is no valid Exec
    }
    // Unquoted text ends at the first whitespace, and text that is empty after trimming gives
    // empty.
    for (const QChar c : text) {
        if (c.isSpace())
            break;
        out.append(c);
    }
    return out;
}

bool DesktopEntryLookup::isWrapperProgram(const QString &path)
{
    static const QSet<QString> exact = {
        u"sh"_qs, u"bash"_qs, u"dash"_qs, u"zsh"_qs, u"ksh"_qs, u"mksh"_qs, u"csh"_qs, u"tcsh"_qs, u"fish"_qs,
        u"busybox"_qs, u"env"_qs, u"flatpak"_qs, u"flatpak-spawn"_qs, u"snap"_qs, u"bwrap"_qs, u"firejail"_qs,
        u"sudo"_qs, u"pkexec"_qs, u"su"_qs, u"gksu"_qs, u"gksudo"_qs, u"kdesu"_qs, u"xdg-open"_qs, u"gio"_qs,
        u"gtk-launch"_qs, u"kioclient"_qs, u"kioclient5"_qs, u"kioclient6"_qs, u"exo-open"_qs, u"nohup"_qs,
        u"setsid"_qs, u"nice"_qs, u"ionice"_qs, u"taskset"_qs, u"stdbuf"_qs, u"timeout"_qs, u"dbus-launch"_qs,
        u"dbus-run-session"_qs, u"systemd-run"_qs, u"gjs"_qs, u"gjs-console"_qs, u"qemu"_qs, u"appimagelauncher"_qs,
    };
    // Interpreters and runtimes, with or without a version: python3, python3.11, perl5.36, node18, wine64 ...
    static const QRegularExpression versioned(QStringLiteral(
        "^(python|pypy|perl|ruby|irb|node|nodejs|lua|luajit|php|tclsh|wish|electron|java|wine|mono|guile|"
        "Rscript|qemu-[a-z0-9_]+|ld-linux[a-z0-9_-]*)[0-9.\\-]*(\\.so\\.[0-9]+)?$"));
    // Only the file name is tested, so a path and a bare name behave alike: "python3.11" fits,
    // "pythonic" does not.
    const QString name = path.section(u'/', -1);
    return exact.contains(name) || versioned.match(name).hasMatch();
}

// Example: "/usr/share/applications/kde/org.x.desktop" gives "kde-org.x".
std::optional<QString> DesktopEntryLookup::desktopFileID(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    static constexpr QStringView folder = u"/applications/";
    const auto at = clean.lastIndexOf(folder);
    if (at < 0 || !clean.endsWith(u".desktop"))
        return std::nullopt;
    QString relative = clean.mid(at + folder.size());
    relative.chop(int(QStringView(u".desktop").size()));
    // "…/applications/.desktop" has no name left.
    if (relative.isEmpty())
        return std::nullopt;
    return relative.replace(u'/', u'-');
}

QStringList DesktopEntryLookup::family(const QString &bundleID) const
{
    const auto it = m_families.constFind(bundleID);
    // Any id, known or not, forms a family of itself.
    return it == m_families.cend() ? QStringList{bundleID} : *it;
}

bool DesktopEntryLookup::isSameApp(const QString &a, const QString &b) const
{
    if (a == b)
        return true;
    const auto it = m_families.constFind(a);
    // A family list includes `a` itself; an id without a family is the same app only as itself.
    return it != m_families.cend() && it->contains(b);
}

std::optional<QString> DesktopEntryLookup::oneApp(const QStringList &ids) const
{
    if (ids.isEmpty())
        return std::nullopt;
    // Comparing each id with the first is enough, because every member of a family maps to the
    // same list.
    for (const QString &id : ids) {
        if (!isSameApp(ids.first(), id))
            return std::nullopt;
    }
    return family(ids.first()).first();
}

std::optional<QString> DesktopEntryLookup::bundleIDForExecutable(const QString &executable) const
{
    return oneApp(bundleIDsForExecutable(executable));
}

QStringList DesktopEntryLookup::bundleIDsForExecutable(const QString &executable) const
{
    QStringList out;
    // At most one runner per id, since a repeated id adds no runner.
    for (const Runner &runner : m_runners.value(executable))
        out.append(runner.bundleID);
    return out;
}

bool DesktopEntryLookup::isSharedExecutable(const QString &executable) const
{
    const QStringList ids = bundleIDsForExecutable(executable);
    // An executable that no entry runs is not shared.
    return !ids.isEmpty() && !oneApp(ids);
}

std::optional<QString> DesktopEntryLookup::bundleIDForCommandLine(const QString &executable,
                                                                  const QStringList &commandLine) const
{
    // An executable no entry runs gives none whatever the command line says.
    const auto it = m_runners.constFind(executable);
    if (it == m_runners.cend())
        return std::nullopt;
    if (const auto id = bundleIDForExecutable(executable))
        return id;
    if (commandLine.isEmpty())
        return std::nullopt;
    const QString programName = commandLine.first().section(u'/', -1);
    // When some runner was written with the command line's program name, only those runners are
    // considered; otherwise all of them are.
    const bool byName = std::any_of(it->cbegin(), it->cend(),
                                    [&programName](const Runner &r) { return r.programName == programName; });
    const QStringList arguments = commandLine.mid(1);
    QList<const Runner *> fitting;
    const Runner *most = nullptr;
    for (const Runner &runner : *it) {
        if ((byName && runner.programName != programName) || !occursIn(runner.arguments, arguments))
            continue;
        fitting.append(&runner);
        // Ties keep the earlier runner. A runner with no arguments fits every command line.
        if (!most || runner.arguments.size() > most->arguments.size())
            most = &runner;
    }
    if (!most)
        return std::nullopt;
    // Example: runners A [] and B [--private] with command line "app --private x": both fit, B is
    // most, and A has fewer arguments, all within B's, so B wins. A third runner C [--other] that
    // also fits has B's count, so the result is none.
    for (const Runner *runner : std::as_const(fitting)) {
        if (isSameApp(runner->bundleID, most->bundleID))
            continue;
        // An entry with as many arguments, or with one the chosen entry lacks, could as well be the one started.
        if (runner->arguments.size() == most->arguments.size() || !occursIn(runner->arguments, most->arguments))
            return std::nullopt;
    }
    return family(most->bundleID).first(); // a family is named by its first entry
}

// A path not among the entries still gets an id derived from its location, without checking that
// the entry exists.
std::optional<QString> DesktopEntryLookup::bundleIDForDesktopFile(const QString &path) const
{
    if (path.isEmpty())
        return std::nullopt;
    if (const auto it = m_byFile.constFind(QDir::cleanPath(path)); it != m_byFile.cend())
        return *it;
    return desktopFileID(path);
}

QStringList DesktopEntryLookup::entriesOfDesktopID(const QString &id) const
{
    // An empty or blank id gives no entries.
    QString bare = id.trimmed();
    if (bare.endsWith(u".desktop"))
        bare.chop(int(QStringView(u".desktop").size()));
    if (bare.isEmpty())
        return {};
    // An exact id wins over case-insensitive matches, which may be several.
    if (m_names.contains(bare))
        return {bare};
    return m_byFoldedID.value(bare.toCaseFolded());
}

std::optional<QString> DesktopEntryLookup::bundleIDForWindow(const WindowAppHints &hints) const
{
    QStringList among; // what an earlier step left to choose among; empty: every entry
    // A step whose fits are all outside `among`, or empty, leaves `among` unchanged, so a failed
    // step never widens or empties the choice. Example: class "firefox" fitting [a,b], then an id
    // step fitting [a], gives a.
    auto decide = [&among](const QStringList &fits) -> std::optional<QString> {
        QStringList kept;
        for (const QString &id : fits) {
            if (among.isEmpty() || among.contains(id))
                kept.append(id);
        }
        if (kept.size() == 1)
            return kept.first();
        if (kept.size() > 1)
            among = kept;
        return std::nullopt;
    };
    QStringList kdeEntries;
    if (hints.kdeDesktopFile.startsWith(u'/')) {
        // The derived id must name a known entry, since bundleIDForDesktopFile does not check.
        if (const auto id = bundleIDForDesktopFile(hints.kdeDesktopFile); id && m_names.contains(*id))
            kdeEntries = {*id};
    } else {
        kdeEntries = entriesOfDesktopID(hints.kdeDesktopFile);
    }
    // Folded to match the folded keys of the indexes.
    const QString instanceName = hints.instanceName.toCaseFolded(), className = hints.className.toCaseFolded();
    const QStringList steps[] = {
        entriesOfDesktopID(hints.gtkApplicationID),
        kdeEntries,
        m_byWindowClass.value(instanceName),
        m_byWindowClass.value(className),
        m_byFoldedID.value(instanceName),
        m_byFoldedID.value(className),
        m_byProgramName.value(instanceName),
        m_byProgramName.value(className),
    };
    for (const QStringList &fits : steps) {
        if (auto id = decide(fits))
            return id;
    }
    // With nothing narrowed, `among` is empty and oneApp gives none.
    return oneApp(among);
}

std::optional<QString> DesktopEntryLookup::bundleIDForWindowClass(const QString &instanceName,
                                                                  const QString &className) const
{
    // The empty GTK and KDE hints give no entries, so those steps change nothing.
    return bundleIDForWindow({{}, {}, instanceName, className});
}
