#pragma once

#include <QString>
#include <QtGlobal>

class Preferences;

// The grid's preferences as they are stored: the keys, and the ranges a stored column or row count must keep to
// count. The state object's start and the window's first size read them alike. Pure; any thread.
namespace GridPreferences {

inline const QString layoutModeKey = QStringLiteral("gridLayoutMode");
inline const QString preferredColumnsKey = QStringLiteral("gridPreferredColumns");
inline const QString preferredRowsKey = QStringLiteral("gridPreferredRows");
inline const QString iconScaleKey = QStringLiteral("gridIconScale");

inline constexpr int minimumColumns = 5;
inline constexpr int maximumColumns = 12;
inline constexpr int defaultColumns = 7;
inline constexpr int minimumRows = 2;
inline constexpr int maximumRows = 8;
inline constexpr int defaultRows = 4;

// A stored column count within minimum-maximum as it stands, anything else the default.
[[nodiscard]] constexpr int columnsFrom(qint64 stored)
{
    return stored >= minimumColumns && stored <= maximumColumns ? int(stored) : defaultColumns;
}
// A stored row count within minimum-maximum as it stands, anything else the default.
[[nodiscard]] constexpr int rowsFrom(qint64 stored)
{
    return stored >= minimumRows && stored <= maximumRows ? int(stored) : defaultRows;
}

// The counts stored under their keys, held as above; the default when none is stored.
[[nodiscard]] int storedColumns(const Preferences &preferences);
[[nodiscard]] int storedRows(const Preferences &preferences);

} // namespace GridPreferences
