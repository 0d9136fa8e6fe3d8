/*
 * Turns scanned apps into DesktopAppEntry records that the process-to-app mapping matches against.
 * read keeps only apps whose path is a .desktop file that loads and has a non-empty Exec.
 * readSupervised starts from that list and adds one entry per id for search hits that a hiding
 * entry keeps out of the menu. Such an entry takes its command and fields from the hiding entry,
 * or from the hidden one when the hiding entry has no Exec of its own.
 */
#include "appentries.h"

#include "desktopentry.h"

#include <QSet>

namespace AppEntries {

QList<DesktopAppEntry> read(const QList<AppInfo> &apps)
{
    QList<DesktopAppEntry> entries;
    for (const AppInfo &app : apps) {
        const QString path = app.path();
        if (!path.endsWith(QLatin1String(".desktop")))
            continue;
        const std::optional<DesktopEntry> entry = DesktopEntry::load(path);
        if (!entry)
            continue;
        const std::optional<QString> exec = entry->exec();
        if (!exec || exec->isEmpty())
            continue;
        entries.append(DesktopAppEntry{app.bundleID, app.name, *exec, path,
                                       entry->value(u"StartupWMClass"_qs).value_or(QString()),
                                       entry->workingDirectory().value_or(QString())});
    }
    return entries;
}

QList<DesktopAppEntry> readSupervised(const QList<AppInfo> &apps, const QList<AppDirectorySearch::Hit> &hits,
                                      const DesktopEntryReader &reader, const QStringList &preferredLanguages)
{
    QList<DesktopAppEntry> entries = read(apps);
    // Holds the ids and paths of the scanned apps. Each hidden id that is added joins scannedIDs
    // too, so a second hit for the same id is skipped.
    QSet<QString> scannedIDs;
    QSet<QString> scannedPaths;
    for (const AppInfo &app : apps) {
        scannedIDs.insert(app.bundleID);
        scannedPaths.insert(app.path());
    }
    const QStringList locales = DesktopEntry::posixLocales(preferredLanguages);
    const auto hasExec = [](const DesktopEntry &entry) { return !entry.exec().value_or(QString()).isEmpty(); };
    for (const AppDirectorySearch::Hit &hit : hits) {
        if (scannedPaths.contains(hit.path))
            continue; // a listed app: the scan named it
        const auto hidden = reader.hiddenFromMenu(hit.path);
        if (!hidden || scannedIDs.contains(hidden->id))
            continue;
        const DesktopEntry &hiding = hidden->hiding, &shown = hidden->shown;
        const bool ownCommand = hasExec(hiding);
        const DesktopEntry &source = ownCommand ? hiding : shown;
        if (!hasExec(source))
            continue; // started over the bus: no program to know it by
        QString name = source.localizedValue(u"Name"_qs, locales).value_or(QString());
        // Falls back to the shown entry's Name, and to the id itself when that entry has no Name
        // either.
        if (name.isEmpty())
            name = shown.localizedValue(u"Name"_qs, locales).value_or(hidden->id);
        scannedIDs.insert(hidden->id);
        // The recorded path is the file whose Exec was used: the hit's own file when it has one,
        // else the path of the entry it hides.
        entries.append(DesktopAppEntry{hidden->id, name, *source.exec(), ownCommand ? hit.path : hidden->shownPath,
                                       source.value(u"StartupWMClass"_qs).value_or(QString()),
                                       source.workingDirectory().value_or(QString())});
    }
    return entries;
}

} // namespace AppEntries
