#pragma once

// What the benchmarks that measure the real program or its supervision share: private folders for the program, a
// rule in its store, starting children, and the percentiles of what they measured.

#include "persistencecontroller.h"
#include "restrictionrule.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace BenchProgram {

// The value at `q` (0 to 1) of the measurements, between the nearest two; 0 for none.
inline double percentile(QList<double> sorted, double q)
{
    if (sorted.isEmpty())
        return 0;
    std::sort(sorted.begin(), sorted.end());
    const double at = q * double(sorted.size() - 1);
    const auto lo = qsizetype(at);
    const auto hi = std::min(lo + 1, sorted.size() - 1);
    return sorted[lo] + (sorted[hi] - sorted[lo]) * (at - double(lo));
}

// The program's own HOME and XDG folders below `home`, made here (the runtime folder private to its owner), as the
// environment that hands them to it, with `applications` as its one application folder, on X11.
inline QStringList privateEnvironment(const QString &home, const QString &applications)
{
    for (const char *folder : {"home", "data", "config", "cache", "runtime"})
        QDir().mkpath(home + u'/' + QString::fromLatin1(folder));
    QFile::setPermissions(home + u"/runtime"_qs, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return {u"HOME="_qs + home + u"/home"_qs,
            u"XDG_DATA_HOME="_qs + home + u"/data"_qs,
            u"XDG_CONFIG_HOME="_qs + home + u"/config"_qs,
            u"XDG_CACHE_HOME="_qs + home + u"/cache"_qs,
            u"XDG_RUNTIME_DIR="_qs + home + u"/runtime"_qs,
            u"XDG_DATA_DIRS="_qs + home + u"/no-data-dirs"_qs,
            u"TARNWICK_APP_DIRS="_qs + applications,
            u"QT_QPA_PLATFORM=xcb"_qs};
}

// A rule that blocks `bundleID` all day, every day, written into the store of the data folder `dataHome` as the
// program itself would write it. False when the store cannot be opened or saved.
inline bool blockAllDay(const QString &dataHome, const QString &bundleID)
{
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    ContainerResult opened = PersistenceController::makeContainer(false, [] {
        return Instant{std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now())};
    });
    bool saved = false;
    if (opened.container) {
        StoreContext &context = opened.container->mainContext();
        context.insert(std::make_unique<RestrictionRule>(RestrictionTarget::app, bundleID, 0, 1439,
                                                         QList<int>{1, 2, 3, 4, 5, 6, 7}, true, std::nullopt));
        saved = context.save() != SaveResult::failed;
    }
    opened.container.reset();
    if (before.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", before);
    return saved;
}

// A child running `program` with `arguments`, in this program's environment less the launch variables (which would
// name an entry the child was not launched from), with `extra` ("NAME=value") added; -1 where it cannot start.
inline pid_t spawn(const QByteArray &program, const QList<QByteArray> &arguments, const QStringList &extra = {})
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        if (std::strncmp(*e, "GIO_LAUNCHED_DESKTOP_FILE", 25) != 0)
            env.emplace_back(*e);
    }
    for (const QString &s : extra)
        env.push_back(s.toStdString());
    std::vector<char *> envp;
    for (auto &s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    QList<QByteArray> args{program};
    args.append(arguments);
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    return ::posix_spawn(&child, program.constData(), nullptr, nullptr, argv.data(), envp.data()) == 0 ? child : -1;
}

} // namespace BenchProgram
