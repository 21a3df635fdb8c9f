/*
 * Lists the journal-entry tests of the current report in a grid and opens the items behind a
 * chosen row. ShowReport refills the grid, whose row number is the index into kJournalTestIds; the
 * row handler and the button both use it to reach OpenItems. OpenItems shows a test's positions
 * directly, except for the per-recorder test, where OpenRecorders first runs a modal list and
 * opens items only after it closes. The cell callbacks read the report while the grid is drawn, so
 * the report has to be held for as long as they can be called.
 */
#include "viewer/tests_tab.h"

#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTimer>

#include "ui_analysis_window.h"
#include "viewer/analysis_window.h"
#include "viewer/qt_text.h"
#include "viewer/result_grid.h"

namespace varno::viewer {

using namespace varno::analysis;

TestsTab::TestsTab(AnalysisWindow& window) : AnalysisTab(window) {
  Ui::AnalysisWindow& form = Form();
  QTableView* grid = form.testsGrid;
  model_ = SetUpTabGrid(grid);
  form.testItemsButton->setIcon(window.style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  OnRowActivated(grid, &window, [this](int row) {
    Jobs().Guarded([this, row] {
      if (row < kJournalTestCount) OpenItems(kJournalTestIds[row]);
    });
  });
  QObject::connect(form.testItemsButton, &QPushButton::clicked, &window, [this] {
    Jobs().Guarded([this] {
      const QModelIndex current = Form().testsGrid->currentIndex();
      // With no current row the button falls back to row 0, the first test.
      const int row = current.isValid() ? current.row() : 0;
      if (row < kJournalTestCount) OpenItems(kJournalTestIds[row]);
    });
  });
}

void TestsTab::ShowReport() {
  const std::shared_ptr<AnalysisReport>& report = Report();
  Form().testItemsButton->setEnabled(report != nullptr);
  if (!report) {
    model_->Reset({}, 0, {});
    return;
  }
  // The settings are copied and the cell callback captures the report's shared pointer by value,
  // so cells drawn later still show this report with these settings.
  const JournalTestSettings testSettings = ReportSettings().tests;
  model_->Reset({{QStringLiteral("Teszt")},
                 {QStringLiteral("Tételek száma"), true},
                 {QStringLiteral("Összeg"), true},
                 {QStringLiteral("Beállítás")}},
                kJournalTestCount, [report, testSettings](int row, int column) -> QString {
                  const JournalTestId id = kJournalTestIds[row];
                  const ItemList& items = JournalTestItems(report->tests, id);
                  if (column != 0 && !items.ran)  // no figures for a test that did not run
                    return column == 3 ? Q(JournalTestNotRunText(report->tests, id)) : QString();
                  switch (column) {
                    case 0: return Q(JournalTestCaption(id));
                    case 1: return Count(items.count);
                    case 2: return Money(items.total);
                    default: return Q(JournalTestSettingsText(id, testSettings));
                  }
                });
  FitColumns(Form().testsGrid);
}

void TestsTab::OpenItems(JournalTestId id) {
  // OpenRecorders and the line below dereference the report, so both depend on this check.
  if (Jobs().Busy() || !Report()) return;
  if (id == JournalTestId::ByRecorder) {
    OpenRecorders();
    return;
  }
  ShowItems(Q(JournalTestCaption(id)), JournalTestItems(Report()->tests, id).positions);
}

void TestsTab::OpenRecorders() {
  // Every item has a recorder (or none): the list of recorders comes first, and
  // a recorder's row opens that recorder's items.
  const std::shared_ptr<AnalysisReport> report = Report();
  // `r` points into the report; the shared pointer copied above keeps it valid through exec(),
  // whose event loop can run other handlers.
  const RecorderItems* r = &report->tests.byRecorder;
  ResultListDialog window(&Window(), Q(JournalTestCaption(JournalTestId::ByRecorder)), 820, 400);
  QTableView* grid = window.Grid();
  grid->setToolTip(QStringLiteral("Egy rögzítő során Enter vagy dupla kattintás: a rögzítő tételei"));
  window.Show({{QStringLiteral("Rögzítőkód")},
               {QStringLiteral("Rögzítő")},
               {QStringLiteral("Tételek"), true},
               {QStringLiteral("Összeg"), true},
               {QStringLiteral("Hétvégi, ünnepnapi tételek"), true},
               {QStringLiteral("Munkaidőn kívüli tételek"), true},
               {QStringLiteral("Késve rögzített tételek"), true},
               {QStringLiteral("Első rögzítés")},
               {QStringLiteral("Utolsó rögzítés")}},
              static_cast<int>(r->rows.size()), [r](int row, int column) -> QString {
                const RecorderRow& x = r->rows[static_cast<size_t>(row)];
                switch (column) {
                  case 0: return x.none ? QString() : Q(x.code);
                  case 1: return x.none ? QStringLiteral("(nincs rögzítő)") : Q(x.name);
                  case 2: return Count(x.items);
                  case 3: return Money(x.total);
                  case 4: return Count(x.weekendHolidayItems);
                  case 5: return Count(x.afterHoursItems);
                  case 6: return Count(x.lateItems);
                  case 7: return DayText(x.firstDay);
                  default: return DayText(x.lastDay);
                }
              });
  // Stays -1 when the list is closed without a row being activated; the check after exec() then
  // returns.
  int chosen = -1;
  // The handler only notes the row and ends the dialog. The items open after exec() has returned,
  // so the recorder list is no longer running modally when they appear.
  OnRowActivated(grid, &window, [&window, &chosen](int row) {
    chosen = row;
    window.accept();
  });
  AnalysisWindow& owner = Window();
  // The zero timer is queued before exec() and fires inside its event loop; a direct call would
  // reach the hook before the list is shown.
  if (owner.onRecordersShown) QTimer::singleShot(0, &window, [&owner, &window] { owner.onRecordersShown(window); });
  window.exec();
  if (chosen < 0 || chosen >= static_cast<int>(r->rows.size())) return;
  // The row is copied here and again into the filter below, which therefore needs neither the
  // report nor `r`.
  const RecorderRow row = r->rows[static_cast<size_t>(chosen)];
  ShowFoundItems(
      row.none ? QStringLiteral("Rögzítő nélküli tételek") : QStringLiteral("A rögzítő tételei: ") + Q(row.name),
      [row](const LedgerView& view) { return RecorderItemPositions(view, row); });
}

}  // namespace varno::viewer
