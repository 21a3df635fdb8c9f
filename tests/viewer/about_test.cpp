// The about box and the base window styles.
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "common/version.h"
#include "version_config.h"
#include "viewer/about_box.h"
#include "viewer/base_forms.h"
#include "viewer/widgets.h"
#include "window_fixture.h"

using namespace varno;
using namespace varno::viewer;
using varno::test::Child;

// Checks the about box's texts, font, mouse behaviour and ways of closing against the version and
// maker constants, then the size and flags of the two base windows. QTest runs the private slots
// one by one, and those that need a window build their own on the stack. The opener function
// behind TfrmNevjegy::UrlOpener() outlives a box, so the slot that replaces it keeps a copy to put
// back.
class AboutTest : public QObject {
  Q_OBJECT
 private slots:
  void showsVersionAndMakerDetails() {
    TfrmNevjegy box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(box.windowTitle(), QStringLiteral("Névjegy"));
    QCOMPARE(box.size(), QSize(396, 263));
    QCOMPARE(Child<QLabel>(box, "lVerzio")->text(), QString::fromStdString(ProgramVersionText()));
    QCOMPARE(Child<WebAddressLabel>(box, "Label51")->text(), QString::fromUtf8(VARNO_MAKER_WEB));
    QVERIFY(Child<QLineEdit>(box, "emailEdit")->isReadOnly());
    QCOMPARE(Child<QLineEdit>(box, "emailEdit")->text(), QString::fromUtf8(VARNO_MAKER_EMAIL));
    QCOMPARE(Child<QLabel>(box, "makerNameLabel")->text(), QString::fromUtf8(VARNO_MAKER_NAME));
    QVERIFY(Child<QLabel>(box, "aboutLabel")->text().contains(QString::fromUtf8(VARNO_MAKER_NAME)));
    // pointSize() gives -1 for a font sized in pixels, so this also requires a size set in points.
    QCOMPARE(box.font().pointSize(), 8);
    QVERIFY(box.font().bold());
  }

  // The Hungarian article follows the first letter of the name: "a" before the V of Varno, "az"
  // before the vowel of Első. The leading space in the searched text makes the article match as a
  // whole word.
  void aboutTextArticle() {
    QVERIFY(AboutText(QStringLiteral("Varno Kft.")).contains(QStringLiteral(" a Varno Kft. készítette")));
    QVERIFY(AboutText(QStringLiteral("Első Kft.")).contains(QStringLiteral(" az Első Kft. készítette")));
  }

  void webAddressHoverPushAndOpen() {
    QStringList opened;
    auto saved = TfrmNevjegy::UrlOpener();
    // Assigning through the returned reference makes a click add to the list, where it can be
    // counted.
    TfrmNevjegy::UrlOpener() = [&](const QString& url) { opened << url; };
    TfrmNevjegy box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    WebAddressLabel* web = Child<WebAddressLabel>(box, "Label51");
    // rgb() carries alpha in its top byte; the mask drops it, so 0xFF112233 compares as 0x112233.
    auto colour = [&] { return web->palette().color(QPalette::WindowText).rgb() & 0xFFFFFF; };
    QCOMPARE(colour(), kGreen);
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), web->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(web, &enter);
    QCOMPARE(colour(), kBlue);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(web, &leave);
    QCOMPARE(colour(), kGreen);

    // Press: 1 pixel right and up; release somewhere else: back, and the address opens.
    const QPoint home = web->pos();
    QTest::mousePress(web, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(web->pos(), home + QPoint(1, -1));
    QVERIFY(opened.isEmpty());
    // The point is relative to the label and lies beyond the 396 by 263 box, yet QTest still
    // delivers the release to the label.
    QTest::mouseRelease(web, Qt::LeftButton, {}, QPoint(400, 300));
    QCOMPARE(web->pos(), home);
    QCOMPARE(opened, QStringList{QString::fromUtf8(VARNO_MAKER_WEB)});
    // Any mouse button does it.
    QTest::mouseClick(web, Qt::RightButton, {}, QPoint(2, 2));
    QCOMPARE(opened.size(), 2);
    QCOMPARE(web->pos(), home);
    TfrmNevjegy::UrlOpener() = saved;
  }

  void escAndCloseButtonClose() {
    TfrmNevjegy box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::keyClick(&box, Qt::Key_Escape);
    QVERIFY(!box.isVisible());
    box.show();
    QVERIFY(box.isVisible());
    Child<QPushButton>(box, "btnCancel")->click();
    QVERIFY(!box.isVisible());
    // Enter presses the focused button.
    box.show();
    // Keyboard focus needs an active window, so being exposed is not enough here.
    QVERIFY(QTest::qWaitForWindowActive(&box));
    Child<QPushButton>(box, "btnCancel")->setFocus();
    QTest::keyClick(Child<QPushButton>(box, "btnCancel"), Qt::Key_Return);
    QVERIFY(!box.isVisible());
  }

  void sizeableStyle() {
    T_frm1max1 w;
    QCOMPARE(w.minimumSize(), QSize(800, 600));
    QCOMPARE(w.size(), QSize(800, 600));
    QVERIFY(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(w.StatusBar() != nullptr);
    T_frm1 f;
    QVERIFY(!(f.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(f.windowFlags() & Qt::WindowMinimizeButtonHint);
  }
};

// Supplies main() with the QApplication that widgets need.
QTEST_MAIN(AboutTest)
#include "about_test.moc"
