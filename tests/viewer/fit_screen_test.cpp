// The viewer's windows on a 1280 x 1024 screen at QT_SCALE_FACTOR=2 (set by the
// test's environment): 640 x 512 logical pixels, less than the record browser
// and the analysis window ask for. Each window, its frame allowance included,
// stays inside the available area.
#include <QScreen>
#include <QtTest>

#include "common/memtable.h"
#include "testsupport/recording_ui.h"
#include "item_export_fixture.h"
#include "viewer/base_forms.h"
#include "viewer/record_browser.h"
#include "window_fixture.h"

using namespace varno;
using namespace varno::viewer;

class FitScreenTest : public QObject {
  Q_OBJECT

  static void ExpectInside(QWidget* window) {
    const QRect area = window->screen()->availableGeometry();
    // Before the window manager reports a frame, the title bar's allowance counts.
    QRect outer = window->frameGeometry();
    if (outer.size() == window->size()) outer.adjust(0, -20, 0, 0);
    QVERIFY2(area.contains(outer), qPrintable(QStringLiteral("%1: %2,%3 %4x%5 outside %6x%7")
                                                  .arg(window->metaObject()->className())
                                                  .arg(outer.x())
                                                  .arg(outer.y())
                                                  .arg(outer.width())
                                                  .arg(outer.height())
                                                  .arg(area.width())
                                                  .arg(area.height())));
  }

 private slots:
  void everyWindowFits() {
    QCOMPARE(qgetenv("QT_SCALE_FACTOR"), QByteArray("2"));
    FakeItemExport exporter;
    test::MainWindowFixture main(exporter);
    QVERIFY(QTest::qWaitForWindowExposed(&main.w));
    ExpectInside(&main.w);

    // The record browser asks for 640 x 480, the analysis window's style for 800 x 600.
    RecordingUserInterface ui;
    Feedback feedback(ui);
    MemTable table("MemTable");
    table.AddField(FieldDef{"AZON", FieldType::String, 10});
    TXML_frmMemTableRecords browser(feedback);
    browser.SetTable(&table);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    ExpectInside(&browser);
    QVERIFY(browser.width() < 640);

    T_frm1max1 sizeable;
    sizeable.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sizeable));
    ExpectInside(&sizeable);
    QVERIFY(sizeable.width() < 800 && sizeable.height() < 600);
  }
};

QTEST_MAIN(FitScreenTest)
#include "fit_screen_test.moc"
