#include "linux/askedinstances.h"

#include "atomicfile.h"
#include "regularfile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>
#include <tuple>

namespace {

// Far more than a person keeps open: a file larger than this is no file of ours.
constexpr qint64 maxFileBytes = 256 * 1024;

} // namespace

AskedInstances::AskedInstances(QString path, QString bootID, StartTimeOf startTimeOf)
    : m_path(std::move(path))
    , m_bootID(std::move(bootID))
    , m_startTimeOf(std::move(startTimeOf))
{
    load();
    prune();
}

QString AskedInstances::readBootID(const QString &procRoot)
{
    const auto contents = RegularFile::read(procRoot + QStringLiteral("/sys/kernel/random/boot_id"), 256);
    return contents.ok() ? QString::fromLatin1(contents.bytes).trimmed() : QString();
}

void AskedInstances::load()
{
    if (m_path.isEmpty())
        return;
    const auto contents = RegularFile::read(m_path, maxFileBytes);
    if (!contents.ok())
        return;
    const QJsonObject root = QJsonDocument::fromJson(contents.bytes).object();
    if (root.value(u"boot").toString() != m_bootID)
        return; // the processes it names ran before the machine started again
    for (const QJsonValue &value : root.value(u"asked").toArray()) {
        const QJsonObject entry = value.toObject();
        const double pid = entry.value(u"pid").toDouble(-1);
        // A start time is written as text: a JSON number loses whole ticks above 2^53.
        bool ok = false;
        const quint64 start = entry.value(u"start").toString().toULongLong(&ok);
        if (pid > 0 && pid < double(std::numeric_limits<qint32>::max()) && ok)
            m_asked.append({qint64(pid), start});
    }
}

void AskedInstances::save() const
{
    if (m_path.isEmpty())
        return;
    QJsonArray asked;
    for (const Process &p : m_asked)
        asked.append(QJsonObject{{u"pid"_qs, p.pid}, {u"start"_qs, QString::number(p.startTime)}});
    const QJsonObject root{{u"boot"_qs, m_bootID}, {u"asked"_qs, asked}};
    std::ignore = AtomicFile::write(m_path, QJsonDocument(root).toJson(QJsonDocument::Compact),
                                    AtomicFile::MissingFolders::create);
}

void AskedInstances::add(const QList<Process> &processes)
{
    prune();
    bool added = false;
    for (const Process &p : processes) {
        if (!m_asked.contains(p)) {
            m_asked.append(p);
            added = true;
        }
    }
    if (added)
        save();
}

void AskedInstances::prune()
{
    const auto gone = [this](const Process &p) { return m_startTimeOf(p.pid) != std::optional<quint64>(p.startTime); };
    if (m_asked.removeIf(gone) > 0)
        save();
}
