/*
 * Loads the preferences as one JSON object at construction and rewrites the whole object on every
 * persist call. An existing file that cannot be read, or that does not parse as an object, leaves
 * the values empty and is marked to be kept aside before the first write.
 */
#include "jsonfilepreferences.h"

#include "atomicfile.h"
#include "datalocation.h"
#include "regularfile.h"

#include <QJsonDocument>

JsonFilePreferences::JsonFilePreferences(QString filePath, QObject *parent)
    : Preferences(parent)
    , m_filePath(std::move(filePath))
{
    AtomicFile::removeStaleTemporaries(m_filePath);
    const RegularFile::Contents file = RegularFile::read(m_filePath, maxFileSize);
    if (file.outcome == RegularFile::Outcome::missing)
        return;
    if (!file.ok()) {
        m_keepAsideBeforeWrite = true;
        return;
    }
    QJsonParseError error{};
    const auto doc = QJsonDocument::fromJson(AtomicFile::validUtf8(file.bytes), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        m_keepAsideBeforeWrite = true;
        return;
    }
    m_values = doc.object();
}

QString JsonFilePreferences::defaultFilePath()
{
    return DataLocation::configFolder() + u"/defaults.json"_qs;
}

void JsonFilePreferences::persist(const QJsonObject &all)
{
    if (m_keepAsideBeforeWrite) {
        if (!AtomicFile::keepAside(m_filePath)) {
            m_lastWriteSucceeded = false;
            return;
        }
        // Cleared only once keepAside has succeeded, so a failed attempt is tried again by the
        // next persist and nothing overwrites the old file meanwhile.
        m_keepAsideBeforeWrite = false;
    }
    m_lastWriteSucceeded = AtomicFile::write(m_filePath, QJsonDocument(all).toJson(QJsonDocument::Indented),
                                              AtomicFile::MissingFolders::create);
}
