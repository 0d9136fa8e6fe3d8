#include "overlaycover.h"
#include "viewtest.h"

#include <QSignalSpy>
#include <QTest>

// What covers a window's content: every popup of its popup layer but a tooltip, from the first popup on, also when
// the layer is made after the watch began; closing the last one uncovers it.
class TestOverlayCover : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void covers_data();
    void covers();
    void followsThePopups_data();
    void followsThePopups();
    void twoPopups();
};

void TestOverlayCover::covers_data()
{
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("toolTip");
    QTest::addColumn<bool>("covers");
    QTest::newRow("a shown popup") << true << false << true;
    QTest::newRow("a hidden popup") << false << false << false;
    QTest::newRow("a shown tooltip") << true << true << false;
}

void TestOverlayCover::covers()
{
    QFETCH(bool, visible);
    QFETCH(bool, toolTip);
    QFETCH(bool, covers);
    QCOMPARE(OverlayCover::covers(visible, toolTip), covers);
}

void TestOverlayCover::followsThePopups_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("covers");
    QTest::newRow("sheet") << u"sheet"_qs << true;
    QTest::newRow("menu") << u"menu"_qs << true;
    QTest::newRow("drop-down list") << u"list"_qs << true;
    QTest::newRow("tooltip") << u"tip"_qs << false;
}

void TestOverlayCover::followsThePopups()
{
    QFETCH(QString, kind);
    QFETCH(bool, covers);
    ViewTest test(u"tst_overlaycover"_qs);
    QVERIFY2(test.loadFile(TARNWICK_TEST_QML_DIR u"/OverlayCoverPage.qml"_qs), qPrintable(test.errors()));
    // The watch begins before the window has any popup layer.
    OverlayCover cover;
    cover.setWindow(test.view());
    QVERIFY(!cover.covered());
    QSignalSpy changes(&cover, &OverlayCover::coveredChanged);
    QMetaObject::invokeMethod(test.root(), "make", Q_ARG(QVariant, kind));
    QTRY_COMPARE(cover.covered(), covers);
    QMetaObject::invokeMethod(test.root(), "close");
    QTRY_VERIFY(!cover.covered());
    QCOMPARE(changes.count(), covers ? 2 : 0);
    // Once more, now that the layer exists.
    QMetaObject::invokeMethod(test.root(), "make", Q_ARG(QVariant, kind));
    QCOMPARE(cover.covered(), covers);
    cover.setWindow(nullptr);
    QVERIFY(!cover.covered() || covers);
}

void TestOverlayCover::twoPopups()
{
    ViewTest test(u"tst_overlaycover"_qs);
    QVERIFY2(test.loadFile(TARNWICK_TEST_QML_DIR u"/OverlayCoverPage.qml"_qs), qPrintable(test.errors()));
    OverlayCover cover;
    cover.setWindow(test.view());
    QMetaObject::invokeMethod(test.root(), "make", Q_ARG(QVariant, u"sheet"_qs));
    QTRY_VERIFY(cover.covered());
    QObject *first = test.root()->property("made").value<QObject *>();
    QMetaObject::invokeMethod(test.root(), "make", Q_ARG(QVariant, u"list"_qs));
    QVERIFY(cover.covered());
    // The list closes: the sheet still covers the content.
    QMetaObject::invokeMethod(test.root(), "close");
    QVERIFY(cover.covered());
    QMetaObject::invokeMethod(first, "close");
    QTRY_VERIFY(!cover.covered());
}

QTEST_MAIN(TestOverlayCover)
#include "tst_overlaycover.moc"
