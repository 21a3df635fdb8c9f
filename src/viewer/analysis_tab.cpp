/*
 * Gives the tabs of the analysis window their access to what the window holds, and the common way
 * to show a list of items. The positions of the items are known beforehand or found on the worker;
 * the rows there are copied into a table of their own, and the window's thread then shows that
 * table in a modal browser. Jobs capture shared pointers to the document and the view, so both
 * outlive a change of the window's results.
 */
#include "viewer/analysis_tab.h"

#include <QApplication>
#include <QTableView>
#include <QTimer>
#include <utility>

#include "analysis/item_copy.h"
#include "common/memtable.h"
#include "viewer/analysis_window.h"
#include "viewer/record_browser.h"
#include "viewer/result_grid.h"

namespace varno::viewer {

Ui::AnalysisWindow& AnalysisTab::Form() const { return *window_.ui_; }
Feedback& AnalysisTab::UserFeedback() const { return window_.feedback_; }
WindowJobs& AnalysisTab::Jobs() const { return window_.jobs_; }
const std::shared_ptr<LoadedDocument>& AnalysisTab::Document() const { return window_.document_; }
const std::shared_ptr<analysis::LedgerView>& AnalysisTab::View() const { return window_.view_; }
const std::shared_ptr<analysis::AnalysisReport>& AnalysisTab::Report() const { return window_.report_; }
const analysis::AnalysisSettings& AnalysisTab::ReportSettings() const { return window_.reportSettings_; }

ResultModel* AnalysisTab::SetUpTabGrid(QTableView* grid) const {
  SetUpGrid(grid, QApplication::font(grid));
  // The window owns the model, since a view does not take over the model it is given.
  auto* model = new ResultModel(&window_);
  grid->setModel(model);
  return model;
}

void AnalysisTab::ShowItems(const QString& caption, std::vector<int32_t> positions) {
  const std::shared_ptr<LoadedDocument> document = Document();
  // Counted before the positions are moved into the job below; afterwards the vector may be empty.
  const int64_t count = static_cast<int64_t>(positions.size());
  Jobs().Run(
      [document, positions = std::move(positions)](Feedback& feedback) {
        return analysis::CopyItems(analysis::ItemTableOf(*document), positions, feedback);
      },
      [this, caption, count](std::optional<std::unique_ptr<MemTable>> table) {
        ShowItemTable(caption, count, **table);
      });
}

void AnalysisTab::ShowFoundItems(const QString& caption,
                                 std::function<std::vector<int32_t>(const analysis::LedgerView& view)> find) {
  const std::shared_ptr<LoadedDocument> document = Document();
  const std::shared_ptr<analysis::LedgerView> view = View();
  Jobs().Run(
      [document, view, find = std::move(find)](Feedback& feedback) {
        // The finder gets no feedback object, so a stop asked for earlier is looked at before it
        // starts.
        feedback.CheckCancel();
        const std::vector<int32_t> positions = find(*view);
        return std::make_pair(static_cast<int64_t>(positions.size()),
                              analysis::CopyItems(analysis::ItemTableOf(*document), positions, feedback));
      },
      [this, caption](std::optional<std::pair<int64_t, std::unique_ptr<MemTable>>> result) {
        ShowItemTable(caption, result->first, *result->second);
      });
}

void AnalysisTab::ShowItemTable(const QString& caption, int64_t count, MemTable& table) {
  // The browser borrows the table, which belongs to the caller and must live until exec returns.
  TXML_frmMemTableRecords browser(window_.feedback_, &window_);
  browser.setWindowTitle(caption + QStringLiteral(" – ") + Count(count) + QStringLiteral(" tétel"));
  browser.SetTable(&table);
  // The zero timer fires inside the event loop of exec, when the browser is already up.
  if (window_.onBrowserShown) QTimer::singleShot(0, &browser, [this, &browser] { window_.onBrowserShown(browser); });
  browser.exec();
}

}  // namespace varno::viewer
