#include "overlaycover.h"

#include <QQuickItem>
#include <QQuickWindow>

OverlayCover::OverlayCover(QObject *parent)
    : QObject(parent)
{
}

bool OverlayCover::covers(bool visible, bool toolTip)
{
    return visible && !toolTip;
}

void OverlayCover::setWindow(QQuickWindow *window)
{
    if (window == m_window)
        return;
    disconnect(m_contentChildren);
    m_window = window;
    if (window) {
        // Qt makes the layer the first time a popup of the window asks for it. The layer joins the content while it
        // is still being made, when it does not yet say what it is: look once it is made.
        m_contentChildren = connect(
            window->contentItem(), &QQuickItem::childrenChanged, this,
            [this] {
                if (!m_layer)
                    findLayer();
            },
            Qt::QueuedConnection);
    }
    findLayer();
}

void OverlayCover::findLayer()
{
    m_layer = nullptr;
    if (m_window) {
        for (QQuickItem *child : m_window->contentItem()->childItems()) {
            if (child->inherits("QQuickOverlay")) {
                m_layer = child;
                break;
            }
        }
    }
    watchLayer();
}

void OverlayCover::watchLayer()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_layerConnections))
        disconnect(connection);
    m_layerConnections.clear();
    if (m_layer) {
        m_layerConnections.append(connect(m_layer, &QQuickItem::childrenChanged, this, &OverlayCover::watchLayer));
        m_layerConnections.append(connect(m_layer, &QQuickItem::visibleChanged, this, &OverlayCover::update));
        for (QQuickItem *child : m_layer->childItems())
            m_layerConnections.append(connect(child, &QQuickItem::visibleChanged, this, &OverlayCover::update));
    }
    update();
}

void OverlayCover::update()
{
    bool covered = false;
    if (m_layer) {
        for (QQuickItem *child : m_layer->childItems()) {
            // A popup's item is a child object of the popup.
            const QObject *popup = child->parent();
            if (covers(child->isVisible(), popup && popup->inherits("QQuickToolTip"))) {
                covered = true;
                break;
            }
        }
    }
    if (covered == m_covered)
        return;
    m_covered = covered;
    Q_EMIT coveredChanged();
}
