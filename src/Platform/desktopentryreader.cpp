/*
 * Decides whether a desktop entry file is an application that can be opened, and describes it as a
 * Bundle. A path belongs to the first configured root that contains it, and its id is its relative
 * path with '/' as '-'; countingPlacement() drops it when an earlier root already holds that id.
 * open() loads the entry and checks it with canBeOpened(); hiddenFromMenu() pairs a Hidden or
 * NoDisplay entry with the first later root's entry of the same id, when that one can be opened.
 */
#include "desktopentryreader.h"

#include "desktopexec.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString desktopSuffix = u".desktop"_qs;

// Below `folder`, a file whose path relative to it (with "/" as "-") is `rest` + ".desktop".
std::optional<QString> held(const QString &folder, const QString &rest, int depth)
{
    // Each split of `rest` at a '-' is also tried as a folder: "kde-org-foo" tries
    // kde-org-foo.desktop, then kde/ with "org-foo", then kde-org/ with "foo"; the first file
    // found wins.
    if (const QString file = folder + u'/' + rest + desktopSuffix; QFileInfo(file).isFile())
        return file;
    // Sub-folders are bounded as the index bounds its walk.
    if (depth >= 8)
        return std::nullopt;
    for (qsizetype dash = rest.indexOf(u'-'); dash > 0; dash = rest.indexOf(u'-', dash + 1)) {
        const QString sub = folder + u'/' + rest.first(dash);
        if (!QFileInfo(sub).isDir())
            continue;
        if (auto file = held(sub, rest.sliced(dash + 1), depth + 1))
            return file;
    }
    return std::nullopt;
}

} // namespace

DesktopEntryReader::DesktopEntryReader(Options options)
    : m_options(std::move(options))
{
}

// Roots match as whole folders and the first one wins: root "/r" and "/r/kde/org.foo.desktop" give
// "kde-org.foo". A path with nothing before ".desktop" ("/r/sub/.desktop") gives nothing, even if
// a later root holds it.
std::optional<DesktopEntryReader::Placement> DesktopEntryReader::placement(const QString &path,
                                                                           const QStringList &roots)
{
    if (!path.endsWith(desktopSuffix))
        return std::nullopt;
    const QString clean = QDir::cleanPath(path);
    for (int i = 0; i < roots.size(); ++i) {
        const QString root = QDir::cleanPath(roots[i]);
        if (root.isEmpty() || !clean.startsWith(root + u'/'))
            continue;
        QString relative = clean.sliced(root.size() + 1);
        relative.chop(desktopSuffix.size());
        if (relative.isEmpty() || relative.endsWith(u'/'))
            return std::nullopt;
        relative.replace(u'/', u'-');
        return Placement{i, relative};
    }
    return std::nullopt;
}

bool DesktopEntryReader::rootHoldsId(const QString &root, const QString &id)
{
    return entryOfId(root, id).has_value();
}

// An empty id is never held.
std::optional<QString> DesktopEntryReader::entryOfId(const QString &root, const QString &id)
{
    if (id.isEmpty())
        return std::nullopt;
    return held(QDir::cleanPath(root), id, 0);
}

// Name[zh_CN]=X becomes the table "zh_CN.lproj" with CFBundleName X.
Bundle DesktopEntryReader::bundleOf(const QString &path, const QString &id, const DesktopEntry &entry)
{
    Bundle bundle;
    bundle.path = path;
    bundle.identifier = id;
    bundle.infoDictionary.insert(u"CFBundleIdentifier"_qs, id);
    if (auto name = entry.value(u"Name"_qs))
        bundle.infoDictionary.insert(u"CFBundleName"_qs, *name);
    const auto names = entry.localizedValues(u"Name"_qs);
    for (auto it = names.constBegin(); it != names.constEnd(); ++it)
        bundle.localizationTables.insert(it.key() + u".lproj"_qs, QVariantMap{{u"CFBundleName"_qs, it.value()}});
    return bundle;
}

bool DesktopEntryReader::canBeOpened(const DesktopEntry &entry) const
{
    // Only a visible Application opens; Link and Directory entries never do.
    if (entry.type() != u"Application" || entry.noDisplay() || entry.hidden())
        return false;
    if (!entry.isShownIn(m_options.currentDesktops))
        return false;
    // TryExec is tested only when a programExists test is given; an empty TryExec then fails.
    if (const auto program = entry.tryExec(); program && m_options.programExists) {
        if (program->isEmpty() || !m_options.programExists(*program))
            return false;
    }
    return startsAProgram(entry);
}

bool DesktopEntryReader::startsAProgram(const DesktopEntry &entry) const
{
    const std::optional<QString> exec = entry.exec();
    // Such an entry is started over the bus; there is no program to look for.
    if (!exec)
        return entry.boolean(u"DBusActivatable"_qs);
    // Expanded with no files, just for the words; an Exec that the quoting rules reject starts
    // nothing.
    const std::optional<QStringList> words = DesktopExec::expand(*exec, {});
    if (!words)
        return false;
    if (!m_options.programExists)
        return true;
    // The executable is the first word, as the Desktop Entry Specification has it: in "env A=1 app" that is env.
    QString program = words->first();
    if (program.contains(u'/') && !QDir::isAbsolutePath(program)) {
        // Relative to the entry's working folder, where the launcher starts it; without one there is no telling.
        const QString folder = entry.workingDirectory().value_or(QString());
        if (!QDir::isAbsolutePath(folder))
            return false;
        // Path=/opt/app and "bin/run" give "/opt/app/bin/run"; a bare name is passed on as
        // written.
        program = QDir(folder).absoluteFilePath(program);
    }
    return m_options.programExists(program);
}

std::optional<DesktopEntryReader::Placement> DesktopEntryReader::countingPlacement(const QString &path) const
{
    const auto place = placement(path, m_options.roots);
    if (!place)
        return std::nullopt;
    // An earlier root holding the same id, under any folder split, shadows this file.
    for (int earlier = 0; earlier < place->rootIndex; ++earlier) {
        if (rootHoldsId(m_options.roots[earlier], place->id))
            return std::nullopt;
    }
    return place;
}

std::optional<Bundle> DesktopEntryReader::open(const QString &path) const
{
    const auto place = countingPlacement(path);
    if (!place)
        return std::nullopt;
    const auto entry = DesktopEntry::load(path);
    if (!entry || !canBeOpened(*entry))
        return std::nullopt;
    return bundleOf(path, place->id, *entry);
}

std::optional<DesktopEntryReader::HiddenFromMenu> DesktopEntryReader::hiddenFromMenu(const QString &path) const
{
    const auto place = countingPlacement(path);
    if (!place)
        return std::nullopt;
    const auto entry = DesktopEntry::load(path);
    if (!entry || !(entry->noDisplay() || entry->hidden()))
        return std::nullopt;
    // Only the first later root holding the id counts: when its entry cannot be opened, nothing is
    // hidden and no further root is tried.
    for (int later = place->rootIndex + 1; later < m_options.roots.size(); ++later) {
        const auto shownPath = entryOfId(m_options.roots[later], place->id);
        if (!shownPath)
            continue;
        const auto shown = DesktopEntry::load(*shownPath);
        if (!shown || !canBeOpened(*shown))
            return std::nullopt;
        return HiddenFromMenu{place->id, *shownPath, *entry, *shown};
    }
    return std::nullopt;
}

// The entry file's creation time, as fileBirthTime() reads it.
std::optional<Instant> DesktopEntryReader::creationDate(const QString &path) const
{
    return fileBirthTime(path);
}
