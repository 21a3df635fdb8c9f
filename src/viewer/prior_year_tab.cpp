/*
 * Picks last year's XML file, loads it in a job and fills a grid that sets its trial balance
 * beside the current report's. Load checks the path and hands the reading to Jobs().Run; the
 * completion step stores the balance, tax number and file name only after a trial comparison
 * succeeds. ShowComparison then rebuilds the grid from those stored values. ShowReport calls it
 * again for a new report, so last year's file needn't be read again.
 */
#include "viewer/prior_year_tab.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

#include "common/codepage.h"
#include "common/file_errors.h"
#include "common/fileutil.h"
#include "ui_analysis_window.h"
#include "varnoxml/load_step.h"
#include "varnoxml/verify.h"
#include "viewer/analysis_window.h"
#include "viewer/qt_text.h"
#include "viewer/result_grid.h"

namespace varno::viewer {

using namespace varno::analysis;

namespace {

// Carries the job's result to the completion step. ok stays false until the last field is filled,
// so an early return can't pass for a loaded document.
struct PriorDocument {
  bool ok = false;
  TrialBalance balance;
  std::string taxNumber, fileName;
};

}  // namespace

PriorYearTab::PriorYearTab(AnalysisWindow& window) : AnalysisTab(window) {
  Ui::AnalysisWindow& form = Form();
  model_ = SetUpTabGrid(form.priorGrid);
  form.priorBrowseButton->setIcon(window.style()->standardIcon(QStyle::SP_DirOpenIcon));
  // A chosen file only fills the path field; nothing is read until the load button is pressed. A
  // cancelled dialog leaves the field as it was.
  QObject::connect(form.priorBrowseButton, &QPushButton::clicked, &window, [this] {
    Jobs().Guarded([this] {
      FileDialogRequest request;
      request.filter = W("Extensible Markup Language fájl (*.xml)|*.xml");
      request.initialDir = ExtractFilePath(Document()->Path);
      std::string chosen;
      if (UserFeedback().Ui().OpenFileDialog(request, chosen)) Form().priorPathEdit->setText(FromPath(chosen));
    });
  });
  QObject::connect(form.priorLoadButton, &QPushButton::clicked, &window,
                   [this] { Jobs().Guarded([this] { Load(ToPath(Form().priorPathEdit->text())); }); });
}

void PriorYearTab::ShowReport() {
  Form().priorLoadButton->setEnabled(Report() != nullptr);
  if (Report()) ShowComparison();
}

void PriorYearTab::Load(const std::string& path) {
  // Load is public, so it can't rely on the button's enabled state and repeats the check for a
  // report.
  if (Jobs().Busy() || !Report()) return;
  Feedback& feedback = UserFeedback();
  if (path.empty()) {
    feedback.ShowError(W("Meg kell adni az előző évi XML fájl nevét és elérési útját."));
    Form().priorPathEdit->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (const PathKind kind = KindOfPath(path); kind != PathKind::RegularFile) {
    feedback.ShowError(kind == PathKind::Missing
                           ? MissingFileText(path, W("A fájl nem található a megadott elérési útvonalon!"))
                           : NotRegularFileText(path, kind));
    return;
  }
  // Copied before the job starts: the work step captures these and the path by value and has no
  // access to the tab itself.
  const OpeningJournals opening = ReportSettings().opening;
  const TrialBalanceSettings tbSettings = ReportSettings().trialBalance;
  Jobs().Run(
      [path, opening, tbSettings](Feedback& feedback) {
        PriorDocument out;
        HeaderCheckResult check = VerifyXMLHeader(path, feedback);
        if (!check.Ok()) return out;
        LoadTablesResult loaded = LoadTables(path, check.Header, feedback);
        if (!loaded.Ok || !loaded.Document || !loaded.Document->Ledger) return out;
        // The view is built on the ledger inside `loaded`, which therefore has to stay alive until
        // the balance is computed. Only the balance, tax number and path leave the job.
        const LedgerView view(*loaded.Document->Ledger, opening);
        out.balance = ComputeTrialBalance(view, tbSettings, feedback);
        out.taxNumber = loaded.Document->Header.CegAdatokRec.Adoszam;
        out.fileName = loaded.Document->Path;
        out.ok = true;
        return out;
      },
      [this](std::optional<PriorDocument> loaded) {
        if (!loaded->ok) return;
        PriorYearComparison cmp;
        std::string refusal;
        // Run here as a gate, and cmp is then dropped. On refusal the members are untouched, so an
        // earlier prior year stays loaded and shown.
        if (!ComparePriorYear(Report()->trialBalance, Document()->Header.CegAdatokRec.Adoszam, loaded->balance,
                              loaded->taxNumber, cmp, refusal)) {
          UserFeedback().ShowError(refusal);
          return;
        }
        // Moved only now, because the comparison above still reads both values.
        priorBalance_ = std::move(loaded->balance);
        priorTaxNumber_ = std::move(loaded->taxNumber);
        priorFileName_ = loaded->fileName;
        ShowComparison();
      });
}

void PriorYearTab::ShowComparison() {
  // Last year's trial balance against this year's as shown (the opening journals may have changed).
  prior_.reset();
  if (priorBalance_ && Report()) {
    PriorYearComparison cmp;
    std::string refusal;
    // A refusal is silent here, unlike in Load. priorBalance_ is kept, so a later report that does
    // match brings the comparison back.
    if (ComparePriorYear(Report()->trialBalance, Document()->Header.CegAdatokRec.Adoszam, *priorBalance_,
                         priorTaxNumber_, cmp, refusal))
      prior_ = std::move(cmp);
  }
  if (!prior_) {
    model_->Reset({}, 0, {});
    Form().priorLabel->clear();
    return;
  }
  // The model's callbacks keep this pointer into prior_, so any change to prior_ must be followed
  // by a Reset of the model before the grid reads cells again.
  const PriorYearComparison* cmp = &*prior_;
  model_->Reset(
      {{QStringLiteral("Számlaszám")},
       {QStringLiteral("Megnevezés")},
       {QStringLiteral("Tárgyévi záró egyenleg"), true},
       {QStringLiteral("Előző évi záró egyenleg"), true},
       {QStringLiteral("Változás"), true},
       {QStringLiteral("Tárgyévi nyitó egyenleg"), true},
       {QStringLiteral("Nyitó és előző évi záró eltérése"), true}},
      static_cast<int>(cmp->rows.size()) + 1,
      [cmp](int row, int column) -> QString {
        // The extra last row holds the totals: with 3 accounts the model has 4 rows, and row 3
        // reads cmp->totals instead of indexing past rows.
        const bool total = row == static_cast<int>(cmp->rows.size());
        const PriorYearRow& r = total ? cmp->totals : cmp->rows[static_cast<size_t>(row)];
        switch (column) {
          case 0: return total ? QString() : Q(r.account);
          case 1: return total ? QStringLiteral("Mindösszesen") : Q(r.name);
          case 2: return Money(r.currentBalance);
          case 3: return Money(r.priorBalance);
          case 4: return Money(r.Change());
          case 5: return Money(r.currentOpening);
          default: return Money(r.OpeningDifference());
        }
      },
      [cmp](int row) { return row == static_cast<int>(cmp->rows.size()); });
  FitColumns(Form().priorGrid);
  Form().priorLabel->setText(QStringLiteral("Előző évi dokumentum: ") + FromPath(ExtractFileName(priorFileName_)) +
                             QStringLiteral(";  egyenlegek: tartozik mínusz követel."));
}

}  // namespace varno::viewer
