/*
 * Keeps one running program per user with an flock on the lock file and a local socket. claim()
 * must come before listen(), because listen() deletes any socket left at the path. The holder then
 * writes its listener record into the lock file. A later start reads that record to tell another
 * session apart, then polls the socket to ask for a show.
 */
#include "singleinstance.h"

#include "regularfile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <tuple>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

SingleInstance::SingleInstance(QString lockFilePath, QString socketPath, QObject *parent)
    : QObject(parent), m_lockFilePath(std::move(lockFilePath)), m_socketPath(std::move(socketPath))
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

SingleInstance::Claim SingleInstance::claim()
{
    // The open descriptor is the lock, so a second claim needs nothing new. The lock lasts until
    // the destructor closes it.
    if (m_lockFd >= 0)
        return Claim::first;
    const QByteArray path = QFile::encodeName(m_lockFilePath);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return Claim::unavailable;
    // With LOCK_NB, a lock held elsewhere fails at once with EWOULDBLOCK. errno is saved first
    // because close may change it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? Claim::another : Claim::unavailable;
    }
    m_lockFd = fd;
    return Claim::first;
}

namespace {

// Startup ids are printable ASCII; anything else (a space, a line end) could not be told apart in the request.
bool isPrintableId(const QByteArray &id)
{
    // With 512 bytes at most, "show " plus the id plus the line end is 518 bytes. That fits within
    // the server's 1024-byte readLine limit.
    if (id.isEmpty() || id.size() > 512)
        return false;
    // This keeps bytes 0x21 to 0x7e only. Where char is signed, bytes above 0x7f are negative and
    // also fail.
    return std::all_of(id.cbegin(), id.cend(), [](char c) { return c > 0x20 && c < 0x7f; });
}

// Where the holder listens, as it notes it in the lock file: the socket's path and the machine's name, a line each.
QByteArray listenerRecord(const QString &socketPath)
{
    // Exactly two lines, each ending in '\n'. askRunningToShow checks for that shape before it
    // compares records.
    return QFile::encodeName(socketPath) + '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
}

} // namespace

bool SingleInstance::listen()
{
    if (m_server)
        return m_server->isListening();
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(m_socketPath);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    if (!m_server->listen(m_socketPath))
        return false;
    // Only the lock holder writes the record. The truncate drops any longer record left from an
    // earlier run.
    if (m_lockFd >= 0) {
        const QByteArray record = listenerRecord(m_socketPath);
        // A record cut short names no socket and is not taken for one; a later start then just asks.
        if (::ftruncate(m_lockFd, 0) == 0)
            std::ignore = ::pwrite(m_lockFd, record.constData(), size_t(record.size()), 0);
    }
    return true;
}

SingleInstance::Answer SingleInstance::askRunningToShow(std::chrono::milliseconds patience,
                                                        const QByteArray &startupId) const
{
    // A complete record equal to ours means the holder listens on this socket and machine. A
    // missing or partial record is no proof either way, so the socket is still tried.
    const QByteArray ours = listenerRecord(m_socketPath);
    const QDeadlineTimer deadline(patience);
    do {
        // The holder notes where it listens once its start-up is done; until then there is nothing to go by.
        const RegularFile::Contents record = RegularFile::read(m_lockFilePath, 4096);
        if (record.ok() && record.bytes.endsWith('\n') && record.bytes.count('\n') == 2 && record.bytes != ours)
            return Answer::elsewhere;
        // With zero patience this is one attempt: up to 500 ms to connect, then a 100 ms sleep. So
        // the record is read again about every 600 ms.
        if (askToShow(m_socketPath, std::chrono::milliseconds(0), startupId))
            return Answer::shown;
    } while (!deadline.hasExpired());
    return Answer::noAnswer;
}

QString SingleInstance::refusalMessage(Answer answer, const QString &dataFolder)
{
    const QString folder = QDir::toNativeSeparators(dataFolder);
    if (answer == Answer::elsewhere)
        return u"Tarnwick 已在另一个会话中运行，数据文件夹 %1 正被它使用。"_qs.arg(folder);
    return u"Tarnwick 已在运行（数据文件夹 %1），但没有回应。"_qs.arg(folder);
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // A requester disconnects after one request, which frees its socket.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            while (socket->canReadLine()) {
                const QByteArray line = socket->readLine(1024);
                // A line cut at the 1024 limit lacks its '\n' and is ignored.
                if (!line.endsWith('\n'))
                    continue;
                const QByteArray request = line.chopped(1);
                if (request == "show")
                    Q_EMIT showRequested({});
                else if (request.startsWith("show "))
                    Q_EMIT showRequested(isPrintableId(request.mid(5)) ? request.mid(5) : QByteArray());
            }
        });
    }
}

QByteArray SingleInstance::showRequest(const QByteArray &startupId)
{
    // For example, "abc" gives "show abc\n", while an empty or unprintable id gives "show\n".
    return isPrintableId(startupId) ? "show " + startupId + '\n' : QByteArray("show\n");
}

bool SingleInstance::askToShow(const QString &socketPath, std::chrono::milliseconds patience,
                               const QByteArray &startupId)
{
    const QByteArray request = showRequest(startupId);
    const QDeadlineTimer deadline(patience);
    do {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(500)) {
            socket.write(request);
            const bool sent = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(500);
            // Success means only that the bytes were written within a second; it does not show
            // that the holder handled them.
            return sent;
        }
        // The running program listens only once its start-up is done.
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return false;
}
