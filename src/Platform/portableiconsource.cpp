/*
 * Turns an app location into an icon image in two steps. iconFile picks the file: a desktop
 * entry's Icon, used directly or looked up through the theme index, or the file an .app bundle's
 * Info.plist names. readImage then decodes that file and fits it into a size x size box. The theme
 * index is built once from the options and is only read afterwards. genericApplicationIcon always
 * returns an image, so callers can fall back to it when nothing else is found.
 */
#include "portableiconsource.h"

#include "bundle.h"
#include "desktopentry.h"
#include "propertylist.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace {

// A Qt resource path, so it is read through the same readImage path as files on disk.
const QString genericIconResource = u":/tarnwick/icons/generic-application.svg"_qs;

bool isScalable(const QByteArray &format)
{
    return format == "svg" || format == "svgz";
}

} // namespace

// The index is built from the moved-in options; this works because m_options is declared before
// m_themes and so is initialized first.
PortableIconSource::PortableIconSource(Options options)
    : m_options(std::move(options))
    , m_themes(m_options.baseFolders, m_options.themeName)
{
}

std::optional<QImage> PortableIconSource::iconForPath(const QString &path, int size) const
{
    const auto file = iconFile(path, size);
    if (!file)
        return std::nullopt;
    return readImage(*file, size);
}

std::optional<QString> PortableIconSource::locationOfApplication(const QString &bundleID) const
{
    if (!m_options.locateApplication)
        return std::nullopt;
    return m_options.locateApplication(bundleID);
}

QImage PortableIconSource::genericApplicationIcon(int size) const
{
    if (auto image = readImage(genericIconResource, size))
        return *image;
    // When the resource cannot be read, a fully transparent square of the requested size is
    // returned, so callers always get an image.
    QImage blank(size, size, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    return blank;
}

std::optional<QString> PortableIconSource::iconFile(const QString &path, int size) const
{
    // The suffix is checked before the file system, so a .desktop path is never taken as a bundle;
    // any other directory is treated as a bundle, and any other file gives nothing.
    if (path.endsWith(u".desktop"))
        return desktopEntryIconFile(path, size);
    if (QFileInfo(path).isDir())
        return appBundleIconFile(path);
    return std::nullopt;
}

QStringList PortableIconSource::defaultBaseFolders(const QProcessEnvironment &env)
{
    QStringList folders;
    const auto add = [&](const QString &folder) {
        // Relative entries are skipped, and each folder is kept once after cleaning, in first-seen
        // order. For example, with only HOME=/home/u set the list is /home/u/.icons,
        // /home/u/.local/share/icons, /usr/local/share/icons, /usr/share/icons,
        // /usr/share/pixmaps.
        if (QDir::isAbsolutePath(folder) && !folders.contains(QDir::cleanPath(folder)))
            folders.append(QDir::cleanPath(folder));
    };
    const QString home = env.value(u"HOME"_qs);
    if (!home.isEmpty())
        add(home + u"/.icons"_qs);
    QString dataHome = env.value(u"XDG_DATA_HOME"_qs);
    if (dataHome.isEmpty() && !home.isEmpty())
        dataHome = home + u"/.local/share"_qs;
    if (!dataHome.isEmpty())
        add(dataHome + u"/icons"_qs);
    QString dataDirs = env.value(u"XDG_DATA_DIRS"_qs);
    if (dataDirs.isEmpty())
        dataDirs = u"/usr/local/share:/usr/share"_qs;
    for (const auto &dir : dataDirs.split(u':', Qt::SkipEmptyParts))
        add(dir + u"/icons"_qs);
    add(u"/usr/share/pixmaps"_qs);
    return folders;
}

std::optional<QImage> PortableIconSource::readImage(const QString &file, int size)
{
    // The format the suffix names is tried alone first: a reader left to detect the format loads every image plugin
    // there is, with the libraries behind them, before it reads the first PNG. A file whose suffix is wrong or missing
    // is then read as its content says.
    QImageReader named(file, QFileInfo(file).suffix().toLower().toLatin1());
    named.setAutoDetectImageFormat(false);
    if (!named.format().isEmpty() && named.canRead())
        return read(named, size);
    QImageReader detecting(file);
    if (!detecting.canRead())
        return std::nullopt;
    return read(detecting, size);
}

std::optional<QImage> PortableIconSource::read(QImageReader &reader, int size)
{
    const QSize box(size, size);
    if (isScalable(reader.format())) {
        // The aspect ratio is kept: a 100x50 SVG at size 32 is rendered at 32x16, and one without
        // a usable natural size is rendered square.
        QSize natural = reader.size();
        if (!natural.isValid() || natural.isEmpty())
            natural = box;
        reader.setScaledSize(natural.scaled(box, Qt::KeepAspectRatio));
        QImage image = reader.read();
        if (image.isNull())
            return std::nullopt;
        return image;
    }

    // Of several images (ICNS, ICO) the smallest that covers the box, else the largest.
    QImage best;
    // At most 64 images are looked at. With size 32 and images of 16, 48 and 128 pixels, 16 is
    // taken first, 48 replaces it because it covers the box, and 128 is skipped as larger, so 48
    // is scaled down to 32.
    for (int index = 0; index < 64; ++index) {
        QImage image = reader.read();
        if (!image.isNull()) {
            const bool covers = image.width() >= size && image.height() >= size;
            const bool bestCovers = !best.isNull() && best.width() >= size && best.height() >= size;
            const qint64 area = qint64(image.width()) * image.height();
            const qint64 bestArea = qint64(best.width()) * best.height();
            if (best.isNull() || (covers && (!bestCovers || area < bestArea))
                || (!covers && !bestCovers && area > bestArea))
                best = std::move(image);
        }
        if (!reader.jumpToNextImage())
            break;
    }
    if (best.isNull())
        return std::nullopt;
    if (best.size() == box)
        return best;
    return best.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

std::optional<QString> PortableIconSource::desktopEntryIconFile(const QString &path, int size) const
{
    const auto entry = DesktopEntry::load(path);
    if (!entry)
        return std::nullopt;
    const QString icon = entry->icon().value_or(QString()).trimmed();
    if (icon.isEmpty())
        return std::nullopt;
    if (QDir::isAbsolutePath(icon)) {
        if (QFileInfo(icon).isFile())
            return icon;
        return std::nullopt;
    }
    QString name = icon;
    // An icon name given with a file suffix is looked up in the themes without it, e.g.
    // firefox.png becomes firefox; each listed suffix is four characters long, hence chop(4).
    for (const auto suffix : {u".png", u".svg", u".xpm"}) {
        if (name.endsWith(QStringView(suffix))) {
            name.chop(4);
            break;
        }
    }
    return m_themes.find(name, size);
}

std::optional<QString> PortableIconSource::appBundleIconFile(const QString &path)
{
    const auto info = PropertyList::readXmlDictionary(path + u"/Contents/Info.plist"_qs);
    if (!info)
        return std::nullopt;
    const auto name = Bundle::stringValue(*info, u"CFBundleIconFile"_qs);
    if (!name || name->isEmpty())
        return std::nullopt;
    const QString base = path + u"/Contents/Resources/"_qs + *name;
    QStringList candidates;
    // A name without a suffix is tried as .icns, then .png, then bare, e.g. App gives
    // Resources/App.icns, App.png, App; a name with a suffix is only tried as given.
    if (QFileInfo(*name).suffix().isEmpty())
        candidates = {base + u".icns"_qs, base + u".png"_qs};
    candidates.append(base);
    for (const auto &candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return std::nullopt;
}
