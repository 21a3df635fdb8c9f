// varnoprobe-shots DOCUMENT OUTDIR: drives the real varnoprobe windows through
// one document and saves pictures of the main window (before and after a check
// run, with the warning label, at its smallest size), of the schema window (opened with Ctrl+D) and of
// every message box on the way. While the run goes on it notes, every second,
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

#include "checker/gui/application.h"
#include "checker/gui/event_list.h"
#include "checker/gui/frm_check_with_xsd.h"
#include "checker/gui/frm_fo.h"
#include "common/qt/job_runner.h"
#include "common/qt/qt_ui.h"
#include "common/qt/wait_window.h"
#include "shots/shots.h"

using namespace varno::checker;
using varno::shots::Save;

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
  w.eFilePath1->setText(doc);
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
                   qPrintable(w.lPozicio->text()), w.RzProgressBar2->value(), w.RzProgressBar2->maximum(),
                   w.mHibaLista->LineCount());
  });

  QTimer::singleShot(200, [&] {
    clock.restart();
    sinceTick.restart();
    gapTimer.start(kGapTick);
    heartbeat.start(100);
    w.btnCheck->click();  // the run goes on a worker thread
    while (w.Running()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    heartbeat.stop();
    gapTimer.stop();
    std::fprintf(stderr, "run: %lld ms, longest time without events: %lld ms, %d event lines\n",
                 static_cast<long long>(clock.elapsed()), static_cast<long long>(longestGap),
                 w.mHibaLista->LineCount());
    Save(&w, QStringLiteral("probe_main_after_run"));

    w.chkCimke->setChecked(false);
    Save(&w, QStringLiteral("probe_main_warning"));
    // The smallest size the window can be given, warning shown.
    const QSize size = w.size();
    w.resize(w.minimumSize());
    Save(&w, QStringLiteral("probe_main_minimum"));
    w.resize(size);
    w.chkCimke->setChecked(true);

    // The schema window, opened with Ctrl+D as the user opens it.
    w.onSchemaWindow = [](TfrmCheckWithXSD& schema) {
      QTimer::singleShot(300, &schema, [&schema] {
        Save(&schema, QStringLiteral("probe_schema_window"));
        // The validation's wait window, pictured once its bar has moved.
        auto* waitShot = new QTimer(&schema);
        QObject::connect(waitShot, &QTimer::timeout, [&schema, waitShot] {
          varno::T_frmWaitWin* wait = schema.Jobs().WaitWindow();
          if (wait == nullptr || !wait->isVisible() || wait->findChild<QProgressBar*>("progressBar")->value() == 0) return;
          Save(wait, QStringLiteral("probe_schema_wait"));
          waitShot->stop();
        });
        waitShot->start(20);
        QElapsedTimer validation;
        validation.start();
        schema.btnOk->click();  // the verdict box is pictured by the box timer
        while (schema.Validating()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        std::fprintf(stderr, "schema validation: %lld ms\n", static_cast<long long>(validation.elapsed()));
        QTimer::singleShot(300, &schema, [&schema] { schema.btnCancel->click(); });
      });
    };
    QKeyEvent press(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier);
    QApplication::sendEvent(w.eFilePath1, &press);
    QTimer::singleShot(300, &app, &QApplication::quit);
  });
  return app.exec();
}
