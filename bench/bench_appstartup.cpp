// The state object's start-up over the fakes, with a store of a real size: 500 app records, 50 restriction rules and
// 20 timed-quit plans. The store file lies in a memory-backed folder where there is one, so the figure is the
// start-up's own work and not the disk's.
#include "appstatefixture.h"

#include "appgroup.h"
#include "appmeta.h"
#include "quitplan.h"
#include "restrictionrule.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Fills a store context with 500 app records, one group of the first 30 apps, 50 restriction rules
// and 20 timed-quit plans, all derived from the loop index so every seeding gives the same
// contents.
void fill(StoreContext &context)
{
    for (int i = 0; i < 500; ++i) {
        AppMeta *meta = context.fetchOrCreateMeta(u"com.example.app%1"_qs.arg(i));
        meta->setSortIndex(i);
        // Every 50th app is pinned (10 apps) and every 40th is hidden (13 apps, indexes 0 to 480).
        meta->setIsPinned(i % 50 == 0);
        meta->setIsHidden(i % 40 == 0);
    }
    QStringList members;
    for (int i = 0; i < 30; ++i)
        members.append(u"com.example.app%1"_qs.arg(i));
    context.insert(std::make_unique<AppGroup>(u"娱乐"_qs, 0, members));
    for (int i = 0; i < 50; ++i) {
        // Rules target every seventh app (indexes 0 to 343) and last 90 minutes, wrapping past
        // midnight where needed: for i = 49 the start is 1421 and the end 71; the two weekdays
        // always fall in 1 to 7 and differ.
        context.insert(std::make_unique<RestrictionRule>(RestrictionTarget::app, u"com.example.app%1"_qs.arg(i * 7),
                                                         (i * 29) % 1440, (i * 29 + 90) % 1440,
                                                         QList<int>{1 + i % 7, 1 + (i + 3) % 7}, true, std::nullopt));
    }
    for (int i = 0; i < 20; ++i) {
        context.insert(std::make_unique<QuitPlan>(QuitPlanTarget::apps, QString(),
                                                  QStringList{u"com.example.app%1"_qs.arg(i), u"com.example.app%1"_qs.arg(i + 100)},
                                                  (i * 67) % 1440, QList<int>{1, 2, 3, 4, 5, 6, 7},
                                                  QuitPlanBlockMode::minutes, 30, 0, true));
    }
}

QString seededBaseFolder()
{
    // Static, so the folder is made and seeded once per process and kept until exit for every
    // benchmark iteration.
    static QTemporaryDir dir(QDir(u"/dev/shm"_qs).exists() ? u"/dev/shm/tarnwick-bench-XXXXXX"_qs
                                                          : QDir::tempPath() + u"/tarnwick-bench-XXXXXX"_qs);
    // The seeding lambda runs once; it yields false if the container could not be opened or the
    // save did not report saved.
    static const bool seeded = [] {
        AppStateFixture f;
        ContainerResult opened = PersistenceController::makeContainer(
            false, [&f] { return f.clock.now(); }, dir.path());
        if (!opened.container)
            return false;
        fill(opened.container->mainContext());
        return opened.container->mainContext().save() == SaveResult::saved;
    }();
    // An empty path tells the caller that seeding failed.
    return seeded ? dir.path() : QString();
}

void createAppState(benchmark::State &state)
{
    const QString base = seededBaseFolder();
    if (base.isEmpty()) {
        state.SkipWithError("the store could not be seeded");
        return;
    }
    for (auto _ : state) {
        // Building and dropping the fixture happen with timing paused, so only AppState::create is
        // measured.
        state.PauseTiming();
        auto f = std::make_unique<AppStateFixture>();
        AppState::Seams seams = f->seams();
        seams.dataBaseFolder = base;
        // Turned off so that the start-up reads the seeded store file instead of an empty memory
        // store.
        seams.storeInMemory = false;
        state.ResumeTiming();

        AppState::CreateResult result = AppState::create(std::move(seams));
        benchmark::DoNotOptimize(result.state.get());

        state.PauseTiming();
        if (!result.state)
            state.SkipWithError("the start-up failed");
        // The state is dropped before the fixture that provided its seams.
        result.state.reset();
        f.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(createAppState)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
