/*
 * Gives a floating window a solid backing where the screen does not composite. At each show, and
 * at construction when the window is already visible, decide() asks the setup whether the window
 * is composited: if so the plate is hidden and any mask cleared, otherwise apply() runs. apply()
 * lays a Plate over the surface's scene rectangle in the surface's colour made opaque, and cuts
 * the window to that rectangle and the surface's radius with shape(). The surface's geometry
 * signals, and its radius and colour signals where it has those properties, run apply() again,
 * which does nothing while the window is clear or once the surface is gone.
 */
#include "floatingwindowbacking.h"

#include "floatingwindowsetup.h"

#include <QEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRectangleNode>

#include <algorithm>

namespace {

// A rectangle of one solid colour.
class Plate : public QQuickItem
{
public:
    explicit Plate(QQuickItem *parent)
        : QQuickItem(parent)
    {
        // Without ItemHasContents the scene graph never calls updatePaintNode().
        setFlag(ItemHasContents);
    }

    void setColour(const QColor &colour)
    {
        // An unchanged colour schedules no repaint; apply() sets the colour at every move and
        // resize.
        if (colour == m_colour)
            return;
        m_colour = colour;
        update();
    }

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override
    {
        // The node made at the first call comes back at later ones, so only its rectangle and
        // colour change.
        auto *node = static_cast<QSGRectangleNode *>(old);
        if (!node)
            node = window()->createRectangleNode();
        node->setRect(boundingRect());
        node->setColor(m_colour);
        return node;
    }

private:
    QColor m_colour;
};

} // namespace

FloatingWindowBacking::FloatingWindowBacking(QQuickWindow &window, QQuickItem &surface,
                                             const FloatingWindowSetup &setup)
    : QObject(&window)
    , m_window(window)
    , m_surface(&surface)
    , m_setup(setup)
{
    auto *plate = new Plate(window.contentItem());
    plate->setObjectName(QStringLiteral("floatingBacking"));
    plate->setZ(-1); // under the window's content
    // Hidden until decide() finds the window opaque.
    plate->setVisible(false);
    m_plate = plate;
    window.installEventFilter(this);
    // Only an opaque window follows the surface; apply() does nothing for a clear one.
    for (auto signal : {&QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::widthChanged,
                        &QQuickItem::heightChanged})
        connect(&surface, signal, this, &FloatingWindowBacking::apply);
    // String-based connections only where the surface declares the property, so a plain item with
    // neither one still works.
    if (surface.metaObject()->indexOfProperty("radius") >= 0)
        connect(&surface, SIGNAL(radiusChanged()), this, SLOT(apply()));
    if (surface.metaObject()->indexOfProperty("color") >= 0)
        connect(&surface, SIGNAL(colorChanged()), this, SLOT(apply()));
    // A window already visible has had its show event, so it decides now.
    if (window.isVisible())
        decide();
}

bool FloatingWindowBacking::eventFilter(QObject *watched, QEvent *event)
{
    // The show event comes before the platform maps the window, so the window shows with its backing.
    if (watched == &m_window && event->type() == QEvent::Show)
        decide();
    // Always false: the window still handles every event itself.
    return false;
}

void FloatingWindowBacking::decide()
{
    m_opaque = !m_setup.composited(m_window);
    if (!m_opaque) {
        m_plate->setVisible(false);
        // A mask is cleared only where one is set.
        if (!m_window.mask().isEmpty())
            m_window.setMask(QRegion());
        return;
    }
    apply();
}

void FloatingWindowBacking::apply()
{
    if (!m_opaque || !m_surface)
        return;
    // Whole pixels, as a window mask needs them, in the same scene coordinates the plate is placed
    // in.
    const QRect rect = m_surface->mapRectToScene(QRectF(0, 0, m_surface->width(), m_surface->height())).toRect();
    QColor colour = m_surface->property("color").value<QColor>();
    // Full alpha, so a partly clear surface colour still hides the black behind it.
    colour.setAlpha(255);
    auto *plate = static_cast<Plate *>(m_plate);
    plate->setColour(colour);
    plate->setPosition(rect.topLeft());
    plate->setSize(rect.size());
    plate->setVisible(true);
    // A surface without a radius property gives 0, and so a plain rectangle.
    const QRegion mask = shape(rect, qRound(m_surface->property("radius").toReal()));
    if (m_window.mask() != mask)
        m_window.setMask(mask);
}

QRegion FloatingWindowBacking::shape(const QRect &rect, int radius)
{
    if (rect.isEmpty())
        return {};
    // Clamped to half the shorter side: for 100 x 40 with radius 30, r becomes 20 and each end is
    // a half circle, a capsule.
    const int r = std::clamp(radius, 0, std::min(rect.width(), rect.height()) / 2);
    if (r == 0)
        return QRegion(rect);
    const int d = 2 * r;
    // Two overlapping bands, one narrowed by r at left and right, one shortened by r at top and
    // bottom, cover all but the corners; a circle of diameter d in each corner rounds them.
    QRegion region(rect.adjusted(r, 0, -r, 0));
    region += rect.adjusted(0, r, 0, -r);
    region += QRegion(QRect(rect.left(), rect.top(), d, d), QRegion::Ellipse);
    // right() is left + width - 1, so right() + 1 - d puts the circle's box flush with the right
    // edge; bottom() likewise below.
    region += QRegion(QRect(rect.right() + 1 - d, rect.top(), d, d), QRegion::Ellipse);
    region += QRegion(QRect(rect.left(), rect.bottom() + 1 - d, d, d), QRegion::Ellipse);
    region += QRegion(QRect(rect.right() + 1 - d, rect.bottom() + 1 - d, d, d), QRegion::Ellipse);
    return region;
}
