// How a window runs its work: the controls' working state and the focus, the
// hand-back of the result (also of a stop asked too late), and closing the
// window while work runs.
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>
#include <string>
#include <vector>

#include "common/feedback.h"
#include "job_gate.h"
#include "qt/window_jobs.h"
#include "testsupport/recording_ui.h"

using namespace varno;
using varno::test::JobGate;

Q_DECLARE_METATYPE(varno::LateStop)

namespace {

// A window with a field and a button, whose close goes through its WindowJobs.
class Window : public QWidget {
 public:
  explicit Window(UserInterface& ui) : feedback(ui), jobs(*this, feedback) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit = new QLineEdit(this));
    layout->addWidget(button = new QPushButton(QStringLiteral("x"), this));
    jobs.onStart = [this] {
      log.push_back("start");
      edit->setEnabled(false);
    };
    jobs.onEnd = [this](JobEnd end) {
      log.push_back(end == JobEnd::Finished ? "end" : end == JobEnd::Cancelled ? "end cancelled" : "end failed");
      edit->setEnabled(true);
    };
  }

  Feedback feedback;
  QLineEdit* edit;
  QPushButton* button;
  std::vector<std::string> log;
  WindowJobs jobs;

 protected:
  void closeEvent(QCloseEvent* event) override {
    log.push_back("close");
    if (!jobs.MayClose()) {
      event->ignore();
      return;
    }
    QWidget::closeEvent(event);
  }
};

}  // namespace

class WindowJobsTest : public QObject {
  Q_OBJECT

 private slots:
  // The controls go into their working state and back, the focus returns, and
  // the result is taken unless a stop came too late and the run drops it.
  void resultHandedBack_data() {
    QTest::addColumn<LateStop>("lateStop");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<bool>("taken");
    QTest::newRow("finished") << LateStop::Discard << false << true;
    QTest::newRow("stopped too late, dropped") << LateStop::Discard << true << false;
    QTest::newRow("stopped too late, kept") << LateStop::Keep << true << true;
  }
  void resultHandedBack() {
    QFETCH(LateStop, lateStop);
    QFETCH(bool, stop);
    QFETCH(bool, taken);
    RecordingUserInterface ui;
    Window w(ui);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.edit->setFocus();
    JobGate gate;
    QVERIFY(w.jobs.Run(
        [&gate](Feedback&) {
          gate.Pass(true);
          return 7;  // the work does not look at the stop
        },
        [&w](int v) { w.log.push_back("then " + std::to_string(v)); }, lateStop));
    QVERIFY(w.jobs.Busy());
    QVERIFY(!w.edit->isEnabled());
    QVERIFY(!w.jobs.Run([](Feedback&) {}, [] {}));  // one at a time
    QTRY_VERIFY(gate.Reached());
    if (stop) w.jobs.Stop();
    gate.Go();
    QTRY_VERIFY(!w.jobs.Busy());
    std::vector<std::string> expected = {"start", "end"};
    if (taken) expected.push_back("then 7");
    QCOMPARE(w.log, expected);
    QCOMPARE(QApplication::focusWidget(), w.edit);
  }

  // Closing while work runs: the question first (the work goes on); a No keeps
  // the window, a Yes stops the work and the window closes once it has ended,
  // without asking again and without taking the result.
  void closingWhileWorkRuns() {
    RecordingUserInterface ui;
    Window w(ui);
    std::vector<bool> answers = {false, true};
    int asked = 0;
    w.jobs.closeQuestion = [&] { return answers[static_cast<size_t>(asked++)]; };
    w.show();
    JobGate gate;
    w.jobs.Run(
        [&gate](Feedback& feedback) {
          gate.Pass(true);
          feedback.CheckCancel();
        },
        [&w] { w.log.push_back("then"); });
    QTRY_VERIFY(gate.Reached());
    w.close();
    QVERIFY(w.isVisible());
    QVERIFY(!w.jobs.Runner().CancelRequested());
    w.close();
    QVERIFY(w.isVisible());  // not before the work has ended
    QVERIFY(w.jobs.Runner().CancelRequested());
    w.close();  // asked already
    gate.Go();
    QTRY_VERIFY(!w.isVisible());
    QCOMPARE(asked, 2);
    QCOMPARE(w.log, (std::vector<std::string>{"start", "close", "close", "close", "end cancelled", "close"}));
    QVERIFY(ui.messages.empty());

    // With no work the question alone decides.
    answers = {false, true};
    asked = 0;
    w.show();
    w.close();
    QVERIFY(w.isVisible());
    w.close();
    QVERIFY(!w.isVisible());
  }
};

QTEST_MAIN(WindowJobsTest)
#include "window_jobs_test.moc"
