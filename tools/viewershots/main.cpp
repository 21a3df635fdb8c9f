// varnoview-shots DOCUMENT OUTDIR: drives the real varnoview windows through one
// document and saves a picture of every page, the wait window, the record
// browser, the about box and every message box on the way. Run it under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/release/varnoview-shots samples/minta_1011.xml docs/screenshots
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <cstdio>

#include "common/qt/qt_ui.h"
#include "common/qt/wait_window.h"
#include "viewer/application.h"
#include "viewer/main_window.h"
#include "viewer/record_browser.h"
#include "shots/shots.h"

using namespace varno::viewer;
using varno::shots::Save;

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QApplication app(argc, argv);
  QString doc;
  if (!varno::shots::ReadArguments(argc, argv, "varnoview-shots", doc)) return 2;

  ViewerApplication viewer(app);
  TXML_frmLoading& w = viewer.CreateMainWindow();
  w.show();

  // Message boxes are pictured and answered with their default button.
  QTimer boxes;
  varno::shots::AnswerMessageBoxes(boxes, QStringLiteral("message_"));

  bool waitSaved = false;
  QTimer wait;
  QObject::connect(&wait, &QTimer::timeout, [&] {
    auto* ui = viewer.UserInterface();
    if (!waitSaved && ui && ui->WaitWindow() && ui->WaitWindow()->isVisible()) {
      waitSaved = true;
      Save(ui->WaitWindow(), QStringLiteral("wait_window"));
    }
  });
  wait.start(0);

  // Heartbeat: every 100 ms, note what the wait window shows and ask the main
  // window to repaint; the log shows how often events got through during the
  // long steps, and the paint counter how often the main window was repainted.
  QElapsedTimer clock;
  clock.start();
  int paints = 0;
  struct PaintCounter : QObject {
    int* n;
    explicit PaintCounter(int* counter) : n(counter) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++*n;
      return false;
    }
  } counter(&paints);
  w.installEventFilter(&counter);
  QTimer heartbeat;
  QString lastLine;
  QObject::connect(&heartbeat, &QTimer::timeout, [&] {
    auto* ui = viewer.UserInterface();
    if (ui && ui->WaitWindow() && ui->WaitWindow()->isVisible()) {
      const QString line = QStringLiteral("%1 s  [%2]  %3  (main window paints: %4)")
                               .arg(clock.elapsed() / 1000.0, 0, 'f', 1)
                               .arg(ui->WaitWindow()->windowTitle(), ui->WaitWindow()->lUzenet->text())
                               .arg(paints);
      if (line != lastLine) std::printf("%s\n", qPrintable(line));
      lastLine = line;
    }
    w.update();
  });
  heartbeat.start(100);

  QTimer::singleShot(300, [&] {
    Save(&w, QStringLiteral("page0_empty"));
    w.eFilePath1->setText(doc);
    w.btnOk->click();  // verify: page 1
    w.btnVissza->click();
    Save(&w, QStringLiteral("page0_verified"));
    w.btnOk->click();
    Save(&w, QStringLiteral("page1_company"));
    clock.restart();
    w.btnOk->click();  // load and join
    std::printf("load and join: %.1f s\n", clock.elapsed() / 1000.0);
    if (w.CurrentPage() == TXML_frmLoading::kExportalas) {
      Save(&w, QStringLiteral("page3_export"));
      w.btnVissza->click();
    }
    Save(&w, QStringLiteral("page2_counts"));
    w.onBrowserShown = [](TXML_frmMemTableRecords& b) {
      Save(&b, QStringLiteral("browser_items"));
      b.btnCancel->click();
    };
    w.btnReszletekFkTet->click();
    w.onBrowserShown = {};
    if (w.Stage == 3) {
      w.btnOk->click();  // page 2 -> page 3 without joining again
      w.onBrowserShown = [](TXML_frmMemTableRecords& b) {
        Save(&b, QStringLiteral("browser_flat_items"));
        b.btnCancel->click();
      };
      w.btnFokonyviTetelek->click();
      w.onBrowserShown = {};
      // Export next to the screenshots, without opening the workbook.
      w.eFilePath2->setText(varno::shots::OutputFolder() + QStringLiteral("/export_probe.xlsx"));
      w.chkOpenXLS->setChecked(false);
      clock.restart();
      w.btnOk->click();
      std::printf("export: %.1f s\n", clock.elapsed() / 1000.0);
      QFile::remove(varno::shots::OutputFolder() + QStringLiteral("/export_probe.xlsx"));
    }
    w.onAboutShown = [](QDialog& box) {
      Save(&box, QStringLiteral("about"));
      box.close();
    };
    w.btnNevjegy->click();
    w.Stage = 0;
    w.close();
  });
  return app.exec();
}
