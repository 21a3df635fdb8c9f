// The worker thread of the windows' long work: questions that wait for their
// answer on the window's thread, the end of a job, and a runner that goes away
// while its job waits.
#include <QThread>
#include <QWidget>
#include <QtTest>
#include <atomic>
#include <memory>
#include <optional>
#include <utility>

#include "common/codepage.h"
#include "common/errors.h"
#include "common/feedback.h"
#include "qt/job_runner.h"
#include "qt/wait_window.h"
#include "testsupport/recording_ui.h"

using namespace varno;

class JobRunnerTest : public QObject {
  Q_OBJECT

 private slots:
  // The job's questions are answered on the window's thread, in order; its
  // result and how it ended reach the continuation once, on that thread.
  void questionsWaitForTheirAnswers() {
    RecordingUserInterface ui;
    ui.confirmAnswers = {true, false};
    QWidget owner;
    JobRunner runner(ui, &owner);
    int ends = 0;
    std::optional<std::pair<bool, bool>> answers;
    bool onWindowThread = false;
    QVERIFY(runner.Start(
        [](Feedback& feedback) {
          const bool first = feedback.AskConfirm("egy");
          const bool second = feedback.AskConfirm("kettő");
          return std::make_pair(first, second);
        },
        [&](JobEnd end, std::optional<std::pair<bool, bool>> result) {
          ++ends;
          QCOMPARE(end, JobEnd::Finished);
          answers = result;
          onWindowThread = QThread::currentThread() == qApp->thread();
        }));
    QVERIFY(runner.Running());
    QVERIFY(!runner.Start([](Feedback&) {}, [&](JobEnd) { ++ends; }));  // one at a time
    QTRY_VERIFY_WITH_TIMEOUT(!runner.Running(), 60000);
    QCOMPARE(ends, 1);
    QVERIFY(onWindowThread);
    QVERIFY(answers && answers->first && !answers->second);
    QCOMPARE(ui.messages.size(), size_t(2));
    QCOMPARE(ui.messages[1].text, std::string("kettő"));
  }

  // An error ends the job: its box is shown, the wait window goes, the
  // continuation hears Failed. A cancel ends it without a box.
  void failedAndCancelledJobs() {
    RecordingUserInterface ui;
    QWidget owner;
    JobRunner runner(ui, &owner);
    runner.eventInterval = std::chrono::milliseconds(0);
    std::optional<JobEnd> end;
    runner.Start(
        [](Feedback& feedback) {
          feedback.WaitShow("x", "", 10, true);
          throw FileError(W("A fájl nem írható: /nincs"));
        },
        [&](JobEnd e) { end = e; });
    QTRY_VERIFY_WITH_TIMEOUT(end.has_value(), 60000);
    QCOMPARE(*end, JobEnd::Failed);
    QCOMPARE(ui.messages.size(), size_t(1));
    QCOMPARE(ui.messages[0].kind, MessageKind::Error);
    QVERIFY(!runner.WaitWindow());

    ui.Clear();
    end.reset();
    runner.onWaitShown = [&](const WaitState& state) {
      if (state.position > 0) runner.Cancel();
    };
    runner.Start(
        [](Feedback& feedback) {
          feedback.WaitShow("x", "", 1000000, true);
          for (;;) feedback.WaitStep();
        },
        [&](JobEnd e) {
          end = e;
          QVERIFY(runner.CancelRequested());
        });
    QTRY_VERIFY_WITH_TIMEOUT(end.has_value(), 60000);
    QCOMPARE(*end, JobEnd::Cancelled);
    QVERIFY(ui.messages.empty());
    QVERIFY(!runner.WaitWindow());
  }

  // A runner that goes away while its job waits for an answer: the job gets the
  // default answer and stops, nothing is shown, no continuation runs.
  void shutdownWhileTheJobWaits() {
    RecordingUserInterface ui;
    ui.confirmAnswers = {true};
    auto owner = std::make_unique<QWidget>();
    auto runner = std::make_unique<JobRunner>(ui, owner.get());
    auto asked = std::make_shared<std::atomic<int>>(0);
    auto answer = std::make_shared<std::atomic<bool>>(true);
    bool continued = false;
    runner->Hold();  // the question waits on the window's side
    runner->Start(
        [asked, answer](Feedback& feedback) {
          ++*asked;
          answer->store(feedback.AskConfirm("marad?"));
          feedback.CheckCancel();
          feedback.ShowInfo("nem látszik");
        },
        [&](JobEnd) { continued = true; });
    QTRY_COMPARE_WITH_TIMEOUT(asked->load(), 1, 60000);
    runner.reset();  // waits for the worker
    QVERIFY(!answer->load());
    QVERIFY(!continued);
    QVERIFY(ui.messages.empty());
    QCoreApplication::processEvents();  // what the job posted finds no runner
    QVERIFY(ui.messages.empty());
  }
};

QTEST_MAIN(JobRunnerTest)
#include "job_runner_test.moc"
