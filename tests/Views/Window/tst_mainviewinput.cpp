#include "adhocblock.h"
#include "appgroup.h"
#include "focussessionmanager.h"
#include "mainviewfixture.h"
#include "quitplan.h"
#include "restrictionrule.h"
#include "rulestransfer.h"

#include <QDir>
#include <QFile>
#include <QRegion>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTemporaryDir>

#include <functional>

// Input in the whole launcher window: whatever lies on top (a sheet, a card, a menu, a drop-down, a picker) takes every
// press, hover, wheel and drag over its area and its scrim, and a click beside it only closes or answers it, so
// nothing under it (the tiles, the top bar, the tabs, the footer, the sheet under a drop-down) ever acts; every
// control is one click however long it is pressed; the keyboard reaches every control of a sheet or card in reading
// order, shows where it is and presses with Space; and every popup that closes hands the keyboard back. Real events
// on the window content with a full page of tiles under every surface.
class TestMainViewInput : public QObject
{
    Q_OBJECT

    QTemporaryDir m_icons;

    using Main = MainViewFixture;

    // The window's overlay layer, where Qt puts every popup.
    static QQuickItem *overlay(Main &m)
    {
        for (QQuickItem *child : m.view.view()->contentItem()->childItems()) {
            if (child->inherits("QQuickOverlay"))
                return child;
        }
        return nullptr;
    }

    // Waits until `item` stands still in the scene (laid out, done moving in), and tells whether it is still there:
    // on a busy machine a field or a tab may be placed a few frames after it appears.
    static bool standStill(QQuickItem *item)
    {
        const QPointer<QQuickItem> watched = item;
        QRectF was;
        for (int i = 0; i < 100 && watched; ++i) {
            const QRectF now = watched->mapRectToScene(watched->boundingRect());
            if (now == was)
                return true;
            was = now;
            QTest::qWait(30);
        }
        return !watched.isNull();
    }

    // The popup in front: the visible item of the overlay layer with the highest z.
    static QQuickItem *front(Main &m)
    {
        QQuickItem *layer = overlay(m);
        QQuickItem *top = nullptr;
        if (!layer)
            return nullptr;
        for (QQuickItem *child : layer->childItems()) {
            // A tooltip (the one kind that stands at z 1000, above everything) is no surface: it comes and goes with
            // the pointer resting on a control, and a long press leaves it showing.
            if (child->z() >= 1000)
                continue;
            if (child->isVisible() && child->opacity() > 0 && (!top || child->z() >= top->z()))
                top = child;
        }
        return top;
    }

    static bool isControl(QQuickItem *item)
    {
        if (item->acceptedMouseButtons() != Qt::NoButton)
            return true;
        const QObjectList children = item->children();
        return std::any_of(children.begin(), children.end(),
                           [](QObject *child) { return child->inherits("QQuickPointerHandler"); });
    }

    // Every control the user can reach in `surface`: shown, enabled, with its centre inside the window and the
    // surface, in tree order.
    static QList<QQuickItem *> controls(Main &m, QQuickItem *surface)
    {
        QList<QQuickItem *> out;
        const QRectF window(QPointF(0, 0), m.view.view()->size());
        const QRectF area = surface->mapRectToScene(QRectF(0, 0, surface->width(), surface->height()));
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (!item->isVisible() || !item->isEnabled() || item->opacity() <= 0)
                return;
            const QPointF centre = ViewTest::centreOf(item);
            if (item != surface && item->width() >= 2 && item->height() >= 2 && isControl(item)
                && window.contains(centre) && area.contains(centre))
                out.append(item);
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(surface);
        return out;
    }

    static QString describe(QQuickItem *item)
    {
        QString name = item->objectName();
        for (QQuickItem *up = item->parentItem(); name.isEmpty() && up; up = up->parentItem())
            name = up->objectName().isEmpty() ? QString() : up->objectName() + u'>';
        QString text = item->property("text").toString();
        if (text.isEmpty())
            text = item->property("title").toString();
        return QString::fromLatin1(item->metaObject()->className()) + u' ' + name + u' ' + text;
    }

    // What the grid beneath shows and holds; nothing over it may change it.
    static QString gridFingerprint(Main &m)
    {
        QStringList parts;
        for (const AppInfo &app : m.state().visibleApps())
            parts.append(app.bundleID);
        parts.append(m.state().selectedAppID().value_or(QString()));
        parts.append(QString::number(m.controller()->pagedGrid()->pager()->currentPage()));
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->objectName().startsWith(u"tile:"_qs)) {
                for (QQuickItem *child : item->childItems()) {
                    if (child->property("hovering").toBool())
                        parts.append(u"hover "_qs + item->objectName());
                }
            }
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(m.view.root());
        return parts.join(u' ');
    }

    static QString launches(Main &m)
    {
        QString out = m.f.opener.requests().mid(m.seenRequests).join(u',');
        if (m.state().blockedPrompt())
            out += u" prompt"_qs;
        if (m.state().pendingFocusApp())
            out += u" focus"_qs;
        return out;
    }

    // One surface to sweep: how to open it (returning false when it did not open), what the user may legitimately
    // change beneath it with its controls (none by default), and which controls to leave out.
    struct Surface
    {
        QString name;
        std::function<bool(Main &)> open;
        std::function<QString(Main &)> beneath = gridFingerprint;
        std::function<bool(QQuickItem *)> skip = [](QQuickItem *) { return false; };
        bool opensItsApp = false; // a launch prompt: its buttons may open its own app (the fourth), no other
        // Opens the surface again over what it was opened on, once a click beside it closed it (a menu, a drop-down);
        // unset, the sweep closes everything and opens it from the start.
        std::function<bool(Main &)> again = nullptr;
        // A submenu: the menu it opened from is part of it (a click there chooses that menu's entry).
        bool submenu = false;
        // Whether it is open by its own account; unset, while its popup is in front and fully shown. A card that a
        // click beside it answered is closed while it still fades out.
        std::function<bool(Main &)> isOpen = nullptr;
    };

    // Everything of the window a click or a wheel could change beneath a surface: the grid, the search, the tabs and
    // groups, the layout and icon size, the sheets that are asked for, the launches; the cards' own flags are left
    // out, since a click on a card's scrim answers the card.
    static QString windowFingerprint(Main &m)
    {
        QStringList parts{gridFingerprint(m), m.f.opener.requests().mid(m.seenRequests).join(u',')};
        for (const char *name : {"searchText", "layoutMode", "gridIconScale", "selectedGroupID", "showHiddenApps",
                                 "hasPendingFocusApp", "showSupervision", "showSettings", "showGroupAddSheet",
                                 "renameTargetBundleID", "pagerResetToken"})
            parts.append(QString::fromLatin1(name) + u'=' + m.state().property(name).toString());
        GroupTabsModel *tabs = m.controller()->groupTabs();
        parts.append(u"naming="_qs + QString::number(tabs->naming()));
        for (int row = 0; row < tabs->rowCount(); ++row)
            parts.append(tabs->index(row).data(GroupTabsModel::NameRole).toString());
        if (QObject *model = panelModel(m))
            parts.append(u"panel "_qs + model->property("tab").toString()
                         + model->property("hasDisableRequest").toString()
                         + model->property("hasCloseTarget").toString());
        return parts.join(u' ');
    }

    // The editor under a drop-down: what it edits and whether it is still open.
    static QString editorFingerprint(Main &m)
    {
        QStringList parts{windowFingerprint(m)};
        for (const char *editor : {"ruleEditor", "planEditor"}) {
            QQuickItem *sheet = m.anywhere(QString::fromLatin1(editor));
            QObject *model = sheet ? sheet->property("model").value<QObject *>() : nullptr;
            if (!model)
                continue;
            parts.append(QString::fromLatin1(editor));
            for (const char *name : {"isOpen", "kind", "targetKind", "startMinute", "endMinute", "quitMinute", "isOnce",
                                     "repeatDaily", "blockOn", "showAppPicker"}) {
                const QVariant value = model->property(name);
                if (value.isValid())
                    parts.append(QString::fromLatin1(name) + u'=' + value.toString());
            }
        }
        return parts.join(u' ');
    }

    // The controls of the top bar, the tab strip and the footer, as the content shows them while nothing covers it.
    static QList<QPointF> chromeControls(Main &m)
    {
        QList<QPointF> out;
        for (const char *part : {"topBar", "groupTabs", "footer"}) {
            QQuickItem *item = m.view.item(QString::fromLatin1(part));
            if (!item)
                continue;
            for (QQuickItem *control : controls(m, item))
                out.append(ViewTest::centreOf(control));
        }
        return out;
    }

    // Opens the rule or plan editor on a new record, ready for its drop-downs.
    static QObject *openEditor(Main &m, const char *which)
    {
        const bool rule = qstrcmp(which, "ruleEditor") == 0;
        if (!openPanel(m, rule ? "restrict" : "quit"))
            return nullptr;
        if (rule) {
            QMetaObject::invokeMethod(panelModel(m), "addRuleClicked");
        } else {
            QQuickItem *tab = nullptr;
            if (!QTest::qWaitFor([&] { return (tab = m.anywhere(u"quitTab"_qs)) != nullptr; }))
                return nullptr;
            QMetaObject::invokeMethod(tab->property("tab").value<QObject *>(), "addPlanClicked");
        }
        QQuickItem *editor = nullptr;
        if (!QTest::qWaitFor([&] { return (editor = m.anywhere(QString::fromLatin1(which))) != nullptr; }))
            return nullptr;
        QTest::qWait(20);
        return editor->property("model").value<QObject *>();
    }

    // Clicks a field of the editor in front that opens a drop-down, and waits for the drop-down.
    static bool clickOpens(Main &m, const char *field, bool settle = true)
    {
        QQuickItem *editor = front(m);
        QQuickItem *item = editor ? ViewTest::itemIn(editor, QString::fromLatin1(field)) : nullptr;
        if (!item || !item->isVisible())
            return false;
        // The row that shows the field is laid out at the next frame.
        if (settle && !standStill(item))
            return false;
        m.view.click(ViewTest::centreOf(item));
        return QTest::qWaitFor([&] { return front(m) && front(m) != editor; });
    }

    // Keeps a surface open through a sweep over its controls: a step finds it as the step before left it while it is
    // still the same popup in front, fully shown, with the same controls; otherwise it opens it afresh over a window
    // put back as it was. `list` gives the controls that count.
    struct Keeper
    {
        Main &m;
        const Surface *surface; // none: the window's content itself
        std::function<QList<QQuickItem *>(QQuickItem *)> list;
        QPointer<QQuickItem> popup;
        QPointer<QQuickItem> base; // the popup the surface was opened over (an editor under its drop-down), if any
        QList<QPointer<QQuickItem>> shown;

        QQuickItem *under() const { return surface ? popup.data() : m.view.root(); }
        QString grid = {}; // the grid preference the surface was opened over
        bool same()
        {
            if (gridPreference(m) != grid)
                return false;
            if (surface && (!popup || popup != front(m) || !popup->isVisible() || popup->opacity() < 1))
                return false;
            if (!surface && front(m))
                return false;
            const QList<QQuickItem *> now = list(under());
            return now.size() == shown.size()
                   && std::equal(now.begin(), now.end(), shown.begin(),
                                 [](QQuickItem *a, const QPointer<QQuickItem> &b) { return a == b.data(); });
        }
        // The controls, the surface open; empty when it did not open.
        QList<QQuickItem *> controls()
        {
            if (!same()) {
                // A menu or a drop-down that a control closed opens again over what it was opened on, when that is
                // as it was; anything else starts from nothing.
                const bool again = surface && surface->again && popup && front(m) == base.data()
                                   && (!base || base->opacity() >= 1) && surface->again(m);
                if (!again)
                    closeEverything(m);
                if (surface) {
                    if (!again && (!surface->open(m) || !QTest::qWaitFor([&] { return front(m) != nullptr; })))
                        return {};
                    // Laid out, and faded in.
                    if (!QTest::qWaitFor([&] { return front(m)->opacity() >= 1; }))
                        return {};
                    if (!again)
                        QTest::qWait(20);
                    popup = front(m);
                    base = nullptr;
                    for (QQuickItem *item : overlay(m)->childItems()) {
                        const bool shown = item->isVisible() && item->opacity() > 0;
                        if (item != popup && shown && item->z() < 1000 && (!base || item->z() >= base->z()))
                            base = item;
                    }
                } else if (!QTest::qWaitFor([&] {
                               return m.view.item(u"tile:"_qs + m.state().visibleApps().at(27).bundleID);
                           })) {
                    return {};
                }
                grid = gridPreference(m);
                shown.clear();
                for (QQuickItem *item : list(under()))
                    shown.append(item);
            }
            QList<QQuickItem *> out;
            for (const QPointer<QQuickItem> &item : std::as_const(shown))
                out.append(item.data());
            return out;
        }
    };

    std::unique_ptr<Main> m_main;

    // One launcher window over 40 apps with the supervision seeds, shared by the sweeps; each step puts it back.
    Main &sharedMain()
    {
        if (!m_main) {
            m_main = std::make_unique<Main>(u"tst_mainviewinput"_qs, m_icons.path(), 40);
            seedSupervision(*m_main);
            [&] { QTRY_COMPARE(m_main->controller()->pagedGrid()->apps()->count(), 40); }();
        }
        closeEverything(*m_main);
        return *m_main;
    }

    static bool onlyItsOwnLaunch(Main &m, const Surface &s)
    {
        if (!s.opensItsApp)
            return launches(m).isEmpty();
        const QStringList opened = m.f.opener.requests().mid(m.seenRequests);
        return std::all_of(opened.begin(), opened.end(),
                           [&](const QString &request) { return request.contains(m.apps.at(3).path()); });
    }

    // The window's grid as the settings set it: columns, rows, layout.
    static QString gridPreference(Main &m)
    {
        return QStringLiteral("%1 %2 %3")
            .arg(m.state().gridPreferredColumns())
            .arg(m.state().gridPreferredRows())
            .arg(m.state().layoutModeRaw());
    }

    static void closeEverything(Main &m)
    {
        for (int i = 0; i < 3 && front(m); ++i)
            m.view.key(Qt::Key_Escape);
        m.state().setShowSupervision(false);
        m.state().setShowSettings(false);
        m.state().setShowGroupAddSheet(false);
        m.state().setRenameTargetBundleID(std::nullopt);
        m.state().setPendingFocusApp(std::nullopt);
        m.state().setBlockedPrompt(std::nullopt);
        m.state().setShowQuitConfirm(false);
        m.controller()->groupTabs()->cancelNaming();
        m.controller()->groupTabs()->leaveHiddenMode();
        m.controller()->groupTabs()->selectAll();
        // The settings' own controls change the grid; each sweep starts on the same one. A changed column or row count
        // resizes the window (the window system answers later): wait until it stands still.
        const bool refits = gridPreference(m) != u"7 4 horizontal"_qs;
        m.state().setGridPreferredColumns(7);
        m.state().setGridPreferredRows(4);
        m.state().setGridIconScale(1);
        m.state().setLayoutMode(GridLayoutMode::Horizontal);
        for (QSize size; refits && size != m.view.view()->size();) {
            size = m.view.view()->size();
            QTest::qWait(100);
        }
        if (PagerModel *pager = m.controller()->pagedGrid()->pager(); pager->currentPage() != 0)
            pager->snap(0, 0);
        // What the menus and pickers of a sweep set for apps: none hidden, none asking for a duration first.
        for (const AppInfo &app : std::as_const(m.apps)) {
            const auto meta = m.state().sortMeta().constFind(app.bundleID);
            if (meta != m.state().sortMeta().constEnd() && meta->isHidden)
                m.state().unhideApp(app);
        }
        if (std::any_of(m.apps.begin(), m.apps.end(),
                        [&](const AppInfo &app) { return m.state().isFocusControlled(app.bundleID); }))
            m.state().setFocusControlled({});
        QVERIFY(QTest::qWaitFor([&] { return !front(m) && !m.controller()->isCovered(); }));
        seedSupervision(m);
        m.seenRequests = m.f.opener.requests().size();
    }

    static QObject *panelModel(Main &m)
    {
        QQuickItem *panel = m.anywhere(u"supervisionPanel"_qs);
        return panel ? panel->property("model").value<QObject *>() : nullptr;
    }

    static bool openPanel(Main &m, const char *tab)
    {
        m.state().setShowSupervision(true);
        QObject *model = nullptr;
        if (!QTest::qWaitFor([&] { return (model = panelModel(m)) != nullptr; }))
            return false;
        model->setProperty("tab", QString::fromLatin1(tab));
        QCoreApplication::processEvents();
        return true;
    }

    static QString panelFingerprint(Main &m)
    {
        QObject *model = panelModel(m);
        return gridFingerprint(m) + u" | "_qs
               + (model ? model->property("tab").toString() + model->property("hasDisableRequest").toString()
                              + model->property("hasCloseTarget").toString()
                        : u"no panel"_qs);
    }

    // One rule, one plan and one ad-hoc block as they were first made (a sweep's clicks turn them off, end or delete
    // them), and the one group "工作" with one app (a sweep's "+" makes more).
    static void seedSupervision(Main &m)
    {
        StoreContext &context = m.state().container().mainContext();
        const QList<RestrictionRule *> rules = context.fetch<RestrictionRule>();
        const QList<QuitPlan *> plans = context.fetch<QuitPlan>();
        const QList<AdHocBlock *> blocks = context.fetch<AdHocBlock>();
        const bool asMade = rules.size() == 1 && rules.first()->isEnabled() && !rules.first()->pausedUntil()
                            && plans.size() == 1 && plans.first()->isEnabled() && !plans.first()->pausedUntil()
                            && blocks.size() == 1;
        bool changed = false;
        if (!asMade) {
            for (RestrictionRule *rule : rules)
                context.remove(rule);
            for (QuitPlan *plan : plans)
                context.remove(plan);
            for (AdHocBlock *block : blocks)
                context.remove(block);
            context.insert(std::make_unique<RestrictionRule>(RestrictionTarget::app, u"org.example.reader"_qs, 22 * 60,
                                                             23 * 60, QList<int>{1, 2, 3, 4, 5, 6, 7}, true,
                                                             std::nullopt));
            context.insert(std::make_unique<QuitPlan>(QuitPlanTarget::apps, QString(),
                                                      QStringList{u"org.example.reader"_qs}, 23 * 60,
                                                      QList<int>{1, 2, 3, 4, 5, 6, 7}, QuitPlanBlockMode::minutes, 30,
                                                      0, true));
            context.insert(std::make_unique<AdHocBlock>(u"org.example.reader"_qs, m.f.clock.now() + 3600s));
            changed = true;
        }
        bool hasGroup = false;
        for (AppGroup *group : context.fetch<AppGroup>()) {
            if (group->name() == u"工作"_qs && !hasGroup) {
                hasGroup = true;
            } else {
                context.remove(group);
                changed = true;
            }
        }
        if (!hasGroup) {
            context.insert(std::make_unique<AppGroup>(u"工作"_qs, 0, QStringList{m.apps.at(0).bundleID}));
            changed = true;
        }
        if (!changed)
            return;
        QVERIFY(context.save() == SaveResult::saved);
        // The strip shows the group's tab alone and the layout under it settles before anything is clicked.
        QVERIFY(QTest::qWaitFor([&] {
            return m.view.item(u"groupTab:工作"_qs) && m.controller()->groupTabs()->rowCount() == 1;
        }));
        QTest::qWait(20);
    }

    // A right click on `item` (found anew each time by `find`, once laid out) opens a menu; tried again when a loaded
    // machine laid the strip or the page out after the click.
    static bool rightClickOpensMenu(Main &m, const std::function<QQuickItem *()> &find)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            QQuickItem *item = nullptr;
            if (!QTest::qWaitFor([&] { return (item = find()) != nullptr && item->isVisible() && item->width() > 0; }))
                return false;
            QTest::qWait(attempt * 50);
            m.view.click(ViewTest::centreOf(item), Qt::RightButton);
            if (QTest::qWaitFor([&] { return front(m) != nullptr; }, 1000))
                return true;
        }
        return false;
    }

    static bool openTileMenu(Main &m)
    {
        const QString name = u"tile:"_qs + m.state().visibleApps().at(9).bundleID;
        return rightClickOpensMenu(m, [&] { return m.view.item(name); });
    }

    static bool openTabMenu(Main &m)
    {
        return rightClickOpensMenu(m, [&] { return m.view.item(u"groupTab:工作"_qs); });
    }

    static Surface surfaceNamed(const QString &name)
    {
        const QList<Surface> all = surfaces();
        return *std::find_if(all.begin(), all.end(), [&](const Surface &one) { return one.name == name; });
    }

    static QList<Surface> surfaces()
    {
        QList<Surface> out;
        out.append({u"监督: 启动条件"_qs, [](Main &m) { return openPanel(m, "launch"); }});
        out.append({u"监督: 禁启规则"_qs, [](Main &m) { return openPanel(m, "restrict"); }});
        out.append({u"监督: 定时退出"_qs, [](Main &m) { return openPanel(m, "quit"); }});
        out.append({u"监督: 关闭确认卡片"_qs, [](Main &m) {
                        if (!openPanel(m, "restrict"))
                            return false;
                        QMetaObject::invokeMethod(panelModel(m), "closeLinkedAt", Q_ARG(int, 0));
                        return panelModel(m)->property("hasCloseTarget").toBool();
                    }});
        out.append({u"监督: 关闭规则卡片"_qs, [](Main &m) {
                        if (!openPanel(m, "restrict"))
                            return false;
                        QMetaObject::invokeMethod(panelModel(m), "ruleSwitchClicked", Q_ARG(int, 0));
                        return panelModel(m)->property("hasDisableRequest").toBool();
                    }});
        out.append({u"规则编辑"_qs, [](Main &m) {
                        if (!openPanel(m, "restrict"))
                            return false;
                        QMetaObject::invokeMethod(panelModel(m), "addRuleClicked");
                        return QTest::qWaitFor([&] { return m.anywhere(u"ruleEditor"_qs) != nullptr; });
                    },
                    panelFingerprint});
        out.append({u"规则编辑: 选择应用"_qs, [](Main &m) {
                        if (!openPanel(m, "restrict"))
                            return false;
                        QMetaObject::invokeMethod(panelModel(m), "addRuleClicked");
                        QQuickItem *editor = nullptr;
                        if (!QTest::qWaitFor([&] { return (editor = m.anywhere(u"ruleEditor"_qs)) != nullptr; }))
                            return false;
                        editor->property("model").value<QObject *>()->setProperty("showAppPicker", true);
                        return QTest::qWaitFor([&] { return m.anywhere(u"appPickerPopup"_qs) || front(m); });
                    },
                    panelFingerprint});
        out.append({u"定时退出编辑"_qs, [](Main &m) {
                        if (!openPanel(m, "quit"))
                            return false;
                        QQuickItem *tab = nullptr;
                        if (!QTest::qWaitFor([&] { return (tab = m.anywhere(u"quitTab"_qs)) != nullptr; }))
                            return false;
                        QMetaObject::invokeMethod(tab->property("tab").value<QObject *>(), "addPlanClicked");
                        return QTest::qWaitFor([&] { return m.anywhere(u"planEditor"_qs) != nullptr; });
                    },
                    panelFingerprint});
        out.append({u"批量选择定时退出应用"_qs, [](Main &m) {
                        if (!openPanel(m, "launch"))
                            return false;
                        panelModel(m)->setProperty("showAppPicker", true);
                        return QTest::qWaitFor([&] { return m.anywhere(u"pickerTitle"_qs) != nullptr; });
                    },
                    panelFingerprint});
        out.append({u"打开时进入搜索页"_qs, [](Main &m) {
                        if (!openPanel(m, "launch"))
                            return false;
                        panelModel(m)->setProperty("showSearchPagePicker", true);
                        return QTest::qWaitFor([&] { return m.anywhere(u"pickerTitle"_qs) != nullptr; });
                    },
                    panelFingerprint});
        // Its own controls change the grid's columns, rows and icons; its hidden-apps button changes the shown apps.
        out.append({u"设置"_qs,
                    [](Main &m) {
                        m.state().setShowSettings(true);
                        return QTest::qWaitFor([&] { return m.anywhere(u"settingsCards"_qs) != nullptr; });
                    },
                    launches});
        out.append({u"添加应用"_qs, [](Main &m) {
                        const QList<AppGroup *> groups = m.state().container().mainContext().fetch<AppGroup>();
                        m.state().setSelectedGroupID(groups.last()->storeID());
                        m.state().setShowGroupAddSheet(true);
                        return QTest::qWaitFor([&] { return m.anywhere(u"sheetTitle"_qs) != nullptr; });
                    },
                    [](Main &m) { return launches(m) + m.state().selectedAppID().value_or(QString()); }});
        out.append({u"重命名"_qs, [](Main &m) {
                        m.state().setRenameTargetBundleID(m.apps.at(3).bundleID);
                        return QTest::qWaitFor([&] { return front(m) != nullptr; });
                    },
                    launches});
        out.append({u"定时退出确认"_qs, [](Main &m) {
                        m.state().setPendingFocusApp(m.apps.at(3));
                        return QTest::qWaitFor([&] { return m.anywhere(u"startButton"_qs) != nullptr; });
                    },
                    gridFingerprint, {}, true});
        const auto prompt = [](Main &m) {
            m.state().setBlockedPrompt(AppState::BlockedPromptInfo{m.apps.at(3), std::nullopt});
            return QTest::qWaitFor([&] { return front(m) != nullptr; });
        };
        out.append({u"禁启提示"_qs, prompt, gridFingerprint, {}, true, prompt, false,
                    [](Main &m) { return m.state().hasBlockedPrompt(); }});
        const auto quitCard = [](Main &m) {
            m.state().setShowQuitConfirm(true);
            return QTest::qWaitFor([&] { return front(m) != nullptr; });
        };
        out.append({u"退出确认"_qs, quitCard, gridFingerprint, {}, false, quitCard, false,
                    [](Main &m) { return m.state().showQuitConfirm(); }});
        out.append({u"分组名称"_qs, [](Main &m) {
                        m.controller()->groupTabs()->addGroup();
                        return QTest::qWaitFor([&] { return m.anywhere(u"groupNameField"_qs) != nullptr; });
                    },
                    launches});
        // The menus: each entry does its own job (opening, pinning, hiding); none may reach the tile beneath.
        out.append({u"右键菜单"_qs, openTileMenu,
                    [](Main &m) { return launches(m).isEmpty() ? QString() : u"launch"_qs; },
                    [](QQuickItem *item) {
                        return item->objectName() == u"menuEntry:打开"_qs;
                    },
                    false, openTileMenu});
        out.append({u"右键菜单: 移入分组"_qs,
                    [](Main &m) {
                        if (!openTileMenu(m))
                            return false;
                        // The menu's entries are laid out at the next frame.
                        QQuickItem *menu = front(m);
                        QQuickItem *entry = nullptr;
                        const bool laidOut = QTest::qWaitFor([&] {
                            for (QQuickItem *item : controls(m, menu)) {
                                if (item->property("text").toString() == u"移入分组"_qs)
                                    entry = item;
                            }
                            return entry != nullptr;
                        });
                        if (!laidOut)
                            return false;
                        // A click on the entry opens its submenu.
                        m.view.click(ViewTest::centreOf(entry));
                        return QTest::qWaitFor([&] { return front(m) && front(m) != menu; });
                    },
                    [](Main &m) { return launches(m).isEmpty() ? QString() : u"launch"_qs; }, {}, false, nullptr,
                    true});
        out.append({u"规则编辑: 分组列表"_qs,
                    [](Main &m) {
                        QObject *model = openEditor(m, "ruleEditor");
                        if (!model)
                            return false;
                        QMetaObject::invokeMethod(model, "chooseKind", Q_ARG(int, 1));
                        QCoreApplication::processEvents();
                        return clickOpens(m, "groupPicker");
                    },
                    editorFingerprint, {}, false, [](Main &m) { return clickOpens(m, "groupPicker", false); }});
        out.append({u"规则编辑: 日历"_qs,
                    [](Main &m) {
                        QObject *model = openEditor(m, "ruleEditor");
                        if (!model)
                            return false;
                        model->setProperty("isOnce", true);
                        QCoreApplication::processEvents();
                        return clickOpens(m, "dayField");
                    },
                    editorFingerprint, {}, false, [](Main &m) { return clickOpens(m, "dayField", false); }});
        out.append({u"定时退出编辑: 分组列表"_qs,
                    [](Main &m) {
                        QObject *model = openEditor(m, "planEditor");
                        if (!model)
                            return false;
                        model->setProperty("targetKind", 0);
                        QCoreApplication::processEvents();
                        return clickOpens(m, "groupPicker");
                    },
                    editorFingerprint, {}, false, [](Main &m) { return clickOpens(m, "groupPicker", false); }});
        out.append({u"分组菜单"_qs, openTabMenu, launches, {}, false, openTabMenu});
        return out;
    }

    // The item a press of `button` at `point` goes to first, as Qt Quick picks it: the topmost shown, enabled item
    // under the point that takes the button (children above their parent, higher z and later siblings first), never
    // outside an item that clips its children.
    static QQuickItem *pressTarget(QQuickItem *item, QPointF point, Qt::MouseButton button)
    {
        if (!item->isVisible() || !item->isEnabled())
            return nullptr;
        const QPointF local = item->mapFromScene(point);
        if (item->clip() && !item->contains(local))
            return nullptr;
        QList<QQuickItem *> children = item->childItems();
        std::stable_sort(children.begin(), children.end(),
                         [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
        for (auto child = children.crbegin(); child != children.crend(); ++child) {
            if (QQuickItem *found = pressTarget(*child, point, button))
                return found;
        }
        // A text takes a press only on a link; ours have none.
        const bool takes = (item->acceptedMouseButtons() & button) && !item->inherits("QQuickText");
        return takes && item->contains(local) ? item : nullptr;
    }

    // A point of `item` where a press of `button` reaches it first (its centre when it can), if there is one.
    static std::optional<QPointF> pressablePoint(Main &m, QQuickItem *item, Qt::MouseButton button)
    {
        // A card that grows in moves its controls: look where they came to rest (a control that went away meanwhile
        // has none).
        const QPointer<QQuickItem> alive(item);
        for (int i = 0; i < 20; ++i) {
            const QPointF before = ViewTest::centreOf(item);
            QTest::qWait(i == 0 ? 0 : 20);
            if (!alive)
                return std::nullopt;
            if (ViewTest::centreOf(item) == before)
                break;
        }
        const QRectF window(QPointF(0, 0), m.view.view()->size());
        for (const QPointF fraction : {QPointF(0.5, 0.5), QPointF(0.2, 0.5), QPointF(0.8, 0.5), QPointF(0.5, 0.2),
                                       QPointF(0.5, 0.8), QPointF(0.1, 0.1), QPointF(0.9, 0.9), QPointF(0.1, 0.9),
                                       QPointF(0.9, 0.1)}) {
            // Whole pixels, as the events are sent.
            const QPointF point = item->mapToScene(QPointF(item->width() * fraction.x(), item->height() * fraction.y()))
                                      .toPoint();
            if (window.contains(point) && pressTarget(m.view.view()->contentItem(), point, button) == item)
                return point;
        }
        return std::nullopt;
    }

    // The controls of a surface (or of the window's content when `surface` is null) that a click acts on: those built
    // on the one click control and Qt Quick Controls' buttons, shown and enabled, in tree order.
    static QList<QQuickItem *> clickTargets(QQuickItem *under)
    {
        QList<QQuickItem *> out;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (!item->isVisible() || !item->isEnabled() || item->opacity() <= 0)
                return;
            if (item->inherits("ClickArea") || item->inherits("QQuickAbstractButton"))
                out.append(item);
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(under);
        return out;
    }

    // The control that has the keyboard: the focused item, or the nearest item around it with a name ("row" for any
    // row of an app list).
    static QString focusedName(Main &m)
    {
        QQuickItem *item = m.view.view()->activeFocusItem();
        for (QQuickItem *up = item; up; up = up->parentItem()) {
            if (!up->objectName().isEmpty())
                return up->objectName().startsWith(u"row_"_qs) ? u"row"_qs : up->objectName();
        }
        return item ? QString::fromLatin1(item->metaObject()->className()) : QString();
    }

    // Whether the control that has the keyboard shows it: its focus ring (Qt's visualFocus, which our click control
    // keeps too), a text field its caret, a time field its selected part, a list the ring on its current row.
    static bool focusShown(Main &m)
    {
        for (QQuickItem *up = m.view.view()->activeFocusItem(); up; up = up->parentItem()) {
            if (up->inherits("QQuickTextInput"))
                return up->property("cursorVisible").toBool();
            if (up->property("part").isValid()) // a time field
                return up->property("part").toInt() >= 0;
            if (up->inherits("QQuickListView")) {
                QQuickItem *ring = up->property("highlightItem").value<QQuickItem *>();
                return ring && !ring->childItems().isEmpty() && ring->childItems().first()->isVisible();
            }
            if (up->property("chooser").isValid()) // a day field: its border takes the accent colour
                return true;
            const QVariant visual = up->property("visualFocus");
            if (visual.isValid())
                return visual.toBool();
        }
        return false;
    }

    // How the keyboard works one sheet, card or drop-down: the controls Tab reaches, in reading order; the control
    // Space is pressed on and what that did; what Return and what Escape did. Each starts from the surface freshly
    // opened.
    struct Keyboard
    {
        QString surface; // a row of surfaces()
        QStringList order; // the Tab cycle; empty: Tab stays out of it (a drop-down keeps the keyboard on its field)
        QString spaceOn; // empty: Space where the surface opens with the keyboard
        std::function<bool(Main &)> space;
        std::function<bool(Main &)> enter;
        std::function<bool(Main &)> escape;
        // The Tab cycle once Space did its work, where that shows more controls.
        QStringList orderAfterSpace = {};
        // Keys before Space (the drop-downs' arrows).
        QList<int> keysBeforeSpace = {};
        // The Tab cycle as the window makes it, where that depends on the window (its size, its apps).
        std::function<QStringList(Main &)> orderNow = nullptr;
    };

    static inline QList<bool> s_quitAnswers;

    static QObject *editorModel(Main &m, const char *which)
    {
        QQuickItem *editor = m.anywhere(QString::fromLatin1(which));
        return editor ? editor->property("model").value<QObject *>() : nullptr;
    }
    static bool calendarOpen(Main &m)
    {
        QQuickItem *field = m.anywhere(u"dayField"_qs);
        return field && field->property("popupOpen").toBool();
    }
    static qsizetype plansAndBlocks(Main &m)
    {
        StoreContext &context = m.state().container().mainContext();
        return context.fetch<QuitPlan>().size() + context.fetch<AdHocBlock>().size();
    }
    static bool noLaunch(Main &m) { return m.f.opener.requests().size() == m.seenRequests; }
    static bool editorOpen(Main &m, const char *which)
    {
        QObject *editor = editorModel(m, which);
        return editor && editor->property("isOpen").toBool();
    }
    static const RestrictionRule &theRule(Main &m)
    {
        return *m.state().container().mainContext().fetch<RestrictionRule>().first();
    }
    static bool onlyFlag(Main &m, const char *flag, bool value)
    {
        return m.state().property(flag).toBool() == value && m.f.opener.requests().size() == m.seenRequests;
    }

    static QList<Keyboard> keyboards()
    {
        QList<Keyboard> out;
        const auto noSheet = [](Main &m) { return !front(m) && m.f.opener.requests().size() == m.seenRequests; };
        out.append({u"退出确认"_qs, {u"keepButton"_qs, u"quitButton"_qs}, u"quitButton"_qs,
                    [](Main &m) { return !m.state().showQuitConfirm() && s_quitAnswers == QList<bool>{true}; },
                    [](Main &m) { return !m.state().showQuitConfirm() && s_quitAnswers == QList<bool>{false}; },
                    [](Main &m) { return !m.state().showQuitConfirm() && s_quitAnswers == QList<bool>{false}; }});
        out.append({u"禁启提示"_qs, {u"focusButton"_qs, u"ignoreToggle"_qs}, u"ignoreToggle"_qs,
                    [](Main &m) {
                        QQuickItem *panel = m.anywhere(u"ignorePanel"_qs);
                        return panel && panel->isVisible() && m.state().hasBlockedPrompt();
                    },
                    [](Main &m) { return !m.state().hasBlockedPrompt() && noLaunch(m); },
                    [](Main &m) { return !m.state().hasBlockedPrompt() && noLaunch(m); },
                    {u"ignoreOneMinute"_qs, u"input"_qs, u"ignoreConfirm"_qs, u"ignoreSession"_qs, u"focusButton"_qs,
                     u"ignoreToggle"_qs}});
        out.append({u"定时退出确认"_qs,
                    {u"noteField"_qs, u"copyCheckbox"_qs, u"input"_qs, u"chip10"_qs, u"chip15"_qs, u"chip30"_qs,
                     u"blockCheckbox"_qs, u"input"_qs, u"startButton"_qs, u"cancelButton"_qs, u"directButton"_qs},
                    u"chip15"_qs,
                    [](Main &m) {
                        return m.anywhere(u"startButton"_qs)->property("title").toString() == u"开始（15 分钟后退出）"_qs;
                    },
                    // Started: the session and its app.
                    [](Main &m) { return !m.state().hasPendingFocusApp() && !noLaunch(m); },
                    [](Main &m) { return !m.state().hasPendingFocusApp() && noLaunch(m); }});
        out.append({u"规则编辑"_qs,
                    {u"segment_单个应用"_qs, u"segment_分组"_qs, u"appButton"_qs, u"startField"_qs, u"startField"_qs,
                     u"endField"_qs, u"endField"_qs, u"segment_单次"_qs, u"segment_每周"_qs, u"day1"_qs, u"day2"_qs,
                     u"day3"_qs, u"day4"_qs, u"day5"_qs, u"day6"_qs, u"day7"_qs, u"cancel"_qs},
                    u"segment_分组"_qs,
                    [](Main &m) { return editorModel(m, "ruleEditor")->property("kind").toInt() == 1; },
                    // "保存" waits for an app: Return does nothing yet.
                    [](Main &m) { return editorOpen(m, "ruleEditor"); },
                    [](Main &m) { return !m.anywhere(u"ruleEditor"_qs) && panelModel(m); },
                    {u"segment_单个应用"_qs, u"segment_分组"_qs, u"groupPicker"_qs, u"startField"_qs, u"startField"_qs,
                     u"endField"_qs, u"endField"_qs, u"segment_单次"_qs, u"segment_每周"_qs, u"day1"_qs, u"day2"_qs,
                     u"day3"_qs, u"day4"_qs, u"day5"_qs, u"day6"_qs, u"day7"_qs, u"cancel"_qs}});
        out.append({u"定时退出编辑"_qs,
                    {u"segment_分组"_qs, u"segment_自选应用"_qs, u"searchField"_qs, u"selectAll"_qs, u"clearAll"_qs,
                     u"row"_qs, u"quitField"_qs, u"quitField"_qs, u"segment_每天"_qs, u"segment_自定义"_qs,
                     u"blockSwitch"_qs, u"cancel"_qs},
                    u"row"_qs,
                    // The list's first app is checked: "保存" can be reached now.
                    [](Main &m) {
                        return editorModel(m, "planEditor")->property("selectedBundleIDs").toStringList().size() == 1;
                    },
                    [](Main &m) { return editorOpen(m, "planEditor"); },
                    [](Main &m) { return !m.anywhere(u"planEditor"_qs) && panelModel(m); },
                    {u"segment_分组"_qs, u"segment_自选应用"_qs, u"searchField"_qs, u"selectAll"_qs, u"clearAll"_qs,
                     u"row"_qs, u"quitField"_qs, u"quitField"_qs, u"segment_每天"_qs, u"segment_自定义"_qs,
                     u"blockSwitch"_qs, u"save"_qs, u"cancel"_qs}});
        out.append({u"分组名称"_qs, {u"groupNameField"_qs, u"cancelNaming"_qs, u"confirmNaming"_qs}, u"cancelNaming"_qs,
                    noSheet, noSheet, noSheet});
        out.append({u"重命名"_qs, {u"renameField"_qs, u"renameSave"_qs, u"renameCancel"_qs}, u"renameCancel"_qs,
                    noSheet, noSheet, noSheet});
        out.append({u"添加应用"_qs, {u"searchField"_qs, u"selectAll"_qs, u"clearAll"_qs, u"row"_qs, u"cancel"_qs},
                    u"row"_qs,
                    [](Main &m) { QQuickItem *add = m.anywhere(u"addButton"_qs); return add && add->isEnabled(); },
                    // Nothing checked: "添加应用" waits.
                    [](Main &m) { return onlyFlag(m, "showGroupAddSheet", true); },
                    [](Main &m) { return onlyFlag(m, "showGroupAddSheet", false); },
                    {u"searchField"_qs, u"selectAll"_qs, u"clearAll"_qs, u"row"_qs, u"addButton"_qs, u"cancel"_qs}});
        out.append({u"规则编辑: 选择应用"_qs, {u"searchField"_qs, u"row"_qs, u"cancel"_qs}, u"row"_qs,
                    [](Main &m) {
                        QObject *e = editorModel(m, "ruleEditor");
                        return e && e->property("hasSelectedApp").toBool() && !e->property("showAppPicker").toBool();
                    },
                    [](Main &m) {
                        QObject *e = editorModel(m, "ruleEditor");
                        return e && e->property("showAppPicker").toBool();
                    },
                    [](Main &m) {
                        QObject *e = editorModel(m, "ruleEditor");
                        return e && !e->property("showAppPicker").toBool() && e->property("isOpen").toBool();
                    }});
        out.append({u"批量选择定时退出应用"_qs,
                    {u"searchField"_qs, u"selectAll"_qs, u"clearAll"_qs, u"row"_qs, u"pickerDone"_qs}, u"row"_qs,
                    [](Main &m) {
                        QQuickItem *list = ViewTest::itemIn(front(m), u"list"_qs);
                        QQuickItem *row = list ? list->property("currentItem").value<QQuickItem *>() : nullptr;
                        return row && row->property("checked").toBool();
                    },
                    [](Main &m) { return !panelModel(m)->property("showAppPicker").toBool(); },
                    [](Main &m) { return !panelModel(m)->property("showAppPicker").toBool(); }});
        out.append({u"设置"_qs,
                    // At the largest icons this window allows "grow" waits, at 100 % "恢复默认" does.
                    {u"minus"_qs, u"plus"_qs, u"minus"_qs, u"plus"_qs, u"slider"_qs, u"shrink"_qs,
                     u"openNotificationsButton"_qs, u"openSupervisionButton"_qs, u"importButton"_qs,
                     u"exportButton"_qs, u"sheetClose"_qs},
                    u"openSupervisionButton"_qs,
                    [](Main &m) { return m.state().showSupervision() && !m.state().showSettings(); },
                    [](Main &m) { return onlyFlag(m, "showSettings", false); },
                    [](Main &m) { return onlyFlag(m, "showSettings", false); }, {}, {},
                    // "放大图标" while the window allows larger icons; the hidden apps' button while one is hidden.
                    [](Main &m) {
                        QStringList order{u"minus"_qs, u"plus"_qs, u"minus"_qs, u"plus"_qs, u"slider"_qs, u"shrink"_qs};
                        if (m.anywhere(u"grow"_qs)->isEnabled())
                            order.append(u"grow"_qs);
                        QQuickItem *viewHidden = m.anywhere(u"viewHiddenButton"_qs);
                        if (viewHidden->isVisible() && viewHidden->isEnabled())
                            order.append(u"viewHiddenButton"_qs);
                        return order + QStringList{u"openNotificationsButton"_qs, u"openSupervisionButton"_qs,
                                                   u"importButton"_qs, u"exportButton"_qs, u"sheetClose"_qs};
                    }});
        out.append({u"监督: 禁启规则"_qs,
                    {u"tab_launch"_qs, u"tab_restrict"_qs, u"tab_quit"_qs, u"sloganField"_qs, u"addButton"_qs,
                     u"rowSwitch"_qs, u"editButton"_qs, u"deleteButton"_qs, u"closeButton"_qs, u"doneButton"_qs},
                    u"tab_quit"_qs,
                    [](Main &m) { return panelModel(m)->property("tab").toString() == u"quit"_qs; },
                    [](Main &m) { return onlyFlag(m, "showSupervision", false); },
                    [](Main &m) { return onlyFlag(m, "showSupervision", false); }});
        out.append({u"监督: 关闭确认卡片"_qs, {u"confirmButton"_qs, u"cancelButton"_qs}, u"cancelButton"_qs,
                    [](Main &m) { return !panelModel(m)->property("hasCloseTarget").toBool(); },
                    // The plan behind the block, or the block itself, is gone.
                    [](Main &m) {
                        return !panelModel(m)->property("hasCloseTarget").toBool() && plansAndBlocks(m) == 1;
                    },
                    [](Main &m) {
                        return !panelModel(m)->property("hasCloseTarget").toBool() && plansAndBlocks(m) == 2;
                    }});
        out.append({u"监督: 关闭规则卡片"_qs, {u"pauseOnceButton"_qs, u"alwaysButton"_qs, u"cancelButton"_qs},
                    u"alwaysButton"_qs,
                    [](Main &m) {
                        return !panelModel(m)->property("hasDisableRequest").toBool() && !theRule(m).isEnabled();
                    },
                    [](Main &m) {
                        return !panelModel(m)->property("hasDisableRequest").toBool() && theRule(m).isEnabled()
                               && theRule(m).pausedUntil();
                    },
                    [](Main &m) {
                        return !panelModel(m)->property("hasDisableRequest").toBool() && theRule(m).isEnabled()
                               && !theRule(m).pausedUntil();
                    }});
        // The drop-downs keep the keyboard: the arrows move, Space or Return picks and closes, Escape only closes.
        out.append({u"规则编辑: 日历"_qs, {}, QString(),
                    [](Main &m) {
                        QObject *e = editorModel(m, "ruleEditor");
                        return !calendarOpen(m) && e->property("onceDay").toDate()
                                                       == e->property("minimumDay").toDate().addDays(8);
                    },
                    [](Main &m) { return !calendarOpen(m) && editorModel(m, "ruleEditor"); },
                    [](Main &m) { return !calendarOpen(m) && editorModel(m, "ruleEditor"); },
                    {}, {Qt::Key_Down, Qt::Key_Right}});
        out.append({u"规则编辑: 分组列表"_qs, {}, QString(),
                    [](Main &m) {
                        QObject *e = editorModel(m, "ruleEditor");
                        return e && e->property("groupIndex").toInt() == 1;
                    },
                    [](Main &m) { return editorOpen(m, "ruleEditor"); },
                    [](Main &m) { return editorOpen(m, "ruleEditor"); },
                    {}, {Qt::Key_Down}});
        return out;
    }

    // Presses Tab `presses` times; the controls it lands on, each of which shows that it has the keyboard.
    static QStringList tabThrough(Main &m, int presses, QStringList &unshown)
    {
        QStringList names;
        for (int i = 0; i < presses; ++i) {
            m.view.key(Qt::Key_Tab);
            names.append(focusedName(m));
            if (!focusShown(m))
                unshown.append(names.last());
        }
        return names;
    }

    // Whether `names` runs through `order` once and again, from any place in it.
    static bool cycles(const QStringList &names, const QStringList &order)
    {
        const qsizetype n = order.size();
        for (qsizetype start = 0; start < n; ++start) {
            bool all = true;
            for (qsizetype i = 0; i < names.size() && all; ++i)
                all = names.at(i) == order.at((start + i) % n);
            if (all)
                return true;
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_icons.isValid()); }
    void cleanupTestCase() { m_main.reset(); }

    // Every control of every surface, clicked with a real mouse over a full page of tiles, then the scrim, a wheel
    // and a drag over the surface: nothing opens and the grid beneath stays as it was.
    void surfacesOwnTheirInput()
    {
        Main &m = sharedMain();
        QStringList leaks;
        QStringList covered;
        for (const Surface &s : surfaces()) {
            Keeper keeper{m, &s, [&m](QQuickItem *under) { return controls(m, under); }, {}, {}, {}};
            const int count = keeper.controls().size();
            QVERIFY2(count > 0, qPrintable(s.name));
            m.view.grab(u"覆盖_"_qs + QString(s.name).replace(u": "_qs, u"_"_qs));
            for (int i = 0; i < count; ++i) {
                // A control may have removed what the surface is opened on (the last group's "删除分组").
                const QList<QQuickItem *> shown = keeper.controls();
                if (i >= shown.size())
                    break;
                QQuickItem *control = shown.at(i);
                if (!control || (s.skip && s.skip(control)))
                    continue;
                const QString before = s.beneath(m);
                m.seenRequests = m.f.opener.requests().size();
                const QString what = s.name + u": "_qs + describe(control);
                covered.append(what);
                m.view.click(ViewTest::centreOf(control));
                QTest::qWait(20);
                const QString after = s.beneath(m);
                if (after != before || !onlyItsOwnLaunch(m, s))
                    leaks.append(what + u" → "_qs + launches(m));
            }
            // The scrim, a hover and a drag across the surface, and a wheel over it.
            closeEverything(m);
            QVERIFY2(s.open(m), qPrintable(s.name));
            QTRY_VERIFY2(front(m), qPrintable(s.name));
            QTest::qWait(20);
            const QString before = gridFingerprint(m);
            QQuickItem *surface = front(m);
            const QRectF area = surface->mapRectToScene(QRectF(0, 0, surface->width(), surface->height()));
            const QPointF scrim = area.width() < m.view.view()->width() - 40 ? QPointF(area.left() - 15, area.center().y())
                                                                             : QPointF(60, 260);
            m.view.mouseMove(area.center());
            m.view.wheel(area.center(), QPoint(0, -360));
            m.view.mousePress(area.center() + QPointF(-60, 0));
            for (int step = 1; step <= 10; ++step) {
                m.view.mouseMove(area.center() + QPointF(-60 + step * 12, step * 3));
                QTest::qWait(5);
            }
            m.view.mouseRelease(area.center() + QPointF(60, 30));
            if (gridFingerprint(m) != before || m.f.opener.requests().size() > m.seenRequests)
                leaks.append(s.name + u": hover, wheel or drag"_qs);
            m.view.click(scrim);
            QTest::qWait(20);
            if (m.f.opener.requests().size() > m.seenRequests || !onlyItsOwnLaunch(m, s))
                leaks.append(s.name + u": scrim → "_qs + launches(m));
        }
        qInfo().noquote() << "controls clicked:" << covered.size() << "\n" << covered.join(u'\n');
        for (const QString &leak : std::as_const(leaks))
            qWarning().noquote() << "reached beneath:" << leak;
        QVERIFY(leaks.isEmpty());
    }

    // A click beside a menu, a card, a drop-down or a sheet, at points all over the window and on every control of
    // the top bar, the tab strip and the footer, only closes what closes on a click beside it (a menu, a drop-down,
    // a card's answer to its scrim); nothing beneath acts. A wheel (and Ctrl with it) at the same points and over the
    // surface pages, zooms and scrolls nothing beneath.
    void besideASurfaceNothingActs_data()
    {
        QTest::addColumn<QString>("surface");
        for (const Surface &s : surfaces())
            QTest::newRow(qPrintable(s.name)) << s.name;
    }
    void besideASurfaceNothingActs()
    {
        QFETCH(QString, surface);
        const Surface s = surfaceNamed(surface);
        Main &m = sharedMain();
        QList<QPointF> points = chromeControls(m);
        QVERIFY(points.size() >= 8);
        const QSizeF size = m.view.view()->size();
        for (int row = 0; row < 6; ++row) {
            for (int column = 0; column < 7; ++column)
                points.append(QPointF(size.width() * (column + 0.5) / 7, size.height() * (row + 0.5) / 6));
        }
        // A launch prompt's scrim answers the prompt: its own flag may go; any other prompt or launch is a leak.
        const auto beneath = [&](Main &main) {
            return windowFingerprint(main) + u" | "_qs + s.beneath(main)
                   + (s.opensItsApp ? QString() : u" prompt="_qs + QString::number(main.state().hasBlockedPrompt()));
        };
        QStringList leaks;
        int clicks = 0;
        int wheels = 0;
        QPointer<QQuickItem> shown;
        // After a leak the window is no longer as the surface was opened on it: start again from nothing.
        bool fresh = true;
        auto ensureOpen = [&] {
            const bool open = s.isOpen ? s.isOpen(m) : shown && shown == front(m) && shown->opacity() >= 1;
            if (open && !fresh)
                return true;
            if (fresh || !s.again || !s.again(m)) {
                closeEverything(m);
                if (!s.open(m))
                    return false;
            }
            fresh = false;
            // What the opening changed (a new group's tab) settles before anything is compared, and the surface has
            // come to its place and size (a menu is laid out after it shows).
            QTest::qWait(20);
            shown = front(m);
            if (shown)
                standStill(shown);
            m.seenRequests = m.f.opener.requests().size();
            return shown != nullptr;
        };
        // Where the surface itself lies: a card's card, not its scrim.
        auto surfaceArea = [&] {
            QQuickItem *card = ViewTest::itemIn(shown, u"card"_qs);
            QQuickItem *body = card ? card : shown.data();
            QRegion area(body->mapRectToScene(QRectF(0, 0, body->width(), body->height())).toAlignedRect());
            if (s.submenu) {
                for (QQuickItem *popup : overlay(m)->childItems()) {
                    if (popup->isVisible())
                        area += popup->mapRectToScene(QRectF(0, 0, popup->width(), popup->height())).toAlignedRect();
                }
            }
            return area;
        };
        auto where = [](QPointF point) {
            return QString::number(point.x()) + u","_qs + QString::number(point.y());
        };
        for (const QPointF &point : std::as_const(points)) {
            QVERIFY2(ensureOpen(), qPrintable(s.name));
            if (surfaceArea().contains(point.toPoint()))
                continue;
            const QString before = beneath(m);
            m.view.click(point);
            ++clicks;
            if (beneath(m) != before) {
                leaks.append(u"click at "_qs + where(point) + u" → "_qs + launches(m));
                fresh = true;
            }
        }
        // The wheel, over the surface as well as beside it: nothing beneath pages, zooms or scrolls.
        for (const QPointF &point : std::as_const(points)) {
            QVERIFY2(ensureOpen(), qPrintable(s.name));
            const QString before = beneath(m);
            m.view.wheel(point, QPoint(0, -120));
            m.view.wheel(point, QPoint(0, 120), {}, Qt::ControlModifier);
            wheels += 2;
            if (beneath(m) != before) {
                leaks.append(u"wheel at "_qs + where(point));
                fresh = true;
            }
        }
        qInfo().noquote() << s.name << ":" << clicks << "clicks and" << wheels << "wheel events beside it";
        for (const QString &leak : std::as_const(leaks))
            qWarning().noquote() << "reached beneath" << s.name << ":" << leak;
        QVERIFY2(leaks.isEmpty(), qPrintable(QString::number(leaks.size()) + u" leaks"_qs));
    }

    // A press held 1.5 s, far past the desktop's press-and-hold time, on every control of the window and of every
    // surface, with each button it takes: each is one click, as a quick one is; a right button held that long on a
    // tile or a tab opens its menu.
    void everyClickControlAnswersALongPress_data()
    {
        QTest::addColumn<QString>("surface");
        QTest::newRow("主窗口") << QString();
        for (const Surface &s : surfaces())
            QTest::newRow(qPrintable(s.name)) << s.name;
    }
    void everyClickControlAnswersALongPress()
    {
        QFETCH(QString, surface);
        const QList<Surface> all = surfaces();
        const auto found =
            std::find_if(all.begin(), all.end(), [&](const Surface &one) { return one.name == surface; });
        Main &m = sharedMain();
        Keeper keeper{m, found == all.end() ? nullptr : &*found, clickTargets, {}, {}, {}};
        const int count = keeper.controls().size();
        QVERIFY(count > 0);
        QStringList missed;
        int presses = 0;
        for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
            for (int i = 0; i < count; ++i) {
                const QList<QQuickItem *> shown = keeper.controls();
                if (i >= shown.size())
                    break;
                const QPointer<QQuickItem> item = shown.at(i);
                if (!item)
                    continue;
                // The right button is the menu's, on the controls that have one (built on the click control); no
                // other control takes a right click for a click.
                const bool menu = item->inherits("ClickArea") && (item->acceptedMouseButtons() & Qt::RightButton);
                const bool takes = button == Qt::LeftButton ? bool(item->acceptedMouseButtons() & button) : menu;
                if (button == Qt::RightButton && !takes && item->inherits("ClickArea"))
                    continue;
                // Covered by another control (a field's own parts), or scrolled out of its list.
                const std::optional<QPointF> at = pressablePoint(m, item, menu ? Qt::RightButton : Qt::LeftButton);
                if (!at || !item)
                    continue;
                QSignalSpy clicks(item, item->inherits("ClickArea") ? SIGNAL(clicked(int,QPointF)) : SIGNAL(clicked()));
                // A click may take the surface and its controls away.
                const QString what = describe(item) + (button == Qt::RightButton ? u" (right)"_qs : QString());
                m.view.mouseMove(*at);
                m.view.mousePress(*at, button);
                m.view.mouseRelease(*at, button, {}, 1500);
                QCoreApplication::processEvents();
                ++presses;
                if (clicks.count() != (takes ? 1 : 0))
                    missed.append(what + (takes ? QString() : u": a right click clicked it"_qs));
                else if (button == Qt::RightButton && takes && !QTest::qWaitFor([&] { return front(m) != nullptr; }))
                    missed.append(what + u": no menu"_qs);
            }
        }
        qInfo().noquote() << presses << "presses of 1.5 s";
        for (const QString &one : std::as_const(missed))
            qWarning().noquote() << "no click after a long press:" << one;
        QVERIFY2(missed.isEmpty(), qPrintable(QString::number(missed.size()) + u" of "_qs + QString::number(presses)));
    }

    void keyboardInSheetsAndCards_data()
    {
        QTest::addColumn<QString>("surface");
        for (const Keyboard &k : keyboards())
            QTest::newRow(qPrintable(k.surface)) << k.surface;
    }
    void keyboardInSheetsAndCards()
    {
        QFETCH(QString, surface);
        const QList<Keyboard> all = keyboards();
        const Keyboard &k =
            *std::find_if(all.begin(), all.end(), [&](const Keyboard &one) { return one.surface == surface; });
        const Surface s = surfaceNamed(surface);
        Main &m = sharedMain();
        s_quitAnswers.clear();
        m.state().replyToTermination = [](bool approve) { s_quitAnswers.append(approve); };
        auto guard = qScopeGuard([&] { m.state().replyToTermination = nullptr; });
        auto open = [&] {
            closeEverything(m);
            s_quitAnswers.clear();
            QVERIFY(s.open(m));
            QVERIFY(QTest::qWaitFor([&] { return front(m) && front(m)->opacity() >= 1; }));
            QTest::qWait(30);
        };

        // Tab: every control in reading order, round and round, each showing that it has the keyboard.
        QStringList unshown;
        if (!k.order.isEmpty()) {
            open();
            const QStringList order = k.orderNow ? k.orderNow(m) : k.order;
            const QStringList names = tabThrough(m, int(order.size()) * 2, unshown);
            QVERIFY2(cycles(names, order), qPrintable(names.join(u" → "_qs)));
            // Shift+Tab goes back one.
            m.view.key(Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(focusedName(m), names.at(names.size() - 2));
        }

        // Space on its control.
        open();
        if (!k.spaceOn.isEmpty()) {
            for (int i = 0; i < k.order.size() * 2 && focusedName(m) != k.spaceOn; ++i)
                m.view.key(Qt::Key_Tab);
            QCOMPARE(focusedName(m), k.spaceOn);
            QTest::qWait(350); // the card's entrance, for the picture
            m.view.grab(u"键盘_"_qs + QString(surface).replace(u": "_qs, u"_"_qs));
        }
        for (int key : k.keysBeforeSpace)
            m.view.key(Qt::Key(key));
        m.view.key(Qt::Key_Space);
        QVERIFY2(QTest::qWaitFor([&] { return k.space(m); }), "Space");
        if (!k.orderAfterSpace.isEmpty()) {
            QTest::qWait(30);
            const QStringList names = tabThrough(m, int(k.orderAfterSpace.size()) * 2, unshown);
            QVERIFY2(cycles(names, k.orderAfterSpace), qPrintable(names.join(u" → "_qs)));
        }
        QVERIFY2(unshown.isEmpty(), qPrintable(u"no focus shown on "_qs + unshown.join(u", "_qs)));

        // Return, then Escape.
        open();
        m.view.key(Qt::Key_Return);
        QVERIFY2(QTest::qWaitFor([&] { return k.enter(m); }), "Return");
        open();
        m.view.key(Qt::Key_Escape);
        QVERIFY2(QTest::qWaitFor([&] { return k.escape(m); }), "Escape");
        closeEverything(m);
    }

    // Tab reaches the focus set-up sheet's minute fields with their number selected: typed digits replace it.
    void typedDigitsReachTheMinuteFields()
    {
        Main &m = sharedMain();
        m.state().setPendingFocusApp(m.apps.at(3));
        QQuickItem *start = nullptr;
        QTRY_VERIFY((start = m.anywhere(u"startButton"_qs)) && front(m)->opacity() >= 1);
        QTRY_VERIFY(m.anywhere(u"noteField"_qs)->hasActiveFocus());
        m.view.key(Qt::Key_Tab);
        m.view.key(Qt::Key_Tab);
        QVERIFY(ViewTest::itemIn(m.anywhere(u"minutesField"_qs), u"input"_qs)->hasActiveFocus());
        m.view.type(u"7"_qs);
        // Up steps the typed number; Return starts with it.
        m.view.key(Qt::Key_Up);
        QCOMPARE(start->property("title").toString(), u"开始（8 分钟后退出）"_qs);
        m.view.grab(u"键盘_分钟栏"_qs);
        for (int i = 0; i < 5; ++i)
            m.view.key(Qt::Key_Tab);
        QVERIFY(ViewTest::itemIn(m.anywhere(u"blockMinutesField"_qs), u"input"_qs)->hasActiveFocus());
        m.view.type(u"25"_qs);
        m.view.key(Qt::Key_Return);
        QTRY_VERIFY(!m.state().hasPendingFocusApp());
        const QList<FocusSession> &sessions = m.state().sessionManager().sessions();
        QVERIFY(!sessions.isEmpty());
        QCOMPARE(sessions.last().blockMinutes, std::optional<int>(25));
        closeEverything(m);
    }

    // A control's tooltip shows whole, above the sheet the control is in, once the pointer rests on it.
    void tooltipsShowAboveTheirSheet_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("tip");
        QTest::newRow("直接打开") << u"focus"_qs << u"directButton"_qs << u"跳过本次设置直接打开（Ctrl+Shift+Return）"_qs;
        QTest::newRow("清除搜索") << u"groupAdd"_qs << u"clearSearch"_qs << u"清除搜索"_qs;
        QTest::newRow("设置, no sheet") << QString() << u"settingsButton"_qs << u"设置"_qs;
    }
    void tooltipsShowAboveTheirSheet()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, control);
        QFETCH(QString, tip);
        Main &m = sharedMain();
        if (sheet == u"focus"_qs) {
            m.state().setPendingFocusApp(m.apps.at(3));
        } else if (sheet == u"groupAdd"_qs) {
            m.state().setSelectedGroupID(m.state().container().mainContext().fetch<AppGroup>().first()->storeID());
            m.state().setShowGroupAddSheet(true);
        }
        QQuickItem *surface = nullptr;
        if (!sheet.isEmpty()) {
            QTRY_VERIFY((surface = front(m)) && surface->opacity() >= 1);
            if (sheet == u"groupAdd"_qs)
                m.view.type(u"微"_qs); // the clear button shows with a search
        }
        QQuickItem *item = nullptr;
        QTRY_VERIFY((item = surface ? ViewTest::itemIn(surface, control) : m.view.item(control)) && item->isVisible());
        QTest::qWait(50);
        m.view.mouseMove(ViewTest::centreOf(item) + QPointF(1, 0));
        m.view.mouseMove(ViewTest::centreOf(item));
        QQuickItem *shown = nullptr;
        QTRY_VERIFY(shown = [&]() -> QQuickItem * {
            for (QQuickItem *popup : overlay(m)->childItems()) {
                if (popup->isVisible() && popup->parent() && popup->parent()->inherits("QQuickToolTip"))
                    return popup;
            }
            return nullptr;
        }());
        QCOMPARE(shown->parent()->property("text").toString(), tip);
        QTest::qWait(200); // faded in
        if (surface)
            QVERIFY2(shown->z() > surface->z(), qPrintable(QString::number(shown->z())));
        // Whole inside the window.
        const QRectF area = shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height()));
        QVERIFY2(QRectF(QPointF(0, 0), m.view.view()->size()).contains(area), qPrintable(QString::number(area.left())));
        m.view.grab(u"提示_"_qs + QString::fromUtf8(QTest::currentDataTag()).section(u',', 0, 0));
        m.view.mouseMove(QPointF(2, 2));
    }

    // Qt's own file dialog, shown over the settings sheet when the desktop offers none: the wheel scrolls its file
    // list.
    void fileDialogListScrolls()
    {
        Main m(u"tst_mainviewinput"_qs, m_icons.path(), 12);
        QDir folder(RulesTransfer::startFolder().toLocalFile());
        QVERIFY(folder.mkpath(u"."_qs));
        for (int i = 0; i < 40; ++i) {
            QFile file(folder.filePath(u"规则%1.json"_qs.arg(i, 2, 10, QChar(u'0'))));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        m.state().setShowSettings(true);
        QQuickItem *exportButton = nullptr;
        QTRY_VERIFY((exportButton = m.anywhere(u"exportButton"_qs)) && exportButton->isVisible());
        QTest::qWait(250); // the sheet's opening
        m.view.click(ViewTest::centreOf(exportButton));
        QQuickItem *list = nullptr;
        QTRY_VERIFY((list = m.anywhere(u"fileDialogListView"_qs)) && list->property("count").toInt() >= 40);
        QTest::qWait(300);
        // Notches as a hand turns the wheel.
        for (int notch = 0; notch < 6; ++notch) {
            m.view.wheel(ViewTest::centreOf(list), QPoint(0, -120));
            QTest::qWait(40);
        }
        QTRY_VERIFY2(list->property("contentY").toDouble() - list->property("originY").toDouble() > 150,
                     qPrintable(list->property("contentY").toString()));
        m.view.grab(u"文件对话框_滚动"_qs);
        // And back up.
        QTest::qWait(300);
        const double down = list->property("contentY").toDouble();
        for (int notch = 0; notch < 6; ++notch) {
            m.view.wheel(ViewTest::centreOf(list), QPoint(0, 120));
            QTest::qWait(40);
        }
        QTRY_VERIFY(list->property("contentY").toDouble() < down - 150);
    }

    // The knob of the vertical grid's scrollbar follows a real mouse drag down and back up; the content under it
    // neither takes the drag over nor reorders.
    void scrollbarKnobDragScrolls()
    {
        Main m(u"tst_mainviewinput"_qs, m_icons.path(), 120);
        m.state().setLayoutMode(GridLayoutMode::Vertical);
        QQuickItem *knob = nullptr;
        QTRY_VERIFY((knob = m.view.item(u"scrollKnob"_qs)) && knob->isVisible());
        QQuickItem *scroll = m.view.item(u"verticalScroll"_qs);
        const QStringList order = [&] {
            QStringList ids;
            for (const AppInfo &app : m.state().visibleApps())
                ids.append(app.bundleID);
            return ids;
        }();
        auto drag = [&](double dy) {
            const QPointF from = ViewTest::centreOf(knob);
            const double knobTop = knob->y();
            m.view.mouseMove(from);
            m.view.mousePress(from);
            for (int step = 1; step <= 20; ++step) {
                m.view.mouseMove(from + QPointF(step % 2, dy * step / 20));
                QTest::qWait(5);
            }
            m.view.mouseRelease(from + QPointF(0, dy));
            QCoreApplication::processEvents();
            // The knob moved by the pointer's way, as far as the track allows.
            return knob->y() - knobTop;
        };
        const double down = drag(120);
        QVERIFY2(qAbs(down - 120) <= 2, qPrintable(QString::number(down)));
        const double offset = scroll->property("contentY").toDouble() - scroll->property("originY").toDouble();
        QVERIFY(offset > 100);
        m.view.grab(u"竖排网格_拖动滚动条"_qs);
        const double up = drag(-80);
        QVERIFY2(qAbs(up + 80) <= 2, qPrintable(QString::number(up)));
        QVERIFY(scroll->property("contentY").toDouble() - scroll->property("originY").toDouble() < offset - 50);
        QStringList after;
        for (const AppInfo &app : m.state().visibleApps())
            after.append(app.bundleID);
        QCOMPARE(after, order);
        QVERIFY(m.f.opener.requests().isEmpty());
    }

    // A press and release without a drag opens the app, however long the press was held.
    void slowClickOpens_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::newRow("paged") << u"horizontal"_qs;
        QTest::newRow("vertical") << u"vertical"_qs;
    }
    void slowClickOpens()
    {
        QFETCH(QString, layout);
        // A short press-and-hold interval, so that the hold below is well past it.
        Main m(u"tst_mainviewinput"_qs, m_icons.path(), 12);
        m.state().setLayoutMode(layout == u"vertical"_qs ? GridLayoutMode::Vertical : GridLayoutMode::Horizontal);
        QQuickItem *tile = nullptr;
        QTRY_VERIFY((tile = m.view.item(u"tile:"_qs + m.apps.at(5).bundleID)) && tile->isVisible());
        const QPointF at = ViewTest::centreOf(tile);
        m.view.mouseMove(at);
        m.view.mousePress(at);
        m.view.mouseRelease(at, Qt::LeftButton, {}, 1500);
        QCoreApplication::processEvents();
        QCOMPARE(m.f.opener.requests().size(), 1);
        QVERIFY(m.f.opener.requests().first().contains(m.apps.at(5).path()));
    }

    // "全选" and "清空" act on the rows the search shows and leave the keyboard in the search field: typing goes on.
    void batchButtonsKeepTheSearchFocus_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::newRow("添加应用") << u"groupAdd"_qs;
        QTest::newRow("批量选择定时退出应用") << u"focusPicker"_qs;
    }
    void batchButtonsKeepTheSearchFocus()
    {
        QFETCH(QString, sheet);
        Main m(u"tst_mainviewinput"_qs, m_icons.path(), 12);
        seedSupervision(m);
        if (sheet == u"groupAdd"_qs) {
            m.state().setSelectedGroupID(m.state().container().mainContext().fetch<AppGroup>().first()->storeID());
            m.state().setShowGroupAddSheet(true);
        } else {
            QVERIFY(openPanel(m, "launch"));
            panelModel(m)->setProperty("showAppPicker", true);
        }
        QQuickItem *surface = nullptr;
        QTRY_VERIFY((surface = front(m)) && ViewTest::itemIn(surface, u"selectAll"_qs));
        QQuickItem *search = ViewTest::itemIn(surface, u"searchField"_qs);
        QVERIFY(search);
        m.view.click(ViewTest::centreOf(search));
        QTRY_VERIFY(search->hasActiveFocus());
        m.view.type(u"微"_qs);
        for (const char *button : {"selectAll", "clearAll", "selectAll"}) {
            m.view.click(ViewTest::centreOf(ViewTest::itemIn(surface, QString::fromLatin1(button))));
            QVERIFY2(search->hasActiveFocus(), button);
        }
        m.view.type(u"信"_qs);
        QCOMPARE(search->property("text").toString(), u"微信"_qs);
        m.view.grab(u"全选后继续输入_"_qs + QString::fromUtf8(QTest::currentDataTag()));
    }

    // Every popup that closes hands the keyboard back to the search field: typing, the arrows and Return work again.
    void closedPopupsHandTheKeysBack_data()
    {
        QTest::addColumn<QString>("popup");
        QTest::addColumn<QString>("close");
        QTest::newRow("右键菜单, Escape") << u"appMenu"_qs << u"escape"_qs;
        QTest::newRow("右键菜单, 置顶") << u"appMenu"_qs << u"menuEntry:置顶"_qs;
        QTest::newRow("右键菜单, 隐藏") << u"appMenu"_qs << u"menuEntry:隐藏"_qs;
        QTest::newRow("右键菜单, a click beside it") << u"appMenu"_qs << u"outside"_qs;
        QTest::newRow("分组菜单, Escape") << u"tabMenu"_qs << u"escape"_qs;
        QTest::newRow("分组菜单, 删除分组") << u"tabMenu"_qs << u"deleteGroupItem"_qs;
        QTest::newRow("分组名称, Escape") << u"naming"_qs << u"escape"_qs;
        QTest::newRow("分组名称, 取消") << u"naming"_qs << u"cancelNaming"_qs;
        QTest::newRow("分组名称, Return") << u"naming"_qs << u"return"_qs;
        QTest::newRow("重命名, Escape") << u"rename"_qs << u"escape"_qs;
    }
    void closedPopupsHandTheKeysBack()
    {
        QFETCH(QString, popup);
        QFETCH(QString, close);
        Main m(u"tst_mainviewinput"_qs, m_icons.path(), 12);
        seedSupervision(m);
        QTRY_VERIFY(m.field()->hasActiveFocus());
        if (popup == u"appMenu"_qs) {
            QQuickItem *tile = m.view.item(u"tile:"_qs + m.apps.at(2).bundleID);
            QVERIFY(standStill(tile));
            m.view.click(ViewTest::centreOf(tile), Qt::RightButton);
        } else if (popup == u"tabMenu"_qs) {
            QQuickItem *tab = nullptr;
            QTRY_VERIFY((tab = m.view.item(u"groupTab:工作"_qs)));
            QVERIFY(standStill(tab));
            m.view.click(ViewTest::centreOf(tab), Qt::RightButton);
        } else if (popup == u"naming"_qs) {
            m.view.click(ViewTest::centreOf(m.view.item(u"addGroupButton"_qs)));
            QTRY_VERIFY(m.anywhere(u"groupNameField"_qs) && m.anywhere(u"groupNameField"_qs)->hasActiveFocus());
            m.view.type(u"学习"_qs);
        } else {
            m.state().setRenameTargetBundleID(m.apps.at(2).bundleID);
        }
        if (!QTest::qWaitFor([&] { return front(m) != nullptr; })) {
            for (QQuickItem *c : overlay(m)->childItems())
                qWarning() << c << c->isVisible() << c->opacity() << c->z();
        }
        QTRY_VERIFY(front(m));
        QTRY_VERIFY(!m.field()->hasActiveFocus());
        QTest::qWait(50);
        if (close == u"escape"_qs)
            m.view.key(Qt::Key_Escape);
        else if (close == u"return"_qs)
            m.view.key(Qt::Key_Return);
        else if (close == u"outside"_qs)
            m.view.click(QPointF(m.view.view()->width() - 10, m.view.view()->height() - 60));
        else
            m.view.click(ViewTest::centreOf(ViewTest::itemIn(front(m), close)));
        QTRY_VERIFY(!front(m));
        // The proposed "新分组" was selected: what was typed replaced it.
        if (popup == u"naming"_qs && close == u"return"_qs) {
            GroupTabsModel *tabs = m.controller()->groupTabs();
            QCOMPARE(tabs->index(tabs->rowCount() - 1).data(GroupTabsModel::NameRole).toString(), u"学习"_qs);
        }
        QTRY_VERIFY2(m.field()->hasActiveFocus(), qPrintable(m.view.view()->activeFocusItem()
                                                                ? describe(m.view.view()->activeFocusItem())
                                                                : u"nothing"_qs));
        m.view.type(u"wx"_qs);
        QCOMPARE(m.state().searchText(), u"wx"_qs);
        m.view.key(Qt::Key_Escape);
        m.view.key(Qt::Key_Down);
        QVERIFY(m.state().selectedAppID().has_value());
        m.view.key(Qt::Key_Return);
        QTRY_VERIFY(!m.f.opener.requests().isEmpty());
    }
};

QTEST_MAIN(TestMainViewInput)
#include "tst_mainviewinput.moc"
