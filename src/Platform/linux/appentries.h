#pragma once

#include "appdirectorysearch.h"
#include "appinfo.h"
#include "desktopentrylookup.h"
#include "desktopentryreader.h"

#include <QList>

// The desktop entries of the scanned apps, as the app-instance mapping needs them to tell whose a process is. Reads
// the entry files: run it off the main thread. Any thread.
namespace AppEntries {

// One entry per app that is a desktop entry with an Exec line, named as the scanner named the app.
[[nodiscard]] QList<DesktopAppEntry> read(const QList<AppInfo> &apps);

// The entries supervision knows: those of read(apps), then one for each id that the scan left out only because a
// menu editor hid it from the menu (DesktopEntryReader::hiddenFromMenu of a search hit, the entry that counts for its
// id), so that hiding an app from the menu does not free it from a block. Such an id is known by the hiding entry's
// own Exec, Name, StartupWMClass and Path where it has an Exec, else by those of the entry it hides; its Name for
// `preferredLanguages` (BCP 47 tags or POSIX locales, most preferred first).
[[nodiscard]] QList<DesktopAppEntry> readSupervised(const QList<AppInfo> &apps,
                                                    const QList<AppDirectorySearch::Hit> &hits,
                                                    const DesktopEntryReader &reader,
                                                    const QStringList &preferredLanguages);

} // namespace AppEntries
