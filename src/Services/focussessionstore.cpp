/*
 * Keeps the focus sessions in one JSON array file in the given directory, rereading the file
 * before every change and writing the whole array back atomically. Each entry holds its raw JSON
 * next to the parsed session, so elements that do not parse as sessions, and keys the session type
 * does not know, outlive a rewrite. A missing file reads as empty; one that exists but cannot be
 * read or parsed as an array also reads as empty, and is kept aside before the next write replaces
 * it.
 */
#include "focussessionstore.h"

#include "atomicfile.h"
#include "regularfile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <tuple>

FocusSessionStore::FocusSessionStore(QString directory)
    : m_directory(std::move(directory))
{
}

QString FocusSessionStore::filePath() const
{
    return m_directory + u"/sessions.json"_qs;
}

QList<FocusSessionStore::Entry> FocusSessionStore::loadEntries()
{
    const RegularFile::Contents file = RegularFile::read(filePath(), maxFileSize);
    if (file.outcome == RegularFile::Outcome::missing) {
        m_keepAsideBeforeWrite = false;
        return {};
    }
    // A file that exists but could not be read is marked to be kept aside, and reads as no
    // sessions.
    if (!file.ok()) {
        m_keepAsideBeforeWrite = true;
        return {};
    }
    QJsonParseError error{};
    const auto doc = QJsonDocument::fromJson(AtomicFile::validUtf8(file.bytes), &error);
    // Invalid JSON, or JSON that is not an array, counts as unreadable too.
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        m_keepAsideBeforeWrite = true;
        return {};
    }
    m_keepAsideBeforeWrite = false;
    QList<Entry> out;
    // Every element is kept, even one fromJson rejects (its session is empty), so write puts it
    // back unchanged.
    for (const auto &element : doc.array())
        out.append(Entry{element, FocusSession::fromJson(element)});
    return out;
}

QList<FocusSession> FocusSessionStore::load()
{
    QList<FocusSession> out;
    for (const auto &entry : loadEntries()) {
        if (entry.session)
            out.append(*entry.session);
    }
    return out;
}

QList<FocusSession> FocusSessionStore::activeSessions(Instant now)
{
    AtomicFile::removeStaleTemporaries(filePath());
    QList<Entry> kept;
    QList<FocusSession> sessions;
    for (const auto &entry : loadEntries()) {
        // Only entries whose deadline has passed are dropped; unparsed elements stay, and the file
        // is rewritten at once.
        if (entry.session && entry.session->deadline <= now)
            continue;
        kept.append(entry);
        if (entry.session)
            sessions.append(*entry.session);
    }
    std::ignore = write(kept);
    return sessions;
}

void FocusSessionStore::append(const FocusSession &session)
{
    auto entries = loadEntries();
    entries.append(Entry{session.toJson(), session});
    std::ignore = write(entries);
}

void FocusSessionStore::replace(const FocusSession &session)
{
    auto entries = loadEntries();
    const QJsonObject fresh = session.toJson();
    for (auto &entry : entries) {
        if (!entry.session || entry.session->id != session.id)
            continue;
        // Our keys take the new values; keys we do not know stay. An optional value that is now absent goes.
        QJsonObject merged = entry.json.toObject();
        for (const QString &key : {u"taskNote"_qs, u"blockMinutes"_qs}) {
            if (!fresh.contains(key))
                merged.remove(key);
        }
        for (auto it = fresh.begin(); it != fresh.end(); ++it)
            merged.insert(it.key(), it.value());
        // The loop does not stop at the first match, so every entry with this id takes the new
        // values.
        entry = Entry{merged, session};
    }
    std::ignore = write(entries);
}

void FocusSessionStore::remove(const QUuid &id)
{
    auto entries = loadEntries();
    // An unparsed element has no id to match, so it always stays.
    entries.removeIf([&](const Entry &e) { return e.session && e.session->id == id; });
    std::ignore = write(entries);
}

FocusSessionStore::WriteResult FocusSessionStore::saveAll(const QList<FocusSession> &sessions)
{
    // Each entry is rebuilt from its session alone, so unknown keys and unparsed elements from the
    // file are lost.
    QList<Entry> entries;
    for (const auto &s : sessions)
        entries.append(Entry{s.toJson(), s});
    return write(entries);
}

FocusSessionStore::WriteResult FocusSessionStore::write(const QList<Entry> &entries)
{
    // What could not be read may still be worth something to the user; it must not be written over.
    if (m_keepAsideBeforeWrite && !AtomicFile::keepAside(filePath()))
        return WriteResult::failed;
    // Cleared once the old file is aside, so later writes in the run do not move it aside again.
    m_keepAsideBeforeWrite = false;
    QJsonArray array;
    for (const auto &entry : entries)
        array.append(entry.json);
    return AtomicFile::write(filePath(), QJsonDocument(array).toJson(QJsonDocument::Compact),
                             AtomicFile::MissingFolders::create) ? WriteResult::written
                                                                                              : WriteResult::failed;
}
