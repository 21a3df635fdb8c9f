#include "viewer/tests_tab.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTimer>

#include "analysis/item_copy.h"
#include "common/memtable.h"
#include "ui_analysis_window.h"
#include "ui_result_list.h"
#include "viewer/analysis_window.h"
#include "viewer/qt_text.h"
#include "viewer/result_grid.h"

namespace varno::viewer {

using namespace varno::analysis;

TestsTab::TestsTab(AnalysisWindow& window) : AnalysisTab(window) {
  Ui::AnalysisWindow& form = Form();
  QTableView* grid = form.testsGrid;
  SetUpGrid(grid, QApplication::font(grid));
  model_ = new ResultModel(&window);
  grid->setModel(model_);
  form.testItemsButton->setIcon(window.style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  OnRowActivated(grid, &window, [this](int row) {
    Jobs().Guarded([this, row] {
      if (row < kJournalTestCount) OpenItems(kJournalTestIds[row]);
    });
  });
  QObject::connect(form.testItemsButton, &QPushButton::clicked, &window, [this] {
    Jobs().Guarded([this] {
      const QModelIndex current = Form().testsGrid->currentIndex();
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
  const RecorderItems* r = &report->tests.byRecorder;
  T_frm1max1 window(&Window());
  window.setWindowTitle(Q(JournalTestCaption(JournalTestId::ByRecorder)));
  window.SetDefaultSize(820, 400);
  Ui::ResultListWindow list;
  list.setupUi(window.ClientArea());
  ConnectCloseButton(window, list.closeButton);
  QTableView* grid = list.resultGrid;
  SetUpGrid(grid, grid->font());
  grid->setToolTip(QStringLiteral("Egy rögzítő során Enter vagy dupla kattintás: a rögzítő tételei"));
  auto* model = new ResultModel(&window);
  model->Reset({{QStringLiteral("Rögzítőkód")},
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
  grid->setModel(model);
  FitColumns(grid);
  int chosen = -1;
  OnRowActivated(grid, &window, [&window, &chosen](int row) {
    chosen = row;
    window.accept();
  });
  AnalysisWindow& owner = Window();
  if (owner.onRecordersShown) QTimer::singleShot(0, &window, [&owner, &window] { owner.onRecordersShown(window); });
  window.exec();
  if (chosen < 0 || chosen >= static_cast<int>(r->rows.size())) return;
  const RecorderRow row = r->rows[static_cast<size_t>(chosen)];
  const std::shared_ptr<LoadedDocument> document = Document();
  const std::shared_ptr<LedgerView> view = View();
  const QString caption =
      row.none ? QStringLiteral("Rögzítő nélküli tételek") : QStringLiteral("A rögzítő tételei: ") + Q(row.name);
  Jobs().Run(
      [document, view, row](Feedback& feedback) {
        feedback.CheckCancel();
        const std::vector<int32_t> positions = RecorderItemPositions(*view, row);
        return std::make_pair(static_cast<int64_t>(positions.size()),
                              CopyItems(ItemTableOf(*document), positions, feedback));
      },
      [this, caption](std::optional<std::pair<int64_t, std::unique_ptr<MemTable>>> result) {
        ShowItemTable(caption, result->first, *result->second);
      });
}

}  // namespace varno::viewer
