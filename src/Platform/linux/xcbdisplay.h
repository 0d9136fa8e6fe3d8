#pragma once

#include "linux/x11display.h"

#include <QHash>

#include <optional>

struct xcb_connection_t;
class QSocketNotifier;

// The X server of $DISPLAY (or a named display) over xcb. Without a display, or when the connection fails or breaks,
// every answer is empty and nothing is sent. The resource query's answers are kept per window, with the kept
// properties of the windows it named a client for, and every window so answered is watched for its destruction,
// which drops both before any later request can meet its id again.
// Main thread; owned by main.cpp (or a test).
class XcbDisplay : public X11Display
{
    Q_OBJECT
public:
    // An empty name means $DISPLAY.
    explicit XcbDisplay(const QByteArray &displayName = {}, QObject *parent = nullptr);
    ~XcbDisplay() override;

    [[nodiscard]] bool isConnected() const override;
    [[nodiscard]] quint32 rootWindow() const override { return m_root; }
    [[nodiscard]] quint32 atom(const QByteArray &name) override;
    [[nodiscard]] QList<std::optional<X11Property>> properties(const QList<quint32> &windows,
                                                              quint32 property) override;
    [[nodiscard]] QList<std::optional<X11WindowState>> windowStates(const QList<quint32> &windows) override;
    [[nodiscard]] quint32 selectionOwner(quint32 selection) override;
    [[nodiscard]] QList<quint32> children(quint32 window) override;
    [[nodiscard]] QList<qint64> clientProcesses(const QList<quint32> &windows) override;
    [[nodiscard]] QList<std::optional<X11Property>> keptProperties(const QList<quint32> &windows,
                                                                  quint32 property) override;
    void sendToWindowManager(quint32 window, quint32 messageType, const std::array<quint32, 5> &data) override;
    void sendToClient(quint32 window, quint32 messageType, const std::array<quint32, 5> &data) override;
    void replaceProperty(quint32 window, quint32 property, quint32 type, const QList<quint32> &words) override;
    void watchRootProperties() override;
    void watchWindowProperties(const QList<quint32> &windows, bool watch) override;

    // How many windows the resource query was sent for so far (the others were answered from what it said before).
    [[nodiscard]] quint64 resourceQueries() const { return m_resourceQueries; }
    // How many window properties keptProperties() read from the server so far (the others it had kept).
    [[nodiscard]] quint64 keptPropertyReads() const { return m_keptPropertyReads; }

private:
    struct PendingEvent
    {
        QByteArray event; // the 32 bytes of a core event
        bool noted = false; // a destruction already applied to what is kept
    };

    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
    QHash<QByteArray, quint32> m_atoms;
    QSocketNotifier *m_notifier = nullptr;
    std::optional<bool> m_hasResources; // the X Resource extension at 1.2 or later, asked once
    QHash<quint32, qint64> m_clientPids;      // the resource query's answers, while their windows live
    // The kept properties (by atom) of the windows whose answer named a client, while their answers are kept.
    QHash<quint32, QHash<quint32, std::optional<X11Property>>> m_keptProperties;
    QHash<quint32, quint32> m_windowEventMasks; // what is selected on other clients' windows
    QList<PendingEvent> m_pending;              // taken from xcb's queue, not yet handed out
    quint64 m_resourceQueries = 0;
    quint64 m_keptPropertyReads = 0;

    [[nodiscard]] bool hasResourceExtension();
    void startReadingEvents();
    // Moves what xcb has queued to m_pending, applying destructions at once.
    void absorbQueuedEvents();
    void noteDestroyed(quint32 window);

    void readEvents();
    void scheduleQueuedEvents();
};
