/*
 * Checks that X11ComposeWarmUp::warmUp sends a window exactly one key press and one key release,
 * and that neither carries text or a real key code. A RecordingWindow logs every key event it
 * receives, and the data rows decide whether warmUp runs before the window is shown or after it is
 * active. On platforms other than xcb it only confirms that no key arrives within 100 ms, then
 * skips.
 */
#include "linux/x11composewarmup.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWindow>

// The warm-up's key reaches the window once, at its first activation (at once for a window active already), and
// carries nothing a field would act on. Runs on a virtual X server; elsewhere it checks only that nothing is sent.
class TestX11ComposeWarmUp : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void oneKeyWithNothingInItAtTheFirstActivation_data();
    void oneKeyWithNothingInItAtTheFirstActivation();
};

namespace {

// Stores the type, key code and text of each press and release in the order they arrive, so the
// test can count and inspect them afterwards.
class RecordingWindow : public QWindow
{
public:
    struct Key
    {
        QEvent::Type type;
        int key;
        QString text;
    };
    QList<Key> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys.append({event->type(), event->key(), event->text()}); }
    void keyReleaseEvent(QKeyEvent *event) override { keys.append({event->type(), event->key(), event->text()}); }
};

} // namespace

void TestX11ComposeWarmUp::oneKeyWithNothingInItAtTheFirstActivation_data()
{
    QTest::addColumn<bool>("activeFirst");
    QTest::newRow("set up before the window shows") << false;
    QTest::newRow("set up once the window is active") << true;
}

void TestX11ComposeWarmUp::oneKeyWithNothingInItAtTheFirstActivation()
{
    QFETCH(bool, activeFirst);
    RecordingWindow window;
    window.resize(200, 100);
    if (!activeFirst)
        X11ComposeWarmUp::warmUp(window);
    window.show();
    window.requestActivate();
    if (QGuiApplication::platformName() != u"xcb"_qs) {
        if (activeFirst)
            X11ComposeWarmUp::warmUp(window);
        QTest::qWait(100);
        QVERIFY(window.keys.isEmpty());
        QSKIP("needs an X server");
    }
    QVERIFY(QTest::qWaitForWindowActive(&window));
    if (activeFirst) {
        // An empty list at this point shows that the two keys checked below come from warmUp and
        // not from the activation alone.
        QVERIFY(window.keys.isEmpty());
        X11ComposeWarmUp::warmUp(window);
    }
    QTRY_COMPARE(window.keys.size(), 2);
    QCOMPARE(window.keys.at(0).type, QEvent::KeyPress);
    QCOMPARE(window.keys.at(1).type, QEvent::KeyRelease);
    for (const auto &key : std::as_const(window.keys)) {
        QVERIFY(key.text.isEmpty());
        QVERIFY2(key.key == 0 || key.key == Qt::Key_unknown, qPrintable(QString::number(key.key, 16)));
    }

    // Active again later: nothing more.
    RecordingWindow other;
    other.resize(100, 100);
    other.show();
    other.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // Activating the first window again after another window took the focus must add nothing, so
    // the count stays at 2 after a further 100 ms wait.
    window.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::qWait(100);
    QCOMPARE(window.keys.size(), 2);
}

QTEST_MAIN(TestX11ComposeWarmUp)
#include "tst_x11composewarmup.moc"
