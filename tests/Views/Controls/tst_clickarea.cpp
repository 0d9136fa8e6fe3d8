#include "clickarea.h"
#include "viewtest.h"

#include <QTest>

// The one click control in a window: a press released inside is one click however long it was held; what takes the
// press over (a drag, an item above) leaves no click; the right button only where it is taken; Space clicks a focused
// area, which shows its focus only when the keyboard brought it there.
class TestClickArea : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void isClick_data();
    void isClick();
    void pointer_data();
    void pointer();
    void keyboard();

private:
    int clicks(const char *name) const
    {
        return m_test->root()->property("clicks").toMap().value(QString::fromLatin1(name)).toInt();
    }
    int lastButton(const char *name) const
    {
        return m_test->root()->property("buttons").toMap().value(QString::fromLatin1(name)).toInt();
    }

    std::unique_ptr<ViewTest> m_test;
};

void TestClickArea::init()
{
    m_test = std::make_unique<ViewTest>(u"tst_clickarea"_qs);
    QVERIFY2(m_test->loadFile(TARNWICK_TEST_QML_DIR u"/ClickAreaPage.qml"_qs), qPrintable(m_test->errors()));
}

void TestClickArea::isClick_data()
{
    QTest::addColumn<int>("pressed");
    QTest::addColumn<int>("released");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<bool>("click");
    QTest::newRow("left up inside") << int(Qt::LeftButton) << int(Qt::LeftButton) << true << true;
    QTest::newRow("left up outside") << int(Qt::LeftButton) << int(Qt::LeftButton) << false << false;
    QTest::newRow("right up inside") << int(Qt::RightButton) << int(Qt::RightButton) << true << true;
    QTest::newRow("another button up") << int(Qt::LeftButton) << int(Qt::RightButton) << true << false;
    QTest::newRow("nothing pressed") << int(Qt::NoButton) << int(Qt::NoButton) << true << false;
}

void TestClickArea::isClick()
{
    QFETCH(int, pressed);
    QFETCH(int, released);
    QFETCH(bool, inside);
    QFETCH(bool, click);
    QCOMPARE(ClickArea::isClick(Qt::MouseButton(pressed), Qt::MouseButton(released), inside), click);
}

void TestClickArea::pointer_data()
{
    QTest::addColumn<QString>("area");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("heldMs");
    QTest::addColumn<QPointF>("releaseOffset");
    QTest::addColumn<QString>("clicked"); // the area that counts one click, none when empty
    QTest::addColumn<int>("withButton");
    const QPointF still;
    const int left = Qt::LeftButton;
    const int right = Qt::RightButton;
    QTest::newRow("quick click") << u"plain"_qs << left << 60 << still << u"plain"_qs << left;
    QTest::newRow("held 1.5 s") << u"plain"_qs << left << 1500 << still << u"plain"_qs << left;
    QTest::newRow("held 30 s") << u"plain"_qs << left << 30000 << still << u"plain"_qs << left;
    QTest::newRow("released beside it") << u"plain"_qs << left << 60 << QPointF(60, 0) << QString() << 0;
    QTest::newRow("right button where it is not taken") << u"plain"_qs << right << 60 << still << QString() << 0;
    QTest::newRow("left on a tile opens") << u"open"_qs << left << 1500 << still << u"open"_qs << left;
    QTest::newRow("right on a tile, its menu") << u"menu"_qs << right << 1500 << still << u"menu"_qs << right;
    QTest::newRow("a parent's drag takes it over") << u"dragged"_qs << left << 300 << QPointF(30, 0) << QString() << 0;
    QTest::newRow("an item above takes the press") << u"covered"_qs << left << 60 << still << QString() << 0;
    QTest::newRow("disabled") << u"disabled"_qs << left << 60 << still << QString() << 0;
}

void TestClickArea::pointer()
{
    QFETCH(QString, area);
    QFETCH(int, button);
    QFETCH(int, heldMs);
    QFETCH(QPointF, releaseOffset);
    QFETCH(QString, clicked);
    QFETCH(int, withButton);
    QQuickItem *item = m_test->item(area);
    QVERIFY(item);
    const QPointF at = ViewTest::centreOf(item);
    m_test->mouseMove(at);
    m_test->mousePress(at, Qt::MouseButton(button));
    // Moved in steps, as a hand does: a drag starts once past the threshold.
    for (int step = 1; step <= 5; ++step)
        m_test->mouseMove(at + releaseOffset * step / 5);
    m_test->mouseRelease(at + releaseOffset, Qt::MouseButton(button), {}, heldMs);
    QCoreApplication::processEvents();
    for (const char *name : {"plain", "open", "menu", "dragged", "covered", "disabled"}) {
        const int expected = clicked == QString::fromLatin1(name) ? 1 : 0;
        QVERIFY2(clicks(name) == expected, name);
    }
    if (!clicked.isEmpty())
        QCOMPARE(lastButton(clicked.toLatin1().constData()), withButton);
    if (area == u"dragged"_qs)
        QVERIFY(m_test->root()->property("dragged").toBool());
    QVERIFY(!item->property("pressed").toBool());
}

void TestClickArea::keyboard()
{
    QQuickItem *plain = m_test->item(u"plain"_qs);
    QQuickItem *second = m_test->item(u"second"_qs);
    // A click gives no focus that shows.
    plain->forceActiveFocus(Qt::MouseFocusReason);
    QVERIFY(plain->hasActiveFocus());
    QVERIFY(!plain->property("visualFocus").toBool());
    // Tab: the field, then the second area, which shows its focus.
    m_test->key(Qt::Key_Tab);
    QVERIFY(m_test->item(u"field"_qs)->hasActiveFocus());
    m_test->key(Qt::Key_Tab);
    QVERIFY(second->hasActiveFocus());
    QVERIFY(second->property("visualFocus").toBool());
    m_test->key(Qt::Key_Space);
    QCOMPARE(clicks("second"), 1);
    QCOMPARE(lastButton("second"), int(Qt::LeftButton));
    // A held Space repeats its press, not its click.
    QTest::keyPress(m_test->view(), Qt::Key_Space);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, u" "_qs, true);
    QGuiApplication::sendEvent(m_test->view(), &repeat);
    QVERIFY(second->property("pressed").toBool());
    QTest::keyRelease(m_test->view(), Qt::Key_Space);
    QCOMPARE(clicks("second"), 2);
    // Shift+Tab goes back; Return and other keys click nothing.
    m_test->key(Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(m_test->item(u"field"_qs)->hasActiveFocus());
    QVERIFY(!second->property("visualFocus").toBool());
    plain->forceActiveFocus(Qt::TabFocusReason);
    m_test->key(Qt::Key_Return);
    m_test->key(Qt::Key_A);
    QCOMPARE(clicks("plain"), 0);
}

QTEST_MAIN(TestClickArea)
#include "tst_clickarea.moc"
