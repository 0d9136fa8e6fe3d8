/*
 * Keeps a list model over one window of a ShownAppsModel's rows, parking the rows whose apps leave
 * instead of removing them. sync is the single path by which rows change, and it runs from the
 * constructor, every move of the window and the source's `refreshed`. It first reorders the rows
 * of apps that stay, using only moves, then walks the gaps between them to reuse, park or bring
 * rows. m_rows keeps the window's rows at [0, m_active) and the parked rows after them, oldest
 * parked first; park, bring and the final trim all rely on that order. Each row's values are
 * indexed by m_roles.
 */
#include "shownappsslice.h"

#include "listdiff.h"

#include <QSet>

#include <algorithm>

ShownAppsSlice::ShownAppsSlice(ShownAppsModel &source, QObject *parent)
    : QAbstractListModel(parent)
    , m_source(source)
    , m_roleNames(source.roleNames())
{
    m_roleNames.insert(PositionRole, "position");
    // m_roles is taken before ParkedRole goes in, so a row's values never hold a parked slot; it
    // is sorted so that the order of the values is fixed.
    m_roles = m_roleNames.keys();
    std::sort(m_roles.begin(), m_roles.end());
    m_roleNames.insert(ParkedRole, "parked"); // a row's own, not among its values
    connect(&m_source, &ShownAppsModel::refreshed, this, &ShownAppsSlice::sync);
    sync();
}

void ShownAppsSlice::setWindow(int first, int size)
{
    first = std::max(first, 0);
    size = std::max(size, 0);
    // An unchanged window skips the sync entirely.
    if (first == m_first && size == m_windowSize)
        return;
    m_first = first;
    m_windowSize = size;
    sync();
}

int ShownAppsSlice::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ShownAppsSlice::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole)
        role = ShownAppsModel::NameRole;
    const Row &row = m_rows.at(index.row());
    if (role == ParkedRole)
        return row.parked;
    const qsizetype at = m_roles.indexOf(role);
    // A role that is neither in the source nor PositionRole gives an empty QVariant.
    return at < 0 ? QVariant() : row.values.at(at);
}

QHash<int, QByteArray> ShownAppsSlice::roleNames() const
{
    return m_roleNames;
}

QStringList ShownAppsSlice::bundleIDs() const
{
    QStringList result;
    result.reserve(m_active);
    for (int i = 0; i < m_active; ++i)
        result.append(m_rows.at(i).id);
    return result;
}

ShownAppsSlice::Row ShownAppsSlice::rowAt(int sourceRow) const
{
    Row row;
    const QModelIndex index = m_source.index(sourceRow);
    row.id = m_source.data(index, ShownAppsModel::BundleIdRole).toString();
    row.values.reserve(m_roles.size());
    for (int role : m_roles)
        row.values.append(role == PositionRole ? QVariant(sourceRow) : m_source.data(index, role));
    return row;
}

void ShownAppsSlice::replaceRow(int row, Row fresh)
{
    const Row &old = m_rows.at(row);
    // A parked row is always rewritten, even with equal values, so that the fresh row's parked
    // flag of false replaces its parked state and the change is reported.
    if (!old.parked && old.id == fresh.id && old.values == fresh.values)
        return;
    m_rows[row] = std::move(fresh);
    Q_EMIT dataChanged(index(row), index(row));
}

void ShownAppsSlice::park(int row, int n)
{
    const int end = int(m_rows.size());
    if (row + n < end) {
        // For beginMoveRows, the destination `end` names the place after the last row.
        beginMoveRows({}, row, row + n - 1, {}, end);
        for (int i = 0; i < n; ++i)
            m_rows.move(row, end - 1);
        endMoveRows();
    }
    m_active -= n;
    for (int i = end - n; i < end; ++i)
        m_rows[i].parked = true;
    Q_EMIT dataChanged(index(end - n), index(end - 1), {ParkedRole});
}

void ShownAppsSlice::bring(int row, const QList<Row> &coming)
{
    const int n = int(coming.size());
    const int taken = std::min(n, parkedCount());
    if (taken > 0) {
        if (row != m_active) {
            // The oldest parked rows, which sit at m_active, are taken first and moved up to `row`
            // as one block.
            beginMoveRows({}, m_active, m_active + taken - 1, {}, row);
            for (int i = 0; i < taken; ++i)
                m_rows.move(m_active + i, row + i);
            endMoveRows();
        }
        m_active += taken;
        for (int i = 0; i < taken; ++i)
            replaceRow(row + i, coming.at(i));
    }
    if (n > taken) {
        // Only what the parked rows could not cover is made anew.
        beginInsertRows({}, row + taken, row + n - 1);
        for (int i = taken; i < n; ++i)
            m_rows.insert(row + i, coming.at(i));
        endInsertRows();
        m_active += n - taken;
    }
}

void ShownAppsSlice::sync()
{
    QList<Row> target;
    // The target is cut short where the source ends, so a window past the last app yields fewer
    // rows.
    const int end = std::min(m_first + m_windowSize, m_source.count());
    for (int r = m_first; r < end; ++r)
        target.append(rowAt(r));

    QSet<QString> targetIDs;
    for (const Row &row : std::as_const(target))
        targetIDs.insert(row.id);
    QSet<QString> oldIDs;
    for (int i = 0; i < m_active; ++i)
        oldIDs.insert(m_rows.at(i).id);
    // An app is kept only when it is both in the window now and among the window's rows before;
    // only those rows keep their identity.
    auto kept = [&](const QString &id) { return targetIDs.contains(id) && oldIDs.contains(id); };

    // First the apps that stay are put in their new order, each moved as a whole; the other rows keep their places.
    const int oldCount = count();
    QStringList before = bundleIDs();
    QStringList keptInNewOrder;
    for (const Row &row : std::as_const(target)) {
        if (kept(row.id))
            keptInNewOrder.append(row.id);
    }
    // Kept apps take the kept slots in their new order while the other rows stay put; e.g. before
    // A, X, B, C with C, A, B as the new order gives C, X, A, B.
    QStringList reordered = before;
    for (qsizetype i = 0, k = 0; i < reordered.size(); ++i) {
        if (kept(reordered.at(i)))
            reordered[i] = keptInNewOrder.at(k++);
    }
    if (reordered != before) {
        for (const ListDiff::Step &step : ListDiff::steps(before, reordered)) {
            // Only moves: both lists hold the same identifiers.
            // Moving down, beginMoveRows wants the row after the destination.
            beginMoveRows({}, step.from, step.from, {}, step.to > step.from ? step.to + 1 : step.to);
            m_rows.move(step.from, step.to);
            endMoveRows();
        }
    }

    // Then, gap by gap between the apps that stay, rows that left are handed to apps that came; the rest of a gap is
    // parked, or taken from the parked rows (or made). Rows before `at` match the target.
    int at = 0;
    // Old rows A, X, Y, B against target A, Z, B: A is rewritten in place, then X is handed to Z,
    // Y is parked, and B, now at row 2, is rewritten in place.
    while (at < m_active || at < target.size()) {
        int leaving = 0;
        while (at + leaving < m_active && !kept(m_rows.at(at + leaving).id))
            ++leaving;
        int coming = 0;
        while (at + coming < target.size() && !kept(target.at(at + coming).id))
            ++coming;
        const int reused = std::min(leaving, coming);
        for (int k = 0; k < reused; ++k)
            replaceRow(at + k, target.at(at + k));
        if (leaving > reused)
            park(at + reused, leaving - reused);
        else if (coming > reused)
            bring(at + reused, target.mid(at + reused, coming - reused));
        // Rows up to `at` now match the target whether the gap grew or shrank, so the next row, if
        // any, is the next kept app in both lists.
        at += coming;
        if (at < m_active) {
            replaceRow(at, target.at(at)); // the same app: only what it shows may have changed
            ++at;
        }
    }
    // A window's worth is kept; the rows parked longest go first.
    if (const int extra = parkedCount() - std::max(m_windowSize, 0); extra > 0) {
        beginRemoveRows({}, m_active, m_active + extra - 1);
        m_rows.remove(m_active, extra);
        endRemoveRows();
    }
    // countChanged follows the window's rows only; parking or trimming parked rows alone does not
    // emit it.
    if (count() != oldCount)
        Q_EMIT countChanged();
}
