/*
 * Draws the trial balance's monthly debit and credit turnovers as paired bars. The constructor
 * sets what stays the same for every report, the legend and the number format; ShowReport() then
 * rebuilds the series and axes from the current report each time, and leaves the chart alone when
 * there is none.
 */
#include "viewer/monthly_tab.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLocale>
#include <QStringList>
#include <QValueAxis>
#include <algorithm>

#include "analysis/trial_balance.h"
#include "ui_analysis_window.h"
#include "viewer/result_grid.h"

namespace varno::viewer {

using namespace varno::analysis;

MonthlyTab::MonthlyTab(AnalysisWindow& window) : AnalysisTab(window) {
  QChart* chart = Form().monthlyChart->chart();
  chart->legend()->setAlignment(Qt::AlignBottom);
  // The axes' numbers as the tables beside them: decimal comma, digit groups.
  chart->setLocalizeNumbers(true);
  chart->setLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));
}

void MonthlyTab::ShowReport() {
  if (!Report()) return;
  const TrialBalance& tb = Report()->trialBalance;
  QChart* chart = Form().monthlyChart->chart();
  chart->removeAllSeries();
  // removeAllSeries() deletes the series, but removeAxis() hands the axis back to the caller, so
  // it has to be deleted here. The loop runs over the list axes() returned, not over the chart's
  // own.
  for (QAbstractAxis* axis : chart->axes()) {
    chart->removeAxis(axis);
    delete axis;
  }
  chart->setTitle(QStringLiteral("Havi tartozik és követel forgalom"));
  auto* debit = new QBarSet(QStringLiteral("Tartozik forgalom"));
  auto* credit = new QBarSet(QStringLiteral("Követel forgalom"));
  QStringList months;
  double top = 0;
  // The highest bar of either kind decides the unit for both, so that debit and credit stay
  // comparable. With a top of 25,000,000 the unit is a million and the bar is 25; 9,000,000 is
  // drawn as it is.
  for (const MonthTurnover& m : tb.months)
    top = std::max({top, AmountValue(m.turnover.debit), AmountValue(m.turnover.credit)});
  // Large turnovers in millions, so that the axis labels stay short.
  const double unit = top >= 1e7 ? 1e6 : 1;
  for (const MonthTurnover& m : tb.months) {
    *debit << AmountValue(m.turnover.debit) / unit;
    *credit << AmountValue(m.turnover.credit) / unit;
    months << MonthText(m.month);
  }
  top /= unit;
  auto* bars = new QBarSeries;
  bars->append(debit);
  bars->append(credit);
  chart->addSeries(bars);
  auto* x = new QBarCategoryAxis;
  x->append(months);
  auto* y = new QValueAxis;
  // A tenth of headroom above the highest bar, 27.5 for a top of 25. Without any turnover the
  // range is 0 to 1, as an axis needs some length.
  y->setRange(0, top > 0 ? top * 1.1 : 1);
  y->applyNiceNumbers();
  y->setMin(0);  // from 0, as the report's chart
  y->setLabelFormat(QStringLiteral("%.0f"));
  y->setTitleText(unit > 1 ? QStringLiteral("millió") : QString());
  // The axes must belong to the chart before the series can be attached to them.
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  bars->attachAxis(x);
  bars->attachAxis(y);
}

}  // namespace varno::viewer
