/*
 * Reads the stored grid column and row counts, each held to its range.
 */
#include "gridpreferences.h"

#include "preferences.h"

namespace GridPreferences {

int storedColumns(const Preferences &preferences)
{
    // No stored value reads as 0, below the minimum, so the default comes back.
    return columnsFrom(preferences.integerValue(preferredColumnsKey).value_or(0));
}

int storedRows(const Preferences &preferences)
{
    return rowsFrom(preferences.integerValue(preferredRowsKey).value_or(0));
}

} // namespace GridPreferences
