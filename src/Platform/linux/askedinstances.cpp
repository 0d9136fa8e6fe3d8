#include "linux/askedinstances.h"

#include "atomicfile.h"
#include "regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace {

// Far more than a person keeps open: a file larger than this is no file of ours.
constexpr qint64 maxFileBytes = 256 * 1024;

} // namespace

AskedInstances::AskedInstances(QStringList places, QString bootID, StartTimeOf startTimeOf)
    : m_places(std::move(places))
    , m_bootID(std::move(bootID))
    , m_startTimeOf(std::move(startTimeOf))
{
    m_places.removeAll(QString());
    bool inLaterPlace = false;
    for (qsizetype i = 0; i < m_places.size(); ++i)
        inLaterPlace = (load(m_places.at(i)) && i > 0) || inLaterPlace;
    // A memory kept in a later place goes back to the first place that takes it.
    if (dropEnded() || inLaterPlace)
        save();
}

QString AskedInstances::readBootID(const QString &procRoot)
{
    const auto contents = RegularFile::read(procRoot + QStringLiteral("/sys/kernel/random/boot_id"), 256);
    return contents.ok() ? QString::fromLatin1(contents.bytes).trimmed() : QString();
}

bool AskedInstances::load(const QString &place)
{
    const auto contents = RegularFile::read(place, maxFileBytes, RegularFile::Links::refuse);
    if (!contents.ok())
        return false;
    const QJsonObject root = QJsonDocument::fromJson(contents.bytes).object();
    if (root.value(u"boot").toString() != m_bootID)
        return false; // the processes it names ran before the machine started again
    for (const QJsonValue &value : root.value(u"asked").toArray()) {
        const QJsonObject entry = value.toObject();
        const double pid = entry.value(u"pid").toDouble(-1);
        // A start time is written as text: a JSON number loses whole ticks above 2^53.
        bool ok = false;
        const quint64 start = entry.value(u"start").toString().toULongLong(&ok);
        const Process process{qint64(pid), start};
        if (pid > 0 && pid < double(std::numeric_limits<qint32>::max()) && ok && !m_asked.contains(process))
            m_asked.append(process);
    }
    return true;
}

void AskedInstances::save()
{
    QJsonArray asked;
    for (const Process &p : m_asked)
        asked.append(QJsonObject{{u"pid"_qs, p.pid}, {u"start"_qs, QString::number(p.startTime)}});
    const QJsonObject root{{u"boot"_qs, m_bootID}, {u"asked"_qs, asked}};
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Compact);
    bool kept = false;
    for (const QString &place : std::as_const(m_places)) {
        if (kept) {
            // An older copy there would be read again at the next start, beside the memory that replaced it.
            if (const QFileInfo there(place); !there.isDir() || there.isSymLink())
                QFile::remove(place);
        } else {
            kept = AtomicFile::replace(place, bytes);
        }
    }
}

void AskedInstances::add(const QList<Process> &processes)
{
    bool changed = dropEnded();
    for (const Process &p : processes) {
        if (!m_asked.contains(p)) {
            m_asked.append(p);
            changed = true;
        }
    }
    if (changed)
        save();
}

void AskedInstances::prune()
{
    if (dropEnded())
        save();
}

bool AskedInstances::dropEnded()
{
    const auto gone = [this](const Process &p) { return m_startTimeOf(p.pid) != std::optional<quint64>(p.startTime); };
    return m_asked.removeIf(gone) > 0;
}
