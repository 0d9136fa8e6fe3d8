/*
 * Builds one icon fixture tree in a temporary folder during initTestCase, then checks
 * PortableIconSource against it: each test constructs a source over the same three base folders
 * and a theme name, asks for an icon file or image, and tells which file was read by comparing the
 * image's centre pixel with the colour derived from that file's path. Desktop entries, app bundles
 * and loose images are added per data row under names built from the row's tag, so rows never
 * overwrite each other's files. Image reading, the bundle lookup, the drawn generic icon, the
 * locate function and the default base folders are each tested on their own.
 */
#include "portableiconsource.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

// A small icon world in a temporary folder: a current theme "Fixture" that inherits "Parent", a "hicolor" theme and
// a pixmaps folder. Each icon file is a plain image of a colour of its own, so a test can tell which file was read.
class TestPortableIconSource : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void desktopEntryIconIsFoundInTheThemes_data();
    void desktopEntryIconIsFoundInTheThemes();
    void imagesAreReadToFitTheSize_data();
    void imagesAreReadToFitTheSize();
    void appBundleIconComesFromItsInfoPlist_data();
    void appBundleIconComesFromItsInfoPlist();
    void genericIconIsDrawn();
    void applicationsAreLocatedThroughTheGivenFunction();
    void defaultBaseFolders_data();
    void defaultBaseFolders();

private:
    // Lives for the whole test run, so the themes written once in initTestCase stay in place for
    // every row, and files added by later rows pile up beside them.
    QTemporaryDir m_dir;
    // The order is home-icons, share-icons, pixmaps; the "theme files in another base folder" row
    // relies on Fixture being split across the first two bases, and the pixmaps rows rely on
    // pixmaps coming last.
    QStringList m_bases;

    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    void write(const QString &relative, const QByteArray &bytes);
    void writePng(const QString &relative, QSize size, QColor colour);
    QString desktopEntry(const QString &name, const QString &body);
    QString appBundle(const QString &name, const QString &infoPlistBody);
    PortableIconSource source(const QString &theme = u"Fixture"_qs) const;
};

namespace {

// Takes the low three bytes of the path's hash as red, green and blue, so the same relative path
// always gives the same opaque colour within a run; tests recompute it for the expected path and
// compare it with a read pixel.
QColor colourFor(const QString &relative)
{
    const size_t h = qHash(relative, 7);
    return QColor::fromRgb(int(h & 0xff), int((h >> 8) & 0xff), int((h >> 16) & 0xff));
}

// The viewBox matches width and height, so the drawing's own size is width by height; for example
// svg(c, 8, 16) is an 8x16 drawing that must come back as 64x128 when fitted into 128. The one
// rect fills the canvas, so every pixel has the given colour.
QByteArray svg(QColor colour, int width = 16, int height = 16)
{
    return u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">"
           "<rect width=\"%1\" height=\"%2\" fill=\"%3\"/></svg>"_qs.arg(width)
        .arg(height)
        .arg(colour.name())
        .toUtf8();
}

// Wraps the given key and value pairs in a plist dict, so each data row supplies only the pairs it
// needs.
QByteArray plist(const QString &body)
{
    return (u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"_qs + body
            + u"</dict></plist>\n"_qs)
        .toUtf8();
}

} // namespace

void TestPortableIconSource::write(const QString &relative, const QByteArray &bytes)
{
    // Parent folders are created first because fixture paths are nested several levels deep.
    QDir().mkpath(QFileInfo(path(relative)).absolutePath());
    QFile file(path(relative));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void TestPortableIconSource::writePng(const QString &relative, QSize size, QColor colour)
{
    QDir().mkpath(QFileInfo(path(relative)).absolutePath());
    // The image is filled with an opaque colour, so after a PNG round trip the pixel compares
    // equal to colourFor of the same path.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QVERIFY(image.save(path(relative), "PNG"));
}

QString TestPortableIconSource::desktopEntry(const QString &name, const QString &body)
{
    const QString relative = u"applications/"_qs + name + u".desktop"_qs;
    // The body goes after the fixed keys, so an empty body gives an entry with no Icon key at all.
    write(relative, (u"[Desktop Entry]\nType=Application\nName="_qs + name + u"\nExec=true\n"_qs + body).toUtf8());
    return path(relative);
}

QString TestPortableIconSource::appBundle(const QString &name, const QString &infoPlistBody)
{
    const QString relative = u"Applications/"_qs + name + u".app"_qs;
    // Resources is always created so that a row can write its icon file there even when no
    // Info.plist is written.
    QDir().mkpath(path(relative + u"/Contents/Resources"_qs));
    // A null body writes no Info.plist, while an empty but non-null body would write a plist with
    // an empty dict; the "no Info.plist" row depends on this difference.
    if (!infoPlistBody.isNull())
        write(relative + u"/Contents/Info.plist"_qs, plist(infoPlistBody));
    return path(relative);
}

PortableIconSource TestPortableIconSource::source(const QString &theme) const
{
    // The third member is left empty, so this source has no function for locating applications;
    // applicationsAreLocatedThroughTheGivenFunction relies on that.
    return PortableIconSource({m_bases, theme, {}});
}

void TestPortableIconSource::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_bases = {path(u"home-icons"_qs), path(u"share-icons"_qs), path(u"pixmaps"_qs)};

    // Fixture has fixed 48 and 128 folders plus a scalable folder that covers 8 to 512, and it
    // inherits Parent; the comment line between groups must not stop the 128x128 group from being
    // read, or the "exact" rows would fail.
    write(u"share-icons/Fixture/index.theme"_qs,
          "[Icon Theme]\nName=Fixture\nInherits=Parent\n"
          "Directories=48x48/apps,128x128/apps,scalable/apps\n\n"
          "[48x48/apps]\nSize=48\nType=Fixed\n\n"
          "# a comment between groups\n"
          "[128x128/apps]\nSize=128\nType=Fixed\n\n"
          "[scalable/apps]\nSize=128\nType=Scalable\nMinSize=8\nMaxSize=512\n");
    // Parent's only folder is 64x64 and gives no Type, so "inherited" can come only from here or
    // from hicolor.
    write(u"share-icons/Parent/index.theme"_qs,
          "[Icon Theme]\nName=Parent\nDirectories=64x64/apps\n\n[64x64/apps]\nSize=64\n");
    // hicolor has Threshold folders at 32, 128 and 256; the "big" row needs both 32 and 256 to
    // exist so that the nearer size is chosen.
    write(u"share-icons/hicolor/index.theme"_qs,
          "[Icon Theme]\nName=Hicolor\nDirectories=32x32/apps,128x128/apps,256x256/apps\n\n"
          "[32x32/apps]\nSize=32\nType=Threshold\n\n[128x128/apps]\nSize=128\nType=Threshold\n\n"
          "[256x256/apps]\nSize=256\nType=Threshold\n");

    // Each name is placed so that one row decides between copies; for example "small" is in
    // Fixture at 48 and in hicolor at exactly 128, and the row expects Fixture's, so theme order
    // wins over an exact size.
    const QStringList pngs = {
        u"share-icons/Fixture/48x48/apps/exact.png"_qs,   u"share-icons/Fixture/128x128/apps/exact.png"_qs,
        u"share-icons/Fixture/48x48/apps/small.png"_qs,   u"share-icons/Fixture/48x48/apps/vector.png"_qs,
        u"share-icons/Parent/64x64/apps/inherited.png"_qs, u"share-icons/hicolor/128x128/apps/small.png"_qs,
        u"share-icons/hicolor/128x128/apps/inherited.png"_qs,
        u"share-icons/hicolor/128x128/apps/hicolor-only.png"_qs,
        u"share-icons/hicolor/32x32/apps/big.png"_qs,     u"share-icons/hicolor/256x256/apps/big.png"_qs,
        u"home-icons/Fixture/128x128/apps/spread.png"_qs, u"pixmaps/legacy.png"_qs,
        u"pixmaps/exact.png"_qs,                          u"elsewhere/own.png"_qs,
    };
    for (const auto &png : pngs) {
        // The stored side follows the folder name only for 48 and 32; every other file, including
        // the ones under 64x64 and 256x256, is stored at 128 px, so only the folder a file sits in
        // decides its place in the lookup.
        const int side = png.contains(u"/48x48/") ? 48 : png.contains(u"/32x32/") ? 32 : 128;
        writePng(png, QSize(side, side), colourFor(png));
    }
    // vector exists as a 48 px PNG and as an SVG in the scalable folder; a 128 request is expected
    // to pick the SVG.
    write(u"share-icons/Fixture/scalable/apps/vector.svg"_qs,
          svg(colourFor(u"share-icons/Fixture/scalable/apps/vector.svg"_qs)));
    // A theme of drawings only, as many current themes are: one scalable folder for every size.
    write(u"share-icons/Drawn/index.theme"_qs,
          "[Icon Theme]\nName=Drawn\nInherits=Fixture\nDirectories=apps\n\n"
          "[apps]\nSize=48\nType=Scalable\nMinSize=16\nMaxSize=512\n");
    // Drawn's exact.svg must shadow the exact.png files of Fixture, the theme Drawn inherits.
    write(u"share-icons/Drawn/apps/exact.svg"_qs, svg(colourFor(u"share-icons/Drawn/apps/exact.svg"_qs)));
}

void TestPortableIconSource::desktopEntryIconIsFoundInTheThemes_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("iconLine");
    QTest::addColumn<QString>("expected"); // below the temporary folder; empty: none

    const QString fixture = u"Fixture"_qs;
    QTest::newRow("the size's own folder in the theme")
        << fixture << u"Icon=exact"_qs << u"share-icons/Fixture/128x128/apps/exact.png"_qs;
    QTest::newRow("a .png suffix is dropped")
        << fixture << u"Icon=exact.png"_qs << u"share-icons/Fixture/128x128/apps/exact.png"_qs;
    QTest::newRow("a .svg suffix is dropped")
        << fixture << u"Icon=vector.svg"_qs << u"share-icons/Fixture/scalable/apps/vector.svg"_qs;
    QTest::newRow("a scalable folder covers the size")
        << fixture << u"Icon=vector"_qs << u"share-icons/Fixture/scalable/apps/vector.svg"_qs;
    QTest::newRow("the theme's nearest size before hicolor's own")
        << fixture << u"Icon=small"_qs << u"share-icons/Fixture/48x48/apps/small.png"_qs;
    QTest::newRow("an inherited theme before hicolor")
        << fixture << u"Icon=inherited"_qs << u"share-icons/Parent/64x64/apps/inherited.png"_qs;
    QTest::newRow("hicolor when no theme has it")
        << fixture << u"Icon=hicolor-only"_qs << u"share-icons/hicolor/128x128/apps/hicolor-only.png"_qs;
    // For a 128 request the distances are |128-32| = 96 and |256-128| = 128, so the 32 px file is
    // expected even though the 256 px one is larger.
    QTest::newRow("the nearer of two sizes, not the larger")
        << fixture << u"Icon=big"_qs << u"share-icons/hicolor/32x32/apps/big.png"_qs;
    QTest::newRow("theme files in another base folder")
        << fixture << u"Icon=spread"_qs << u"home-icons/Fixture/128x128/apps/spread.png"_qs;
    QTest::newRow("the pixmaps folder last") << fixture << u"Icon=legacy"_qs << u"pixmaps/legacy.png"_qs;
    // An empty theme name skips Fixture; hicolor has no "exact", so the pixmaps copy is the one
    // expected.
    QTest::newRow("no current theme: hicolor and pixmaps only")
        << QString() << u"Icon=exact"_qs << u"pixmaps/exact.png"_qs;
    // An uninstalled theme leads neither to Fixture nor to Parent, so hicolor's copy of
    // "inherited" is expected.
    QTest::newRow("a theme that is not installed")
        << u"Missing"_qs << u"Icon=inherited"_qs << u"share-icons/hicolor/128x128/apps/inherited.png"_qs;
    QTest::newRow("an absolute file") << fixture << u"Icon=%1"_qs.arg(path(u"elsewhere/own.png"_qs))
                                      << u"elsewhere/own.png"_qs;
    QTest::newRow("an absolute file that is missing")
        << fixture << u"Icon=%1"_qs.arg(path(u"elsewhere/gone.png"_qs)) << QString();
    QTest::newRow("a name no theme has") << fixture << u"Icon=nowhere"_qs << QString();
    QTest::newRow("an SVG-only theme before the bitmaps of the theme it inherits")
        << u"Drawn"_qs << u"Icon=exact"_qs << u"share-icons/Drawn/apps/exact.svg"_qs;
    QTest::newRow("an SVG-only theme, then the theme it inherits")
        << u"Drawn"_qs << u"Icon=inherited"_qs << u"share-icons/Parent/64x64/apps/inherited.png"_qs;
    QTest::newRow("a name missing from an SVG-only theme and all it inherits")
        << u"Drawn"_qs << u"Icon=nowhere"_qs << QString();
    QTest::newRow("an empty Icon") << fixture << u"Icon="_qs << QString();
    // A null iconLine still gets a newline appended, so the entry has no Icon key.
    QTest::newRow("no Icon key") << fixture << QString() << QString();
}

void TestPortableIconSource::desktopEntryIconIsFoundInTheThemes()
{
    QFETCH(QString, theme);
    QFETCH(QString, iconLine);
    QFETCH(QString, expected);
    // Spaces in the data tag become dashes, giving each row its own desktop entry file.
    const QString entry = desktopEntry(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'),
                                       iconLine + u'\n');
    const auto icons = source(theme);
    const auto file = icons.iconFile(entry, 128);
    // An empty expected column stands for no file found, which is compared as an empty string.
    QCOMPARE(file.value_or(QString()), expected.isEmpty() ? QString() : path(expected));

    // The same entry is read as an image at 128; its size and centre pixel show that the file
    // chosen above was also the one read.
    const auto image = icons.iconForPath(entry, 128);
    QCOMPARE(image.has_value(), !expected.isEmpty());
    if (image) {
        QCOMPARE(image->size(), QSize(128, 128));
        QCOMPARE(image->pixelColor(64, 64), colourFor(expected));
    }
}

void TestPortableIconSource::imagesAreReadToFitTheSize_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("suffix"); // of the file's name
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("small PNG scaled up") << u"png"_qs << u"png"_qs << QSize(32, 32) << QSize(128, 128);
    QTest::newRow("large PNG scaled down") << u"png"_qs << u"png"_qs << QSize(512, 512) << QSize(128, 128);
    // A 256x128 image fitted into a 128 box keeps its 2:1 shape and comes back as 128x64.
    QTest::newRow("wide PNG keeps its shape") << u"png"_qs << u"png"_qs << QSize(256, 128) << QSize(128, 64);
    QTest::newRow("SVG drawn at the size") << u"svg"_qs << u"svg"_qs << QSize(16, 16) << QSize(128, 128);
    // An 8x16 SVG is drawn at the size, keeping its shape: 64x128.
    QTest::newRow("tall SVG keeps its shape") << u"svg"_qs << u"svg"_qs << QSize(8, 16) << QSize(64, 128);
    QTest::newRow("ICNS") << u"icns"_qs << u"icns"_qs << QSize(256, 256) << QSize(128, 128);
    // Read as the content says when the name says otherwise or nothing.
    QTest::newRow("PNG with an upper-case suffix") << u"png"_qs << u"PNG"_qs << QSize(64, 64) << QSize(128, 128);
    QTest::newRow("PNG named .svg") << u"png"_qs << u"svg"_qs << QSize(64, 64) << QSize(128, 128);
    QTest::newRow("SVG named .png") << u"svg"_qs << u"png"_qs << QSize(16, 8) << QSize(128, 64);
    QTest::newRow("PNG without a suffix") << u"png"_qs << QString() << QSize(32, 32) << QSize(128, 128);
}

void TestPortableIconSource::imagesAreReadToFitTheSize()
{
    QFETCH(QString, format);
    QFETCH(QString, suffix);
    QFETCH(QSize, stored);
    QFETCH(QSize, expected);
    // The suffix may differ from the real format or be missing; with an empty suffix no dot is
    // added.
    const QString relative = u"images/"_qs + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')
                             + (suffix.isEmpty() ? QString() : u'.' + suffix);
    const QColor colour = colourFor(relative);
    if (format == u"svg") {
        write(relative, svg(colour, stored.width(), stored.height()));
    } else {
        QImage image(stored, QImage::Format_ARGB32);
        image.fill(colour);
        QDir().mkpath(path(u"images"_qs));
        // The format is passed explicitly so the encoder follows the format column, not the file
        // name, which lets a row store PNG bytes under a .svg name.
        QImageWriter writer(path(relative), format.toLatin1());
        QVERIFY2(writer.write(image), qPrintable(writer.errorString()));
    }
    const auto image = PortableIconSource::readImage(path(relative), 128);
    QVERIFY(image);
    QCOMPARE(image->size(), expected);
    QCOMPARE(image->pixelColor(expected.width() / 2, expected.height() / 2), colour);
    // A path with no file behind it gives no image.
    QVERIFY(!PortableIconSource::readImage(path(u"images/none.png"_qs), 128));
}

void TestPortableIconSource::appBundleIconComesFromItsInfoPlist_data()
{
    QTest::addColumn<QString>("infoPlist"); // null: no Info.plist at all
    QTest::addColumn<QString>("iconFile");  // written into Contents/Resources; empty: none
    QTest::addColumn<bool>("found");
    QTest::newRow("ICNS named without its extension")
        << u"<key>CFBundleIconFile</key><string>AppIcon</string>"_qs << u"AppIcon.icns"_qs << true;
    QTest::newRow("ICNS named with its extension")
        << u"<key>CFBundleIconFile</key><string>AppIcon.icns</string>"_qs << u"AppIcon.icns"_qs << true;
    QTest::newRow("PNG named without its extension")
        << u"<key>CFBundleIconFile</key><string>Logo</string>"_qs << u"Logo.png"_qs << true;
    QTest::newRow("the named file is missing")
        << u"<key>CFBundleIconFile</key><string>AppIcon</string>"_qs << QString() << false;
    QTest::newRow("no icon key") << u"<key>CFBundleName</key><string>Plain</string>"_qs << u"AppIcon.icns"_qs
                                 << false;
    QTest::newRow("no Info.plist") << QString() << u"AppIcon.icns"_qs << false;
}

void TestPortableIconSource::appBundleIconComesFromItsInfoPlist()
{
    QFETCH(QString, infoPlist);
    QFETCH(QString, iconFile);
    QFETCH(bool, found);
    const QString bundle = appBundle(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'), infoPlist);
    const QColor colour = colourFor(bundle);
    if (!iconFile.isEmpty()) {
        QImage image(256, 256, QImage::Format_ARGB32);
        image.fill(colour);
        // Here the encoder is chosen from the icon file's own suffix, so AppIcon.icns is written
        // as ICNS and Logo.png as PNG.
        QImageWriter writer(bundle + u"/Contents/Resources/"_qs + iconFile, QFileInfo(iconFile).suffix().toLatin1());
        QVERIFY2(writer.write(image), qPrintable(writer.errorString()));
    }
    // A 256 px icon is expected to be scaled down to 128, with the colour derived from the bundle
    // path.
    const auto image = source().iconForPath(bundle, 128);
    QCOMPARE(image.has_value(), found);
    if (image) {
        QCOMPARE(image->size(), QSize(128, 128));
        QCOMPARE(image->pixelColor(64, 64), colour);
    }
}

void TestPortableIconSource::genericIconIsDrawn()
{
    for (const int size : {128, 48}) {
        const QImage image = source().genericApplicationIcon(size);
        QCOMPARE(image.size(), QSize(size, size));
        QCOMPARE(image.pixelColor(size / 2, size / 2).alpha(), 255);
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0); // the rounded corner
    }
}

void TestPortableIconSource::applicationsAreLocatedThroughTheGivenFunction()
{
    QVERIFY(!source().locationOfApplication(u"org.example.App"_qs));
    // The function maps an application id to an optional path; the source is expected to return
    // its answer unchanged, including nullopt for unknown ids.
    PortableIconSource located({m_bases, u"Fixture"_qs, [](const QString &id) -> std::optional<QString> {
                                    if (id == u"org.example.App")
                                        return u"/apps/org.example.App.desktop"_qs;
                                    return std::nullopt;
                                }});
    QCOMPARE(located.locationOfApplication(u"org.example.App"_qs), u"/apps/org.example.App.desktop"_qs);
    QVERIFY(!located.locationOfApplication(u"org.example.Other"_qs));
}

void TestPortableIconSource::defaultBaseFolders_data()
{
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<QStringList>("expected");
    // With only HOME set, the result is the home folders followed by the fixed system folders.
    QTest::newRow("defaults below the home folder")
        << QStringList{u"HOME=/h"_qs}
        << QStringList{u"/h/.icons"_qs, u"/h/.local/share/icons"_qs, u"/usr/local/share/icons"_qs,
                       u"/usr/share/icons"_qs, u"/usr/share/pixmaps"_qs};
    // XDG_DATA_HOME replaces the home share folder and XDG_DATA_DIRS replaces both system share
    // folders; "rel" is dropped as relative, "/b/" is given as /b, and the second /a is dropped,
    // while ~/.icons comes first and the pixmaps folder comes last.
    QTest::newRow("the XDG folders, relative ones and repeats left out")
        << QStringList{u"HOME=/h"_qs, u"XDG_DATA_HOME=/d"_qs, u"XDG_DATA_DIRS=/a:rel:/b/:/a"_qs}
        << QStringList{u"/h/.icons"_qs, u"/d/icons"_qs, u"/a/icons"_qs, u"/b/icons"_qs, u"/usr/share/pixmaps"_qs};
}

void TestPortableIconSource::defaultBaseFolders()
{
    QFETCH(QStringList, variables);
    QFETCH(QStringList, expected);
    // Starting from an empty environment keeps the host's own variables out of the result.
    QProcessEnvironment env;
    for (const auto &variable : variables)
        env.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    QCOMPARE(PortableIconSource::defaultBaseFolders(env), expected);
}

QTEST_MAIN(TestPortableIconSource)
#include "tst_portableiconsource.moc"
