/*
 * Reads a whole regular file into memory up to a byte bound, and reports the reason as one Outcome
 * when it cannot. The path is checked with stat or lstat before opening, and the open descriptor
 * is checked again with fstat, so a file swapped in between is judged by what was actually opened.
 */
#include "regularfile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

namespace {

Outcome failureOf(int error)
{
    // A missing file, or a path through a non-directory, counts as missing; every other error
    // counts as unreadable.
    return error == ENOENT || error == ENOTDIR ? Outcome::missing : Outcome::unreadable;
}

Contents failed(Outcome outcome)
{
    return Contents{outcome, {}};
}

} // namespace

Contents read(const QString &path, qint64 maxBytes, Links links)
{
    const QByteArray name = QFile::encodeName(path);
    const bool follow = links == Links::follow;
    struct stat info{};
    if ((follow ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info)) != 0)
        return failed(failureOf(errno));
    if (!S_ISREG(info.st_mode))
        return failed(Outcome::notRegular);
    if (info.st_size > maxBytes)
        return failed(Outcome::tooLarge);

    // O_NONBLOCK keeps the open from waiting when a FIFO has taken the file's place; fstat then
    // rejects it.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0) // ELOOP: a link put in the file's place since the look
        return failed(!follow && errno == ELOOP ? Outcome::notRegular : failureOf(errno));
    Contents contents;
    if (::fstat(fd, &info) != 0) {
        contents.outcome = Outcome::unreadable;
    } else if (!S_ISREG(info.st_mode)) {
        contents.outcome = Outcome::notRegular;
    } else if (info.st_size > maxBytes) {
        contents.outcome = Outcome::tooLarge;
    } else {
        // The size is only a hint: the file may grow while it is read, so one byte past the bound is asked for.
        QByteArray bytes(qsizetype(std::min<qint64>(info.st_size, maxBytes) + 1), Qt::Uninitialized);
        qint64 filled = 0;
        contents.outcome = Outcome::read;
        for (;;) {
            // A full buffer means the file has grown past its reported size, so the buffer doubles
            // up to maxBytes + 1, and filling that last byte means too large. E.g. with maxBytes
            // 100 and a growing 10-byte file, the buffer goes 11, 22, 44, 88, 101 and then fails.
            // An empty file gives empty bytes with outcome read.
            if (filled == bytes.size()) {
                if (filled > maxBytes) {
                    contents.outcome = Outcome::tooLarge;
                    break;
                }
                bytes.resize(qsizetype(std::min<qint64>(filled * 2, maxBytes + 1)));
            }
            const ssize_t n = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
            if (n == 0)
                break;
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                contents.outcome = Outcome::unreadable;
                break;
            }
            filled += n;
        }
        if (contents.outcome == Outcome::read) {
            bytes.truncate(qsizetype(filled));
            contents.bytes = std::move(bytes);
        }
    }
    ::close(fd);
    return contents;
}

} // namespace RegularFile
