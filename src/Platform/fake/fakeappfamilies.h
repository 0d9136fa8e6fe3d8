#pragma once

#include "appfamilies.h"

#include <QHash>

// Families the test names; every other app is one of its own.
class FakeAppFamilies : public AppFamilies
{
public:
    void addFamily(const QStringList &bundleIDs)
    {
        for (const QString &id : bundleIDs)
            m_families.insert(id, bundleIDs);
    }
    [[nodiscard]] QStringList family(const QString &bundleID) const override
    {
        return m_families.value(bundleID, QStringList{bundleID});
    }

private:
    QHash<QString, QStringList> m_families;
};
