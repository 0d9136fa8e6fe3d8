/*
 * Finds an icon file by name and size: first in the configured theme and its parents, then in the
 * fallback theme, then as a loose file in a base folder. Each theme is built once, from the first
 * index.theme met among the base folders, and cached under a mutex. lookUp() searches the theme's
 * directories in listed order across every base folder holding that theme, and returns the first
 * exact match or else the nearest file.
 */
#include "iconthemeindex.h"

#include "regularfile.h"

#include <QFileInfo>

#include <climits>
#include <cstdlib>

namespace {

// Tried in this order at each place, so a PNG wins over an SVG of the same name.
const QStringList extensions = {u"png"_qs, u"svg"_qs, u"xpm"_qs};

// The groups of an index.theme file: key=value lines under [Group] headers; "#" starts a comment line.
QHash<QString, QHash<QString, QString>> readGroups(const QString &path)
{
    QHash<QString, QHash<QString, QString>> groups;
    // Far beyond any real theme's index.
    const RegularFile::Contents file = RegularFile::read(path, 4 * 1024 * 1024);
    if (!file.ok())
        return groups;
    QString group;
    // Lines before any group header, and lines with no '=' or a leading '=', are skipped; a
    // repeated key in a group keeps its last value.
    for (const QByteArray &raw : file.bytes.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || group.isEmpty())
            continue;
        groups[group].insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return groups;
}

// Splits at commas, trims each part and drops empty ones, so "a, ,b" gives a and b.
QStringList listValue(const QString &value)
{
    QStringList out;
    for (const auto &part : value.split(u',', Qt::SkipEmptyParts)) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            out.append(trimmed);
    }
    return out;
}

int intValue(const QHash<QString, QString> &group, const QString &key, int fallback)
{
    bool ok = false;
    const int value = group.value(key).toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

struct IconThemeIndex::Theme
{
    enum class Type { fixed, scalable, threshold };
    struct Directory
    {
        QString name;
        int size = 0;
        int scale = 1;
        Type type = Type::threshold;
        int minSize = 0;
        int maxSize = 0;
        int threshold = 2;

        [[nodiscard]] bool matches(int iconSize) const
        {
            // Only unscaled directories can match exactly; scaled ones are reached through
            // distance() alone.
            if (scale != 1)
                return false;
            switch (type) {
            case Type::fixed: return size == iconSize;
            case Type::scalable: return minSize <= iconSize && iconSize <= maxSize;
            // A Threshold directory of size 32 with threshold 2 matches sizes 30 to 34.
            case Type::threshold: return size - threshold <= iconSize && iconSize <= size + threshold;
            }
            return false;
        }

        [[nodiscard]] int distance(int iconSize) const
        {
            switch (type) {
            case Type::fixed:
                // Distances compare against size times scale, so a fixed 24 at scale 2 is 0 away
                // from 48 and 16 away from 32.
                return std::abs(size * scale - iconSize);
            case Type::scalable:
                if (iconSize < minSize * scale)
                    return minSize * scale - iconSize;
                if (iconSize > maxSize * scale)
                    return iconSize - maxSize * scale;
                return 0;
            case Type::threshold:
                if (iconSize < (size - threshold) * scale)
                    return (size - threshold) * scale - iconSize;
                if (iconSize > (size + threshold) * scale)
                    return iconSize - (size + threshold) * scale;
                return 0;
            }
            return INT_MAX;
        }
    };

    QString name;
    QStringList parents;
    QList<Directory> directories;
    QStringList roots; // <base folder>/<theme>, for every base folder that has one
};

IconThemeIndex::IconThemeIndex(QStringList baseFolders, QString themeName)
    : m_baseFolders(std::move(baseFolders))
    , m_themeName(std::move(themeName))
{
}

IconThemeIndex::~IconThemeIndex() = default;

std::optional<QString> IconThemeIndex::find(const QString &name, int size) const
{
    // An empty name finds nothing, rather than a file named only by its extension.
    if (name.isEmpty())
        return std::nullopt;
    QStringList visited;
    if (!m_themeName.isEmpty()) {
        if (auto file = findInTheme(m_themeName, name, size, visited))
            return file;
    }
    if (auto file = findInTheme(fallbackTheme.toString(), name, size, visited))
        return file;
    // Last resort: name.ext lying directly in a base folder, outside any theme.
    for (const auto &base : m_baseFolders) {
        for (const auto &extension : extensions) {
            const QString file = base + u'/' + name + u'.' + extension;
            if (QFileInfo(file).isFile())
                return file;
        }
    }
    return std::nullopt;
}

std::shared_ptr<const IconThemeIndex::Theme> IconThemeIndex::theme(const QString &name) const
{
    {
        std::lock_guard lock(m_mutex);
        if (const auto it = m_themes.constFind(name); it != m_themes.constEnd())
            return *it;
    }
    std::shared_ptr<Theme> made;
    QStringList roots;
    for (const auto &base : m_baseFolders) {
        const QString root = base + u'/' + name;
        if (!QFileInfo(root).isDir())
            continue;
        // Every base folder may hold files of the theme; the first index.theme met describes it.
        roots.append(root);
        if (made || !QFileInfo(root + u"/index.theme"_qs).isFile())
            continue;
        const auto groups = readGroups(root + u"/index.theme"_qs);
        const auto header = groups.value(u"Icon Theme"_qs);
        made = std::make_shared<Theme>();
        made->name = name;
        made->parents = listValue(header.value(u"Inherits"_qs));
        // Scaled directories come after the plain ones, so plain ones are searched first.
        const QStringList names =
            listValue(header.value(u"Directories"_qs)) + listValue(header.value(u"ScaledDirectories"_qs));
        for (const auto &dirName : names) {
            const auto group = groups.value(dirName);
            Theme::Directory dir;
            dir.name = dirName;
            dir.size = intValue(group, u"Size"_qs, 0);
            // A directory without a positive Size is left out entirely.
            if (dir.size <= 0)
                continue;
            dir.scale = intValue(group, u"Scale"_qs, 1);
            const QString type = group.value(u"Type"_qs, u"Threshold"_qs);
            dir.type = type == u"Fixed"      ? Theme::Type::fixed
                       : type == u"Scalable" ? Theme::Type::scalable
                                             : Theme::Type::threshold;
            // MinSize and MaxSize default to Size, so a Scalable directory without them matches
            // only its own size.
            dir.minSize = intValue(group, u"MinSize"_qs, dir.size);
            dir.maxSize = intValue(group, u"MaxSize"_qs, dir.size);
            dir.threshold = intValue(group, u"Threshold"_qs, 2);
            made->directories.append(dir);
        }
    }
    // A theme with no index.theme in any base folder is cached as null, so later finds skip it
    // without touching the disk.
    if (made)
        made->roots = roots;
    std::lock_guard lock(m_mutex);
    return *m_themes.insert(name, made);
}

std::optional<QString> IconThemeIndex::findInTheme(const QString &themeName, const QString &name, int size,
                                                   QStringList &visited) const
{
    // Skips a theme already searched in this find, whether reached again through the fallback or
    // through an inheritance cycle.
    if (visited.contains(themeName))
        return std::nullopt;
    visited.append(themeName);
    const auto found = theme(themeName);
    if (!found)
        return std::nullopt;
    if (auto file = lookUp(*found, name, size))
        return file;
    for (const auto &parent : found->parents) {
        if (auto file = findInTheme(parent, name, size, visited))
            return file;
    }
    return std::nullopt;
}

std::optional<QString> IconThemeIndex::lookUp(const Theme &theme, const QString &name, int size) const
{
    // Roots come first, then extensions, so an earlier base folder wins for the same directory.
    const auto fileIn = [&](const Theme::Directory &dir) -> std::optional<QString> {
        for (const auto &root : theme.roots) {
            for (const auto &extension : extensions) {
                const QString file = root + u'/' + dir.name + u'/' + name + u'.' + extension;
                if (QFileInfo(file).isFile())
                    return file;
            }
        }
        return std::nullopt;
    };
    std::optional<QString> closest;
    int closestDistance = INT_MAX;
    for (const auto &dir : theme.directories) {
        // The first matching directory that holds the file wins at once; a matching one without
        // the file is passed over.
        if (dir.matches(size)) {
            if (auto file = fileIn(dir))
                return file;
            continue;
        }
        const int distance = dir.distance(size);
        // Only a strictly nearer directory replaces the closest, so the first listed wins a tie;
        // for size 20, a fixed 16 (distance 4) beats a later fixed 24 (also 4).
        if (distance >= closestDistance)
            continue;
        if (auto file = fileIn(dir)) {
            closest = file;
            closestDistance = distance;
        }
    }
    return closest;
}
