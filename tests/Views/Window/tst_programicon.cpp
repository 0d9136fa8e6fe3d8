#include "jsonfilepreferences.h"
#include "linux/x11ownwindowicons.h"
#include "mainwindowsizer.h"
#include "tarnwickapp.h"
#include "viewtest.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

// The program's own icon, from its resources (so a build run from its folder has it too), on its windows: on X11 as
// the _NET_WM_ICON that task lists and window switchers draw, at the sizes they pick from.
class TestProgramIcon : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void iconAtEverySize_data();
    void iconAtEverySize();
    void onTheWindows();
    void forWindowsQtDidNotMake();
};

namespace {

// The icon's look: a rounded plate of the brand's blue-violet with a white shield in the middle.
void verifyLooksLikeTheProgram(const QImage &image, const QString &what)
{
    const int side = image.width();
    const QColor middle = image.pixelColor(side / 2, side / 2);
    QVERIFY2(middle.red() > 240 && middle.green() > 240 && middle.blue() > 240, qPrintable(what + u": no shield"_qs));
    const QColor plate = image.pixelColor(side / 2, side / 16 + 1);
    QVERIFY2(plate.alpha() == 255 && plate.blue() > plate.green() + 80 && plate.blue() > plate.red() + 60,
             qPrintable(what + u": plate "_qs + plate.name(QColor::HexArgb)));
    QVERIFY2(image.pixelColor(0, 0).alpha() == 0, qPrintable(what + u": a square corner"_qs));
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// The images in _NET_WM_ICON's items: width, height, then that many ARGB words, again and again.
QList<QImage> iconImages(const quint32 *words, int count)
{
    QList<QImage> images;
    for (int i = 0; i + 2 <= count;) {
        const int w = int(words[i]);
        const int h = int(words[i + 1]);
        i += 2;
        if (w <= 0 || h <= 0 || i + w * h > count)
            break;
        QImage image(w, h, QImage::Format_ARGB32);
        for (int p = 0; p < w * h; ++p)
            image.setPixel(p % w, p / w, words[i + p]);
        images.append(image);
        i += w * h;
    }
    return images;
}

QList<QImage> netWmIcons(xcb_connection_t *c, xcb_window_t window)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom(c, "_NET_WM_ICON"), XCB_ATOM_CARDINAL, 0, 1 << 22), nullptr);
    QList<QImage> images;
    if (reply && reply->format == 32)
        images = iconImages(static_cast<const quint32 *>(xcb_get_property_value(reply)),
                            xcb_get_property_value_length(reply) / 4);
    std::free(reply);
    return images;
}

} // namespace

void TestProgramIcon::iconAtEverySize_data()
{
    QTest::addColumn<int>("side");
    for (int side : {16, 22, 32, 48, 64, 128})
        QTest::addRow("%d px", side) << side;
}

void TestProgramIcon::iconAtEverySize()
{
    QFETCH(int, side);
    const QIcon icon = TarnwickApp::programIcon();
    QVERIFY(!icon.isNull());
    const QImage image = icon.pixmap(QSize(side, side), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(side, side));
    verifyLooksLikeTheProgram(image, u"%1 px"_qs.arg(side));
}

void TestProgramIcon::onTheWindows()
{
    ViewTest shots(u"tst_programicon"_qs);
    QTemporaryDir dir;
    JsonFilePreferences preferences(dir.filePath(u"prefs.json"_qs));
    // As the program starts: the launcher window is shown first, the icon comes right after, and every window made
    // later (the toast, a dialog, the error window) has it from the start.
    const std::unique_ptr<QQuickWindow> launcher = TarnwickApp::makeWindow(MainWindowSizer::firstWindowSize(preferences));
    launcher->show();
    QGuiApplication::setWindowIcon(TarnwickApp::programIcon());
    QQuickWindow other;
    other.show();
    for (QWindow *window : {static_cast<QWindow *>(launcher.get()), static_cast<QWindow *>(&other)}) {
        QVERIFY(QTest::qWaitForWindowExposed(window));
        verifyLooksLikeTheProgram(window->icon().pixmap(QSize(32, 32), 1.0).toImage().convertToFormat(QImage::Format_ARGB32),
                                  u"the window's icon"_qs);
    }
    if (QGuiApplication::platformName() != u"xcb"_qs)
        return;
    xcb_connection_t *c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    for (QWindow *window : {static_cast<QWindow *>(launcher.get()), static_cast<QWindow *>(&other)}) {
        QList<QImage> images;
        QTRY_VERIFY((images = netWmIcons(c, xcb_window_t(window->winId()))).size() > 0);
        QList<int> sides;
        for (const QImage &image : images) {
            QCOMPARE(image.width(), image.height());
            sides.append(image.width());
            verifyLooksLikeTheProgram(image, u"_NET_WM_ICON %1 px"_qs.arg(image.width()));
        }
        // Task lists draw 16 to 48 pixels; window switchers up to 128.
        for (int side : {16, 32, 64, 128})
            QVERIFY2(sides.contains(side), qPrintable(u"no %1 px icon among %2"_qs.arg(side).arg(sides.size())));
        if (window == launcher.get())
            images.constLast().save(shots.screenshotDir() + u"/net-wm-icon-largest.png"_qs);
    }
}

// What the program puts on the windows of its process that Qt does not make (the GTK file dialog): the program's
// icon at the sizes task lists and switchers pick from, on X11 the very images Qt gives its own windows.
void TestProgramIcon::forWindowsQtDidNotMake()
{
    const QList<quint32> words = X11OwnWindowIcons::iconWords(TarnwickApp::programIcon());
    const QList<QImage> images = iconImages(words.constData(), int(words.size()));
    QList<int> sides;
    for (const QImage &image : images) {
        QCOMPARE(image.width(), image.height());
        sides.append(image.width());
        verifyLooksLikeTheProgram(image, u"%1 px"_qs.arg(image.width()));
    }
    for (int side : {16, 32, 64, 128})
        QVERIFY2(sides.contains(side), qPrintable(u"no %1 px icon among %2"_qs.arg(side).arg(sides.size())));
    if (QGuiApplication::platformName() != u"xcb"_qs)
        return;
    QGuiApplication::setWindowIcon(TarnwickApp::programIcon());
    QQuickWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    xcb_connection_t *c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    QList<QImage> qts;
    QTRY_VERIFY(!(qts = netWmIcons(c, xcb_window_t(window.winId()))).isEmpty());
    QCOMPARE(images, qts);
}

QTEST_MAIN(TestProgramIcon)
#include "tst_programicon.moc"
