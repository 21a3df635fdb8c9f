#include "viewer/record_browser.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <algorithm>
#include <exception>

#include "common/codepage.h"
#include "common/errors.h"
#include "common/feedback.h"
#include "common/fileutil.h"
#include "common/memtable.h"
#include "common/safe_file.h"
#include "export/export_formats.h"
#include "ui_record_browser.h"
#include "viewer/browser_export.h"
#include "viewer/memtable_model.h"
#include "viewer/qt_text.h"

namespace varno::viewer {

namespace {

// Cells a copy takes at most; a bigger part of a table goes through the export.
constexpr qint64 kMaxCopiedCells = 1000000;

// A text the status panel shows in full: `minimum` pixels, or its text's width.
void FitPanel(QLabel* panel, int minimum, const QString& longest) {
  // Example: with no frame, margins of 2 pixels on each side and a text 60 pixels wide, the panel
  // gets 60 + 4 + 2 = 66 pixels; a minimum of 75 would win over that.
  const int frame = 2 * panel->frameWidth() + panel->contentsMargins().left() + panel->contentsMargins().right();
  panel->setFixedWidth(std::max(minimum, panel->fontMetrics().horizontalAdvance(longest) + frame + 2));
}

}  // namespace

TXML_frmMemTableRecords::TXML_frmMemTableRecords(Feedback& feedback, QWidget* parent)
    : T_frm1max1(parent), ui_(std::make_unique<Ui::TXML_frmMemTableRecords>()), feedback_(feedback) {
  SetDefaultSize(640, 480);
  ui_->setupUi(ClientArea());
  // The pictures of the two buttons come from the style.
  ui_->btnSzures->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  ui_->btnCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  SetUpGrid();
  SetUpStatusBar();
  SetUpActions();

  SetCancelButton(ui_->btnCancel);
  connect(ui_->btnCancel, &QPushButton::clicked, this, &QWidget::close);
  connect(ui_->btnSzures, &QPushButton::clicked, this, &TXML_frmMemTableRecords::btnSzuresClick);
  connect(ui_->eValue, &QLineEdit::textEdited, this, [this] { ShowNotFound(false); });
  connect(ui_->DBGrid1, &QTableView::clicked, this, [this](const QModelIndex&) { RefreshPosition(); });
  // Keys of eValue and the grid reach eventFilter through the window's keyboard
  // preview filter.
}

TXML_frmMemTableRecords::~TXML_frmMemTableRecords() = default;

void TXML_frmMemTableRecords::SetUpGrid() {
  QTableView* grid = ui_->DBGrid1;
  QHeaderView* hh = grid->horizontalHeader();
  QFont titleFont = hh->font();
  titleFont.setBold(true);
  hh->setFont(titleFont);
  hh->setSectionResizeMode(QHeaderView::Interactive);
  hh->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  hh->setSectionsClickable(true);
  // A click on a heading sorts; it does not select the column (which would move
  // the current record to the top row).
  disconnect(hh, &QHeaderView::sectionPressed, grid, &QTableView::selectColumn);
  disconnect(hh, SIGNAL(sectionPressed(int)), grid, SLOT(selectColumn(int)));
  disconnect(hh, SIGNAL(sectionEntered(int)), grid, nullptr);
  connect(hh, &QHeaderView::sectionClicked, this, &TXML_frmMemTableRecords::HeaderClicked);
  QHeaderView* vh = grid->verticalHeader();
  vh->setSectionResizeMode(QHeaderView::Fixed);
  vh->setDefaultSectionSize(fontMetrics().height() + 4);
  vh->setMinimumSectionSize(fontMetrics().height() + 2);
  vh->setFixedWidth(14);
  vh->setSectionsClickable(false);
}

void TXML_frmMemTableRecords::SetUpStatusBar() {
  QStatusBar* sb = StatusBar();
  // addWidget moves each label from the form into the status bar; the list gives their order from
  // the left.
  for (QLabel* panel : {ui_->recordCountCaption, ui_->positionPanel, ui_->messagePanel}) {
    panel->setContentsMargins(2, 0, 2, 0);
    sb->addWidget(panel);
  }
  // The caption panel is 65 pixels, or as wide as its text in the font at hand.
  QLabel* caption = ui_->recordCountCaption;
  caption->setFixedWidth(std::max(65, caption->fontMetrics().horizontalAdvance(caption->text()) + 6));
}

void TXML_frmMemTableRecords::SetUpActions() {
  // The grid's context menu; the keys work wherever the focus is in the window.
  auto add = [this](const QString& text, const QKeySequence& keys, const char* name, auto slot) {
    auto* action = new QAction(text, ui_->DBGrid1);
    action->setObjectName(QLatin1String(name));
    if (!keys.isEmpty()) {
      action->setShortcut(keys);
      action->setShortcutContext(Qt::WindowShortcut);
    }
    connect(action, &QAction::triggered, this, slot);
    ui_->DBGrid1->addAction(action);
    return action;
  };
  add(QStringLiteral("&Másolás"), QKeySequence::Copy, "copyAction", [this] { CopySelection(); });
  add(QStringLiteral("&Exportálás..."), QKeySequence(Qt::CTRL | Qt::Key_E), "exportAction",
      [this] { ExportShownTable(); });
  add(QStringLiteral("&Következő találat"), QKeySequence(Qt::Key_F3), "findNextAction", [this] { FindNext(); });
  add(QStringLiteral("&Eredeti sorrend"), QKeySequence(), "indexOrderAction", [this] { HeaderClicked(-1); });
}

void TXML_frmMemTableRecords::SetTable(MemTable* table) {
  table_ = table;
  delete model_;
  model_ = new MemTableModel(table, this);
  ui_->DBGrid1->setModel(model_);
  connect(ui_->DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current, const QModelIndex&) { GridCurrentChanged(current); });
  ui_->DBGrid1->horizontalHeader()->setSortIndicatorShown(false);
  ApplyColumnWidths();
  SelectCurrentRecordInGrid();
}

void TXML_frmMemTableRecords::ApplyColumnWidths() {
  QTableView* grid = ui_->DBGrid1;
  const QFontMetrics cellMetrics(grid->font());
  const QFontMetrics titleMetrics(grid->horizontalHeader()->font());
  const int charWidth = cellMetrics.horizontalAdvance(QLatin1Char('0'));
  for (int c = 0; c < model_->columnCount(); ++c) {
    const int w = model_->DisplayWidthChars(c) * charWidth + 6;
    const int titleWidth = titleMetrics.horizontalAdvance(model_->headerData(c, Qt::Horizontal).toString()) + 10;
    grid->setColumnWidth(c, std::max(w, titleWidth));
  }
}

void TXML_frmMemTableRecords::showEvent(QShowEvent* event) {
  T_frm1max1::showEvent(event);
  // Spontaneous show events come from the window system, for instance when a minimized window is
  // restored; they must not reset the chosen column and the focus.
  if (!event->spontaneous()) FormShow();
}

void TXML_frmMemTableRecords::FormShow() {
  QComboBox* columns = ui_->cbxColumns;
  columns->clear();
  if (table_) {
    if (model_) model_->Refresh();
    // Every field, also those the grid does not show.
    for (int f = 0; f < table_->FieldCount(); ++f) columns->addItem(Q(table_->DisplayName(f)));
  }
  if (columns->count() > 0) columns->setCurrentIndex(0);
  // Taken once per show, after the model's refresh; the position panel uses this number, not a
  // live count.
  total_ = table_ ? table_->RecordCount() : 0;
  // Like any grid over a non-empty table, the browser stands on a record: a table
  // whose cursor is nowhere (just filled) starts on its first record.
  if (table_ && total_ > 0 && table_->RecNo() == 0) table_->First();
  SizePositionPanel();
  SelectCurrentRecordInGrid();
  RefreshPosition();
  ui_->eValue->setFocus(Qt::OtherFocusReason);
}

void TXML_frmMemTableRecords::SizePositionPanel() {
  // Wide enough for the last record's place, "1000000 / 1000000".
  const QString longest = QStringLiteral("%1 / %1").arg(total_);
  FitPanel(ui_->positionPanel, 75, longest);
}

void TXML_frmMemTableRecords::RefreshPosition() {
  // Without a current record CurrentGridRow gives -1, which shows as place 0; the first row shows
  // as 1.
  const int place = model_ ? model_->CurrentGridRow() + 1 : 0;
  ui_->positionPanel->setText(QStringLiteral("%1 / %2").arg(place).arg(total_));
}

void TXML_frmMemTableRecords::ShowNotFound(bool notFound) {
  QLabel* panel = ui_->messagePanel;
  if (!notFound) {
    panel->clear();
    panel->setFixedWidth(50);
    return;
  }
  const QString text = QStringLiteral("nincs találat");
  FitPanel(panel, 50, text);
  panel->setText(text);
}

void TXML_frmMemTableRecords::btnSzuresClick() {
  if (ui_->eValue->text().isEmpty()) return;
  // The same column and value once more: the next match after the current record.
  const bool again = ui_->cbxColumns->currentIndex() == lastColumn_ && ui_->eValue->text() == lastValue_;
  Search(again);
}

void TXML_frmMemTableRecords::FindNext() {
  // Search reads the column and value from the controls as they stand, so only the starting row
  // differs from a new search.
  if (ui_->eValue->text().isEmpty()) return;
  Search(true);
}

void TXML_frmMemTableRecords::Search(bool fromCurrent) {
  ShowNotFound(false);
  try {
    const int field = ui_->cbxColumns->currentIndex();
    if (!table_ || field < 0 || field >= table_->FieldCount()) throw Error(W("Nincs kiválasztott oszlop."));
    const auto matches = table_->LocateTest(field, C(ui_->eValue->text()));
    lastColumn_ = field;
    lastValue_ = ui_->eValue->text();
    // From the first row shown, or after the current one round to it.
    const int rows = model_->rowCount();
    const int current = model_->CurrentGridRow();
    const int start = fromCurrent && current >= 0 ? current + 1 : 0;
    int found = -1;
    for (int i = 0; i < rows && found < 0; ++i) {
      const int gridRow = (start + i) % rows;
      if (matches(model_->RowOfGridRow(gridRow))) found = gridRow;
    }
    if (found >= 0) {
      table_->SetRecNo(table_->PositionOf(model_->RowOfGridRow(found)) + 1);
      SelectCurrentRecordInGrid();
    } else {
      ShowNotFound(true);
    }
    ui_->DBGrid1->setFocus(Qt::OtherFocusReason);
  } catch (const std::exception& e) {
    const auto* ve = dynamic_cast<const varno::Error*>(&e);
    const std::string text = ve ? std::string(e.what()) : Utf8ToCp1250(e.what());
    feedback_.ShowError(W("A megadott keresési érték nem megfelelő.\r\n\r\nHibaüzenet: \r\n") + text);
    ui_->eValue->setFocus(Qt::OtherFocusReason);
  }
}

void TXML_frmMemTableRecords::SelectCurrentRecordInGrid() {
  if (!model_ || !table_) return;
  model_->CurrentRecordChanged();
  const int gridRow = model_->CurrentGridRow();
  if (gridRow < 0 || model_->columnCount() == 0) return;
  QTableView* grid = ui_->DBGrid1;
  const int column = grid->currentIndex().isValid() ? grid->currentIndex().column() : 0;
  const QModelIndex index = model_->index(gridRow, column);
  syncing_ = true;
  grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  syncing_ = false;
  grid->scrollTo(index, QAbstractItemView::EnsureVisible);
}

void TXML_frmMemTableRecords::GridCurrentChanged(const QModelIndex& current) {
  if (syncing_ || !table_ || !current.isValid()) return;
  // The grid moves the table's current record.
  table_->SetRecNo(table_->PositionOf(model_->RowOfGridRow(current.row())) + 1);
  model_->CurrentRecordChanged();
}

void TXML_frmMemTableRecords::HeaderClicked(int column) {
  if (!model_) return;
  // Ascending, descending, then back to the index order.
  Qt::SortOrder order = Qt::AscendingOrder;
  if (column >= 0 && column == model_->SortColumn()) {
    if (model_->SortOrder() == Qt::AscendingOrder)
      order = Qt::DescendingOrder;
    else
      column = -1;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QTableView* grid = ui_->DBGrid1;
  // The grid keeps its horizontal place and its current column: the heading
  // clicked stays under the mouse.
  const int scrolled = grid->horizontalScrollBar()->value();
  const int currentColumn = std::max(0, grid->currentIndex().column());
  model_->sort(column, order);
  QApplication::restoreOverrideCursor();
  QHeaderView* hh = ui_->DBGrid1->horizontalHeader();
  hh->setSortIndicatorShown(column >= 0);
  if (column >= 0) hh->setSortIndicator(column, order);
  // The current record stays current, in its new place.
  if (model_->CurrentGridRow() >= 0 && model_->columnCount() > 0)
    grid->setCurrentIndex(model_->index(model_->CurrentGridRow(), currentColumn));
  SelectCurrentRecordInGrid();
  grid->horizontalScrollBar()->setValue(scrolled);
  RefreshPosition();
}

QString TXML_frmMemTableRecords::SelectionText() const {
  if (!model_) return {};
  const QItemSelection selection = ui_->DBGrid1->selectionModel()->selection();
  if (selection.isEmpty()) return {};
  int top = model_->rowCount(), bottom = -1, left = model_->columnCount(), right = -1;
  for (const QItemSelectionRange& r : selection) {
    top = std::min(top, r.top());
    bottom = std::max(bottom, r.bottom());
    left = std::min(left, r.left());
    right = std::max(right, r.right());
  }
  return ShownTableText(*model_, top, bottom, left, right, QLatin1Char('\t'));
}

void TXML_frmMemTableRecords::CopySelection() {
  const QItemSelection selection =
      ui_->DBGrid1->selectionModel() ? ui_->DBGrid1->selectionModel()->selection() : QItemSelection();
  qint64 cells = 0;
  for (const QItemSelectionRange& r : selection) cells += qint64(r.width()) * r.height();
  if (cells > kMaxCopiedCells) {
    feedback_.ShowWarning(W("Egyszerre legfeljebb 1000000 cella másolható. Nagyobb részhez használja az "
                            "exportálást (Ctrl+E)."));
    return;
  }
  const QString text = SelectionText();
  if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void TXML_frmMemTableRecords::ExportShownTable() {
  if (!model_ || !ClientArea()->isEnabled()) return;
  FileDialogRequest request;
  request.filter = ShownTableFilter();
  request.title = W("A táblázat exportálása");
  QString name = windowTitle();
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  const std::string extension = ShownTableFormat().Extension;
  request.initialFile = ToPath(name.isEmpty() ? QStringLiteral("tabla") : name) + extension;
  std::string path;
  if (!feedback_.Ui().SaveFileDialog(request, path) || path.empty()) return;
  if (ExtractFileName(path).find('.') == std::string::npos) path += extension;
  // Only a Yes replaces a file: one that appears at the path meanwhile is kept.
  const bool replace = KindOfPath(path) == PathKind::RegularFile;
  if (replace && !feedback_.AskConfirm(OverwriteQuestion())) return;
  if (WriteShownTable(WriteTarget(path, replace)))
    feedback_.ShowInfo(W("A táblázat exportálása befejeződött:\r\n") + ShownPath(path));
}

bool TXML_frmMemTableRecords::WriteShownTable(const WriteTarget& target) {
  if (!model_) return false;
  // The wait window lets events through: the window's controls wait meanwhile,
  // so that nothing sorts, searches or closes under the export.
  struct Waiting {
    QWidget* client;
    explicit Waiting(QWidget* c) : client(c) { client->setEnabled(false); }
    ~Waiting() { client->setEnabled(true); }
  } waiting(ClientArea());
  try {
    WriteShownTableFile(*model_, C(windowTitle()), target, feedback_);
    return true;
  } catch (const Cancelled&) {
    return false;
  } catch (const std::exception& e) {
    const auto* ve = dynamic_cast<const varno::Error*>(&e);
    feedback_.ShowError(ve ? std::string(e.what()) : Utf8ToCp1250(e.what()));
    return false;
  }
}

bool TXML_frmMemTableRecords::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui_->eValue && event->type() == QEvent::ShortcutOverride &&
      static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy) && !ui_->eValue->hasSelectedText()) {
    // Ctrl+C in the value field copies its own text when some is selected; else
    // the grid's cells, as anywhere in the window.
    return true;
  }
  if (watched == ui_->eValue && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {  // eValueKeyDown
      btnSzuresClick();
      return true;
    }
  }
  if (watched == ui_->DBGrid1 && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    // The grid's key-down and key-up. The key-down refresh comes before the grid
    // moves; the key-up one shows where it went.
    RefreshPosition();
  }
  return T_frm1max1::eventFilter(watched, event);
}

}  // namespace varno::viewer
