/*
 * Shows the trial balance as account rows grouped by class with subtotals and a grand total, and
 * opens an account's ledger from its row. TrialBalanceLines fixes the order of the grid's lines;
 * ShowReport uses it to draw them and OpenAccountLedger uses it again to turn a row number back
 * into an account, so both must go by the same order. The ledger is built by a background job,
 * kept in `lastLedger_`, and then shown in a modal dialog that reads it in place.
 */
#include "viewer/trial_balance_tab.h"

#include <QLabel>
#include <QStringList>
#include <QTableView>
#include <QTimer>
#include <string>
#include <vector>

#include "ui_analysis_window.h"
#include "viewer/analysis_window.h"
#include "viewer/qt_text.h"
#include "viewer/result_grid.h"

namespace varno::viewer {

using namespace varno::analysis;

namespace {

// The trial balance's lines: the account rows of each class, the class's
// subtotal after them, the grand total last.
struct TrialBalanceLine {
  enum Kind { Account, Class, Total } kind;
  int index;
};

// Walks the classes in their given order and picks out the rows of each, so rows keep their order
// within a class. Accounts 311, 384 and 467 with classes 3 and 4 give 311, 384, subtotal 3, 467,
// subtotal 4, total. A row whose key equals no class gets no line.
std::vector<TrialBalanceLine> TrialBalanceLines(const TrialBalance& tb) {
  std::vector<TrialBalanceLine> lines;
  lines.reserve(tb.rows.size() + tb.classes.size() + 1);
  for (size_t c = 0; c < tb.classes.size(); ++c) {
    for (size_t r = 0; r < tb.rows.size(); ++r) {
      const std::string& account = tb.rows[r].account;
      const char first = account.empty() ? '\0' : account[0];
      // An account number that is empty or does not start with a digit gets the empty key, and so
      // lands in the class whose `accountClass` is empty, the one titled "Egyéb számlák összesen".
      const std::string key = first >= '0' && first <= '9' ? std::string(1, first) : std::string();
      if (key == tb.classes[c].accountClass) lines.push_back({TrialBalanceLine::Account, static_cast<int>(r)});
    }
    lines.push_back({TrialBalanceLine::Class, static_cast<int>(c)});
  }
  // The index of the total line is not used; its figures come from `totals`.
  lines.push_back({TrialBalanceLine::Total, 0});
  return lines;
}

}  // namespace

TrialBalanceTab::TrialBalanceTab(AnalysisWindow& window) : AnalysisTab(window) {
  QTableView* grid = Form().trialBalanceGrid;
  model_ = SetUpTabGrid(grid);
  OnRowActivated(grid, &window, [this](int r) { Jobs().Guarded([this, r] { OpenAccountLedger(r); }); });
}

void TrialBalanceTab::ShowReport() {
  const std::shared_ptr<AnalysisReport>& report = Report();
  // Without a report the old rows and the old integrity text both have to go, or they would
  // describe results no longer held.
  if (!report) {
    model_->Reset({}, 0, {});
    Form().integrityLabel->clear();
    return;
  }
  const TrialBalance& tb = report->trialBalance;
  std::vector<ResultModel::Column> columns{{QStringLiteral("Számlaszám")},
                                           {QStringLiteral("Megnevezés")},
                                           {QStringLiteral("Nyitó tartozik"), true},
                                           {QStringLiteral("Nyitó követel"), true},
                                           {QStringLiteral("Tartozik forgalom"), true},
                                           {QStringLiteral("Követel forgalom"), true}};
  for (const PeriodColumn& p : tb.periods) {
    // A period without a name is headed by its code number, so its two columns can still be told
    // apart.
    const QString name =
        p.none ? QStringLiteral("Időszak nélkül") : (p.name.empty() ? QString::number(p.kod) : Q(p.name));
    columns.push_back({name + QStringLiteral(" tartozik"), true});
    columns.push_back({name + QStringLiteral(" követel"), true});
  }
  for (const char* h : {"Halmozott tartozik", "Halmozott követel", "Záró tartozik", "Záró követel"})
    columns.push_back({QString::fromUtf8(h), true});
  columns.push_back({QStringLiteral("Tételek"), true});
  // Shared by the two callbacks below, which outlive this call inside the model; the order is
  // built once per report and not once per cell.
  auto lines = std::make_shared<std::vector<TrialBalanceLine>>(TrialBalanceLines(tb));
  const int periods = static_cast<int>(tb.periods.size());
  model_->Reset(
      columns, static_cast<int>(lines->size()),
      [report, lines, periods](int row, int column) -> QString {
        const TrialBalance& t = report->trialBalance;
        const TrialBalanceLine& l = (*lines)[static_cast<size_t>(row)];
        // One of `r` and `sum` is set and the other null: account lines use `r`, class and total
        // lines use `sum`. The choices between them further down rely on this.
        const TrialBalanceRow* r =
            l.kind == TrialBalanceLine::Account ? &t.rows[static_cast<size_t>(l.index)] : nullptr;
        const TrialBalanceSum* sum = l.kind == TrialBalanceLine::Class   ? &t.classes[static_cast<size_t>(l.index)].sum
                                     : l.kind == TrialBalanceLine::Total ? &t.totals
                                                                         : nullptr;
        if (column == 0) return r ? Q(r->account) : QString();
        if (column == 1) {
          if (r) return Q(r->name);
          if (l.kind == TrialBalanceLine::Total) return QStringLiteral("Mindösszesen");
          const std::string& c = t.classes[static_cast<size_t>(l.index)].accountClass;
          return c.empty() ? QStringLiteral("Egyéb számlák összesen")
                           : Q(c) + QStringLiteral(". számlaosztály összesen");
        }
        const DebitCredit opening = r ? r->opening : sum->opening;
        const DebitCredit turnover = r ? r->turnover : sum->turnover;
        const DebitCredit cumulated = r ? r->Cumulated() : sum->Cumulated();
        // An account's closing balance is worked out from its own figures, while a subtotal's is
        // read as stored, because a sum over several accounts can have a closing figure on both
        // sides.
        const DebitCredit closing = r ? r->Closing() : sum->closing;
        const std::vector<DebitCredit>& per = r ? r->perPeriod : sum->perPeriod;
        // `c` is counted from the first amount column and reduced group by group: opening,
        // turnover, periods, cumulated, closing, items. With two periods, column 7 gives c = 5,
        // then 5 - 4 = 1, which is below 4: period 0, credit side. Each group before the item
        // count has an even width, so `c % 2` still means debit or credit after each subtraction,
        // and `side` sees the reduced value because it captures `c` by reference.
        int c = column - 2;
        auto side = [&](const DebitCredit& dc) { return Money(c % 2 == 0 ? dc.debit : dc.credit); };
        if (c < 2) return side(opening);
        if (c < 4) return side(turnover);
        c -= 4;
        if (c < 2 * periods) {
          const size_t k = static_cast<size_t>(c / 2);
          // A line with fewer period figures than there are period columns shows zeros in the
          // rest.
          return side(k < per.size() ? per[k] : DebitCredit{});
        }
        c -= 2 * periods;
        if (c < 2) return side(cumulated);
        if (c < 4) return side(closing);
        return r ? Count(r->items) : QString();
      },
      [lines](int row) { return (*lines)[static_cast<size_t>(row)].kind != TrialBalanceLine::Account; });
  FitColumns(Form().trialBalanceGrid);
  QStringList integrity;
  integrity << (tb.Balanced() ? QStringLiteral("A tartozik és a követel egyezik.")
                              : QStringLiteral("A tartozik és a követel NEM egyezik."));
  integrity << QStringLiteral("Egyoldalú tételek: ") + Count(static_cast<int64_t>(tb.oneSidedItems.size())) +
                   QStringLiteral(";  számlatükörben nem szereplő számlára könyvelt tételek: ") +
                   Count(static_cast<int64_t>(tb.unknownAccountItems.size())) +
                   QStringLiteral(";  nullára nem záródó bizonylatok: ") +
                   Count(static_cast<int64_t>(tb.unbalancedDocuments.size())) + QStringLiteral(".");
  Form().integrityLabel->setText(integrity.join(QStringLiteral("  ")));
}

void TrialBalanceTab::OpenAccountLedger(int line) {
  const std::shared_ptr<AnalysisReport>& report = Report();
  if (Jobs().Busy() || !report) return;
  // Rebuilt by the same function as for the grid, so a row number stands for the same line as long
  // as the grid shows this report.
  const std::vector<TrialBalanceLine> lines = TrialBalanceLines(report->trialBalance);
  if (line < 0 || line >= static_cast<int>(lines.size()) ||
      lines[static_cast<size_t>(line)].kind != TrialBalanceLine::Account)
    return;
  const int32_t kod = report->trialBalance.rows[static_cast<size_t>(lines[static_cast<size_t>(line)].index)].kod;
  // The job captures the document and the view by value, which keeps both alive while the ledger
  // is built, even if the window lets go of them meanwhile.
  const std::shared_ptr<LoadedDocument> document = Document();
  const std::shared_ptr<LedgerView> view = View();
  Jobs().Run([document, view, kod](Feedback& feedback) { return BuildAccountLedger(*view, kod, feedback); },
             [this](std::optional<AccountLedger> result) {
               // Stored before it is shown: ShowLedger only takes a reference, and its cell
               // callbacks read through it for as long as the dialog is open.
               lastLedger_ = std::move(*result);
               ShowLedger(*lastLedger_);
             });
}

void TrialBalanceTab::ShowLedger(const AccountLedger& ledger) {
  ResultListDialog window(&Window(),
                          QStringLiteral("Számlakarton – ") + Q(ledger.account) +
                              (ledger.name.empty() ? QString() : QStringLiteral(" ") + Q(ledger.name)),
                          900, 520);
  const AccountLedger* lp = &ledger;
  window.Show(
      {{QStringLiteral("Dátum")},
       {QStringLiteral("Bizonylatszám")},
       {QStringLiteral("Szöveg")},
       {QStringLiteral("Ellenszámla")},
       {QStringLiteral("Partner")},
       {QStringLiteral("Tartozik"), true},
       {QStringLiteral("Követel"), true},
       {QStringLiteral("Egyenleg"), true},
       {QStringLiteral("Megjegyzés")}},
      static_cast<int>(ledger.lines.size()) + 1,
      [lp](int row, int column) -> QString {
        // The grid has one row more than the ledger has lines. With 11 lines, row 11 is the totals
        // row, and it has to be caught here before `lines` is indexed.
        if (row == static_cast<int>(lp->lines.size())) {  // totals
          switch (column) {
            case 2: return QStringLiteral("Összesen");
            case 5: return Money(lp->totals.debit);
            case 6: return Money(lp->totals.credit);
            case 7: return Money(lp->Balance());
            default: return QString();
          }
        }
        const AccountLedgerLine& x = lp->lines[static_cast<size_t>(row)];
        switch (column) {
          case 0: return DayText(x.day);
          case 1: return Q(x.documentNumber);
          case 2: return Q(x.text);
          case 3: return Q(x.contraAccount);
          case 4: return Q(x.partner);
          // A zero debit is left blank only when the credit is filled. Debit 0 with credit 42
          // shows just the 42; with both zero the debit column shows the zero, so the line still
          // has an amount.
          case 5: return x.debit != 0 || x.credit == 0 ? Money(x.debit) : QString();
          case 6: return x.credit != 0 ? Money(x.credit) : QString();
          case 7: return Money(x.balance);
          default: return x.opening ? QStringLiteral("nyitó tétel") : QString();
        }
      },
      [lp](int row) { return row == static_cast<int>(lp->lines.size()); });
  AnalysisWindow& owner = Window();
  // The hook runs once exec() below turns its event loop, so it is given a dialog that is already
  // up. exec() returns only when the dialog closes, which keeps the captured `window` valid.
  if (owner.onLedgerShown) QTimer::singleShot(0, &window, [&owner, &window] { owner.onLedgerShown(window); });
  window.exec();
}

}  // namespace varno::viewer
