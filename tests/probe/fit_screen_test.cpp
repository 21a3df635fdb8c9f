// The checker's windows on a 1280 x 1024 screen at QT_SCALE_FACTOR=2 (set by
// the test's environment): each fits the available area with its frame
// allowance, the main window smaller than it asks for.
#include <QCheckBox>
#include <QScreen>
#include <QtTest>

#include "probe/checker_window.h"
#include "probe/schema_window.h"
#include "probe/source_view.h"
#include "window_test_support.h"

using namespace varno::checker;
using namespace probe_test;

class FitScreenTest : public QObject, private WindowFixture<TfrmFo> {
  Q_OBJECT

  static void ExpectInside(QWidget* window) {
    const QRect area = window->screen()->availableGeometry();
    QVERIFY2(area.contains(window->frameGeometry()),
             qPrintable(QStringLiteral("%1: %2,%3 %4x%5 outside %6x%7")
                            .arg(window->objectName())
                            .arg(window->frameGeometry().x())
                            .arg(window->frameGeometry().y())
                            .arg(window->frameGeometry().width())
                            .arg(window->frameGeometry().height())
                            .arg(area.width())
                            .arg(area.height())));
  }

 private slots:
  void init() { StartFixture(); }
  void cleanup() { EndFixture(); }

  void everyWindowFits() {
    QCOMPARE(qgetenv("QT_SCALE_FACTOR"), QByteArray("2"));
    QVERIFY(Open(*ui_));
    // 1280 x 1024 pixels are 640 x 512 at this scale: less than the window's 1091 x 606.
    QVERIFY(form_->screen()->availableGeometry().width() < 1091);
    ExpectInside(form_.get());
    QVERIFY(form_->width() <= form_->screen()->availableGeometry().width());
    // Its controls still get their room: the check boxes are not squeezed.
    for (QCheckBox* box : form_->findChildren<QCheckBox*>())
      QVERIFY2(box->height() >= box->minimumSizeHint().height(), qPrintable(box->objectName()));

    TfrmCheckWithXSD schema(*ui_, form_.get());
    schema.show();
    QVERIFY(QTest::qWaitForWindowExposed(&schema));
    ExpectInside(&schema);
    QCOMPARE(schema.size(), QSize(500, 196));

    SourceLineWindow source(form_.get());
    source.show();
    QVERIFY(QTest::qWaitForWindowExposed(&source));
    ExpectInside(&source);
  }
};

QTEST_MAIN(FitScreenTest)
#include "fit_screen_test.moc"
