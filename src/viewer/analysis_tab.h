#pragma once
// What a tab of the analysis window is made of. A tab is one unit: it connects
// its controls in its constructor (the window's form lays them out), shows the
// window's results when they change (ShowReport), and runs its own steps on the
// window's WindowJobs. It reaches what the window shares (its form, the
// document, the results shown, the settings they were computed with, the item
// browser) through the protected members here.
//
// A new tab: its page in analysis_window.ui, a class derived from AnalysisTab in
// a unit of its own, and one line in the window's constructor that makes it.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "analysis/analyses.h"
#include "analysis/ledger_view.h"
#include "common/feedback.h"
#include "qt/window_jobs.h"
#include "varnoxml/document.h"

class QTableView;

namespace Ui {
class AnalysisWindow;
}

namespace varno {
class MemTable;
}

namespace varno::viewer {

class AnalysisWindow;
class ResultModel;

class AnalysisTab {
 public:
  explicit AnalysisTab(AnalysisWindow& window) : window_(window) {}
  virtual ~AnalysisTab() = default;
  AnalysisTab(const AnalysisTab&) = delete;
  AnalysisTab& operator=(const AnalysisTab&) = delete;

  // The window's results changed (Report() is null until the first run has ended).
  virtual void ShowReport() = 0;

 protected:
  AnalysisWindow& Window() const { return window_; }
  Ui::AnalysisWindow& Form() const;
  Feedback& UserFeedback() const;
  WindowJobs& Jobs() const;
  const std::shared_ptr<LoadedDocument>& Document() const;
  // The view the shown results were computed over, and the results.
  const std::shared_ptr<analysis::LedgerView>& View() const;
  const std::shared_ptr<analysis::AnalysisReport>& Report() const;
  const analysis::AnalysisSettings& ReportSettings() const;

  // A grid of the tab over a model of its own; its rows have the room of the
  // program's standard font, a little more than the window's own.
  ResultModel* SetUpTabGrid(QTableView* grid) const;

  // The items at `positions` of the item table in the record browser, titled
  // `caption` and their count; the copy is made on the worker.
  void ShowItems(const QString& caption, std::vector<int32_t> positions);
  // The same for the items `find` lists over the view of the results shown; it
  // runs on the worker.
  void ShowFoundItems(const QString& caption,
                      std::function<std::vector<int32_t>(const analysis::LedgerView& view)> find);
  // A table of `count` items in the record browser.
  void ShowItemTable(const QString& caption, int64_t count, MemTable& table);

 private:
  AnalysisWindow& window_;
};

}  // namespace varno::viewer
