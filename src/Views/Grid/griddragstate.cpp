/*
 * Holds one reorder drag as lists of identifiers. startReorder snapshots the rendered ids as the
 * base order and names the dragged tile. updatePreview moves that id to the target index in a copy
 * of the current preview, or of the base order if there is no preview yet. commit and discard
 * clear both. displayApps sorts the host's apps by whichever order applies, so the grid redraws
 * through the model whenever draggingID or previewOrder notify; the setters emit only on a real
 * change.
 */
#include "griddragstate.h"

#include "appsorter.h"

#include <QHash>

#include <algorithm>

GridDragState::GridDragState(QObject *parent)
    : QObject(parent)
{
}

void GridDragState::setPointer(QPointF pointer)
{
    if (pointer == m_pointer)
        return;
    m_pointer = pointer;
    Q_EMIT pointerChanged();
}

QVariant GridDragState::previewOrderValue() const
{
    return m_previewOrder ? QVariant(*m_previewOrder) : QVariant();
}

QList<AppInfo> GridDragState::displayApps(const QList<AppInfo> &apps) const
{
    if (m_previewOrder)
        return AppSorter::sort(apps, *m_previewOrder);
    // Between the start and the first move, the base order keeps the list as it was when the drag
    // began.
    if (!m_draggingID || m_baseOrder.isEmpty())
        return apps;
    return AppSorter::sort(apps, m_baseOrder);
}

bool GridDragState::startReorder(const QList<AppInfo> &shown, int index)
{
    if (index < 0 || index >= shown.size())
        return false;
    // The base order comes from the list the grid renders, so hit-test indices line up with it.
    m_baseOrder = AppInfo::idsOf(shown);
    setDraggingID(shown.at(index).bundleID);
    return true;
}

void GridDragState::updatePreview(QPointF contentPoint, const GridDragGeometry &grid, bool pagesAnimating)
{
    if (!m_draggingID)
        return;
    // Each move starts from the last preview, so successive moves build on one another.
    QStringList order = m_previewOrder.value_or(m_baseOrder);
    const qsizetype from = order.indexOf(*m_draggingID);
    // The dragged id is missing from the order, so nothing is moved.
    if (from < 0)
        return;
    const int to = GridDragReorder::targetIndex(contentPoint, grid);
    if (to == from)
        return;
    const QStringList before = order;
    order.removeAt(from);
    // After the removal the list is one shorter, and the min clamps the target to its end: [a,b,c]
    // with a moved to 2 becomes [b,c] and then [b,c,a].
    order.insert(std::min<qsizetype>(to, order.size()), *m_draggingID);
    // While pages animate the result is dropped; a settle of the pager asks again.
    if (order == before || pagesAnimating)
        return;
    setPreviewOrder(std::move(order));
}

GridDragCommit GridDragState::commit(bool groupSelected, const QList<AppInfo> &shown)
{
    GridDragCommit result;
    if (m_previewOrder) {
        if (groupSelected) {
            result.kind = GridDragCommit::Kind::GroupOrder;
            result.bundleIDs = *m_previewOrder;
        } else {
            // The first app with a given id wins. The pointers point into `shown` and are used
            // only inside this call.
            QHash<QString, const AppInfo *> byID;
            for (const AppInfo &app : shown) {
                if (!byID.contains(app.bundleID))
                    byID.insert(app.bundleID, &app);
            }
            result.kind = GridDragCommit::Kind::CustomOrder;
            for (const QString &id : *m_previewOrder) {
                // Ids that have no app in `shown` are left out of the custom order.
                if (const auto it = byID.constFind(id); it != byID.constEnd())
                    result.apps.append(**it);
            }
        }
    }
    // draggingID is cleared first, so displayApps read between the two signals still sorts by the
    // preview.
    setDraggingID(std::nullopt);
    setPreviewOrder(std::nullopt);
    return result;
}

void GridDragState::discard()
{
    setDraggingID(std::nullopt);
    setPreviewOrder(std::nullopt);
}

void GridDragState::setDraggingID(std::optional<QString> id)
{
    if (id == m_draggingID)
        return;
    m_draggingID = std::move(id);
    Q_EMIT draggingIDChanged();
}

void GridDragState::setPreviewOrder(std::optional<QStringList> order)
{
    if (order == m_previewOrder)
        return;
    m_previewOrder = std::move(order);
    Q_EMIT previewOrderChanged();
}
