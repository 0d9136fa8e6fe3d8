#pragma once

#include "folderwatcher.h"

#include <QHash>
#include <QStringList>

class QSocketNotifier;

// Folder watches on inotify: one kernel watch per folder, counted across the parties that asked for it, so a change
// reaches folderChanged() once. Besides an entry added, removed or renamed, a write to an entry of the folder is a
// change too (an editor saving in place, `printf > app.desktop`, `>> NoDisplay=true`), which a watch through
// QFileSystemWatcher never reports. The events one read of the queue brings are sent as one change per folder. A
// watched folder that is removed or moved away loses its watch (a folder made again in its place is watched again
// at the next event or watch() call that finds it). Main thread; owned by main.cpp.
class LinuxFolderWatcher : public FolderWatcher
{
    Q_OBJECT
public:
    explicit LinuxFolderWatcher(QObject *parent = nullptr);
    ~LinuxFolderWatcher() override;

    [[nodiscard]] bool watch(const QString &folder) override;
    void unwatch(const QString &folder) override;

    // The folders with a kernel watch now, sorted.
    [[nodiscard]] QStringList watchedFolders() const;

private:
    void readEvents();
    // Adds the kernel watch of a counted folder that has none; false when no folder stands there to watch.
    [[nodiscard]] bool addKernelWatch(const QString &folder);
    void dropKernelWatch(const QString &folder);

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QHash<QString, int> m_counts;          // folder -> parties
    QHash<QString, int> m_descriptors;     // folder -> kernel watch, while it has one
    QHash<int, QStringList> m_folders;     // kernel watch -> folders (two names of one folder share a watch)
};
