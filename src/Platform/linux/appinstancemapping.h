#pragma once

#include "linux/desktopentrylookup.h"
#include "linux/procfs.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Which app instance a process belongs to, decided from what /proc shows of it and of its parent. Pure functions;
// any thread.
//
// An instance is, in this order of precedence:
//  - the processes of one systemd scope or service that a desktop launcher made for an entry
//    ("app-<launcher>-<id>-<n>.scope", "app-<id>@<n>.service", ...), except a process in it that runs the executable
//    of one other entry (a program started from a terminal's shell in the terminal's scope is that program);
//  - the process whose pid equals its GIO_LAUNCHED_DESKTOP_FILE_PID, for the entry GIO_LAUNCHED_DESKTOP_FILE names;
//  - a process that runs the program of exactly one entry, or of the entries of one family (a copy of an entry), as
//    the Exec runs it past the plain wrappers in front of it (env, nice ...) and no interpreter, shell or other
//    wrapper; or one that several apps run when its arguments tell which (DesktopEntryLookup::bundleIDForCommandLine);
//  - the process that owns a window that names an app (DesktopEntryLookup::bundleIDForWindow), when the rules above
//    gave it none: a launch script's or an interpreter's program, a program of several apps started alike. The
//    window is only known later, so LinuxAppInstances gives it (ofWindow);
//  - a child of a member of one of the last three that runs the same executable as its parent, or whose parent is a
//    wrapper (a launch script's program). A terminal's shell, which inherited the terminal's GIO variables, is none
//    of these, and neither is what the user starts from it unless it is an entry's own executable.
// A process that fits none of them is no app.
namespace AppInstanceMapping {

enum class Source { appUnit, launchedEntry, executable, window };

struct Membership
{
    QString bundleID;
    QString instanceID;
    Source source = Source::appUnit;
    qint64 rootPid = 0; // the process the instance started with; 0 for a unit, whose first process is its root

    friend bool operator==(const Membership &, const Membership &) = default;
};

struct AppUnit
{
    QString bundleID;
    QString unitName;
};

// Undoes systemd's unit-name escaping ("\x2d" for "-" and the like).
[[nodiscard]] QString unescapeUnitName(QStringView name);
// The unit of a launched app that a single unit name stands for, if it is one.
[[nodiscard]] std::optional<AppUnit> appUnit(QStringView unitName);
// The innermost app unit on a cgroup path.
[[nodiscard]] std::optional<AppUnit> appUnitOfCgroup(QStringView cgroupPath);

// The membership of `process`, given its parent's facts and membership (both absent when unknown).
[[nodiscard]] std::optional<Membership> membership(const ProcessFacts &process, const ProcessFacts *parent,
                                                   const std::optional<Membership> &parentMembership,
                                                   const DesktopEntryLookup &entries);

// The membership of a process that owns a window of the app `bundleID`, an instance of its own.
[[nodiscard]] Membership ofWindow(const ProcessFacts &process, const QString &bundleID);

// Memberships of a whole set of processes: parents are decided before their children (by start time), and `known`
// memberships (of processes seen earlier) are kept as they are.
[[nodiscard]] QHash<qint64, Membership> mapAll(const QList<ProcessFacts> &processes, const DesktopEntryLookup &entries,
                                               const QHash<qint64, ProcessFacts> &knownFacts = {},
                                               const QHash<qint64, Membership> &known = {});

} // namespace AppInstanceMapping
