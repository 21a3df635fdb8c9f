#include "viewer/analysis_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <optional>
#include <vector>

#include "analysis/report_workbook.h"
#include "analysis/settings_table.h"
#include "common/codepage.h"
#include "common/errors.h"
#include "common/fileutil.h"
#include "common/safe_file.h"
#include "common/user_registry.h"
#include "export/excel_automation.h"
#include "export/export_formats.h"
#include "ui_analysis_window.h"
#include "varnoxml/load_step.h"
#include "viewer/benford_tab.h"
#include "viewer/monthly_tab.h"
#include "viewer/prior_year_tab.h"
#include "viewer/qt_text.h"
#include "viewer/tests_tab.h"
#include "viewer/trial_balance_tab.h"

namespace varno::viewer {

using namespace varno::analysis;

// ---------------------------------------------------------------- construction

AnalysisWindow::AnalysisWindow(std::shared_ptr<LoadedDocument> document, UserInterface& ui, QWidget* parent,
                               UserRegistry* registry)
    : T_frm1max1(parent),
      ui_(std::make_unique<Ui::AnalysisWindow>()),
      document_(std::move(document)),
      feedback_(ui),
      registry_(registry),
      jobs_(*this, feedback_) {
  jobs_.onStart = [this] { SetWorking(true); };
  jobs_.onEnd = [this](JobEnd) { SetWorking(false); };
  if (!registry_) {
    ownRegistry_ = std::make_unique<UserRegistryFile>();
    registry_ = ownRegistry_.get();
  }
  LoadAnalysisSettings(*registry_, settings_);
  setWindowTitle(QStringLiteral("Elemzések – ") + FromPath(ExtractFileName(document_->Path)));
  SetDefaultSize(900, 640);
  ui_->setupUi(ClientArea());
  trialBalanceTab_ = std::make_unique<TrialBalanceTab>(*this);
  testsTab_ = std::make_unique<TestsTab>(*this);
  benfordTab_ = std::make_unique<BenfordTab>(*this);
  monthlyTab_ = std::make_unique<MonthlyTab>(*this);
  priorYearTab_ = std::make_unique<PriorYearTab>(*this);
  settingsForm_ = std::make_unique<AnalysisSettingsForm>(*ui_, *ClientArea());
  const std::pair<QPushButton*, QStyle::StandardPixmap> icons[] = {
      {ui_->recomputeButton, QStyle::SP_BrowserReload},
      {ui_->saveButton, QStyle::SP_DialogSaveButton},
      {ui_->closeButton, QStyle::SP_DialogCloseButton},
  };
  for (const auto& [button, icon] : icons) button->setIcon(style()->standardIcon(icon));
  SetCancelButton(ui_->closeButton);
  connect(ui_->recomputeButton, &QPushButton::clicked, this, [this] { jobs_.Guarded([this] { Recompute(); }); });
  // The trial balance's columns follow the box at once: nothing else is needed for them.
  connect(ui_->perPeriodCheck, &QCheckBox::clicked, this, [this] { jobs_.Guarded([this] { Recompute(); }); });
  connect(ui_->saveButton, &QPushButton::clicked, this, [this] { jobs_.Guarded([this] { SaveWorkbook(); }); });
  connect(ui_->closeButton, &QPushButton::clicked, this, &QWidget::close);

  settingsForm_->Show(settings_);
  ShowReport();
}

AnalysisWindow::~AnalysisWindow() { jobs_.Shutdown(); }

const PriorYearComparison* AnalysisWindow::Prior() const { return priorYearTab_->Comparison(); }

void AnalysisWindow::OpenAccountLedger(int row) { trialBalanceTab_->OpenAccountLedger(row); }

void AnalysisWindow::OpenTestItems(JournalTestId id) { testsTab_->OpenItems(id); }

void AnalysisWindow::OpenBenfordItems(int digits) { benfordTab_->OpenItems(digits); }


// ---------------------------------------------------------------- the steps

void AnalysisWindow::showEvent(QShowEvent* event) {
  T_frm1max1::showEvent(event);
  if (!event->spontaneous() && firstShow_) {
    firstShow_ = false;
    // The analyses start once the window is up, so that their wait window has an owner to stay above.
    QTimer::singleShot(0, this, [this] { jobs_.Guarded([this] { Recompute(); }); });
  }
}

void AnalysisWindow::SetWorking(bool working) {
  if (working) {
    ui_->tabs->setEnabled(false);
    ui_->recomputeButton->setEnabled(false);
    ui_->saveButton->setEnabled(false);
    return;
  }
  ui_->tabs->setEnabled(true);
  ui_->recomputeButton->setEnabled(true);
  ui_->saveButton->setEnabled(report_ != nullptr);
}

void AnalysisWindow::closeEvent(QCloseEvent* event) {
  // While a step runs it stops at its next check; the window closes once it has ended.
  if (!jobs_.MayClose()) {
    event->ignore();
    return;
  }
  T_frm1max1::closeEvent(event);
}

void AnalysisWindow::Recompute() {
  // The controls keep what was typed; the settings in force stay those of the shown results until the run ends.
  const AnalysisSettings s = settingsForm_->Take(settings_);
  // The same check as the command line's: settings it refuses do not run here either.
  if (const std::optional<SettingProblem> problem = CheckAnalysisSettings(s)) {
    feedback_.ShowError(problem->text);
    QWidget* control = settingsForm_->ControlOf(problem->setting);
    for (int tab = 0; tab < ui_->tabs->count(); ++tab)
      if (ui_->tabs->widget(tab)->isAncestorOf(control)) ui_->tabs->setCurrentIndex(tab);
    control->setFocus(Qt::OtherFocusReason);
    return;
  }
  const std::shared_ptr<LoadedDocument> document = document_;
  if (!document->Ledger) throw Error(W("A dokumentum főkönyvi táblái nincsenek betöltve."));
  struct Result {
    std::shared_ptr<LedgerView> view;
    std::shared_ptr<AnalysisReport> report;
    std::optional<AccountLedger> ledger;
  };
  // Last year's trial balance, when one was loaded: the accounts new this year.
  const std::optional<TrialBalance> prior = priorYearTab_->LastYearBalance();
  // The account ledger opened last goes into the report: it is made again with
  // the new settings (the opening journals may have changed).
  const AccountLedger* lastLedger = trialBalanceTab_->LastLedger();
  const std::optional<int32_t> ledgerKod = lastLedger ? std::optional<int32_t>(lastLedger->kod) : std::nullopt;
  jobs_.Run(
      [document, s, prior, ledgerKod](Feedback& feedback) {
        Result r;
        r.view = std::make_shared<LedgerView>(*document->Ledger, s.opening);
        r.report = std::make_shared<AnalysisReport>(
            RunAnalyses(*r.view, s, InputsOf(document->Header, prior ? &*prior : nullptr), feedback));
        if (ledgerKod) r.ledger = BuildAccountLedger(*r.view, *ledgerKod, feedback);
        return r;
      },
      [this, s](std::optional<Result> result) {
        view_ = std::move(result->view);
        report_ = std::move(result->report);
        settings_ = s;
        reportSettings_ = s;
        trialBalanceTab_->KeepLedger(std::move(result->ledger));
        SaveAnalysisSettings(*registry_, s);
        ShowReport();
      });
}

void AnalysisWindow::ShowReport() {
  ui_->saveButton->setEnabled(report_ != nullptr && !jobs_.Busy());
  trialBalanceTab_->ShowReport();
  testsTab_->ShowReport();
  benfordTab_->ShowReport();
  monthlyTab_->ShowReport();
  priorYearTab_->ShowReport();
}

// ---------------------------------------------------------------- report workbook

void AnalysisWindow::SaveWorkbook() {
  if (jobs_.Busy() || !report_) return;
  FileDialogRequest request;
  // The report is an .xlsx workbook.
  const ExportFormat& xlsx = FormatOf(WorkbookKind::Xlsx);
  const std::string extension = xlsx.Extension;
  request.filter = W(xlsx.FilterUtf8);
  request.initialDir = ExtractFilePath(document_->Path);
  const std::string name = ExtractFileName(document_->Path);
  const size_t dot = name.rfind('.');
  // The name is the file system's bytes: the document's name, then our own text in that form.
  request.initialFile =
      (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)) + FileNameFromText(W("_elemzések")) + extension;
  std::string path;
  if (!feedback_.Ui().SaveFileDialog(request, path) || path.empty()) return;
  const std::string chosen = ExtractFileName(path);
  if (chosen.size() < extension.size() || LowerCase(chosen.substr(chosen.size() - extension.size())) != extension)
    path += extension;
  // Only a Yes replaces a file: one that appears at the path meanwhile is kept.
  const bool replace = FileExists(path);
  if (replace && !feedback_.AskConfirm(OverwriteQuestion())) return;
  const PriorYearComparison* shownPrior = priorYearTab_->Comparison();
  const std::string& priorFileName = priorYearTab_->FileName();
  WriteTarget target(path, replace, DocumentFiles(*document_));
  if (const auto prior = IdentityOf(priorFileName); prior && shownPrior) target.inputs.push_back(*prior);
  ReportHeader header = ReportHeaderOf(*document_);
  if (shownPrior) header.priorFileName = ShownPath(priorFileName);
  const std::shared_ptr<LoadedDocument> document = document_;
  const std::shared_ptr<LedgerView> view = view_;
  const std::shared_ptr<AnalysisReport> report = report_;
  const AnalysisSettings settings = reportSettings_;
  const AccountLedger* lastLedger = trialBalanceTab_->LastLedger();
  const std::shared_ptr<const AccountLedger> ledger =
      lastLedger ? std::make_shared<const AccountLedger>(*lastLedger) : nullptr;
  const std::shared_ptr<const PriorYearComparison> prior =
      shownPrior ? std::make_shared<const PriorYearComparison>(*shownPrior) : nullptr;
  jobs_.Run(
      [document, view, report, settings, header, ledger, prior, target](Feedback& feedback) {
        const ReportContent content{*view, settings, *report, header, ledger.get(), prior.get()};
        WriteAnalysisWorkbook(target, content, feedback);
      },
      [this, path]() {
        // Where it is, and the offer to open it (No, the default, leaves it).
        if (feedback_.AskConfirm(W("Az elemzések munkafüzete elkészült:\r\n") + ShownPath(path) +
                                 W("\r\n\r\nMegnyitja a munkafüzetet?"))) {
          SpreadsheetSession session;
          ShowWorkbook(session, path, feedback_);
        }
      });
}

}  // namespace varno::viewer
