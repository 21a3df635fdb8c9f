// varnoview-analysis-shots DOCUMENT OUTDIR [PRIOR]: loads the document through
// the real main window, opens the "Elemzések" window with its button and saves a
// picture of each tab, an account ledger and a test's items; with PRIOR (last
// year's document of the same company) the comparison tab is filled first. Run it
// under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/release/varnoview-analysis-shots DOC.xml docs/screenshots PRIOR.xml
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "analysis/journal_tests.h"
#include "shots/shots.h"
#include "viewer/analysis_window.h"
#include "viewer/application.h"
#include "viewer/main_window.h"
#include "viewer/qt_text.h"
#include "viewer/record_browser.h"

using namespace varno::viewer;
using varno::shots::Child;
using varno::shots::Save;

namespace {
// Lets events through until `done` holds.
void WaitFor(const std::function<bool()>& done) {
  while (!done()) QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

// Opens the ledger of the account with the most items and saves its picture.
void SaveBusiestAccountLedger(AnalysisWindow& window) {
  AnalysisWindow* a = &window;
  QElapsedTimer clock;
  clock.start();
  a->onLedgerShown = [](QDialog& d) {
    Save(&d, QStringLiteral("analysis_account_ledger"));
    d.close();
  };
  const auto& rows = a->Report()->trialBalance.rows;
  int busiest = 0;
  for (size_t r = 0; r < rows.size(); ++r)
    if (rows[r].items > rows[static_cast<size_t>(busiest)].items) busiest = static_cast<int>(r);
  QAbstractItemModel* lines = Child<QTableView>(*a, "trialBalanceGrid")->model();
  for (int line = 0; line < lines->rowCount(); ++line)
    if (!rows.empty() && lines->index(line, 0).data().toString() == Q(rows[static_cast<size_t>(busiest)].account)) {
      clock.restart();
      a->OpenAccountLedger(line);
      break;
    }
  WaitFor([&] { return !a->Busy(); });
  std::printf("account ledger of %lld items (with the picture): %.2f s\n",
              static_cast<long long>(rows.empty() ? 0 : rows[static_cast<size_t>(busiest)].items),
              clock.elapsed() / 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QApplication app(argc, argv);
  const QString prior = argc == 4 ? QString::fromLocal8Bit(argv[3]) : QString();
  QString doc;
  if (!varno::shots::ReadArguments(std::min(argc, 3), argv, "varnoview-analysis-shots", doc)) return 2;

  ViewerApplication viewer(app);
  TXML_frmLoading& w = viewer.CreateMainWindow();
  w.show();
  QTimer boxes;
  varno::shots::AnswerMessageBoxes(boxes, QStringLiteral("analysis_message_"));

  QTimer::singleShot(300, [&] {
    Child<QLineEdit>(w, "eFilePath1")->setText(doc);
    Child<QCheckBox>(w, "chkOpenXLS")->setChecked(false);
    for (int k = 0; k < 4 && w.CurrentStage() < 3; ++k) {
      Child<QPushButton>(w, "btnOk")->click();
      WaitFor([&] { return !w.Busy(); });
    }
    if (w.CurrentStage() < 3) {
      std::fprintf(stderr, "the document could not be loaded\n");
      w.UpdateButtons(true);  // cleared: closing asks nothing
      w.close();
      return;
    }
    Save(&w, QStringLiteral("page3_export"));
    QElapsedTimer clock;
    clock.start();
    Child<QPushButton>(w, "analysesButton")->click();
    auto* a = qobject_cast<AnalysisWindow*>(w.ShownAnalysisWindow());
    WaitFor([&] { return a->Report() != nullptr && !a->Busy(); });
    std::printf("analyses (window open to results shown): %.2f s\n", clock.elapsed() / 1000.0);
    a->resize(1100, 760);
    if (!prior.isEmpty()) {
      Child<QLineEdit>(*a, "priorPathEdit")->setText(prior);
      clock.restart();
      Child<QPushButton>(*a, "priorLoadButton")->click();
      WaitFor([&] { return !a->Busy(); });
      std::printf("last year's document loaded and compared: %.2f s\n", clock.elapsed() / 1000.0);
    }
    const char* const names[] = {"analysis_trial_balance", "analysis_tests", "analysis_benford",
                                 "analysis_monthly", "analysis_prior"};
    for (int t = 0; t < Child<QTabWidget>(*a, "tabs")->count(); ++t) {
      Child<QTabWidget>(*a, "tabs")->setCurrentIndex(t);
      Save(a, QString::fromLatin1(names[t]));
    }
    SaveBusiestAccountLedger(*a);
    a->onBrowserShown = [](TXML_frmMemTableRecords& b) {
      Save(&b, QStringLiteral("analysis_test_items"));
      b.close();
    };
    clock.restart();
    a->OpenTestItems(varno::analysis::JournalTestId::RoundAmounts);
    WaitFor([&] { return !a->Busy(); });
    std::printf("round-amount items in the record browser (with the picture): %.2f s\n", clock.elapsed() / 1000.0);
    a->close();
    WaitFor([&] { return w.ShownAnalysisWindow() == nullptr; });
    w.UpdateButtons(true);  // cleared: closing asks nothing
    w.close();
  });
  return app.exec();
}
