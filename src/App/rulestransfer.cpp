/*
 * Drives the export and import of the supervision set-up through three held values: the encoded
 * bytes between prepareExport and finishExport, the pending replace the replace card asks about,
 * and the pending import the confirmation card shows. chosenPath turns each dialog answer into a
 * local path before anything is read or written. Export writes through AtomicFile, or holds the
 * bytes when the target exists and the dialog did not ask. Import decodes and validates before
 * holding, and only confirmImport changes the store, then re-arms through rearm(): the injected
 * re-arm, or one built over the state.
 */
#include "rulestransfer.h"

#include "appgroup.h"
#include "appstate.h"
#include "atomicfile.h"
#include "clock.h"
#include "floatingtoastcontroller.h"
#include "preferences.h"
#include "quitplan.h"
#include "regularfile.h"
#include "restrictionrule.h"
#include "storecontainer.h"
#include "storecontext.h"
#include "supervisionexporter.h"
#include "supervisionimporter.h"
#include "supervisionrearm.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// Maps each import error to its toast text; the empty fallback is reached only by a value outside
// the two enumerators.
QString toastText(SupervisionImportError error)
{
    switch (error) {
    case SupervisionImportError::invalidFile:
        return u"不是有效的Tarnwick监督规则文件"_s;
    case SupervisionImportError::brokenReferences:
        return u"文件中的分组引用不完整"_s;
    }
    return {};
}

} // namespace

// Traces: folder "/home/u/Docs", answer "/home/u/Docs/~/x.json", home "/h" gives "/h/x.json";
// folder "/", answer "//A/B/x.json" (authority "A", path "/B/x.json") is rebuilt, typed is
// "/A/B/x.json", absolute, so "/A/B/x.json".
QString RulesTransfer::chosenPath(const QUrl &file, const QUrl &folder, const QString &home)
{
    // A file URL is taken as it is, only cleaned.
    if (file.isLocalFile())
        return QDir::cleanPath(file.toLocalFile());
    // Qt 6.4's own dialog: "<folder>/<typed>", which from the root folder starts with two slashes (read as a host).
    // What is no valid host there (a typed "~/x.json") leaves a URL that has lost it: that names no file.
    if (!file.scheme().isEmpty() || !file.isValid())
        return {};
    const QString authority = file.authority();
    // Puts the authority the URL parser split off back in front, restoring the text the dialog
    // gave.
    const QString path = (authority.isEmpty() ? QString() : u"//"_s + authority) + file.path(QUrl::FullyDecoded);
    // A relative result names no file.
    if (!QDir::isAbsolutePath(path))
        return {};
    // The shown folder as a plain path: from a file URL, from a schemeless URL's path, else none.
    const QString shown = folder.isLocalFile() ? folder.toLocalFile()
                          : folder.scheme().isEmpty() ? folder.path()
                                                      : QString();
    if (!shown.isEmpty() && QDir::isAbsolutePath(shown)) {
        // Exactly one trailing slash, so the root folder "/" stays "/" and "/A" becomes "/A/".
        const QString prefix = shown.endsWith(u'/') ? shown : shown + u'/';
        if (path.startsWith(prefix)) {
            const QString typed = path.mid(prefix.size());
            // Qt's dialog takes "~/" as a folder's name; a shell, and every other file dialog, as the home folder.
            if (typed.startsWith(u"~/"_s))
                return QDir::cleanPath((home.isEmpty() ? QDir::homePath() : home) + typed.mid(1));
            // When typed is relative, prefix + typed is the same path again.
            return QDir::cleanPath(QDir::isAbsolutePath(typed) ? typed : prefix + typed);
        }
    }
    // An answer outside the shown folder stands as it is.
    return QDir::cleanPath(path);
}

QString RulesTransfer::exportFailedText(const QString &path)
{
    // Only the file name goes into the toast, not its folder.
    return u"导出失败：无法写入「"_s + QFileInfo(path).fileName() + u"」"_s;
}

RulesTransfer::RulesTransfer(QObject *parent)
    : QObject(parent)
{
}

// m_rearm is set before setState runs, so setState builds no re-arm of its own.
RulesTransfer::RulesTransfer(AppState &state, SupervisionRearm &rearm, QObject *parent)
    : QObject(parent)
    , m_rearm(&rearm)
{
    setState(&state);
}

RulesTransfer::~RulesTransfer() = default;

void RulesTransfer::setState(AppState *state)
{
    // The same state again emits nothing.
    if (m_state == state)
        return;
    // Stops the old state's changes from refreshing the title.
    QObject::disconnect(m_stateConnection);
    m_state = state;
    // An own re-arm is built over the previous state, so it is dropped and, when needed, rebuilt
    // over the new one.
    m_ownRearm.reset();
    if (state) {
        if (!m_rearm)
            m_ownRearm = std::make_unique<AppStateSupervisionRearm>(*state);
        // The card's store counts are live.
        m_stateConnection = connect(state, &AppState::changed, this, &RulesTransfer::confirmationTitleChanged);
    }
    // The title reads the state's store, so it changes with the state.
    Q_EMIT stateChanged();
    Q_EMIT confirmationTitleChanged();
}

SupervisionRearm &RulesTransfer::rearm()
{
    // Needs a state or an injected re-arm, else m_ownRearm is null; confirmImport calls this only
    // after checking m_state.
    return m_rearm ? *m_rearm : *m_ownRearm;
}

QString RulesTransfer::confirmationTitle() const
{
    // The store counts are read on each call, which is why a change of the state re-emits the
    // title's signal.
    if (!m_state || !m_pending)
        return {};
    StoreContext &context = m_state->container().mainContext();
    const SupervisionExport &file = m_pending->content;
    return confirmationText(context.fetch<RestrictionRule>().size(), context.fetch<QuitPlan>().size(),
                            context.fetch<AppGroup>().size(), file.restrictionRules.size(), file.quitPlans.size(),
                            file.groups.size());
}

QUrl RulesTransfer::startFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Also falls back when the documents path is not an existing folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QUrl::fromLocalFile(folder);
}

bool RulesTransfer::prepareExport()
{
    // A previous prepared export and replace are dropped first, so a failure below leaves nothing
    // held.
    m_prepared.reset();
    setPendingReplace(std::nullopt);
    if (!m_state)
        return false;
    const AppState::Seams &seams = m_state->seams();
    // A missing slogan exports as an empty string.
    const QString slogan = seams.preferences.stringValue(SupervisionImporter::blockedSloganKey.toString())
                               .value_or(QString());
    StoreContext &context = m_state->container().mainContext();
    // One clock read feeds both the export's time and the default file name, so the two agree.
    const Instant now = seams.clock.now();
    const SupervisionExport file = SupervisionExporter::makeExport(
        context.fetch<AppGroup>({}, &AppGroup::bySortIndex), context.fetch<RestrictionRule>(),
        context.fetch<QuitPlan>(), slogan, now);
    m_prepared = SupervisionExporter::encode(file);
    // Encoding failed: false, so no save dialog opens and exportPrepared is not emitted.
    if (!m_prepared)
        return false;
    m_proposedFile = QUrl::fromLocalFile(QDir(startFolder().toLocalFile())
                                             .filePath(SupervisionExporter::defaultFileName(now)));
    Q_EMIT exportPrepared();
    return true;
}

void RulesTransfer::finishExport(const QUrl &file, const QUrl &folder)
{
    // The bytes are taken out at once: every early return drops them, and a second call finds
    // none.
    const std::optional<QByteArray> bytes = std::exchange(m_prepared, std::nullopt);
    const QString path = chosenPath(file, folder);
    if (!bytes || path.isEmpty())
        return;
    // An earlier export (the same day gives the same name) is a backup the user may still need; once is enough to ask.
    const bool dialogAsked = m_state && m_state->saveDialogAsksBeforeReplacing && m_state->saveDialogAsksBeforeReplacing();
    const QFileInfo info(path);
    // A folder cannot be written over; the toast reports it.
    if (info.isDir()) {
        if (m_state)
            m_state->toast().show(exportFailedText(path));
        return;
    }
    // Nothing is written here; confirmReplace writes the held bytes later.
    if (info.exists() && !dialogAsked) {
        setPendingReplace(PendingReplace{path, *bytes});
        return;
    }
    writeExport(path, *bytes);
}

void RulesTransfer::writeExport(const QString &path, const QByteArray &bytes)
{
    // MissingFolders::refuse: the file's folder must already exist. On failure the outcome line
    // keeps its old text.
    if (!AtomicFile::write(path, bytes, AtomicFile::MissingFolders::refuse)) {
        if (m_state)
            m_state->toast().show(exportFailedText(path));
        return;
    }
    setOutcomeLine(u"已导出："_s + QFileInfo(path).fileName());
}

void RulesTransfer::cancelExport()
{
    m_prepared.reset();
}

QString RulesTransfer::replaceQuestion() const
{
    if (!m_pendingReplace)
        return {};
    // Empty when no replace is held.
    return u"「"_s + QFileInfo(m_pendingReplace->path).fileName() + u"」已存在，要替换它吗？"_s;
}

void RulesTransfer::confirmReplace()
{
    if (!m_pendingReplace)
        return;
    // Moved out and cleared before writing, so the card closes whether or not the write succeeds.
    const PendingReplace pending = std::move(*m_pendingReplace);
    setPendingReplace(std::nullopt);
    writeExport(pending.path, pending.bytes);
}

void RulesTransfer::cancelReplace()
{
    setPendingReplace(std::nullopt);
}

void RulesTransfer::setPendingReplace(std::optional<PendingReplace> pending)
{
    // Skipped only when both are empty; a new replace over an old one still emits.
    if (!pending && !m_pendingReplace)
        return;
    m_pendingReplace = std::move(pending);
    Q_EMIT pendingReplaceChanged();
}

std::optional<QByteArray> RulesTransfer::readRulesFile(const QString &path)
{
    // A FIFO or a device would block the window, a huge file take its memory: only a plain file of a sane size.
    RegularFile::Contents file = RegularFile::read(path, maxFileSize);
    // An unreadable or refused file yields nothing, and beginImport then ends without a toast.
    if (!file.ok())
        return std::nullopt;
    return std::move(file.bytes);
}

void RulesTransfer::beginImport(const QUrl &file, const QUrl &folder)
{
    const QString path = chosenPath(file, folder);
    if (!m_state || path.isEmpty())
        return;
    const std::optional<QByteArray> bytes = readRulesFile(path);
    // A file that cannot be read ends the import without a word.
    if (!bytes)
        return;
    auto decoded = SupervisionImporter::decode(*bytes);
    if (const auto *error = std::get_if<SupervisionImportError>(&decoded)) {
        m_state->toast().show(toastText(*error));
        return;
    }
    SupervisionExport content = std::get<SupervisionExport>(std::move(decoded));
    // The decoded content is checked further, for broken group references, before it is held.
    if (const auto error = SupervisionImporter::validate(content)) {
        m_state->toast().show(toastText(*error));
        return;
    }
    // Only the file name is kept, for the outcome line.
    setPending(PendingImport{std::move(content), QFileInfo(path).fileName()});
}

void RulesTransfer::confirmImport()
{
    if (!m_state || !m_pending)
        return;
    AppState &state = *m_state;
    const AppState::Seams &seams = state.seams();
    StoreContext &context = state.container().mainContext();
    // Any result other than applied toasts and drops the pending import.
    if (SupervisionImporter::apply(m_pending->content, context, seams.preferences)
        != SupervisionApplyResult::applied) {
        state.toast().show(u"导入失败，数据未改动"_s);
        setPending(std::nullopt);
        return;
    }
    // Moved out first so the card closes before the guards are re-armed over the new store.
    const PendingImport imported = std::move(*m_pending);
    setPending(std::nullopt);
    SupervisionRearm &guards = rearm();
    guards.rearmGuards();
    guards.refreshSupervisionStatus();
    guards.rescheduleQuitPlans();
    // Announces the replaced store after the guards, status and quit plans are updated.
    state.publishStoreChange();
    // Every group was replaced: a selection naming one of the old ones would light no tab.
    if (const auto &selected = state.selectedGroupID(); selected && !context.record<AppGroup>(*selected))
        state.setSelectedGroupID(std::nullopt);
    const SupervisionExport &file = imported.content;
    // The counts come from the file, not from a fresh fetch of the store.
    setOutcomeLine(importedLine(imported.fileName, file.restrictionRules.size(), file.quitPlans.size(),
                                file.groups.size()));
}

void RulesTransfer::cancelImport()
{
    setPending(std::nullopt);
}

QString RulesTransfer::confirmationText(qsizetype storeRules, qsizetype storePlans, qsizetype storeGroups,
                                        qsizetype fileRules, qsizetype filePlans, qsizetype fileGroups)
{
    // Example: store 3 rules, 2 plans, 1 group and file 5, 0, 2 fill %1 to %6 in that order: 3, 2,
    // 1, 5, 0, 2.
    return u"将覆盖当前的 %1 条禁启规则、%2 条计划、%3 个分组与禁启标语，替换为文件中的 %4 条规则、%5 条计划、%6 个分组。此操作不可撤销。"_s
        .arg(storeRules)
        .arg(storePlans)
        .arg(storeGroups)
        .arg(fileRules)
        .arg(filePlans)
        .arg(fileGroups);
}

QString RulesTransfer::importedLine(const QString &fileName, qsizetype rules, qsizetype plans, qsizetype groups)
{
    // The multi-argument arg substitutes in one pass, so a file name holding "%2" is not filled in
    // again.
    return u"已导入：%1（规则 %2 · 计划 %3 · 分组 %4）"_s.arg(fileName, QString::number(rules), QString::number(plans),
                                                     QString::number(groups));
}

void RulesTransfer::setOutcomeLine(const QString &line)
{
    // The same line again emits nothing, e.g. a second export to the same name.
    if (m_outcomeLine == line)
        return;
    m_outcomeLine = line;
    Q_EMIT outcomeLineChanged();
}

void RulesTransfer::setPending(std::optional<PendingImport> pending)
{
    const bool had = m_pending.has_value();
    m_pending = std::move(pending);
    // Emits when presence changes or a new import replaces a held one; the title signal always
    // follows, since it depends on the held file.
    if (had != m_pending.has_value() || m_pending)
        Q_EMIT pendingImportChanged();
    Q_EMIT confirmationTitleChanged();
}
