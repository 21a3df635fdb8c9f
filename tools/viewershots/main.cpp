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
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "qt/job_runner.h"
#include "qt/qt_ui.h"
#include "qt/wait_window.h"
#include "shots/shots.h"
#include "viewer/application.h"
#include "viewer/main_window.h"
#include "viewer/record_browser.h"

using namespace varno::viewer;
using varno::shots::Child;
using varno::shots::Save;

namespace {
// Pictures the wait window of the long steps (the worker's) once, with its bar
// moving.
void SaveWaitWindowOnce(QTimer& timer, TXML_frmLoading& w) {
  QObject::connect(&timer, &QTimer::timeout, [&w, saved = false]() mutable {
    varno::T_frmWaitWin* window = w.Jobs().WaitWindow();
    if (saved || !window || !window->isVisible()) return;
    auto* bar = Child<QProgressBar>(*window, "ProgressBar1");
    // The step may end (and take its wait window along) while the picture waits
    // for the events before it: then the next one is pictured.
    if (bar->isVisible() && bar->value() > 0) saved = Save(window, QStringLiteral("wait_window"));
  });
  timer.start(20);
}

// Counts the paint events of a window.
struct PaintCounter : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Heartbeat: every 100 ms, note what the wait window shows and ask the main
// window to repaint; the log shows how often events got through during the
// long steps, and the paint counter how often the main window was repainted.
void StartHeartbeat(QTimer& heartbeat, TXML_frmLoading& w, QElapsedTimer& clock, PaintCounter& counter) {
  w.installEventFilter(&counter);
  QObject::connect(&heartbeat, &QTimer::timeout, [&w, &clock, &counter, lastLine = QString()]() mutable {
    varno::T_frmWaitWin* window = w.Jobs().WaitWindow();
    if (window && window->isVisible()) {
      const QString line = QStringLiteral("%1 s  [%2]  %3  (main window paints: %4)")
                               .arg(clock.elapsed() / 1000.0, 0, 'f', 1)
                               .arg(window->windowTitle(), Child<QLabel>(*window, "lUzenet")->text())
                               .arg(counter.paints);
      if (line != lastLine) std::printf("%s\n", qPrintable(line));
      lastLine = line;
    }
    w.update();
  });
  heartbeat.start(100);
}

// Drives the window through the document's pages and saves each picture;
// `step` presses the forward button and waits for its work.
void TakeShots(TXML_frmLoading& w, const QString& doc, QElapsedTimer& clock,
               const std::function<void(const char*)>& step) {
  Save(&w, QStringLiteral("page0_empty"));
  Child<QLineEdit>(w, "eFilePath1")->setText(doc);
  step("verify");  // page 1
  Child<QPushButton>(w, "btnVissza")->click();
  Save(&w, QStringLiteral("page0_verified"));
  // The recent documents: the browse button's right click.
  auto* browse = Child<QPushButton>(w, "btnPathBrowse1");
  emit browse->customContextMenuRequested(browse->rect().center());
  auto* recent = Child<QMenu>(w, "recentDocumentsMenu");
  varno::shots::SaveWithPopup(&w, recent, QStringLiteral("page0_recent_documents"));
  recent->hide();
  step("to page 1");
  Save(&w, QStringLiteral("page1_company"));
  clock.restart();
  step("load and join");
  if (w.CurrentPage() == TXML_frmLoading::kExportPage) {
    Save(&w, QStringLiteral("page3_export"));
    Child<QPushButton>(w, "btnVissza")->click();
  }
  Save(&w, QStringLiteral("page2_counts"));
  w.onBrowserShown = [](TXML_frmMemTableRecords& b) {
    Save(&b, QStringLiteral("browser_items"));
    b.close();
  };
  Child<QPushButton>(w, "btnReszletekFkTet")->click();
  w.onBrowserShown = {};
  if (w.CurrentStage() == 3) {
    step("to page 3");  // page 2 -> page 3 without joining again
    w.onBrowserShown = [](TXML_frmMemTableRecords& b) {
      Save(&b, QStringLiteral("browser_flat_items"));
      b.close();
    };
    Child<QPushButton>(w, "btnFokonyviTetelek")->click();
    w.onBrowserShown = {};
    // Export next to the screenshots, without opening the workbook.
    Child<QLineEdit>(w, "eFilePath2")->setText(varno::shots::OutputFolder() + QStringLiteral("/export_probe.xlsx"));
    Child<QCheckBox>(w, "chkOpenXLS")->setChecked(false);
    clock.restart();
    step("export");
    QFile::remove(varno::shots::OutputFolder() + QStringLiteral("/export_probe.xlsx"));
  }
  w.onAboutShown = [](QDialog& box) {
    Save(&box, QStringLiteral("about"));
    box.close();
  };
  Child<QPushButton>(w, "btnNevjegy")->click();
  w.UpdateButtons(true);  // cleared: closing asks nothing
  w.close();
}

}  // namespace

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

  QTimer wait;
  SaveWaitWindowOnce(wait, w);

  // The longest time the window went without processing its events during a
  // long step (a timer of a few milliseconds: a slower one would add its own
  // interval to every gap).
  QElapsedTimer sinceTick;
  sinceTick.start();
  qint64 longestGap = 0;
  QTimer gapTimer;
  gapTimer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&gapTimer, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
  // Presses the forward button and lets the window run until the step is over.
  auto step = [&](const char* name) {
    longestGap = 0;
    sinceTick.restart();
    gapTimer.start(5);
    QElapsedTimer took;
    took.start();
    Child<QPushButton>(w, "btnOk")->click();
    while (w.Busy()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    gapTimer.stop();
    std::printf("%s: %.1f s, longest time without events: %lld ms\n", name, took.elapsed() / 1000.0,
                static_cast<long long>(longestGap));
  };

  // The log of the wait window's texts during the long steps.
  QElapsedTimer clock;
  clock.start();
  QTimer heartbeat;
  PaintCounter counter;
  StartHeartbeat(heartbeat, w, clock, counter);

  QTimer::singleShot(300, [&] { TakeShots(w, doc, clock, step); });
  return app.exec();
}
