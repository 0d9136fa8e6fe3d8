#pragma once

#include <QByteArray>
#include <QString>

// Reading a whole file that may turn out to be something else: a named pipe (opening it waits for a writer, reading
// it for data), a device (/dev/zero never ends), a socket, a link to any of these, or a file far larger than anything
// the reader expects. Only a regular file is read, never more than a bound, and nothing here waits: what stands at
// the path is looked at before it is opened (opening some devices does something by itself), opened without waiting,
// and looked at again once open, so that nothing swapped in between is read. Every reader of a file the user or a
// package can put in place reads through this. Stateless; any thread.
namespace RegularFile {

enum class Outcome {
    read,       // `bytes` holds the whole file
    missing,    // nothing stands at the path (a link to nothing counts as nothing)
    notRegular, // a folder, a pipe, a device or a socket stands there, or a link to one
    tooLarge,   // a regular file of more than the bound
    unreadable, // anything else: no permission, an I/O error, links that go round in a circle
};

struct Contents
{
    Outcome outcome = Outcome::missing;
    QByteArray bytes; // empty unless `outcome` is `read`

    [[nodiscard]] bool ok() const { return outcome == Outcome::read; }
};

// Whether a symbolic link at the path itself leads to the file it names. A file the program keeps for itself alone is
// read by its own name: a link there is no file of its (notRegular). Links in the folders above are followed either way.
enum class Links {
    follow,
    refuse,
};

// The file at `path` when it is a regular file of at most `maxBytes` bytes.
[[nodiscard]] Contents read(const QString &path, qint64 maxBytes, Links links = Links::follow);

} // namespace RegularFile
