/*
 * Runs the desktop-entry, app-bundle and portable bundle readers, and the property-list and
 * strings-table parsers, through data-driven Qt Test slots. Each `_data` slot fills a table whose
 * columns its test slot reads back with QFETCH, so the two must agree on column names and types.
 * Most tests build real files in a FixtureTree. They construct a reader from search roots, desktop
 * names and a program-existence predicate, then check whether open yields a bundle and what
 * identifier, info dictionary and localization tables it holds. The parsers are called directly on
 * byte arrays. The last tests place a named pipe and an oversized file where the readers look, and
 * check that neither is read.
 */
#include "fixturetree.h"

#include "appbundlereader.h"
#include "desktopentryreader.h"
#include "portablebundlereader.h"
#include "propertylist.h"

#include <QDateTime>
#include <QStringEncoder>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

// The two bundle readers: desktop-file ids, which entries open, masking across roots, and the .app bundle's
// property list and string tables.
class TestBundleReaders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void placement_data();
    void placement();
    void desktopEntryOpens_data();
    void desktopEntryOpens();
    void desktopEntryBundle();
    void masking_data();
    void masking();
    void xmlPropertyList_data();
    void xmlPropertyList();
    void stringsTable_data();
    void stringsTable();
    void appBundle();
    void portableReaderPicksBySuffix();
    void birthTime();
    void specialFilesAreNotRead_data();
    void specialFilesAreNotRead();
};

namespace {

// The encoder writes a byte order mark before the text, so the strings-table parser must work out
// both UTF-16 and its endianness from the bytes alone. Used by the stringsTable rows and by the
// de.lproj table in appBundle.
QByteArray utf16(const QString &text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

} // namespace

void TestBundleReaders::placement_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("rootIndex"); // -1: not placed
    QTest::addColumn<QString>("id");

    QTest::newRow("top level") << u"/r1/applications/org.gnome.Files.desktop"_qs << 0 << u"org.gnome.Files"_qs;
    QTest::newRow("sub-folder joins with a dash") << u"/r1/applications/kde4/dolphin.desktop"_qs << 0
                                                  << u"kde4-dolphin"_qs;
    QTest::newRow("two sub-folders") << u"/r1/applications/a/b/c.desktop"_qs << 0 << u"a-b-c"_qs;
    QTest::newRow("second root") << u"/r2/apps/files.desktop"_qs << 1 << u"files"_qs;
    // The path is cleaned before matching: /r2/apps/./x/../files.desktop becomes
    // /r2/apps/files.desktop, so the id is files.
    QTest::newRow("dots cleaned") << u"/r2/apps/./x/../files.desktop"_qs << 1 << u"files"_qs;
    QTest::newRow("outside every root") << u"/elsewhere/files.desktop"_qs << -1 << QString();
    // /r2/apps2 begins with the text of /r2/apps, yet it is not placed, so roots match only on
    // whole folder names.
    QTest::newRow("root prefix is not a folder boundary") << u"/r2/apps2/files.desktop"_qs << -1 << QString();
    QTest::newRow("not a desktop entry") << u"/r1/applications/files.txt"_qs << -1 << QString();
    // A name that is only the suffix would leave an empty id, and such a path is not placed.
    QTest::newRow("suffix alone") << u"/r1/applications/.desktop"_qs << -1 << QString();
}

void TestBundleReaders::placement()
{
    QFETCH(QString, path);
    QFETCH(int, rootIndex);
    QFETCH(QString, id);
    // One root ends in a slash and the other does not, so the rows cover both forms; rootIndex is
    // the position in this list.
    const QStringList roots{u"/r1/applications"_qs, u"/r2/apps/"_qs};
    const auto place = DesktopEntryReader::placement(path, roots);
    // For unplaced rows only the absence of a result is checked; the id column is empty and unused
    // there.
    if (rootIndex < 0) {
        QVERIFY(!place);
        return;
    }
    QVERIFY(place);
    QCOMPARE(place->rootIndex, rootIndex);
    QCOMPARE(place->id, id);
}

// Each row pairs entry content with whether open yields a bundle under the reader built in
// desktopEntryOpens, which is given one desktop name and a predicate that knows a few programs.
void TestBundleReaders::desktopEntryOpens_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("opens");

    // The head's Exec program, editor, counts as installed, so rows built on it differ only in the
    // keys appended. The "no type" row shows that Type is required.
    const QByteArray head = "[Desktop Entry]\nName=Editor\nExec=editor %f\n";
    QTest::newRow("application") << head + "Type=Application\n" << true;
    QTest::newRow("no display") << head + "Type=Application\nNoDisplay=true\n" << false;
    QTest::newRow("no display false") << head + "Type=Application\nNoDisplay=false\n" << true;
    // Hidden=true closes the entry just as NoDisplay=true does, while NoDisplay=false leaves it
    // open.
    QTest::newRow("hidden means deleted") << head + "Type=Application\nHidden=true\n" << false;
    QTest::newRow("a link") << head + "Type=Link\nURL=https://example.org\n" << false;
    QTest::newRow("a directory") << head + "Type=Directory\n" << false;
    QTest::newRow("no type") << head << false;
    // OnlyShowIn must list the reader's desktop name for the entry to open; NotShowIn listing that
    // name closes it.
    QTest::newRow("only shown in another desktop") << head + "Type=Application\nOnlyShowIn=KDE;\n" << false;
    QTest::newRow("only shown in this desktop") << head + "Type=Application\nOnlyShowIn=KDE;XFCE;\n" << true;
    QTest::newRow("not shown in this desktop") << head + "Type=Application\nNotShowIn=XFCE;\n" << false;
    // TryExec is checked with the same predicate, and an empty TryExec value fails.
    QTest::newRow("try-exec program missing") << head + "Type=Application\nTryExec=missing-program\n" << false;
    QTest::newRow("try-exec program present") << head + "Type=Application\nTryExec=present-program\n" << true;
    QTest::newRow("try-exec empty") << head + "Type=Application\nTryExec=\n" << false;
    // A UTF-8 byte order mark before the group header is not skipped, so this entry does not open.
    QTest::newRow("byte order mark") << "\xEF\xBB\xBF" + head + "Type=Application\n" << false;
    QTest::newRow("invalid utf-8") << head + "Type=Application\nComment=\xC3\x28\n" << false;
    // Keys under a group other than Desktop Entry do not count, so Type=Application here is
    // ignored.
    QTest::newRow("no entry group") << QByteArray("[Desktop Action x]\nType=Application\nName=X\n") << false;

    // The program of Exec, as the launcher would start it.
    const QByteArray app = "[Desktop Entry]\nType=Application\nName=Editor\n";
    // The first word of Exec, with quotes removed, is what the predicate is asked about; field
    // codes such as %F and %u are allowed after it.
    QTest::newRow("exec program installed") << app + "Exec=editor --new %F\n" << true;
    QTest::newRow("exec program missing") << app + "Exec=removed-editor %F\n" << false;
    QTest::newRow("exec absolute path installed") << app + "Exec=/opt/tool/bin/tool\n" << true;
    QTest::newRow("exec absolute path missing") << app + "Exec=/opt/gone/bin/tool %u\n" << false;
    QTest::newRow("exec quoted path installed") << app + "Exec=\"/opt/tool/bin/tool\" --x\n" << true;
    // A relative program is joined to Path: /opt/tool plus bin/tool gives /opt/tool/bin/tool,
    // which the predicate knows. /opt/gone gives a path it does not know.
    QTest::newRow("exec relative path in the working folder") << app + "Exec=bin/tool\nPath=/opt/tool\n" << true;
    QTest::newRow("exec relative path missing there") << app + "Exec=bin/tool\nPath=/opt/gone\n" << false;
    // Without a Path key, a relative program cannot be placed, and the entry does not open.
    QTest::newRow("exec relative path without a working folder") << app + "Exec=./tool\n" << false;
    QTest::newRow("exec unbalanced quote") << app + "Exec=\"editor --x\n" << false;
    // A lone percent sign or an unknown field code makes Exec unusable, which closes the entry.
    QTest::newRow("exec bare percent") << app + "Exec=editor 50%\n" << false;
    QTest::newRow("exec unknown field code") << app + "Exec=editor %x\n" << false;
    QTest::newRow("exec empty") << app + "Exec=\n" << false;
    // Once the field code is set aside, no program is left to check.
    QTest::newRow("exec only a field code") << app + "Exec=%U\n" << false;
    // When env comes first, only env is checked; its variable settings and the program after them
    // are not, so removed-editor does not close the entry. An env path the predicate does not know
    // does close it.
    QTest::newRow("env before a missing program is env's to run") << app + "Exec=env LANG=C removed-editor\n"
                                                                   << true;
    QTest::newRow("env missing itself") << app + "Exec=/no/env LANG=C editor\n" << false;
    QTest::newRow("no exec") << app << false;
    // With no Exec, DBusActivatable=true is enough to open, but an Exec that is present is still
    // checked.
    QTest::newRow("no exec, started over the bus") << app + "DBusActivatable=true\n" << true;
    QTest::newRow("bus and a missing exec program") << app + "DBusActivatable=true\nExec=removed-editor\n" << false;
}

// Files are written under a FixtureTree, and the predicate answers from a fixed list, so what is
// installed on the machine running the test has no effect.
void TestBundleReaders::desktopEntryOpens()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, opens);
    FixtureTree tree;
    const QString file = tree.write(u"apps/editor.desktop"_qs, content);
    const DesktopEntryReader reader({{tree.path(u"apps"_qs)},
                                     {u"XFCE"_qs},
                                     [](const QString &program) {
                                         return QStringList{u"present-program"_qs, u"editor"_qs, u"env"_qs,
                                                            u"/opt/tool/bin/tool"_qs}
                                             .contains(program);
                                     }});
    // Only whether a bundle comes back is compared; its contents are covered by
    // desktopEntryBundle.
    QCOMPARE(reader.open(file).has_value(), opens);
}

// The info dictionary holds only the identifier and the unlocalized Name as CFBundleName. Each
// Name[locale] becomes a table under locale.lproj, with the .UTF-8 part of fr.UTF-8 dropped so it
// lands under fr.lproj.
void TestBundleReaders::desktopEntryBundle()
{
    FixtureTree tree;
    const QString file = tree.write(u"apps/vendor/fox.desktop"_qs, "[Desktop Entry]\nType=Application\n"
                                                                   "Name=Firefox\nName[zh_CN]=火狐\n"
                                                                   "Name[de]=Feuerfuchs\nName[fr.UTF-8]=Renard\n"
                                                                   "Exec=firefox %u\nIcon=firefox\n");
    // The reader gets only the apps root, with empty desktop-name and predicate arguments.
    const DesktopEntryReader reader({{tree.path(u"apps"_qs)}, {}, {}});
    const auto bundle = reader.open(file);
    QVERIFY(bundle);
    QCOMPARE(bundle->identifier, u"vendor-fox"_qs);
    QCOMPARE(bundle->path, file);
    QCOMPARE(bundle->infoDictionary, (QVariantMap{{u"CFBundleIdentifier"_qs, u"vendor-fox"_qs},
                                                  {u"CFBundleName"_qs, u"Firefox"_qs}}));
    const QMap<QString, QVariantMap> tables{
        {u"de.lproj"_qs, {{u"CFBundleName"_qs, u"Feuerfuchs"_qs}}},
        {u"fr.lproj"_qs, {{u"CFBundleName"_qs, u"Renard"_qs}}},
        {u"zh_CN.lproj"_qs, {{u"CFBundleName"_qs, u"火狐"_qs}}},
    };
    // Both sides are QMaps, ordered by key, so the comparison covers every table and every key in
    // each.
    QCOMPARE(bundle->localizationTables, tables);

    // What the launcher and the icon code read again from the location.
    const auto entry = DesktopEntry::load(file);
    QVERIFY(entry);
    QCOMPARE(entry->exec(), std::optional<QString>(u"firefox %u"_qs));
    QCOMPARE(entry->icon(), std::optional<QString>(u"firefox"_qs));
    // With no Path key the working directory is empty, and a missing Terminal key reads as false.
    QCOMPARE(entry->workingDirectory(), std::nullopt);
    QCOMPARE(entry->terminal(), false);
}

// The entry being opened is always second/vendor-tool.desktop, id vendor-tool. Each row puts
// something in the first root, which comes earlier in the root list.
void TestBundleReaders::masking_data()
{
    QTest::addColumn<QString>("firstRootFile"); // relative to the first root; empty: none
    QTest::addColumn<QByteArray>("firstRootContent");
    QTest::addColumn<bool>("laterOpens");

    const QByteArray app = "[Desktop Entry]\nType=Application\nName=Mine\n";
    QTest::newRow("nothing in the first root") << QString() << QByteArray() << true;
    QTest::newRow("another id in the first root") << u"other.desktop"_qs << app << true;
    // An entry with the same id that is hidden, or not displayed, in the earlier root hides the
    // later one too, not only itself.
    QTest::newRow("hidden in the first root") << u"vendor-tool.desktop"_qs << app + "Hidden=true\n" << false;
    QTest::newRow("no display in the first root") << u"vendor-tool.desktop"_qs << app + "NoDisplay=true\n" << false;
    // Even bytes that cannot be read as an entry mask the later file when they carry the same id.
    QTest::newRow("broken in the first root") << u"vendor-tool.desktop"_qs << QByteArray("\xFF\xFF") << false;
    // vendor/tool.desktop gets the id vendor-tool under the dash rule, so it masks
    // second/vendor-tool.desktop.
    QTest::newRow("same id from a sub-folder") << u"vendor/tool.desktop"_qs << app << false;
    // A folder with the entry's name does not mask, and x inside it lacks the suffix, so it is no
    // entry.
    QTest::newRow("a folder named like the entry") << u"vendor-tool.desktop/x"_qs << app << true;
}

void TestBundleReaders::masking()
{
    QFETCH(QString, firstRootFile);
    QFETCH(QByteArray, firstRootContent);
    QFETCH(bool, laterOpens);
    FixtureTree tree;
    // The first root is created even in rows that put nothing in it, so both roots exist on disk.
    tree.mkdir(u"first"_qs);
    if (!firstRootFile.isEmpty())
        tree.write(u"first/"_qs + firstRootFile, firstRootContent);
    const QString later = tree.desktopEntry(u"second/vendor-tool.desktop"_qs, u"Tool"_qs);
    // The order of roots in this list decides which one masks the other.
    const DesktopEntryReader reader({{tree.path(u"first"_qs), tree.path(u"second"_qs)}, {}, {}});
    QCOMPARE(reader.open(later).has_value(), laterOpens);
}

// Expected values use qint64 for integers, double for reals, a UTC QDateTime for dates, QByteArray
// for data, QVariantList for arrays and QVariantMap for dicts. QVariant comparison needs these
// exact types to match.
void TestBundleReaders::xmlPropertyList_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QVariant>("expected");

    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC "
                            "\"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
    QVariantMap all{
        {u"CFBundleIdentifier"_qs, u"org.example.Tool"_qs},
        {u"Count"_qs, qint64(42)},
        {u"Scale"_qs, 1.5},
        {u"Yes"_qs, true},
        {u"No"_qs, false},
        {u"List"_qs, QVariantList{u"a"_qs, qint64(-1)}},
        {u"Nested"_qs, QVariantMap{{u"k"_qs, u"v & w"_qs}}},
        {u"When"_qs, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC)},
        {u"Blob"_qs, QByteArray("hi")},
    };
    // Spaces around an integer are accepted, entities such as &amp; are decoded, whitespace inside
    // base64 data is ignored and a date ending in Z is read as UTC.
    QTest::newRow("every kind of value")
        << head + "<plist version=\"1.0\"><dict>"
                  "<key>CFBundleIdentifier</key><string>org.example.Tool</string>"
                  "<key>Count</key><integer> 42 </integer>"
                  "<key>Scale</key><real>1.5</real>"
                  "<key>Yes</key><true/><key>No</key><false/>"
                  "<key>List</key><array><string>a</string><integer>-1</integer></array>"
                  "<key>Nested</key><dict><key>k</key><string>v &amp; w</string></dict>"
                  "<key>When</key><date>2024-05-06T07:08:09Z</date>"
                  "<key>Blob</key><data>\n aGk=\n</data>"
                  "</dict></plist>"
        << true << QVariant(all);
    // Rows without the XML declaration and DOCTYPE still parse, so neither is required.
    QTest::newRow("empty dict") << QByteArray("<plist><dict/></plist>") << true << QVariant(QVariantMap{});
    QTest::newRow("top-level string") << QByteArray("<plist><string>x</string></plist>") << true
                                      << QVariant(u"x"_qs);
    // Inside a dict, keys and values must alternate: a value with no key before it, or a key with
    // no value after it, fails.
    QTest::newRow("value without a key") << QByteArray("<plist><dict><string>x</string></dict></plist>") << false
                                         << QVariant();
    QTest::newRow("key without a value") << QByteArray("<plist><dict><key>k</key></dict></plist>") << false
                                         << QVariant();
    QTest::newRow("bad integer") << QByteArray("<plist><integer>4x</integer></plist>") << false << QVariant();
    QTest::newRow("unknown element") << QByteArray("<plist><set/></plist>") << false << QVariant();
    QTest::newRow("not a property list") << QByteArray("<html><dict/></html>") << false << QVariant();
    QTest::newRow("unclosed") << QByteArray("<plist><dict><key>k</key><string>v") << false << QVariant();
    // A plist holds exactly one top-level value.
    QTest::newRow("two top values") << QByteArray("<plist><dict/><dict/></plist>") << false << QVariant();
    // Only the XML form is read; the binary form is rejected.
    QTest::newRow("binary property list") << QByteArray("bplist00\xd1\x01\x02", 11) << false << QVariant();
    // Opens 200 nested arrays under one plist element.
    QByteArray deep = "<plist>";
    for (int i = 0; i < 200; ++i)
        deep += "<array>";
    QTest::newRow("nested too deep") << deep << false << QVariant();
}

void TestBundleReaders::xmlPropertyList()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, readable);
    QFETCH(QVariant, expected);
    const auto value = PropertyList::parseXml(xml);
    // Failing rows carry an invalid QVariant that is never compared, since the value is checked
    // only when parsing succeeds.
    QCOMPARE(value.has_value(), readable);
    if (value)
        QCOMPARE(*value, expected);
}

// Entries have the form "key" = "value"; and may be mixed with C and C++ style comments. The rows
// below add byte order marks, other encodings, escapes and malformed input.
void TestBundleReaders::stringsTable_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QVariantMap>("expected");

    const QString text = u"/* Localized versions of Info.plist keys */\n\n"
                         "\"CFBundleName\" = \"计算器\";\n"
                         "// the name under the icon\n"
                         "\"CFBundleDisplayName\" = \"计算器 Pro\";\n"_qs;
    // Every encoding row must decode to this same map, including the CJK characters and the space
    // before Pro.
    const QVariantMap names{{u"CFBundleName"_qs, u"计算器"_qs}, {u"CFBundleDisplayName"_qs, u"计算器 Pro"_qs}};
    QTest::newRow("utf-8 with comments") << text.toUtf8() << true << names;
    QTest::newRow("utf-8 with byte order mark") << "\xEF\xBB\xBF" + text.toUtf8() << true << names;
    // The helper writes a byte order mark, and both byte orders give the same map.
    QTest::newRow("utf-16 little endian") << utf16(text, QStringConverter::Utf16LE) << true << names;
    QTest::newRow("utf-16 big endian") << utf16(text, QStringConverter::Utf16BE) << true << names;
    QTest::newRow("escapes") << QByteArray(R"("a" = "say \"hi\"\n\\ \U4E2D\101";)") << true
                             << QVariantMap{{u"a"_qs, u"say \"hi\"\n\\ 中A"_qs}};
    // Unquoted words work as keys and values, and a key standing alone with its semicolon maps to
    // itself.
    QTest::newRow("bare words and a lone key") << QByteArray("CFBundleName = Calc;\n\"Same\";") << true
                                               << QVariantMap{{u"CFBundleName"_qs, u"Calc"_qs},
                                                              {u"Same"_qs, u"Same"_qs}};
    // Empty and comment-only input give an empty map, which differs from the nullopt returned for
    // the failing rows below.
    QTest::newRow("empty file") << QByteArray() << true << QVariantMap{};
    QTest::newRow("comments only") << QByteArray("/* nothing */ // here") << true << QVariantMap{};
    QTest::newRow("missing semicolon") << QByteArray("\"a\" = \"b\"") << false << QVariantMap{};
    QTest::newRow("missing value") << QByteArray("\"a\" = ;") << false << QVariantMap{};
    QTest::newRow("unterminated string") << QByteArray("\"a\" = \"b;") << false << QVariantMap{};
    QTest::newRow("unterminated comment") << QByteArray("\"a\" = \"b\"; /* oops") << false << QVariantMap{};
    QTest::newRow("invalid utf-8") << QByteArray("\"a\" = \"\xFF\";") << false << QVariantMap{};
    // A table written as an XML property list dict is read as that dict.
    QTest::newRow("written as a property list")
        << QByteArray("<?xml version=\"1.0\"?><plist><dict><key>CFBundleName</key><string>Calc</string></dict>"
                      "</plist>")
        << true << QVariantMap{{u"CFBundleName"_qs, u"Calc"_qs}};
}

void TestBundleReaders::stringsTable()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, readable);
    QFETCH(QVariantMap, expected);
    const auto table = PropertyList::parseStrings(bytes);
    QCOMPARE(table.has_value(), readable);
    if (table)
        QCOMPARE(*table, expected);
}

// Tables are kept by folder name only for folders ending in lowercase .lproj whose table parses.
// The broken.lproj table fails to parse and is dropped, fr.LPROJ differs in case and is absent,
// and .lproj, with nothing before the suffix, is kept.
void TestBundleReaders::appBundle()
{
    FixtureTree tree;
    const QString app = tree.appBundle(
        u"Applications/Calculator.app"_qs,
        {{u"CFBundleIdentifier"_qs, u"com.example.calculator"_qs}, {u"CFBundleName"_qs, u"Calculator"_qs}},
        {{u"zh_CN.lproj"_qs, QString(u"\"CFBundleDisplayName\" = \"计算器\";"_qs).toUtf8()},
         {u"de.lproj"_qs, utf16(u"\"CFBundleName\" = \"Rechner\";"_qs, QStringConverter::Utf16LE)},
         {u"broken.lproj"_qs, QByteArray("\"CFBundleName\" = ")},
         {u".lproj"_qs, QByteArray("\"CFBundleName\" = \"Dot\";")},
         {u"fr.LPROJ"_qs, QByteArray("\"CFBundleName\" = \"Calculatrice\";")}});
    // An .lproj folder with no table file in it adds nothing, and a stray file beside the folders
    // is ignored.
    tree.mkdir(u"Applications/Calculator.app/Contents/Resources/Base.lproj"_qs);
    tree.write(u"Applications/Calculator.app/Contents/Resources/notes.txt"_qs, "x");

    const auto bundle = AppBundleReader().open(app);
    QVERIFY(bundle);
    QCOMPARE(bundle->identifier, u"com.example.calculator"_qs);
    QCOMPARE(bundle->infoDictionary.value(u"CFBundleName"_qs), QVariant(u"Calculator"_qs));
    const QMap<QString, QVariantMap> tables{
        {u".lproj"_qs, {{u"CFBundleName"_qs, u"Dot"_qs}}},
        {u"de.lproj"_qs, {{u"CFBundleName"_qs, u"Rechner"_qs}}},
        {u"zh_CN.lproj"_qs, {{u"CFBundleDisplayName"_qs, u"计算器"_qs}}},
    };
    QCOMPARE(bundle->localizationTables, tables);

    // A folder without a readable Info.plist still opens, with no identifier; a file does not open.
    tree.mkdir(u"Applications/Empty.app"_qs);
    const auto empty = AppBundleReader().open(tree.path(u"Applications/Empty.app"_qs));
    QVERIFY(empty);
    QCOMPARE(empty->identifier, QString());
    // A regular file named like a bundle, and a path that does not exist, both give nullopt.
    tree.write(u"Applications/Flat.app"_qs, "not a folder");
    QVERIFY(!AppBundleReader().open(tree.path(u"Applications/Flat.app"_qs)));
    QVERIFY(!AppBundleReader().open(tree.path(u"Applications/Missing.app"_qs)));

    // An identifier that is not a string is no identifier.
    tree.write(u"Applications/Odd.app/Contents/Info.plist"_qs,
               "<plist><dict><key>CFBundleIdentifier</key><integer>7</integer></dict></plist>");
    QCOMPARE(AppBundleReader().open(tree.path(u"Applications/Odd.app"_qs))->identifier, QString());
}

// The reader picks by suffix. The .desktop path gets its id from the roots, giving tool, and the
// .app path gets its id from Info.plist.
void TestBundleReaders::portableReaderPicksBySuffix()
{
    FixtureTree tree;
    const QString entry = tree.desktopEntry(u"apps/tool.desktop"_qs, u"Tool"_qs);
    const QString app = tree.appBundle(u"apps/Tool.app"_qs, {{u"CFBundleIdentifier"_qs, u"com.example.tool"_qs}});
    const PortableBundleReader reader({{tree.path(u"apps"_qs)}, {}, {}});
    QCOMPARE(reader.open(entry)->identifier, u"tool"_qs);
    QCOMPARE(reader.open(app)->identifier, u"com.example.tool"_qs);
}

// fileBirthTime returns nullopt where the file system keeps no birth time and for a missing file.
// The check against the time a minute before leaves room for clock skew.
void TestBundleReaders::birthTime()
{
    FixtureTree tree;
    const QString file = tree.write(u"fresh.desktop"_qs, "x");
    const Instant before = Instants::fromDateTime(QDateTime::currentDateTimeUtc()) - 60s;
    // Some file systems keep no birth time; where one is kept it is this file's.
    if (const auto born = BundleReader::fileBirthTime(file)) {
        QVERIFY(*born > before);
        // To the millisecond, the time the file's information gives.
        QCOMPARE(*born, Instants::fromDateTime(QFileInfo(file).birthTime()));
    }
    QVERIFY(!BundleReader::fileBirthTime(tree.path(u"missing.desktop"_qs)));
}

// Each row gives the file to create, what to put there, and the path handed to open. For app rows
// that path is the bundle folder, while the special file lies inside it.
void TestBundleReaders::specialFilesAreNotRead_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind"); // "pipe": a named pipe no writer ever opens; "huge": a valid start, then more
    QTest::addColumn<QString>("opened");
    QTest::newRow("a desktop entry that is a pipe") << u"apps/pipe.desktop"_qs << u"pipe"_qs
                                                    << u"apps/pipe.desktop"_qs;
    QTest::newRow("an Info.plist that is a pipe") << u"apps/Pipe.app/Contents/Info.plist"_qs << u"pipe"_qs
                                                  << u"apps/Pipe.app"_qs;
    QTest::newRow("a strings table that is a pipe")
        << u"apps/Pipe.app/Contents/Resources/en.lproj/InfoPlist.strings"_qs << u"pipe"_qs << u"apps/Pipe.app"_qs;
    // The huge files begin validly and then carry filler inside a comment, so only a bound on
    // their size can turn them away.
    QTest::newRow("a desktop entry past the bound") << u"apps/huge.desktop"_qs << u"huge"_qs
                                                    << u"apps/huge.desktop"_qs;
    QTest::newRow("an Info.plist past the bound") << u"apps/Huge.app/Contents/Info.plist"_qs << u"huge"_qs
                                                  << u"apps/Huge.app"_qs;
}

void TestBundleReaders::specialFilesAreNotRead()
{
    // Reading a pipe would wait for a writer for good and stall the rebuild that asked; a file of hundreds of
    // megabytes would be kept in memory for as long as the program runs.
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QFETCH(QString, opened);
    FixtureTree tree;
    // The file's folder is made relative by slicing off the tree root and its separator. For
    // example, a root of /t and a folder of /t/apps/Pipe.app/Contents give apps/Pipe.app/Contents.
    tree.mkdir(QFileInfo(tree.path(file)).path().sliced(tree.path().size() + 1));
    if (kind == u"pipe") {
        // The pipe gets owner-only read and write permissions, and nothing ever writes to it, so a
        // reader that opened and read it would block this test.
        QCOMPARE(::mkfifo(QFile::encodeName(tree.path(file)).constData(), 0600), 0);
    } else {
        // In a desktop entry the filler follows # on a comment line; in a plist it sits inside an
        // XML comment after the closing tag. The tail closes either one, so the content stays well
        // formed and only its size is unusual.
        const QByteArray head = file.endsWith(u".desktop")
            ? QByteArray("[Desktop Entry]\nType=Application\nName=Huge\nExec=true\n# ")
            : QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
                         "<string>org.huge</string></dict></plist><!-- ");
        QFile out(tree.path(file));
        QVERIFY(out.open(QIODevice::WriteOnly));
        const QByteArray tail = file.endsWith(u".desktop") ? QByteArray("\n") : QByteArray(" -->\n");
        // Adds 8 * 1024 * 1024 = 8388608 bytes of filler between the head and the tail.
        QVERIFY(out.write(head + QByteArray(8 * 1024 * 1024, 'x') + tail) > 0);
    }
    const PortableBundleReader reader({{tree.path(u"apps"_qs)}, {}, {}});
    const auto bundle = reader.open(tree.path(opened));
    // A desktop entry gives no bundle, and DesktopEntry::load also refuses the file. An app bundle
    // still opens, but with an empty dictionary and no tables, so the org.huge identifier is not
    // read.
    if (opened.endsWith(u".desktop")) {
        QVERIFY(!bundle);
        QVERIFY(!DesktopEntry::load(tree.path(file)));
    } else {
        QVERIFY(bundle);
        QVERIFY(bundle->infoDictionary.isEmpty());
        QVERIFY(bundle->localizationTables.isEmpty());
    }
}

// Generates a main function that runs without a GUI. The moc include supplies the meta-object code
// for the Q_OBJECT class declared in this file, which QTest needs to find the slots.
QTEST_GUILESS_MAIN(TestBundleReaders)
#include "tst_bundlereaders.moc"
