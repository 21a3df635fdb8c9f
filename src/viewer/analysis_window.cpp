/*
 * Runs the analyses of a loaded document and shows their results in tabs, from which the items
 * behind a figure can be opened. Recompute takes the settings from the controls, checks them and
 * has RunStep do the work on the worker; back in the window the view, report and settings are
 * replaced together and ShowReport fills the grids and charts. The grids read their cells from the
 * shared report instead of copying it. Other steps, such as an account ledger, item lists, the
 * prior year and the workbook, need a report first and go through RunStep too, which lets one run
 * at a time.
 */
#include "viewer/analysis_window.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QBrush>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "analysis/calendar.h"
#include "analysis/report_workbook.h"
#include "analysis/settings_table.h"
#include "common/codepage.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/fileutil.h"
#include "common/memtable.h"
#include "common/safe_file.h"
#include "common/user_registry.h"
#include "export/excel_automation.h"
#include "export/export_formats.h"
#include "qt/qt_ui.h"
#include "ui_analysis_window.h"
#include "ui_result_list.h"
#include "varnoxml/load_step.h"
#include "varnoxml/verify.h"
#include "viewer/qt_text.h"
#include "viewer/record_browser.h"
#include "viewer/widgets.h"

namespace varno::viewer {

using namespace varno::analysis;

namespace {

// ---------------------------------------------------------------- settings

constexpr const char* kSettingsKey = "Software\\Varno\\varnoview\\Elemzesek";

// The latest time of day a time control shows.
constexpr int64_t kLastSecondOfDay = 24 * 3600 - 1;

// ---------------------------------------------------------------- texts

QString Money(Amount a) { return Q(CurrencyDisplay(a)); }

QString DayText(int32_t day) {
  // A missing date gives an empty cell instead of a made-up day.
  if (day == kNoDay) return QString();
  int y, m, d;
  CivilFromDay(day, y, m, d);
  return QString::asprintf("%04d.%02d.%02d", y, m, d);
}

// The key counts months from year 0, with January as 0: 24294 / 12 is 2024 and the remainder 6 is
// July, so the text is "2024.07".
QString MonthText(int32_t key) { return QString::asprintf("%04d.%02d", key / 12, key % 12 + 1); }

// "1 234 567": digit groups parted by blanks, like the amounts.
QString Count(int64_t n) {
  // The sign is set aside first, so that the grouping counts digits only.
  const std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out = n < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    // A blank goes before a digit when the number of digits left, itself included, is a multiple
    // of three. With 1234567 that holds at i = 1 (6 left) and i = 4 (3 left).
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return QString::fromLatin1(out.c_str());
}

// QString::number writes a decimal point whatever the locale is, so the comma is put in by hand:
// 0.30103 with 4 decimals gives "0,3010".
QString Ratio(double v, int decimals) { return QString::number(v, 'f', decimals).replace('.', ','); }

// ---------------------------------------------------------------- grids

// A read-only grid over a result the window holds: the cells are read from it
// when shown, nothing is copied.
class ResultModel : public QAbstractTableModel {
 public:
  // A column's heading and whether it holds numbers; the flag decides the alignment of its cells.
  struct Column {
    QString title;
    bool number = false;
  };
  using Cell = std::function<QString(int row, int column)>;
  using Bold = std::function<bool(int row)>;

  explicit ResultModel(QObject* parent) : QAbstractTableModel(parent) {}

  // Replaces the whole content in one go, between the two reset calls that make the views drop
  // their old indexes. The functions must keep alive, or be outlived by, whatever they read, since
  // they are called at each repaint until the next Reset. An empty cell function goes only with 0
  // rows, because data calls it without a check.
  void Reset(std::vector<Column> columns, int rows, Cell cell, Bold bold = {}) {
    beginResetModel();
    columns_ = std::move(columns);
    rows_ = rows;
    cell_ = std::move(cell);
    bold_ = std::move(bold);
    endResetModel();
  }

  // The table is flat: a valid parent is a cell, and cells have no children.
  int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    // An index beyond the present size gets an empty value, so the cell function can use its row
    // and column as subscripts unchecked.
    if (!index.isValid() || index.row() >= rows_ || index.column() >= columnCount()) return {};
    if (role == Qt::DisplayRole) return cell_(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
      return QVariant::fromValue(Qt::Alignment(
          (columns_[static_cast<size_t>(index.column())].number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    // Subtotal and total lines stand out by their background (the window's font is bold already).
    if (role == Qt::BackgroundRole && bold_ && bold_(index.row())) return QBrush(QColor(0xE8, 0xEE, 0xF7));
    // Grids without total lines pass no bold function, hence the test before the call, here and
    // for the background.
    if (role == Qt::ForegroundRole && bold_ && bold_(index.row())) return QBrush(QColor(kNavy));
    return {};
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    // Vertical headings get nothing at all, which leaves the rows unnumbered.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount()) return {};
    return columns_[static_cast<size_t>(section)].title;
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    // The editable flag is left out, which is what keeps the cells read-only.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }

 private:
  std::vector<Column> columns_;
  int rows_ = 0;
  Cell cell_;
  Bold bold_;
};

// What a result grid's form cannot say: rows as high as `rowFont` needs, headings
// on the left.
void SetUpGrid(QTableView* g, const QFont& rowFont) {
  // Four pixels are added to the font's height so that the text does not touch the grid lines.
  g->verticalHeader()->setDefaultSectionSize(QFontMetrics(rowFont).height() + 4);
  g->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// Every column as wide as its contents: the rows in sight (the grid measures
// only those), the last row (a list's totals, out of sight under a long list)
// and the heading; a text column at most kMaxTextColumn pixels, a number never cut.
void FitColumns(QTableView* grid) {
  constexpr int kMaxTextColumn = 560;
  // This measurement comes first, as the loop below starts from the widths it sets and can then
  // widen or limit them.
  grid->resizeColumnsToContents();
  const QAbstractItemModel* model = grid->model();
  const int last = model->rowCount() - 1;
  const QFontMetrics metrics(grid->font());
  for (int c = 0; c < model->columnCount(); ++c) {
    int width = grid->columnWidth(c);
    // With no rows, last is -1 and there is no cell to measure, so the width from the heading
    // stays.
    if (last >= 0) width = std::max(width, metrics.horizontalAdvance(model->index(last, c).data().toString()) + 12);
    const bool number = last >= 0 && (model->index(last, c).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    // A text column measured at 700 pixels is cut to 560, while a number column of that width
    // becomes 708.
    grid->setColumnWidth(c, number ? width + 8 : std::min(width + 8, kMaxTextColumn));
  }
}

// A list window's "Bezár" button, which Esc presses.
void ConnectCloseButton(T_frm1max1& window, QPushButton* button) {
  button->setIcon(window.style()->standardIcon(QStyle::SP_DialogCloseButton));
  window.SetCancelButton(button);
  QObject::connect(button, &QPushButton::clicked, &window, &QWidget::close);
}

// Enter or a double click on a row of the grid.
void OnRowActivated(QTableView* grid, QObject* context, std::function<void(int)> handler) {
  // The context object ends the connection when it is destroyed, so a handler may capture locals
  // that live as long as that object.
  QObject::connect(grid, &QAbstractItemView::activated, context,
                   [handler](const QModelIndex& index) { if (index.isValid()) handler(index.row()); });
}

// The trial balance's lines: the account rows of each class, the class's
// subtotal after them, the grand total last.
struct TrialBalanceLine {
  // The kind says what the index means: a subscript of the balance's rows for Account, of its
  // classes for Class, and nothing for Total, where it is 0.
  enum Kind { Account, Class, Total } kind;
  int index;
};

// Works out the line order from the balance alone, so the grid and OpenAccountLedger get the same
// list from the same report. With classes "1", "4" and "" and accounts 113, 454 and A1 the result
// is 113, class 1, 454, class 4, A1, the other accounts, grand total: 3 + 3 + 1 = 7 lines, as
// reserved.
std::vector<TrialBalanceLine> TrialBalanceLines(const TrialBalance& tb) {
  std::vector<TrialBalanceLine> lines;
  lines.reserve(tb.rows.size() + tb.classes.size() + 1);
  for (size_t c = 0; c < tb.classes.size(); ++c) {
    for (size_t r = 0; r < tb.rows.size(); ++r) {
      const std::string& account = tb.rows[r].account;
      const char first = account.empty() ? '\0' : account[0];
      // The class is the account's first digit. An account that is empty or starts with another
      // character gets the empty key, which matches the class of other accounts.
      const std::string key = first >= '0' && first <= '9' ? std::string(1, first) : std::string();
      if (key == tb.classes[c].accountClass) lines.push_back({TrialBalanceLine::Account, static_cast<int>(r)});
    }
    lines.push_back({TrialBalanceLine::Class, static_cast<int>(c)});
  }
  lines.push_back({TrialBalanceLine::Total, 0});
  return lines;
}

// A copy of the rows of `table` at the given positions, in that order, with the
// table's fields: what the record browser shows of a list of items.
std::unique_ptr<MemTable> CopyItems(const MemTable& table, const std::vector<int32_t>& positions, Feedback& feedback) {
  auto out = std::make_unique<MemTable>(table.Name());
  // The fields are copied in their order first, so that one field number f serves both tables in
  // the loop below.
  for (int f = 0; f < table.FieldCount(); ++f) out->AddField(table.Field(f));
  const int64_t n = static_cast<int64_t>(positions.size());
  out->Reserve(static_cast<int>(n));
  AnalysisWait wait(feedback, W("A tételek összegyűjtése"), StepsOf(n));
  ItemSteps steps(feedback);
  // A stop asked for before the copying began is looked at here, ahead of the first row.
  feedback.CheckCancel();
  for (const int32_t p : positions) {
    steps.Tick();
    // A position outside the table is passed over, but it has been counted as a step already, so
    // progress still adds up to n.
    if (p < 0 || p >= table.RecordCount()) continue;
    // A position is a place in the table's order, not a row number; the getters below need the
    // row.
    const int row = table.RowAt(p);
    out->Append();
    for (int f = 0; f < table.FieldCount(); ++f) {
      // A null field is not written in the new record, so that it is not turned into 0 or an empty
      // text.
      if (table.IsNull(row, f)) continue;
      switch (table.Field(f).type) {
        // Each type goes through its own getter and setter; amounts in particular are read as
        // currency and not by way of a floating-point number. Both date types share one path.
        case FieldType::Integer: out->FieldSetInteger(f, table.GetInteger(row, f)); break;
        case FieldType::String: out->FieldSetString(f, table.GetString(row, f)); break;
        case FieldType::Currency: out->FieldSetCurrency(f, table.GetCurrency(row, f)); break;
        case FieldType::Date:
        case FieldType::DateTime: out->FieldSetDateTime(f, table.GetFloat(row, f)); break;
      }
    }
    // Closes the record that Append opened; it must follow the last field.
    out->Post();
  }
  steps.Finish();
  // The browser stands on the first item, not on the last one added.
  if (out->RecordCount() > 0) out->First();
  return out;
}

// The table whose positions name the items: the flat item table once it is
// built, else the item table itself (the same order).
const MemTable& ItemTableOf(const LoadedDocument& document) {
  // The result is a reference into the document, so the caller has to hold the document while
  // using it; the jobs do so through their captured shared pointer. Without the flat table, the
  // ledger must be loaded.
  return document.Items ? *document.Items : *document.Ledger->tblFkTet;
}

// The chart of one Benford test: the actual proportions as bars under the
// expected curve. A bar's click opens its items.
void FillBenfordChart(QChartView* view, const BenfordTest& t, const QString& title, std::function<void(int)> open) {
  QChart* chart = view->chart();
  // The chart object stays the same from run to run, so the former series and axes must go first
  // or they would pile up under the new ones.
  chart->removeAllSeries();
  for (QAbstractAxis* axis : chart->axes()) {
    // removeAxis hands the axis back to the caller, who has to delete it.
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
    // The place of a bar counts from 0, whatever the digits are: in the test of pairs 10 is at 0
    // and 99 at 89. The curve uses the same places as its x values, so its points lie over the
    // middle of the bars.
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
    // Bars stand at whole numbers and take half a unit on both sides, so for 10 to 99 the axis
    // runs from -0.5 to 89.5 and the outer bars are not cut.
    pairs->setRange(-0.5, t.last - t.first + 0.5);
    pairs->setStartValue(-0.5);
    for (int d = t.first; d <= t.last; ++d)
      if (d % 5 == 0) pairs->append(QString::number(d), d - t.first);
    // The grid lines would fall at the labelled bars, running through them.
    pairs->setGridLineVisible(false);
    x = pairs;
  } else {
    auto* digits = new QBarCategoryAxis;
    digits->append(categories);
    x = digits;
  }
  auto* y = new QValueAxis;
  // A tenth of room is left above the highest value; a test that counted nothing has top 0 and
  // gets the range 0 to 1, since an axis needs some height.
  y->setRange(0, top > 0 ? top * 1.1 : 1);
  y->applyNiceNumbers();  // round steps: 0,00, 0,05, 0,10 …
  y->setLabelFormat(QStringLiteral("%.2f"));
  // The axes have to belong to the chart before a series can be attached to them.
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  // Bars and curve are attached to the same two axes, or their values could not be compared by
  // eye.
  bars->attachAxis(x);
  bars->attachAxis(y);
  expected->attachAxis(x);
  expected->attachAxis(y);
  // Copied out because the handler runs long after this call, when the test behind t may have been
  // replaced. Bar 3 of the pairs chart then opens 10 + 3 = 13.
  const int first = t.first;
  QObject::connect(actual, &QBarSet::clicked, view, [open, first](int index) { open(first + index); });
}

QString BenfordSummary(const BenfordTest& t) {
  QString s = QStringLiteral("Megszámolt tételek: ") + Count(t.n);
  // Without a mean deviation there is nothing to judge, and the text ends here. The line below
  // relies on the conformity being set whenever the deviation is.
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

// ---------------------------------------------------------------- settings file

void LoadAnalysisSettings(UserRegistry& registry, AnalysisSettings& settings) {
  // A value the setting does not allow is passed over; the values read are kept
  // only when together they pass the check of a run.
  AnalysisSettings s = settings;
  // Reads into the copy, so the caller's settings stay whole until the check. Rows without a file
  // key are not kept between runs, and a missing value leaves what the copy holds.
  for (const AnalysisSettingRow& row : AnalysisSettingRows())
    if (row.fileKey)
      if (const std::optional<uint32_t> v = registry.ReadInteger(kSettingsKey, row.fileKey); v && Allowed(row, *v))
        row.set(s, *v);
  // The check gives a problem or nothing. Two values that are allowed one by one may still
  // contradict each other, and then none of the values read is taken over.
  if (!CheckAnalysisSettings(s)) settings = s;
}

// Called after a successful run, so what is filed has passed the check and produced results.
void SaveAnalysisSettings(UserRegistry& registry, const AnalysisSettings& s) {
  if (!registry.OpenKey(kSettingsKey)) return;  // not remembered; the run goes on
  // Every allowed value is a 32-bit one (the settings file's values).
  for (const AnalysisSettingRow& row : AnalysisSettingRows())
    if (row.fileKey) registry.WriteInteger(kSettingsKey, row.fileKey, static_cast<uint32_t>(row.get(s)));
}

// ---------------------------------------------------------------- construction

AnalysisWindow::AnalysisWindow(std::shared_ptr<LoadedDocument> document, UserInterface& ui, QWidget* parent,
                               UserRegistry* registry)
    : T_frm1max1(parent),
      ui_(std::make_unique<Ui::AnalysisWindow>()),
      document_(std::move(document)),
      feedback_(ui),
      registry_(registry),
      jobs_(ui, this) {
  // A registry passed in stays the caller's and must outlive the window; without one the window
  // makes its own and owns it.
  if (!registry_) {
    ownRegistry_ = std::make_unique<UserRegistryFile>();
    registry_ = ownRegistry_.get();
  }
  // Must come before ShowSettings below, which puts these values in the controls.
  LoadAnalysisSettings(*registry_, settings_);
  setWindowTitle(QStringLiteral("Elemzések – ") + FromPath(ExtractFileName(document_->Path)));
  SetDefaultSize(900, 640);
  // The form's widgets exist from here on; setting them up and connecting them has to follow.
  ui_->setupUi(ClientArea());
  SetUpControls();
  ConnectTrialBalanceTab();
  ConnectTestsTab();
  ConnectBenfordTab();
  ConnectPriorTab();
  SetCancelButton(ui_->closeButton);
  connect(ui_->recomputeButton, &QPushButton::clicked, this, [this] { Guarded([this] { Recompute(); }); });
  // The trial balance's columns follow the box at once: nothing else is needed for them.
  connect(ui_->perPeriodCheck, &QCheckBox::clicked, this, [this] { Guarded([this] { Recompute(); }); });
  connect(ui_->saveButton, &QPushButton::clicked, this, [this] { Guarded([this] { SaveWorkbook(); }); });
  connect(ui_->closeButton, &QPushButton::clicked, this, &QWidget::close);

  // Filling the controls starts no run: the per-period box is connected to clicked, which
  // setChecked does not emit. A connection to toggled would start one here.
  ShowSettings();
  // No report exists yet, so this empties the grids and disables the buttons that need results.
  ShowReport();
}

// The body of the destructor runs before the members are destroyed, so the jobs are shut down
// while the form, the document and the feedback still exist.
AnalysisWindow::~AnalysisWindow() { jobs_.Shutdown(); }

void AnalysisWindow::SetUpControls() {
  const Ui::AnalysisWindow& u = *ui_;
  // The grids' models; the row height follows the font.
  const std::pair<QTableView*, QAbstractTableModel**> grids[] = {
      {u.trialBalanceGrid, &trialBalanceModel_},
      {u.testsGrid, &testsModel_},
      {u.benfordGrid, &benfordModel_},
      {u.priorGrid, &priorModel_},
  };
  // The members are declared with the Qt base type because ResultModel is local to this source;
  // the show methods cast them back without a check, so nothing but a ResultModel may be stored
  // here.
  for (const auto& [grid, model] : grids) {
    // The tabs' rows have the room of the program's standard font, a little more
    // than the window's own.
    SetUpGrid(grid, QApplication::font(grid));
    *model = new ResultModel(this);
    grid->setModel(*model);
  }
  for (QChartView* view : {u.firstDigitChart, u.firstTwoDigitsChart, u.monthlyChart}) {
    view->chart()->legend()->setAlignment(Qt::AlignBottom);
    // The axes' numbers as the tables beside them: decimal comma, digit groups.
    view->chart()->setLocalizeNumbers(true);
    view->chart()->setLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));
  }
  // When the window grows, the upper or left part of the splitter takes three quarters of the gain
  // and the other part one quarter.
  u.benfordSplitter->setStretchFactor(0, 3);
  u.benfordSplitter->setStretchFactor(1, 1);
  SetUpSettingControls();
  const std::pair<QPushButton*, QStyle::StandardPixmap> icons[] = {
      {u.testItemsButton, QStyle::SP_FileDialogDetailedView}, {u.priorBrowseButton, QStyle::SP_DirOpenIcon},
      {u.recomputeButton, QStyle::SP_BrowserReload},          {u.saveButton, QStyle::SP_DialogSaveButton},
      {u.closeButton, QStyle::SP_DialogCloseButton},
  };
  for (const auto& [button, icon] : icons) button->setIcon(style()->standardIcon(icon));
}

void AnalysisWindow::ConnectTrialBalanceTab() {
  OnRowActivated(ui_->trialBalanceGrid, this, [this](int r) { Guarded([this, r] { OpenAccountLedger(r); }); });
}

void AnalysisWindow::ConnectTestsTab() {
  // The grid's rows follow kJournalTestIds, so a row number is a subscript of that array; the
  // comparison keeps it inside.
  OnRowActivated(ui_->testsGrid, this, [this](int row) {
    Guarded([this, row] { if (row < kJournalTestCount) OpenTestItems(kJournalTestIds[row]); });
  });
  connect(ui_->testItemsButton, &QPushButton::clicked, this, [this] {
    Guarded([this] {
      const QModelIndex current = ui_->testsGrid->currentIndex();
      // With no row selected the button opens the first test.
      const int row = current.isValid() ? current.row() : 0;
      if (row < kJournalTestCount) OpenTestItems(kJournalTestIds[row]);
    });
  });
}

// Since the pairs follow straight after the single digits, one formula covers both tests: row 4
// opens digit 5, row 12 opens the pair 13.
void AnalysisWindow::ConnectBenfordTab() {
  OnRowActivated(ui_->benfordGrid, this, [this](int row) {
    // Rows 0..8 the first digits 1..9, then the pairs 10..99.
    Guarded([this, row] { OpenBenfordItems(row + 1); });
  });
}

void AnalysisWindow::ConnectPriorTab() {
  connect(ui_->priorBrowseButton, &QPushButton::clicked, this, [this] {
    Guarded([this] {
      FileDialogRequest request;
      request.filter = W("Extensible Markup Language fájl (*.xml)|*.xml");
      request.initialDir = ExtractFilePath(document_->Path);
      std::string chosen;
      // A chosen file only fills the edit field; reading it waits for the load button. A cancelled
      // dialog leaves the field as it was.
      if (feedback_.Ui().OpenFileDialog(request, chosen)) ui_->priorPathEdit->setText(FromPath(chosen));
    });
  });
  connect(ui_->priorLoadButton, &QPushButton::clicked, this,
          [this] { Guarded([this] { LoadPrior(ToPath(ui_->priorPathEdit->text())); }); });
}

// ---------------------------------------------------------------- settings <-> controls

void AnalysisWindow::SetUpSettingControls() {
  // The form lays the controls out; the settings name them and give their
  // captions, limits and choices.
  for (const AnalysisSettingRow& row : AnalysisSettingRows()) {
    if (!row.control) continue;  // the window does not show it
    // The search is by object name and goes through nested pages as well, so a control may be
    // moved to another tab in the form without a change here.
    QWidget* control = ClientArea()->findChild<QWidget*>(QString::fromLatin1(row.control));
    if (!control) throw Error(std::string("The analysis window has no control ") + row.control);
    // Filed under the setting's id. A setting without a control leaves null here, which showing
    // and taking the settings both test for.
    settingControls_[static_cast<size_t>(row.id)] = control;
    const QString caption = QString::fromUtf8(row.caption);
    if (auto* check = qobject_cast<QCheckBox*>(control)) {
      check->setText(caption);
    } else {
      // The caption belongs to the label whose buddy is this control; a label without that link
      // keeps the text of the form.
      for (QLabel* label : ClientArea()->findChildren<QLabel*>())
        if (label->buddy() == control) label->setText(caption);
    }
    if (auto* spin = qobject_cast<QSpinBox*>(control)) {
      spin->setRange(static_cast<int>(row.min), static_cast<int>(row.max));
    } else if (auto* time = qobject_cast<QTimeEdit*>(control)) {
      // Adding 86400 seconds to midnight would wrap round to 00:00 and leave an empty range, so
      // the upper limit stops at 86399, which is 23:59:59.
      time->setTimeRange(QTime(0, 0).addSecs(static_cast<int>(row.min)),
                         QTime(0, 0).addSecs(static_cast<int>(std::min(row.max, kLastSecondOfDay))));
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
      // The items stand in the order of row.choices, which lets the index of the combo be used as
      // a subscript of the choices later. Items put in by the form would shift it.
      combo->clear();
      for (const SettingChoice& c : row.choices)
        combo->addItem(c.caption ? QString::fromUtf8(c.caption)
                       : c.name  ? QString::fromLatin1(c.name)
                                 : Count(c.value));
    }
  }
}

// Puts settings_ in the controls. Values are fitted to what a control can show, so a setting
// beyond its limits would come back changed from TakeSettings.
void AnalysisWindow::ShowSettings() {
  ui_->openingJournalsEdit->setText(Q(settings_.opening.namePrefix));
  ui_->perPeriodCheck->setChecked(settings_.trialBalance.perPeriod);
  for (const AnalysisSettingRow& row : AnalysisSettingRows()) {
    QWidget* control = settingControls_[static_cast<size_t>(row.id)];
    if (!control) continue;
    const int64_t v = row.get(settings_);
    if (auto* spin = qobject_cast<QSpinBox*>(control)) {
      spin->setValue(static_cast<int>(std::clamp(v, row.min, row.max)));
    } else if (auto* time = qobject_cast<QTimeEdit*>(control)) {
      time->setTime(QTime(0, 0).addSecs(static_cast<int>(std::min(v, kLastSecondOfDay))));
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
      const auto c =
          std::find_if(row.choices.begin(), row.choices.end(), [v](const SettingChoice& x) { return x.value == v; });
      // An unknown value selects the first choice.
      combo->setCurrentIndex(c == row.choices.end() ? 0 : static_cast<int>(c - row.choices.begin()));
    } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
      check->setChecked(v != 0);
    }
  }
}

// Overwrites settings_ with what the controls show, before any check has been made. Recompute
// therefore keeps the previous settings and puts them back until the run succeeds.
void AnalysisWindow::TakeSettings() {
  // Starts from the present settings so that those without a control keep their values.
  AnalysisSettings s = settings_;
  s.opening.namePrefix = C(ui_->openingJournalsEdit->text());
  // The window offers a name prefix and no field for codes, so codes do not take part in a run
  // started here.
  s.opening.codes.clear();
  s.trialBalance.perPeriod = ui_->perPeriodCheck->isChecked();
  for (const AnalysisSettingRow& row : AnalysisSettingRows()) {
    QWidget* control = settingControls_[static_cast<size_t>(row.id)];
    if (!control) continue;
    if (auto* spin = qobject_cast<QSpinBox*>(control)) {
      row.set(s, spin->value());
    } else if (auto* time = qobject_cast<QTimeEdit*>(control)) {
      // Times are seconds since midnight: 18:00 gives 64800.
      row.set(s, QTime(0, 0).secsTo(time->time()));
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
      // An empty selection is index -1 and counts as the first choice; this needs a row with at
      // least one choice.
      const int i = std::clamp(combo->currentIndex(), 0, static_cast<int>(row.choices.size()) - 1);
      row.set(s, row.choices[static_cast<size_t>(i)].value);
    } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
      row.set(s, check->isChecked() ? 1 : 0);
    }
  }
  settings_ = s;
}

// ---------------------------------------------------------------- the steps

void AnalysisWindow::showEvent(QShowEvent* event) {
  T_frm1max1::showEvent(event);
  // Spontaneous show events come from the window system, for instance when a minimised window is
  // restored; they must not start the analyses again, nor must a later show by the program.
  if (!event->spontaneous() && firstShow_) {
    firstShow_ = false;
    // The analyses start once the window is up, so that their wait window has an owner to stay above.
    QTimer::singleShot(0, this, [this] { Guarded([this] { Recompute(); }); });
  }
}

// Wraps what the window's signals and timers call. No exception may travel through Qt's event
// loop, and a cancelled operation ends here without a message, because the user asked for it.
void AnalysisWindow::Guarded(const std::function<void()>& handler) {
  try {
    RunGuarded(feedback_, handler);
  } catch (const Cancelled&) {
  }
}

// Runs work on the worker and then, in the window, hands its result to then. The result pack holds
// one optional, or nothing for work that returns void; the fold that tests it is true for an empty
// pack, so both kinds share this code. A call during another step is dropped silently.
template <class Work, class Then>
void AnalysisWindow::RunStep(Work work, Then then) {
  if (busy_) return;
  jobs_.eventInterval = feedback_.EventInterval();
  // Set before the start, so that a close or a second step arriving meanwhile finds the window
  // busy.
  busy_ = true;
  SetWorking(true);
  jobs_.Start(std::move(work), [this, then = std::move(then)](JobEnd end, auto&&... result) mutable {
    // Cleared before anything else, because close() below goes through closeEvent, which would
    // refuse a busy window, and then may itself start a new step.
    busy_ = false;
    SetWorking(false);
    // Nothing of a step that failed or was stopped is taken over, nor of one
    // that was asked to stop and ended before it looked.
    const bool stopped = jobs_.CancelRequested();
    // A finished job always brings its result; the step gets the value itself.
    if (closeAfterWork_)
      close();
    else if (end == JobEnd::Finished && !stopped && (true && ... && result.has_value()))
      Guarded([&] { then(std::move(*result)...); });
  });
}

// Locks the controls that could start another step or change its input, and unlocks them
// afterwards. The close button stays usable, as closing is the way to stop the step.
void AnalysisWindow::SetWorking(bool working) {
  if (working) {
    // Asked before the tabs are disabled, since disabling a widget takes the focus away from it.
    focusBeforeWork_ = focusWidget();
    ui_->tabs->setEnabled(false);
    ui_->recomputeButton->setEnabled(false);
    ui_->saveButton->setEnabled(false);
    return;
  }
  ui_->tabs->setEnabled(true);
  ui_->recomputeButton->setEnabled(true);
  // On the first run this leaves saving disabled, as the report is stored a moment later;
  // ShowReport then enables it.
  ui_->saveButton->setEnabled(report_ != nullptr);
  // The focus goes back only to a widget that can take it; one that is disabled or on a hidden
  // page is passed over.
  if (focusBeforeWork_ && focusBeforeWork_->isEnabled() && focusBeforeWork_->isVisible())
    focusBeforeWork_->setFocus(Qt::OtherFocusReason);
  focusBeforeWork_ = nullptr;
}

// A close during a step is put off: the flag makes the end of the step call close() again, and by
// then the window is no longer busy.
void AnalysisWindow::closeEvent(QCloseEvent* event) {
  if (busy_) {
    // The step stops at its next check; the window closes once it has ended.
    closeAfterWork_ = true;
    jobs_.Cancel(true);
    event->ignore();
    return;
  }
  T_frm1max1::closeEvent(event);
}

void AnalysisWindow::Recompute() {
  // Three copies are in play: the settings of the shown results, what the controls now hold, and
  // the member that TakeSettings overwrites. After this block s goes to the run and the member is
  // back at the old values, so a refused, stopped or failed run changes nothing.
  const AnalysisSettings previous = settings_;
  TakeSettings();
  const AnalysisSettings s = settings_;
  // The controls keep what was typed; the settings in force stay those of the shown results until the run ends.
  settings_ = previous;
  // The same check as the command line's: settings it refuses do not run here either.
  if (const std::optional<SettingProblem> problem = CheckAnalysisSettings(s)) {
    feedback_.ShowError(problem->text);
    QWidget* control = settingControls_[static_cast<size_t>(problem->setting)];
    // The page holding the control has to come to the front first; the focus on a hidden page
    // would not be seen.
    for (int tab = 0; tab < ui_->tabs->count(); ++tab)
      if (ui_->tabs->widget(tab)->isAncestorOf(control)) ui_->tabs->setCurrentIndex(tab);
    control->setFocus(Qt::OtherFocusReason);
    return;
  }
  // The job holds its own reference, so the document stays alive even if the window lets go of it.
  const std::shared_ptr<LoadedDocument> document = document_;
  if (!document->Ledger) throw Error(W("A dokumentum főkönyvi táblái nincsenek betöltve."));
  // What one run brings back together, so that the window can replace it in one step.
  struct Result {
    std::shared_ptr<LedgerView> view;
    std::shared_ptr<AnalysisReport> report;
    std::optional<AccountLedger> ledger;
  };
  // Last year's trial balance, when one was loaded: the accounts new this year.
  const std::optional<TrialBalance> prior = priorBalance_;
  // The account ledger opened last goes into the report: it is made again with
  // the new settings (the opening journals may have changed).
  const std::optional<int32_t> ledgerKod = lastLedger_ ? std::optional<int32_t>(lastLedger_->kod) : std::nullopt;
  // The worker gets copies of the settings, last year's balance and the ledger's account, and
  // touches no member of the window, so the controls and results can be read by the window
  // meanwhile.
  RunStep(
      [document, s, prior, ledgerKod](Feedback& feedback) {
        Result r;
        // The view is built again for each run because it depends on which journals count as
        // opening ones.
        r.view = std::make_shared<LedgerView>(*document->Ledger, s.opening);
        r.report = std::make_shared<AnalysisReport>(
            RunAnalyses(*r.view, s, InputsOf(document->Header, prior ? &*prior : nullptr), feedback));
        // Made from the new view, so the ledger agrees with the trial balance of the same run.
        if (ledgerKod) r.ledger = BuildAccountLedger(*r.view, *ledgerKod, feedback);
        return r;
      },
      [this, s](std::optional<Result> result) {
        // View, report and settings change together here, in the window's thread. Lists opened
        // later combine them, and positions from one run must not meet a view from another.
        view_ = std::move(result->view);
        report_ = std::move(result->report);
        settings_ = s;
        reportSettings_ = s;
        lastLedger_ = std::move(result->ledger);
        // Settings are filed only now, so a set that failed or was stopped is not offered at the
        // next start.
        SaveAnalysisSettings(*registry_, s);
        ShowReport();
      });
}

// Brings the window into line with report_. It is called with no report at construction and after
// each finished run.
void AnalysisWindow::ShowReport() {
  auto* trialBalance = static_cast<ResultModel*>(trialBalanceModel_);
  auto* tests = static_cast<ResultModel*>(testsModel_);
  auto* benford = static_cast<ResultModel*>(benfordModel_);
  ui_->saveButton->setEnabled(report_ != nullptr && !busy_);
  ui_->testItemsButton->setEnabled(report_ != nullptr);
  ui_->priorLoadButton->setEnabled(report_ != nullptr);
  // The models are given no rows and an empty cell function, which is allowed because there is
  // then no cell to ask for.
  if (!report_) {
    trialBalance->Reset({}, 0, {});
    tests->Reset({}, 0, {});
    benford->Reset({}, 0, {});
    ui_->integrityLabel->clear();
    return;
  }
  ShowTrialBalance(report_);
  ShowTests(report_);
  ShowBenford(report_);
  ShowMonthly(report_->trialBalance);
  // Last year's balance may have been loaded earlier, so it is compared again with the new report.
  ShowPrior();
}

// Builds 2 text columns, 4 for opening and turnover, 2 for each period, 4 for cumulated and
// closing, and 1 for the item count: 11 + 2 × periods. The cell function below undoes the same
// layout by arithmetic, so both have to change together.
void AnalysisWindow::ShowTrialBalance(const std::shared_ptr<AnalysisReport>& report) {
  auto* trialBalance = static_cast<ResultModel*>(trialBalanceModel_);
  const TrialBalance& tb = report->trialBalance;
  std::vector<ResultModel::Column> columns{{QStringLiteral("Számlaszám")},
                                           {QStringLiteral("Megnevezés")},
                                           {QStringLiteral("Nyitó tartozik"), true},
                                           {QStringLiteral("Nyitó követel"), true},
                                           {QStringLiteral("Tartozik forgalom"), true},
                                           {QStringLiteral("Követel forgalom"), true}};
  for (const PeriodColumn& p : tb.periods) {
    // Items without a period have a column pair of their own; a period without a name is headed by
    // its number.
    const QString name = p.none ? QStringLiteral("Időszak nélkül") : (p.name.empty() ? QString::number(p.kod) : Q(p.name));
    columns.push_back({name + QStringLiteral(" tartozik"), true});
    columns.push_back({name + QStringLiteral(" követel"), true});
  }
  for (const char* h : {"Halmozott tartozik", "Halmozott követel", "Záró tartozik", "Záró követel"})
    columns.push_back({QString::fromUtf8(h), true});
  columns.push_back({QStringLiteral("Tételek"), true});
  // Shared between the cell and the bold function. Together with the captured report it keeps the
  // data alive until the next Reset.
  auto lines = std::make_shared<std::vector<TrialBalanceLine>>(TrialBalanceLines(tb));
  const int periods = static_cast<int>(tb.periods.size());
  trialBalance->Reset(
      columns, static_cast<int>(lines->size()),
      [report, lines, periods](int row, int column) -> QString {
        const TrialBalance& t = report->trialBalance;
        const TrialBalanceLine& l = (*lines)[static_cast<size_t>(row)];
        // Exactly one of r and sum is set for a line: r for an account, sum for a subtotal or the
        // grand total. The conditional reads below depend on that.
        const TrialBalanceRow* r =
            l.kind == TrialBalanceLine::Account ? &t.rows[static_cast<size_t>(l.index)] : nullptr;
        const TrialBalanceSum* sum = l.kind == TrialBalanceLine::Class   ? &t.classes[static_cast<size_t>(l.index)].sum
                                     : l.kind == TrialBalanceLine::Total ? &t.totals
                                                                         : nullptr;
        if (column == 0) return r ? Q(r->account) : QString();
        if (column == 1) {
          if (r) return Q(r->name);
          if (l.kind == TrialBalanceLine::Total) return QStringLiteral("Mindösszesen");
          // Account lines and the grand total have returned by now, so the index is one of a
          // class. The class with the empty key is the one of the other accounts.
          const std::string& c = t.classes[static_cast<size_t>(l.index)].accountClass;
          return c.empty() ? QStringLiteral("Egyéb számlák összesen") : Q(c) + QStringLiteral(". számlaosztály összesen");
        }
        const DebitCredit opening = r ? r->opening : sum->opening;
        const DebitCredit turnover = r ? r->turnover : sum->turnover;
        const DebitCredit cumulated = r ? r->Cumulated() : sum->Cumulated();
        const DebitCredit closing = r ? r->Closing() : sum->closing;
        const std::vector<DebitCredit>& per = r ? r->perPeriod : sum->perPeriod;
        // From here c counts from the first amount column and is reduced block by block. With two
        // periods, column 9 gives 7, less 4 is 3: the second period's credit. Column 12 gives 10,
        // less 4 and less 4 again is 2: the closing debit.
        int c = column - 2;
        // Takes c by reference and so sees its reduced value. An even c is a debit and an odd one
        // a credit, which holds in all blocks because they have even widths.
        auto side = [&](const DebitCredit& dc) { return Money(c % 2 == 0 ? dc.debit : dc.credit); };
        if (c < 2) return side(opening);
        if (c < 4) return side(turnover);
        c -= 4;
        if (c < 2 * periods) {
          const size_t k = static_cast<size_t>(c / 2);
          // A line with fewer period sums than there are period columns shows zero amounts for the
          // rest.
          return side(k < per.size() ? per[k] : DebitCredit{});
        }
        c -= 2 * periods;
        if (c < 2) return side(cumulated);
        if (c < 4) return side(closing);
        // What remains is the last column; the number of items is shown for accounts alone.
        return r ? Count(r->items) : QString();
      },
      [lines](int row) { return (*lines)[static_cast<size_t>(row)].kind != TrialBalanceLine::Account; });
  FitColumns(ui_->trialBalanceGrid);
  QStringList integrity;
  // The figures under the grid state whether debit and credit agree and how many items or
  // documents stand out; they come from the same balance as the rows.
  integrity << (tb.Balanced() ? QStringLiteral("A tartozik és a követel egyezik.")
                              : QStringLiteral("A tartozik és a követel NEM egyezik."));
  integrity << QStringLiteral("Egyoldalú tételek: ") + Count(static_cast<int64_t>(tb.oneSidedItems.size())) +
                   QStringLiteral(";  számlatükörben nem szereplő számlára könyvelt tételek: ") +
                   Count(static_cast<int64_t>(tb.unknownAccountItems.size())) +
                   QStringLiteral(";  nullára nem záródó bizonylatok: ") +
                   Count(static_cast<int64_t>(tb.unbalancedDocuments.size())) + QStringLiteral(".");
  ui_->integrityLabel->setText(integrity.join(QStringLiteral("  ")));
}

void AnalysisWindow::ShowTests(const std::shared_ptr<AnalysisReport>& report) {
  auto* tests = static_cast<ResultModel*>(testsModel_);
  // Copied from the settings the results were computed with, not from the controls, which the user
  // may have changed since.
  const JournalTestSettings testSettings = reportSettings_.tests;
  tests->Reset({{QStringLiteral("Teszt")},
                  {QStringLiteral("Tételek száma"), true},
                  {QStringLiteral("Összeg"), true},
                  {QStringLiteral("Beállítás")}},
                 kJournalTestCount, [report, testSettings](int row, int column) -> QString {
                   const JournalTestId id = kJournalTestIds[row];
                   const ItemList& items = JournalTestItems(report->tests, id);
                   // For such a test the amount columns stay blank, where a 0 would read as a
                   // result, and the settings column tells why it did not run.
                   if (column != 0 && !items.ran)  // no figures for a test that did not run
                     return column == 3 ? Q(JournalTestNotRunText(report->tests, id)) : QString();
                   switch (column) {
                     case 0: return Q(JournalTestCaption(id));
                     case 1: return Count(items.count);
                     case 2: return Money(items.total);
                     default: return Q(JournalTestSettingsText(id, testSettings));
                   }
                 });
  FitColumns(ui_->testsGrid);
}

void AnalysisWindow::ShowBenford(const std::shared_ptr<AnalysisReport>& report) {
  auto* benford = static_cast<ResultModel*>(benfordModel_);
  const BenfordResult& b = report->benford;
  // Both charts share this handler: the first passes 1 to 9 and the second 10 to 99, so the number
  // alone tells which test is meant.
  auto open = [this](int digits) { Guarded([this, digits] { OpenBenfordItems(digits); }); };
  FillBenfordChart(ui_->firstDigitChart, b.firstDigit, QStringLiteral("Első számjegy"), open);
  FillBenfordChart(ui_->firstTwoDigitsChart, b.firstTwoDigits, QStringLiteral("Első két számjegy"), open);
  ui_->firstDigitLabel->setText(BenfordSummary(b.firstDigit));
  ui_->firstTwoDigitsLabel->setText(BenfordSummary(b.firstTwoDigits));
  benford->Reset({{QStringLiteral("Számjegy")},
                  {QStringLiteral("Darab"), true},
                  {QStringLiteral("Tényleges arány"), true},
                  {QStringLiteral("Várt arány"), true},
                  {QStringLiteral("z"), true}},
                 9 + 90, [report](int row, int column) -> QString {
                   // Rows 0 to 8 belong to the first digits and rows 9 to 98 to the pairs, 99 rows
                   // in all.
                   const BenfordTest& t = row < 9 ? report->benford.firstDigit : report->benford.firstTwoDigits;
                   const int d = row + 1;
                   // Place within the chosen test: row 9 is the pair 10, and 10 - 10 gives 0, the
                   // first value of the second test.
                   const size_t k = static_cast<size_t>(d - t.first);
                   switch (column) {
                     case 0: return QString::number(d);
                     case 1: return Count(t.CountOf(d));
                     case 2: return Ratio(t.ActualOf(d), 4);
                     case 3: return Ratio(t.ExpectedOf(d), 4);
                     // The z values may be fewer than the digits; a digit without one gets an
                     // empty cell instead of a read past the end.
                     default: return k < t.z.size() ? Ratio(t.z[k], 2) : QString();
                   }
                 });
  FitColumns(ui_->benfordGrid);
}

// The debit and credit turnover per month as bars.
void AnalysisWindow::ShowMonthly(const TrialBalance& tb) {
  QChart* chart = ui_->monthlyChart->chart();
  // As the same chart is filled after each run, what it showed before is removed first.
  chart->removeAllSeries();
  for (QAbstractAxis* axis : chart->axes()) {
    chart->removeAxis(axis);
    delete axis;
  }
  chart->setTitle(QStringLiteral("Havi tartozik és követel forgalom"));
  auto* debit = new QBarSet(QStringLiteral("Tartozik forgalom"));
  auto* credit = new QBarSet(QStringLiteral("Követel forgalom"));
  QStringList months;
  double top = 0;
  // A first pass over the months, since the unit has to be known before the bars are filled.
  for (const MonthTurnover& m : tb.months)
    top = std::max({top, AmountValue(m.turnover.debit), AmountValue(m.turnover.credit)});
  // Large turnovers in millions, so that the axis labels stay short.
  const double unit = top >= 1e7 ? 1e6 : 1;
  // With a largest turnover of 25 000 000 the unit is a million, the bar is 25 high and the axis
  // is titled "millió"; below 10 000 000 the amounts are drawn as they are.
  for (const MonthTurnover& m : tb.months) {
    *debit << AmountValue(m.turnover.debit) / unit;
    *credit << AmountValue(m.turnover.credit) / unit;
    months << MonthText(m.month);
  }
  // The axis limit must be in the same unit as the bars.
  top /= unit;
  auto* bars = new QBarSeries;
  bars->append(debit);
  bars->append(credit);
  chart->addSeries(bars);
  auto* x = new QBarCategoryAxis;
  x->append(months);
  auto* y = new QValueAxis;
  // Without turnover the range is 0 to 1, so that the axis still has a height.
  y->setRange(0, top > 0 ? top * 1.1 : 1);
  y->applyNiceNumbers();
  y->setMin(0);  // from 0, as the report's chart
  y->setLabelFormat(QStringLiteral("%.0f"));
  y->setTitleText(unit > 1 ? QStringLiteral("millió") : QString());
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  bars->attachAxis(x);
  bars->attachAxis(y);
}

// ---------------------------------------------------------------- account ledger

void AnalysisWindow::OpenAccountLedger(int line) {
  // Reached by Enter or a double click, which may come while a step runs or before there are
  // results.
  if (busy_ || !report_) return;
  // The grid holds no account numbers as such, so the line is looked up in the same list the grid
  // was built from. Subtotal and total lines open nothing.
  const std::vector<TrialBalanceLine> lines = TrialBalanceLines(report_->trialBalance);
  if (line < 0 || line >= static_cast<int>(lines.size()) ||
      lines[static_cast<size_t>(line)].kind != TrialBalanceLine::Account)
    return;
  const int32_t kod = report_->trialBalance.rows[static_cast<size_t>(lines[static_cast<size_t>(line)].index)].kod;
  const std::shared_ptr<LoadedDocument> document = document_;
  const std::shared_ptr<LedgerView> view = view_;
  RunStep([document, view, kod](Feedback& feedback) { return BuildAccountLedger(*view, kod, feedback); },
          [this](std::optional<AccountLedger> result) {
            // Stored before it is shown: the ledger opened last goes into the workbook, and
            // Recompute makes it again with new settings.
            lastLedger_ = std::move(*result);
            const AccountLedger& ledger = *lastLedger_;
            // The window lives on the stack and is run by exec, so the ledger referred to below
            // stays in place until it has closed. Its model is its child and goes with it.
            T_frm1max1 window(this);
            window.setWindowTitle(QStringLiteral("Számlakarton – ") + Q(ledger.account) +
                                  (ledger.name.empty() ? QString() : QStringLiteral(" ") + Q(ledger.name)));
            window.SetDefaultSize(900, 520);
            Ui::ResultListWindow list;
            list.setupUi(window.ClientArea());
            ConnectCloseButton(window, list.closeButton);
            QTableView* grid = list.resultGrid;
            SetUpGrid(grid, grid->font());
            auto* model = new ResultModel(&window);
            const AccountLedger* lp = &ledger;
            model->Reset({{QStringLiteral("Dátum")},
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
                           // One row more than there are lines: the row after the last one carries
                           // the totals, so an account without items still shows that row.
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
                             // A line with both sides zero shows its zero under the debit, so that
                             // it does not look empty; otherwise a zero side is left blank.
                             case 5: return x.debit != 0 || x.credit == 0 ? Money(x.debit) : QString();
                             case 6: return x.credit != 0 ? Money(x.credit) : QString();
                             case 7: return Money(x.balance);
                             default: return x.opening ? QStringLiteral("nyitó tétel") : QString();
                           }
                         },
                         [lp](int row) { return row == static_cast<int>(lp->lines.size()); });
            grid->setModel(model);
            FitColumns(grid);
            // Runs once exec has started its event loop, so whoever is called finds the window
            // open.
            if (onLedgerShown) QTimer::singleShot(0, &window, [this, &window] { onLedgerShown(window); });
            window.exec();
          });
}

// ---------------------------------------------------------------- items in the record browser

void AnalysisWindow::ShowItems(const QString& caption, std::vector<int32_t> positions) {
  const std::shared_ptr<LoadedDocument> document = document_;
  // Taken before the positions are moved into the job, since the moved vector can no longer tell
  // its size.
  const int64_t count = static_cast<int64_t>(positions.size());
  RunStep(
      [document, positions = std::move(positions)](Feedback& feedback) {
        return CopyItems(ItemTableOf(*document), positions, feedback);
      },
      [this, caption, count](std::optional<std::unique_ptr<MemTable>> table) {
        ShowItemTable(caption, count, **table);
      });
}

void AnalysisWindow::OpenTestItems(JournalTestId id) {
  if (busy_ || !report_) return;
  // This test lists recorders rather than items, so it takes a way of its own.
  if (id == JournalTestId::ByRecorder) {
    OpenRecorders();
    return;
  }
  // The positions are handed over as a copy; the report keeps its list for the next opening.
  ShowItems(Q(JournalTestCaption(id)), JournalTestItems(report_->tests, id).positions);
}

void AnalysisWindow::OpenRecorders() {
  // Every item has a recorder (or none): the list of recorders comes first, and
  // a recorder's row opens that recorder's items.
  const std::shared_ptr<AnalysisReport> report = report_;
  // Points into the report held just above, which the local shared pointer keeps alive while the
  // list is open.
  const RecorderItems* r = &report->tests.byRecorder;
  T_frm1max1 window(this);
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
                   // The row for items without a recorder has no code, and its name is replaced by
                   // a text saying so.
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
  // Stays -1 when the list is closed without a choice, and then nothing is opened.
  int chosen = -1;
  // The handler writes to a local variable by reference. That works because its connection ends
  // with the window, which is destroyed before the variable declared after it is needed no more.
  OnRowActivated(grid, &window, [&window, &chosen](int row) {
    chosen = row;
    window.accept();
  });
  if (onRecordersShown) QTimer::singleShot(0, &window, [this, &window] { onRecordersShown(window); });
  window.exec();
  if (chosen < 0 || chosen >= static_cast<int>(r->rows.size())) return;
  // Copied by value, as the worker uses it after this method has returned.
  const RecorderRow row = r->rows[static_cast<size_t>(chosen)];
  const std::shared_ptr<LoadedDocument> document = document_;
  const std::shared_ptr<LedgerView> view = view_;
  const QString caption = row.none ? QStringLiteral("Rögzítő nélküli tételek")
                                   : QStringLiteral("A rögzítő tételei: ") + Q(row.name);
  RunStep(
      [document, view, row](Feedback& feedback) {
        // Collecting the positions takes no feedback object, so this is the point where an earlier
        // stop is noticed before that work.
        feedback.CheckCancel();
        const std::vector<int32_t> positions = RecorderItemPositions(*view, row);
        // The count is found on the worker and travels with the table, because the title needs it
        // when the browser opens.
        return std::make_pair(static_cast<int64_t>(positions.size()),
                              CopyItems(ItemTableOf(*document), positions, feedback));
      },
      [this, caption](std::optional<std::pair<int64_t, std::unique_ptr<MemTable>>> result) {
        ShowItemTable(caption, result->first, *result->second);
      });
}

void AnalysisWindow::ShowItemTable(const QString& caption, int64_t count, MemTable& table) {
  // The browser works on the caller's table without owning it. The table lives in the result of
  // the step, which stays until exec returns.
  TXML_frmMemTableRecords browser(feedback_, this);
  browser.setWindowTitle(caption + QStringLiteral(" – ") + Count(count) + QStringLiteral(" tétel"));
  browser.SetTable(&table);
  if (onBrowserShown) QTimer::singleShot(0, &browser, [this, &browser] { onBrowserShown(browser); });
  browser.exec();
}

void AnalysisWindow::OpenBenfordItems(int digits) {
  // The number comes from a grid row or a chart bar; outside 1 to 99 there is no list to open.
  if (busy_ || !report_ || digits < 1 || digits > 99) return;
  const std::shared_ptr<LoadedDocument> document = document_;
  const std::shared_ptr<LedgerView> view = view_;
  const QString caption = (digits < 10 ? QStringLiteral("Az első számjegy: ") : QStringLiteral("Az első két számjegy: ")) +
                          QString::number(digits);
  RunStep(
      [document, view, digits](Feedback& feedback) {
        feedback.CheckCancel();
        // A number below 10 stands for the first digit and one from 10 for the first two digits,
        // as the caption above has it.
        const std::vector<int32_t> positions = BenfordItems(*view, digits);
        return std::make_pair(static_cast<int64_t>(positions.size()),
                              CopyItems(ItemTableOf(*document), positions, feedback));
      },
      [this, caption](std::optional<std::pair<int64_t, std::unique_ptr<MemTable>>> result) {
        ShowItemTable(caption, result->first, *result->second);
      });
}

// ---------------------------------------------------------------- report workbook

void AnalysisWindow::SaveWorkbook() {
  if (busy_ || !report_) return;
  FileDialogRequest request;
  // The report is an .xlsx workbook.
  const ExportFormat& xlsx = FormatOf(WorkbookKind::Xlsx);
  const std::string extension = xlsx.Extension;
  request.filter = W(xlsx.FilterUtf8);
  request.initialDir = ExtractFilePath(document_->Path);
  const std::string name = ExtractFileName(document_->Path);
  // The last dot counts: "book.2023.xml" gives "book.2023". A name without a dot, or with its only
  // dot in front, is kept whole.
  const size_t dot = name.rfind('.');
  // The name is the file system's bytes: the document's name, then our own text in that form.
  request.initialFile =
      (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)) + FileNameFromText(W("_elemzések")) + extension;
  std::string path;
  // Both a cancelled dialog and an empty path end the step before anything is touched.
  if (!feedback_.Ui().SaveFileDialog(request, path) || path.empty()) return;
  const std::string chosen = ExtractFileName(path);
  // The end of the name is put in lower case before the comparison, so an extension typed in
  // capitals is not added a second time.
  if (chosen.size() < extension.size() || LowerCase(chosen.substr(chosen.size() - extension.size())) != extension)
    path += extension;
  // Only a Yes replaces a file: one that appears at the path meanwhile is kept.
  const bool replace = FileExists(path);
  // Asked after the extension was added, so the question is about the file that will really be
  // written.
  if (replace && !feedback_.AskConfirm(OverwriteQuestion())) return;
  // Carries the path, the consent to replace and the files of the document, to which last year's
  // file is added when its comparison goes into the report.
  WriteTarget target(path, replace, DocumentFiles(*document_));
  if (const auto prior = IdentityOf(priorFileName_); prior && prior_) target.inputs.push_back(*prior);
  ReportHeader header = ReportHeaderOf(*document_);
  if (prior_) header.priorFileName = ShownPath(priorFileName_);
  // From here on everything the worker reads is held by shared pointer or copied. The last ledger
  // and the comparison are optional members of the window, so they are copied to the heap to be
  // passed on as pointers that may be null.
  const std::shared_ptr<LoadedDocument> document = document_;
  const std::shared_ptr<LedgerView> view = view_;
  const std::shared_ptr<AnalysisReport> report = report_;
  const AnalysisSettings settings = reportSettings_;
  const std::shared_ptr<const AccountLedger> ledger =
      lastLedger_ ? std::make_shared<const AccountLedger>(*lastLedger_) : nullptr;
  const std::shared_ptr<const PriorYearComparison> prior =
      prior_ ? std::make_shared<const PriorYearComparison>(*prior_) : nullptr;
  RunStep(
      [document, view, report, settings, header, ledger, prior, target](Feedback& feedback) {
        // The content holds references and plain pointers to the captured objects, so it is made
        // and used up inside the job.
        const ReportContent content{*view, settings, *report, header, ledger.get(), prior.get()};
        WriteAnalysisWorkbook(target, content, feedback);
      },
      [this, path]() {
        // Where it is, and the offer to open it (No, the default, leaves it).
        if (feedback_.AskConfirm(W("Az elemzések munkafüzete elkészült:\r\n") + ShownPath(path) +
                                 W("\r\n\r\nMegnyitja a munkafüzetet?"))) {
          // Made only after a Yes, so declining the offer starts no spreadsheet program.
          SpreadsheetSession session;
          ShowWorkbook(session, path, feedback_);
        }
      });
}

// ---------------------------------------------------------------- prior year

namespace {

// What is kept of last year's document: its trial balance and two texts. ok stays false when the
// header check or the loading did not succeed.
struct PriorDocument {
  bool ok = false;
  TrialBalance balance;
  std::string taxNumber, fileName;
};

}  // namespace

// Reads last year's file and sets it against the shown report. Missing or unsuitable paths are
// refused in the window before a step is started; the header check, the loading and the
// computation run on the worker.
void AnalysisWindow::LoadPrior(const std::string& path) {
  if (busy_ || !report_) return;
  if (path.empty()) {
    feedback_.ShowError(W("Meg kell adni az előző évi XML fájl nevét és elérési útját."));
    ui_->priorPathEdit->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (const PathKind kind = KindOfPath(path); kind != PathKind::RegularFile) {
    feedback_.ShowError(kind == PathKind::Missing
                            ? MissingFileText(path, W("A fájl nem található a megadott elérési útvonalon!"))
                            : NotRegularFileText(path, kind));
    return;
  }
  // The settings of the shown report are used for last year as well, so that both balances are
  // formed by the same rules.
  const OpeningJournals opening = reportSettings_.opening;
  const TrialBalanceSettings tbSettings = reportSettings_.trialBalance;
  RunStep(
      [path, opening, tbSettings](Feedback& feedback) {
        PriorDocument out;
        HeaderCheckResult check = VerifyXMLHeader(path, feedback);
        // The file is loaded only when its header passed, since the loading needs the header that
        // the check has read.
        if (!check.Ok()) return out;
        LoadTablesResult loaded = LoadTables(path, check.Header, feedback);
        if (!loaded.Ok || !loaded.Document || !loaded.Document->Ledger) return out;
        // View and tables are local to the job and released at its end; the balance alone leaves
        // it, by value.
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
        // This comparison is a trial: it decides whether the file is accepted and gives the reason
        // if not. On a refusal the members are untouched, so an earlier prior year stays on show.
        if (!ComparePriorYear(report_->trialBalance, document_->Header.CegAdatokRec.Adoszam, loaded->balance,
                              loaded->taxNumber, cmp, refusal)) {
          feedback_.ShowError(refusal);
          return;
        }
        priorBalance_ = std::move(loaded->balance);
        priorTaxNumber_ = std::move(loaded->taxNumber);
        priorFileName_ = loaded->fileName;
        // Compares once more, from the stored values, so that there is one place that fills the
        // grid and sets prior_.
        ShowPrior();
      });
}

void AnalysisWindow::ShowPrior() {
  auto* model = static_cast<ResultModel*>(priorModel_);
  // Last year's trial balance against this year's as shown (the opening journals may have changed).
  prior_.reset();
  // Runs after each new report too, so the comparison follows changed settings without reading the
  // file again.
  if (priorBalance_ && report_) {
    PriorYearComparison cmp;
    std::string refusal;
    // A refusal at this point shows no message; the grid and the label are emptied and the stored
    // balance is kept for the next run.
    if (ComparePriorYear(report_->trialBalance, document_->Header.CegAdatokRec.Adoszam, *priorBalance_,
                         priorTaxNumber_, cmp, refusal))
      prior_ = std::move(cmp);
  }
  if (!prior_) {
    model->Reset({}, 0, {});
    ui_->priorLabel->clear();
    return;
  }
  // The model reads through this pointer into prior_. Whoever changes prior_ has to reset the
  // model before the grid is painted again, as both ways through this method do.
  const PriorYearComparison* cmp = &*prior_;
  model->Reset({{QStringLiteral("Számlaszám")},
                {QStringLiteral("Megnevezés")},
                {QStringLiteral("Tárgyévi záró egyenleg"), true},
                {QStringLiteral("Előző évi záró egyenleg"), true},
                {QStringLiteral("Változás"), true},
                {QStringLiteral("Tárgyévi nyitó egyenleg"), true},
                {QStringLiteral("Nyitó és előző évi záró eltérése"), true}},
               static_cast<int>(cmp->rows.size()) + 1,
               [cmp](int row, int column) -> QString {
                 // The grid has one row more than the comparison; that last row takes the totals,
                 // which have the same structure as an account's row.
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
  FitColumns(ui_->priorGrid);
  // Only the file's name is shown, followed by the sign rule: a credit balance appears as a
  // negative amount.
  ui_->priorLabel->setText(QStringLiteral("Előző évi dokumentum: ") + FromPath(ExtractFileName(priorFileName_)) +
                           QStringLiteral(";  egyenlegek: tartozik mínusz követel."));
}

}  // namespace varno::viewer
