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
    for (const auto &entry : entries) {
        if (entry.bundleID.isEmpty() || m_names.contains(entry.bundleID))
            continue; // the first entry of an id is the one that counts
        m_names.insert(entry.bundleID, entry.localizedName);
        if (!entry.filePath.isEmpty())
            m_byFile.insert(QDir::cleanPath(entry.filePath), entry.bundleID);
        addOnce(m_byFoldedID, entry.bundleID.toCaseFolded(), entry.bundleID);
        addOnce(m_byWindowClass, entry.startupWMClass.toCaseFolded(), entry.bundleID);
        const QString program = execProgram(entry.exec);
        if (program.isEmpty() || isWrapperProgram(program))
            continue;
        addOnce(m_byProgramName, program.section(u'/', -1).toCaseFolded(), entry.bundleID);
        const auto path = resolve(program);
        if (!path || path->isEmpty() || *path == u"/" || isWrapperProgram(*path))
            continue;
        addOnce(m_byProgramName, path->section(u'/', -1).toCaseFolded(), entry.bundleID);
        // The words a launch passes whatever it opens; the field codes of files and URLs expand to nothing here.
        const auto words = DesktopExec::expand(entry.exec, {{}, {}, entry.localizedName, entry.filePath});
        m_runners[*path].append(
            {entry.bundleID, program.section(u'/', -1), words ? words->mid(1) : QStringList()});
    }
}

DesktopEntryLookup::ProgramResolver DesktopEntryLookup::searchPathResolver()
{
    return [](const QString &program) -> std::optional<QString> {
        QString found;
        if (program.startsWith(u'/')) {
            found = program;
        } else if (!program.contains(u'/')) {
            const QString path = qEnvironmentVariable("PATH", QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
            for (const QString &dir : path.split(u':', Qt::SkipEmptyParts)) {
                const QFileInfo candidate(dir + u'/' + program);
                if (candidate.isFile() && candidate.isExecutable()) {
                    found = candidate.filePath();
                    break;
                }
            }
        }
        if (found.isEmpty())
            return std::nullopt;
        const QString canonical = QFileInfo(found).canonicalFilePath();
        if (canonical.isEmpty())
            return std::nullopt;
        return canonical;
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
        const auto id = placement ? std::optional<QString>(placement->id) : desktopFileID(path);
        if (!id)
            continue;
        out.append({*id, entry->localizedValue(u"Name"_qs, locales).value_or(QString()),
                    entry->exec().value_or(QString()), path,
                    entry->value(u"StartupWMClass"_qs).value_or(QString())});
    }
    return out;
}

QString DesktopEntryLookup::execProgram(const QString &exec)
{
    const QString text = exec.trimmed();
    QString out;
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
    const QString name = path.section(u'/', -1);
    return exact.contains(name) || versioned.match(name).hasMatch();
}

std::optional<QString> DesktopEntryLookup::desktopFileID(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    static constexpr QStringView folder = u"/applications/";
    const auto at = clean.lastIndexOf(folder);
    if (at < 0 || !clean.endsWith(u".desktop"))
        return std::nullopt;
    QString relative = clean.mid(at + folder.size());
    relative.chop(int(QStringView(u".desktop").size()));
    if (relative.isEmpty())
        return std::nullopt;
    return relative.replace(u'/', u'-');
}

std::optional<QString> DesktopEntryLookup::bundleIDForExecutable(const QString &executable) const
{
    const auto it = m_runners.constFind(executable);
    if (it == m_runners.cend() || it->size() != 1)
        return std::nullopt;
    return it->first().bundleID;
}

QStringList DesktopEntryLookup::bundleIDsForExecutable(const QString &executable) const
{
    QStringList out;
    for (const Runner &runner : m_runners.value(executable))
        out.append(runner.bundleID);
    return out;
}

bool DesktopEntryLookup::isSharedExecutable(const QString &executable) const
{
    const auto it = m_runners.constFind(executable);
    return it != m_runners.cend() && it->size() > 1;
}

std::optional<QString> DesktopEntryLookup::bundleIDForCommandLine(const QString &executable,
                                                                  const QStringList &commandLine) const
{
    const auto it = m_runners.constFind(executable);
    if (it == m_runners.cend())
        return std::nullopt;
    if (it->size() == 1)
        return it->first().bundleID;
    if (commandLine.isEmpty())
        return std::nullopt;
    const QString programName = commandLine.first().section(u'/', -1);
    const bool byName = std::any_of(it->cbegin(), it->cend(),
                                    [&programName](const Runner &r) { return r.programName == programName; });
    const QStringList arguments = commandLine.mid(1);
    QList<const Runner *> fitting;
    const Runner *most = nullptr;
    for (const Runner &runner : *it) {
        if ((byName && runner.programName != programName) || !occursIn(runner.arguments, arguments))
            continue;
        fitting.append(&runner);
        if (!most || runner.arguments.size() > most->arguments.size())
            most = &runner;
    }
    if (!most)
        return std::nullopt;
    for (const Runner *runner : std::as_const(fitting)) {
        if (runner == most)
            continue;
        // An entry with as many arguments, or with one the chosen entry lacks, could as well be the one started.
        if (runner->arguments.size() == most->arguments.size() || !occursIn(runner->arguments, most->arguments))
            return std::nullopt;
    }
    return most->bundleID;
}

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
    QString bare = id.trimmed();
    if (bare.endsWith(u".desktop"))
        bare.chop(int(QStringView(u".desktop").size()));
    if (bare.isEmpty())
        return {};
    if (m_names.contains(bare))
        return {bare};
    return m_byFoldedID.value(bare.toCaseFolded());
}

std::optional<QString> DesktopEntryLookup::bundleIDForWindow(const WindowAppHints &hints) const
{
    QStringList among; // what an earlier step left to choose among; empty: every entry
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
        if (const auto id = bundleIDForDesktopFile(hints.kdeDesktopFile); id && m_names.contains(*id))
            kdeEntries = {*id};
    } else {
        kdeEntries = entriesOfDesktopID(hints.kdeDesktopFile);
    }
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
    return std::nullopt;
}

std::optional<QString> DesktopEntryLookup::bundleIDForWindowClass(const QString &instanceName,
                                                                  const QString &className) const
{
    return bundleIDForWindow({{}, {}, instanceName, className});
}
