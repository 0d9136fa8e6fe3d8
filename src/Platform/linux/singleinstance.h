#pragma once

#include <QObject>
#include <QString>

#include <chrono>

class QLocalServer;

// One running program per user: an exclusive lock on a file beside the store, taken before the store opens, and a
// local socket on which the running program hears a later start ask it to show its window. A later start that a
// launcher started with launch feedback hands over the launch's startup id, so that the running program ends that
// feedback. The lock's descriptor is close-on-exec, so apps the program starts never hold it. Once listening, the holder writes into the lock file where
// it listens (the socket and the machine), so that a later start from another session of the user (its own runtime
// folder, another machine sharing the home) sees at once that there is no window of its own to show, and says so.
// Main thread; owned by main.cpp.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Claim {
        first,       // the lock is ours
        another,     // another program holds it
        unavailable, // the lock file cannot be made (say, its folder cannot be); the store's open will tell why
    };

    SingleInstance(QString lockFilePath, QString socketPath, QObject *parent = nullptr);
    ~SingleInstance() override;

    [[nodiscard]] Claim claim();
    // Starts listening; a stale socket left by a program that died is removed first (the lock says none runs). Then
    // notes in the lock file where it listens.
    [[nodiscard]] bool listen();

    // How a later start fared when it asked the program that holds the lock to show its window.
    enum class Answer {
        shown,     // the running program took the request
        elsewhere, // it runs in another session: it listens on another socket, or on another machine
        noAnswer,  // it did not answer within the patience
    };
    // Asks the program that holds the lock to show its window, trying for up to `patience` while it is still
    // starting; gives up at once when the lock file says it listens elsewhere. `startupId`: this start's launch id,
    // when it has one.
    [[nodiscard]] Answer askRunningToShow(std::chrono::milliseconds patience, const QByteArray &startupId = {}) const;
    // Why a later start ends without a window (`elsewhere` or `noAnswer`), naming the data folder; one line for the
    // user, as the store's errors are.
    [[nodiscard]] static QString refusalMessage(Answer answer, const QString &dataFolder);

    // Asks the running program to show its window, trying for up to `patience` while it is still starting; with the
    // startup id of this start's launch, when it has one (an id of other than printable ASCII is left out).
    [[nodiscard]] static bool askToShow(const QString &socketPath, std::chrono::milliseconds patience,
                                        const QByteArray &startupId = {});

    // "show", a space and the startup id when there is one, and a line end.
    [[nodiscard]] static QByteArray showRequest(const QByteArray &startupId = {});

Q_SIGNALS:
    // `startupId`: the asking start's launch id, empty when it had none.
    void showRequested(const QByteArray &startupId);

private:
    void acceptConnections();

    QString m_lockFilePath;
    QString m_socketPath;
    int m_lockFd = -1;
    QLocalServer *m_server = nullptr;
};
