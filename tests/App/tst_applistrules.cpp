/*
 * Table-driven tests of AppListRules: trimming of shown aliases, which apps a list shows and in
 * what order, arrow-key moves of the selection on a grid, the step taken for an app that went
 * missing, and toggling of the focus-control list. The helpers build numbered apps and metadata
 * snapshots, and `now` is a fixed instant so that days counted back from it land exactly on the
 * thresholds.
 */
#include "applistrules.h"

#include "applists.h"

#include <QTest>

using namespace AppLists;
using AppListRules::MissingAppStep;

namespace {

const Instant now = Instant{std::chrono::sys_days{std::chrono::March / 2 / 2026} + std::chrono::hours{12}};

// Ids and names zero-padded to two digits, so they sort in index order: app00 to app19 for 20.
QList<AppInfo> numbered(int count)
{
    QList<AppInfo> apps;
    for (int i = 0; i < count; ++i)
        apps.append(app(u"app%1"_qs.arg(i, 2, 10, QChar(u'0')), u"App %1"_qs.arg(i, 2, 10, QChar(u'0'))));
    return apps;
}

// Defaults give an app neither pinned nor hidden.
AppMetaSnapshot meta(std::optional<int> sortIndex, bool pinned = false, bool hidden = false)
{
    AppMetaSnapshot s;
    s.sortIndex = sortIndex;
    s.isPinned = pinned;
    s.isHidden = hidden;
    return s;
}

} // namespace

class TestAppListRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aliasTrimming_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown"); // "-": none
        QTest::newRow("plain") << u"笔记"_qs << u"笔记"_qs;
        QTest::newRow("blanks and tabs around") << u" \t Notes\t "_qs << u"Notes"_qs;
        QTest::newRow("inner blanks stay") << u"  my notes "_qs << u"my notes"_qs;
        // Unicode spaces are trimmed like ASCII blanks and tabs, while line breaks are kept, as a
        // later row shows.
        QTest::newRow("ideographic space") << u"\u3000笔记\u3000"_qs << u"笔记"_qs;
        QTest::newRow("no-break and thin spaces") << u"\u00A0\u2009笔记\u202F"_qs << u"笔记"_qs;
        QTest::newRow("line breaks stay") << u"\n笔记\n "_qs << u"\n笔记\n"_qs;
        // Input that trims to nothing gives no alias, like an empty one.
        QTest::newRow("blanks only") << u" \t\u3000 "_qs << u"-"_qs;
        QTest::newRow("empty") << QString() << u"-"_qs;
    }
    void aliasTrimming()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        const auto alias = AppListRules::shownAlias(stored);
        QCOMPARE(alias.value_or(u"-"_qs), shown);
        // No stored alias at all gives none, checked again in every row.
        QVERIFY(!AppListRules::shownAlias(std::nullopt));
    }

    void visibleApps_data()
    {
        QTest::addColumn<bool>("hiddenView");
        QTest::addColumn<QStringList>("group"); // "-" alone: no group
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");

        // Apps a..f; b and e hidden; d and f pinned; sort indexes c 0, a 1, f 2; the rest by name.
        const QStringList noGroup{u"-"_qs};
        // Pinned f and d lead, f with its index ahead of d without one; then c (0) and a (1);
        // hidden b and e never show.
        QTest::newRow("all: pinned first, then custom order")
            << false << noGroup << QString() << ids("f d c a");
        // Pinned e comes before b.
        QTest::newRow("hidden view: hidden ones only, pinned first")
            << true << noGroup << QString() << ids("e b");
        QTest::newRow("hidden view ignores the group")
            << true << ids("a c") << QString() << ids("e b");
        // x is not an app and b is hidden, so c and a remain in group order, with pinned d moved
        // to the front.
        QTest::newRow("group in its own order, pinned member first, hidden and absent members left out")
            << false << ids("c x b a d") << QString() << ids("d c a");
        QTest::newRow("empty group") << false << QStringList{} << QString() << QStringList{};
        // Alpha, Charlie and Delta match; Bravo and Echo are hidden and Foxtrot has no a; pinned d
        // leads.
        QTest::newRow("search ranks, a pinned match first")
            << false << noGroup << u"a"_qs << ids("d a c");
        // Only c matches, through its alias, of which the search text is the leading part.
        QTest::newRow("search by alias") << false << noGroup << u"备忘"_qs << ids("c");
        // Blanks only, an ideographic space among them, count as no search.
        QTest::newRow("blank search leaves the list") << false << noGroup << u" \u3000"_qs << ids("f d c a");
        // Matching ignores case: alpha finds Alpha, and only among the group's members.
        QTest::newRow("search in the group") << false << ids("a c d") << u"alpha"_qs << ids("a");
    }
    void visibleApps()
    {
        QFETCH(bool, hiddenView);
        QFETCH(QStringList, group);
        QFETCH(QString, search);
        QFETCH(QStringList, expected);

        const QList<AppInfo> targetable{app(u"a"_qs, u"Alpha"_qs), app(u"b"_qs, u"Bravo"_qs),
                                        app(u"c"_qs, u"Charlie"_qs), app(u"d"_qs, u"Delta"_qs),
                                        app(u"e"_qs, u"Echo"_qs), app(u"f"_qs, u"Foxtrot"_qs)};
        QHash<QString, AppMetaSnapshot> snapshots{
            {u"a"_qs, meta(1)},
            {u"b"_qs, meta(std::nullopt, false, true)},
            {u"c"_qs, meta(0)},
            {u"d"_qs, meta(std::nullopt, true)},
            {u"e"_qs, meta(std::nullopt, true, true)},
            {u"f"_qs, meta(2, true)},
        };
        snapshots[u"c"_qs].aliasName = u"备忘录"_qs;

        AppListRules::ListRequest request;
        request.showHiddenApps = hiddenView;
        // The dash alone leaves groupMembers unset, meaning no group, while an empty list is a
        // group with no members, which shows nothing.
        if (group != QStringList{u"-"_qs})
            request.groupMembers = group;
        request.searchText = search;
        // Each app's trimmed alias, when it has one, is an extra name the search matches.
        request.extraNames = [&snapshots](const AppInfo &a) {
            const auto alias = AppListRules::shownAlias(snapshots.value(a.bundleID).aliasName);
            return alias ? QStringList{*alias} : QStringList{};
        };
        QCOMPARE(idsOf(AppListRules::visibleApps(targetable, snapshots, request)), expected);
    }

    void movedSelection_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("selected"); // empty: none
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("expected"); // empty: none

        QTest::newRow("right with nothing selected selects the first") << 20 << "" << 1 << 0 << 7 << "app00";
        QTest::newRow("a selection not shown selects the first") << 20 << "gone" << 0 << 1 << 7 << "app00";
        // 20 apps in rows of 7 (app00 to app06, app07 to app13, app14 to app19); down from app02
        // adds 7: app09.
        QTest::newRow("down by a row of 7") << 20 << "app02" << 0 << 1 << 7 << "app09";
        // app15 plus 7 would be app22, past the end, so it stops at app19.
        QTest::newRow("down from the last row stops at the last") << 20 << "app15" << 0 << 1 << 7 << "app19";
        // app03 minus 7 falls before the start, so it stops at app00.
        QTest::newRow("up from the first row stops at the first") << 20 << "app03" << 0 << -1 << 7 << "app00";
        QTest::newRow("left from the first stays") << 20 << "app00" << -1 << 0 << 7 << "app00";
        // Moves run through the flat list: app06 ends a row and right goes on to app07.
        QTest::newRow("right wraps into the next row") << 20 << "app06" << 1 << 0 << 7 << "app07";
        QTest::newRow("no columns count as one") << 20 << "app02" << 0 << 1 << 0 << "app03";
        QTest::newRow("empty list selects nothing") << 0 << "app02" << 1 << 0 << 7 << "";
    }
    void movedSelection()
    {
        QFETCH(int, count);
        QFETCH(QString, selected);
        QFETCH(int, dx);
        QFETCH(int, dy);
        QFETCH(int, columns);
        QFETCH(QString, expected);
        // An empty column means no selection.
        const auto result = AppListRules::movedSelection(numbered(count),
                                                         selected.isEmpty() ? std::nullopt : std::optional(selected),
                                                         dx, dy, columns);
        // No result compares as an empty string.
        QCOMPARE(result.value_or(QString()), expected);
    }

    void missingApps_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<int>("missingDays"); // -1: not missing
        QTest::addColumn<int>("step");

        QTest::newRow("installed and not missing") << true << -1 << int(MissingAppStep::clearMissing);
        // An installed app loses its mark however long it was missing.
        QTest::newRow("came back") << true << 40 << int(MissingAppStep::clearMissing);
        QTest::newRow("just gone") << false << -1 << int(MissingAppStep::markMissing);
        QTest::newRow("gone 29 days") << false << 29 << int(MissingAppStep::keep);
        // Up to and including 30 days the record is kept; only at 31 is it deleted.
        QTest::newRow("gone exactly 30 days") << false << 30 << int(MissingAppStep::keep);
        QTest::newRow("gone 31 days") << false << 31 << int(MissingAppStep::deleteRecord);
    }
    void missingApps()
    {
        QFETCH(bool, installed);
        QFETCH(int, missingDays);
        QFETCH(int, step);
        // Missing since that many days before now.
        const auto since = missingDays < 0 ? std::nullopt : std::optional(now - std::chrono::days{missingDays});
        QCOMPARE(int(AppListRules::missingAppStep(installed, since, now)), step);
    }

    void focusControlList()
    {
        QCOMPARE(AppListRules::toggledFocusControl(ids("a b"), u"c"_qs), ids("a b c"));
        // Toggling an id that is present removes every copy: c a c b c becomes a b.
        QCOMPARE(AppListRules::toggledFocusControl(ids("c a c b c"), u"c"_qs), ids("a b"));
        QCOMPARE(AppListRules::toggledFocusControl({}, u"a"_qs), ids("a"));
        // c a b comes back as a b c.
        QCOMPARE(AppListRules::focusControlList({u"c"_qs, u"a"_qs, u"b"_qs}), ids("a b c"));
    }
};

// A QTest main without a GUI application, since the rules need no windows.
QTEST_GUILESS_MAIN(TestAppListRules)
#include "tst_applistrules.moc"
