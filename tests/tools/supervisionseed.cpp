// Writes a supervision set-up into the program's data folder before a start, as the program itself would have
// stored it, for the program's end-to-end checks (the folder follows $XDG_DATA_HOME, like the program's):
//   supervisionseed block <bundleID> [<start> <end>]  a restriction rule on the app, every day, all day or from
//                                                     minute of day <start> to <end>
//   supervisionseed session <bundleID> <minutes> [<start>]
//                                                     a running focus session on the app, ending that many minutes
//                                                     after now, or after <start> (seconds since 1970: the time a
//                                                     program on a wall clock of its own starts at)
//   supervisionseed plan <minuteOfDay> <blockMinutes> <bundleID>...
//                                                     a timed quit of the apps at that minute every day, with a block
//                                                     of that many minutes after it (0: none)

#include "datalocation.h"
#include "focussessionstore.h"
#include "instant.h"
#include "persistencecontroller.h"
#include "quitplan.h"
#include "restrictionrule.h"

#include <QCoreApplication>
#include <QDir>

#include <chrono>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const auto now = [] { return Instant{std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now())}; };
    if ((args.size() == 3 || args.size() == 5) && args[1] == u"block"_qs) {
        const int start = args.size() == 5 ? args[3].toInt() : 0, end = args.size() == 5 ? args[4].toInt() : 1439;
        ContainerResult opened = PersistenceController::makeContainer(false, now);
        if (!opened.container) {
            std::fprintf(stderr, "supervisionseed: cannot open the store\n");
            return 1;
        }
        StoreContext &context = opened.container->mainContext();
        context.insert(std::make_unique<RestrictionRule>(RestrictionTarget::app, args[2], start, end,
                                                         QList<int>{1, 2, 3, 4, 5, 6, 7}, true, std::nullopt));
        return context.save() == SaveResult::failed ? 1 : 0;
    }
    if (args.size() >= 5 && args[1] == u"plan"_qs) {
        ContainerResult opened = PersistenceController::makeContainer(false, now);
        if (!opened.container) {
            std::fprintf(stderr, "supervisionseed: cannot open the store\n");
            return 1;
        }
        const int blockMinutes = args[3].toInt();
        StoreContext &context = opened.container->mainContext();
        context.insert(std::make_unique<QuitPlan>(QuitPlanTarget::apps, QString(), args.mid(4), args[2].toInt(),
                                                  QList<int>{1, 2, 3, 4, 5, 6, 7},
                                                  blockMinutes > 0 ? QuitPlanBlockMode::minutes : QuitPlanBlockMode::none,
                                                  blockMinutes, 0, true));
        return context.save() == SaveResult::failed ? 1 : 0;
    }
    if ((args.size() == 4 || args.size() == 5) && args[1] == u"session"_qs) {
        QDir().mkpath(DataLocation::dataFolder());
        FocusSession session;
        session.bundleID = args[2];
        session.appName = args[2];
        const Instant start = args.size() == 5 ? Instant{std::chrono::seconds(args[4].toLongLong())} : now();
        session.deadline = start + std::chrono::minutes(args[3].toInt());
        return FocusSessionStore(DataLocation::dataFolder()).saveAll({session})
                       == FocusSessionStore::WriteResult::written
                   ? 0
                   : 1;
    }
    std::fprintf(stderr, "usage: supervisionseed block <bundleID> [<start> <end>] | session <bundleID> <minutes> "
                         "[<start>] | "
                         "plan <minuteOfDay> <blockMinutes> <bundleID>...\n");
    return 2;
}
