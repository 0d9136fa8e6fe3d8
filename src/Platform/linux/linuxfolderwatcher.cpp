#include "linuxfolderwatcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <tuple>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Entries added, removed and renamed; entries written (closed after writing, or written while held open) and their
// attributes changed; and the folder itself removed or moved away.
constexpr uint32_t eventMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_MODIFY
                               | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

LinuxFolderWatcher::LinuxFolderWatcher(QObject *parent)
    : FolderWatcher(parent)
    , m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (m_fd < 0)
        return;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LinuxFolderWatcher::readEvents);
}

LinuxFolderWatcher::~LinuxFolderWatcher()
{
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

bool LinuxFolderWatcher::watch(const QString &path)
{
    const QString folder = QDir::cleanPath(path);
    if (const auto it = m_counts.find(folder); it != m_counts.end()) {
        // The kernel drops the watch of a folder that is removed; a party that comes back once a folder stands
        // there again must not join a watch that no longer exists.
        if (!m_descriptors.contains(folder) && !addKernelWatch(folder))
            return false;
        ++*it;
        return true;
    }
    if (!addKernelWatch(folder))
        return false;
    m_counts.insert(folder, 1);
    return true;
}

void LinuxFolderWatcher::unwatch(const QString &path)
{
    const QString folder = QDir::cleanPath(path);
    const auto it = m_counts.find(folder);
    if (it == m_counts.end())
        return;
    if (--*it > 0)
        return;
    m_counts.erase(it);
    dropKernelWatch(folder);
}

QStringList LinuxFolderWatcher::watchedFolders() const
{
    QStringList folders = m_descriptors.keys();
    std::sort(folders.begin(), folders.end());
    return folders;
}

bool LinuxFolderWatcher::addKernelWatch(const QString &folder)
{
    if (m_fd < 0 || !QFileInfo(folder).isDir())
        return false;
    const int wd = ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), eventMask);
    if (wd < 0)
        return false;
    m_descriptors.insert(folder, wd);
    QStringList &names = m_folders[wd];
    if (!names.contains(folder))
        names.append(folder);
    return true;
}

void LinuxFolderWatcher::dropKernelWatch(const QString &folder)
{
    const auto it = m_descriptors.find(folder);
    if (it == m_descriptors.end())
        return;
    const int wd = *it;
    m_descriptors.erase(it);
    QStringList &names = m_folders[wd];
    names.removeAll(folder);
    if (names.isEmpty()) {
        m_folders.remove(wd);
        ::inotify_rm_watch(m_fd, wd);
    }
}

void LinuxFolderWatcher::readEvents()
{
    QStringList changed; // in the order first met
    const auto note = [&changed](const QString &folder) {
        if (!changed.contains(folder))
            changed.append(folder);
    };
    QList<int> gone; // watches the kernel dropped or that follow a folder moved away
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (ssize_t offset = 0; offset < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            offset += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                // Events were lost: anything may have changed anywhere.
                for (const QStringList &names : std::as_const(m_folders)) {
                    for (const QString &folder : names)
                        note(folder);
                }
                continue;
            }
            const auto it = m_folders.constFind(event->wd);
            if (it == m_folders.constEnd())
                continue;
            for (const QString &folder : *it)
                note(folder);
            if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF))
                gone.append(event->wd);
        }
    }
    for (const int wd : std::as_const(gone)) {
        const QStringList names = m_folders.take(wd);
        if (names.isEmpty())
            continue;
        // A watch that follows a folder moved away would report what happens at its new place under the old name.
        ::inotify_rm_watch(m_fd, wd);
        for (const QString &folder : names) {
            m_descriptors.remove(folder);
            // A folder that was replaced (say, renamed over) stands there again: its parties keep getting events.
            if (m_counts.contains(folder))
                std::ignore = addKernelWatch(folder);
        }
    }
    for (const QString &folder : std::as_const(changed))
        Q_EMIT folderChanged(folder);
}
