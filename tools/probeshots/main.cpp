// varnoprobe-shots DOCUMENT OUTDIR: drives the real varnoprobe windows through
// one document and saves pictures of the main window (before and after a check
// run, its errors alone, with the warning label, at its smallest size), of the
// view of the first finding's line, of the schema window (opened with Ctrl+D)
// and of every message box on the way. While the run goes on it notes, every second,
// how far the bars are and how many events are listed, and prints the longest
// time the window went without processing its events (measured with a timer
// of a few milliseconds: a slower one would add its own interval to every
// gap). Run it under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/release/varnoprobe-shots doc.xml docs/screenshots
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "probe/application.h"
#include "probe/checker_window.h"
#include "probe/event_list.h"
#include "probe/schema_window.h"
#include "probe/source_view.h"
#include "qt/job_runner.h"
#include "qt/qt_ui.h"
#include "qt/wait_window.h"
#include "shots/shots.h"

using namespace varno::checker;
using varno::shots::Child;
using varno::shots::Save;

namespace {

// Pictures of the main window after the run: the first finding followed to
// its line, the errors alone, the warning, the smallest size.
void PictureAfterRun(TfrmFo& w) {
  // The first finding followed to its line, as a double click does.
  const auto& found = w.Engine().Events();
  for (size_t i = 0; i < found.size(); ++i) {
    if (found[i].rfind("Hiba - ", 0) != 0) continue;
    w.OpenFindingLine(static_cast<int>(i));
    if (auto* source = w.findChild<SourceLineWindow*>()) {
      QApplication::processEvents();
      Save(source, QStringLiteral("probe_source_line"));
      source->close();
    }
    break;
  }
  // The errors alone.
  Child<QCheckBox>(w, "errorsOnlyCheckBox")->setChecked(true);
  Save(&w, QStringLiteral("probe_main_errors_only"));
  Child<QCheckBox>(w, "errorsOnlyCheckBox")->setChecked(false);

  Child<QCheckBox>(w, "chkCimke")->setChecked(false);
  Save(&w, QStringLiteral("probe_main_warning"));
  // The smallest size the window can be given, warning shown.
  const QSize size = w.size();
  w.resize(w.minimumSize());
  Save(&w, QStringLiteral("probe_main_minimum"));
  w.resize(size);
  Child<QCheckBox>(w, "chkCimke")->setChecked(true);
}

// Sets up the pictures of the schema window that Ctrl+D opens next: the
// window, the validation's wait window, the verdict (by the box timer); then
// the window is closed.
void PictureSchemaWindow(TfrmFo& w) {
  w.onSchemaWindow = [](TfrmCheckWithXSD& schema) {
    QTimer::singleShot(300, &schema, [&schema] {
      Save(&schema, QStringLiteral("probe_schema_window"));
      // The validation's wait window, pictured once its bar has moved.
      auto* waitShot = new QTimer(&schema);
      QObject::connect(waitShot, &QTimer::timeout, [&schema, waitShot] {
        varno::T_frmWaitWin* wait = schema.Jobs().WaitWindow();
        if (wait == nullptr || !wait->isVisible() || wait->findChild<QProgressBar*>("ProgressBar1")->value() == 0)
          return;
        if (Save(wait, QStringLiteral("probe_schema_wait"))) waitShot->stop();
      });
      waitShot->start(20);
      QElapsedTimer validation;
      validation.start();
      Child<QPushButton>(schema, "btnOk")->click();  // the verdict box is pictured by the box timer
      while (schema.Validating()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
      std::fprintf(stderr, "schema validation: %lld ms\n", static_cast<long long>(validation.elapsed()));
      QTimer::singleShot(300, &schema, [&schema] { Child<QPushButton>(schema, "btnCancel")->click(); });
    });
  };
}

}  // namespace

// Milliseconds between the ticks that measure how long events are held up.
constexpr int kGapTick = 5;

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QApplication app(argc, argv);
  QString doc;
  if (!varno::shots::ReadArguments(argc, argv, "varnoprobe-shots", doc)) return 2;

  SetUpProbeApplication(app);
  varno::QtUserInterface ui;
  TfrmFo w(ui);
  w.show();
  auto* pathEdit = Child<QLineEdit>(w, "eFilePath1");
  auto* checkPosition = Child<QLabel>(w, "lPozicio");
  auto* lineBar = Child<QProgressBar>(w, "RzProgressBar2");
  auto* events = Child<EventListView>(w, "mHibaLista");
  pathEdit->setText(doc);
  QApplication::processEvents();
  Save(&w, QStringLiteral("probe_main"));

  // Message boxes are pictured and answered with their default button.
  QTimer boxes;
  varno::shots::AnswerMessageBoxes(boxes, QStringLiteral("probe_message_"));

  // While the run goes on: the longest time between two ticks of a fast timer
  // (how long events were held up) ...
  QElapsedTimer clock, sinceTick;
  clock.start();
  sinceTick.start();
  qint64 longestGap = 0;
  QTimer gapTimer;
  gapTimer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&gapTimer, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
  // ... and what the bars and the list show.
  int ticks = 0;
  QTimer heartbeat;
  QObject::connect(&heartbeat, &QTimer::timeout, [&] {
    if (++ticks % 10 == 0 && w.Running())
      std::fprintf(stderr, "%6lld ms  checks %s  lines %d/%d  events %d\n", static_cast<long long>(clock.elapsed()),
                   qPrintable(checkPosition->text()), lineBar->value(), lineBar->maximum(),
                   events->LineCount());
  });

  QTimer::singleShot(200, [&] {
    clock.restart();
    sinceTick.restart();
    gapTimer.start(kGapTick);
    heartbeat.start(100);
    Child<QPushButton>(w, "btnCheck")->click();  // the run goes on a worker thread
    while (w.Running()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    heartbeat.stop();
    gapTimer.stop();
    std::fprintf(stderr, "run: %lld ms, longest time without events: %lld ms, %d event lines\n",
                 static_cast<long long>(clock.elapsed()), static_cast<long long>(longestGap),
                 events->LineCount());
    Save(&w, QStringLiteral("probe_main_after_run"));

    PictureAfterRun(w);
    PictureSchemaWindow(w);
    // Ctrl+D, as the user opens the schema window.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier);
    QApplication::sendEvent(pathEdit, &press);
    QTimer::singleShot(300, &app, &QApplication::quit);
  });
  return app.exec();
}
