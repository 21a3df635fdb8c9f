/*
 * Turns the Benford part of the current report into two charts, two summary lines and one grid.
 * The constructor sets up what stays the same between reports; ShowReport then refills everything
 * from the report. A click on a bar and an activated grid row both end in OpenItems, which takes
 * the digits as one number, so 1 to 9 mean a first digit and 10 to 99 a pair. Both ways go through
 * the job runner's Guarded.
 */
#include "viewer/benford_tab.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QSplitter>
#include <QStringList>
#include <QTableView>
#include <QValueAxis>
#include <algorithm>
#include <functional>

#include "analysis/benford.h"
#include "ui_analysis_window.h"
#include "viewer/analysis_window.h"
#include "viewer/qt_text.h"
#include "viewer/result_grid.h"

namespace varno::viewer {

using namespace varno::analysis;

namespace {

// The chart of one Benford test: the actual proportions as bars under the
// expected curve. A bar's click opens its items.
void FillBenfordChart(QChartView* view, const BenfordTest& t, const QString& title, std::function<void(int)> open) {
  // The view's chart is reused for every report, so the old content goes first. removeAllSeries
  // deletes the series, but removeAxis hands the axis back to the caller, hence the delete.
  QChart* chart = view->chart();
  chart->removeAllSeries();
  for (QAbstractAxis* axis : chart->axes()) {
    chart->removeAxis(axis);
    delete axis;
  }
  chart->setTitle(title);
  auto* actual = new QBarSet(QStringLiteral("Tényleges arány"));
  auto* expected = new QLineSeries;
  expected->setName(QStringLiteral("Várt arány"));
  QStringList categories;
  double top = 0;
  for (int d = t.first; d <= t.last; ++d) {
    // Bars are placed by position, not by digit, so the curve's points use the same position: in
    // the pairs chart 25 lies at 25 - 10 = 15.
    const int k = d - t.first;
    *actual << t.ActualOf(d);
    expected->append(k, t.ExpectedOf(d));
    categories << QString::number(d);
    top = std::max({top, t.ActualOf(d), t.ExpectedOf(d)});
  }
  auto* bars = new QBarSeries;
  bars->append(actual);
  bars->setBarWidth(0.8);
  chart->addSeries(bars);
  chart->addSeries(expected);
  QAbstractAxis* x = nullptr;
  if (t.last > 9) {
    // Ninety labels do not fit under the bars: every fifth pair of digits, at its bar.
    auto* pairs = new QCategoryAxis;
    pairs->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Half a position more at both ends, as a bar is centred on its position: for 10..99 the axis
    // runs from -0.5 to 89.5, and the first and last bars are not cut in half.
    pairs->setRange(-0.5, t.last - t.first + 0.5);
    pairs->setStartValue(-0.5);
    for (int d = t.first; d <= t.last; ++d)
      if (d % 5 == 0) pairs->append(QString::number(d), d - t.first);
    pairs->setGridLineVisible(false);
    x = pairs;
  } else {
    auto* digits = new QBarCategoryAxis;
    digits->append(categories);
    x = digits;
  }
  auto* y = new QValueAxis;
  // A tenth of headroom above the highest bar or point; when all proportions are zero the axis
  // runs to 1, since a range from 0 to 0 could show nothing.
  y->setRange(0, top > 0 ? top * 1.1 : 1);
  y->applyNiceNumbers();  // round steps: 0,00, 0,05, 0,10 …
  y->setLabelFormat(QStringLiteral("%.2f"));
  // The axes and series must belong to the chart before attachAxis can join them.
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  bars->attachAxis(x);
  bars->attachAxis(y);
  expected->attachAxis(x);
  expected->attachAxis(y);
  const int first = t.first;
  // The handler keeps its own copy of the first digit, because the test is only borrowed for this
  // call. The index counts bars from 0: bar 3 of the pairs chart opens 13.
  QObject::connect(actual, &QBarSet::clicked, view, [open, first](int index) { open(first + index); });
}

QString BenfordSummary(const BenfordTest& t) {
  QString s = QStringLiteral("Megszámolt tételek: ") + Count(t.n);
  // Without a MAD the summary ends here. The lines below read the conformity unchecked, so it must
  // be set whenever the MAD is.
  if (!t.mad) return s + QStringLiteral(";  nincs elég adat");
  s += QStringLiteral(";  MAD: ") + Ratio(*t.mad, 4) + QStringLiteral(" (") + Q(ConformityText(*t.conformity)) +
       QStringLiteral(");  khi-négyzet: ") + Ratio(t.chiSquare, 2) + QStringLiteral(" (kritikus érték 5%-on: ") +
       Ratio(t.chiSquareCritical, 2) + QStringLiteral(")");
  if (!t.standOut.empty()) {
    QStringList digits;
    for (int d : t.standOut) digits << QString::number(d);
    s += QStringLiteral(";  kiugró: ") + digits.join(QStringLiteral(", "));
  }
  return s;
}

}  // namespace

BenfordTab::BenfordTab(AnalysisWindow& window) : AnalysisTab(window) {
  Ui::AnalysisWindow& form = Form();
  QTableView* grid = form.benfordGrid;
  model_ = SetUpTabGrid(grid);
  for (QChartView* view : {form.firstDigitChart, form.firstTwoDigitsChart}) {
    view->chart()->legend()->setAlignment(Qt::AlignBottom);
    // The axes' numbers as the tables beside them: decimal comma, digit groups.
    view->chart()->setLocalizeNumbers(true);
    view->chart()->setLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));
  }
  form.benfordSplitter->setStretchFactor(0, 3);
  form.benfordSplitter->setStretchFactor(1, 1);
  OnRowActivated(grid, &window, [this](int row) {
    // Rows 0..8 the first digits 1..9, then the pairs 10..99.
    Jobs().Guarded([this, row] { OpenItems(row + 1); });
  });
}

void BenfordTab::ShowReport() {
  const std::shared_ptr<AnalysisReport>& report = Report();
  if (!report) {
    model_->Reset({}, 0, {});
    return;
  }
  Ui::AnalysisWindow& form = Form();
  const BenfordResult& b = report->benford;
  auto open = [this](int digits) { Jobs().Guarded([this, digits] { OpenItems(digits); }); };
  FillBenfordChart(form.firstDigitChart, b.firstDigit, QStringLiteral("Első számjegy"), open);
  FillBenfordChart(form.firstTwoDigitsChart, b.firstTwoDigits, QStringLiteral("Első két számjegy"), open);
  form.firstDigitLabel->setText(BenfordSummary(b.firstDigit));
  form.firstTwoDigitsLabel->setText(BenfordSummary(b.firstTwoDigits));
  // The cell function holds its own reference to the report, so the grid can go on reading it
  // after the window has moved to another one.
  model_->Reset({{QStringLiteral("Számjegy")},
                 {QStringLiteral("Darab"), true},
                 {QStringLiteral("Tényleges arány"), true},
                 {QStringLiteral("Várt arány"), true},
                 {QStringLiteral("z"), true}},
                9 + 90, [report](int row, int column) -> QString {
                  // One row number serves both tests: row 8 is digit 9 at index 8 of the first
                  // test, row 9 is the pair 10 at index 0 of the second.
                  const BenfordTest& t = row < 9 ? report->benford.firstDigit : report->benford.firstTwoDigits;
                  const int d = row + 1;
                  const size_t k = static_cast<size_t>(d - t.first);
                  switch (column) {
                    case 0: return QString::number(d);
                    case 1: return Count(t.CountOf(d));
                    case 2: return Ratio(t.ActualOf(d), 4);
                    case 3: return Ratio(t.ExpectedOf(d), 4);
                    // This list may be shorter than the range of digits; the cell then stays
                    // empty.
                    default: return k < t.z.size() ? Ratio(t.z[k], 2) : QString();
                  }
                });
  FitColumns(form.benfordGrid);
}

void BenfordTab::OpenItems(int digits) {
  // Clicks that arrive while a step is running, or before there is a report, are ignored.
  if (Jobs().Busy() || !Report() || digits < 1 || digits > 99) return;
  ShowFoundItems((digits < 10 ? QStringLiteral("Az első számjegy: ") : QStringLiteral("Az első két számjegy: ")) +
                     QString::number(digits),
                 [digits](const LedgerView& view) { return BenfordItems(view, digits); });
}

}  // namespace varno::viewer
