#include "bundlereader.h"

#include <QFile>
#include <QFileInfo>

#if defined(__linux__)
#include <fcntl.h>
#include <sys/stat.h>
#endif

std::optional<Instant> BundleReader::fileBirthTime(const QString &path)
{
#if defined(STATX_BTIME)
    // QFileInfo's birth time is a local QDateTime: making it takes the time-zone lock, which serialises the scan's
    // threads on it. The seconds and nanoseconds are all that is wanted here.
    struct statx buffer;
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_STATX_SYNC_AS_STAT, STATX_BTIME, &buffer) != 0
        || !(buffer.stx_mask & STATX_BTIME))
        return std::nullopt;
    const std::chrono::milliseconds born{qint64(buffer.stx_btime.tv_sec) * 1000 + buffer.stx_btime.tv_nsec / 1000000};
    if (born.count() == 0)
        return std::nullopt;
    return Instant{born};
#else
    const QDateTime born = QFileInfo(path).birthTime();
    if (!born.isValid() || born.toMSecsSinceEpoch() == 0)
        return std::nullopt;
    return Instants::fromDateTime(born);
#endif
}
