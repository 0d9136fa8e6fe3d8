#pragma once

#include <QString>
#include <QStringList>

// Which installed apps are one app under several identifiers: desktop entries whose Exec runs the same program with
// the same arguments (a copy that a menu editor or the user made under another id, one that differs only in the
// environment it sets). Supervision treats a family as one app: a block of one entry holds every entry of it. Main
// thread.
class AppFamilies
{
public:
    virtual ~AppFamilies() = default;
    // The identifiers of the app's family, in a fixed order, `bundleID` among them; `bundleID` alone when it has none.
    [[nodiscard]] virtual QStringList family(const QString &bundleID) const = 0;
};
