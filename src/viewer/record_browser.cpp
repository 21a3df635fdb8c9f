#include "viewer/record_browser.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "common/codepage.h"
#include "common/feedback.h"
#include "common/errors.h"
#include "common/memtable.h"
#include "viewer/memtable_model.h"
#include "viewer/qt_text.h"
#include "viewer/widgets.h"

namespace varno::viewer {

namespace {

QLabel* StatusPanel(QWidget* parent, int width, bool bevel, Qt::Alignment align) {
  auto* l = new QLabel(parent);
  l->setTextFormat(Qt::PlainText);
  l->setFixedWidth(width);
  l->setAlignment(align | Qt::AlignVCenter);
  l->setFrameShape(bevel ? QFrame::Panel : QFrame::NoFrame);
  l->setFrameShadow(QFrame::Sunken);
  l->setContentsMargins(2, 0, 2, 0);
  return l;
}

}  // namespace

TXML_frmMemTableRecords::TXML_frmMemTableRecords(Feedback& feedback, QWidget* parent)
    : T_frm1max1(parent), feedback_(feedback) {
  SetDefaultSize(640, 480);
  QWidget* client = ClientArea();
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(8, 0, 8, 8);
  layout->setSpacing(0);

  // Top bar, read as one sentence: <column> oszlopban <value> értékre [Keresés].
  auto* top = new QWidget(client);
  top->setFixedHeight(41);
  auto* tl = new QHBoxLayout(top);
  tl->setContentsMargins(0, 0, 0, 0);
  tl->setSpacing(6);
  cbxColumns = new QComboBox(top);
  cbxColumns->setEditable(false);
  cbxColumns->setFixedWidth(150);
  cbxColumns->setMaxVisibleItems(20);
  lOszlopban = CaptionLabel(QStringLiteral("&oszlopban"), top, cbxColumns);
  eValue = new QLineEdit(top);
  eValue->setMinimumWidth(150);
  lErtekre = CaptionLabel(QStringLiteral("érté&kre"), top, eValue);
  btnSzures = new QPushButton(QStringLiteral("Keresé&s"), top);
  btnSzures->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  btnSzures->setFocusPolicy(Qt::NoFocus);
  btnSzures->setFixedHeight(25);
  auto* divider = new QFrame(top);
  divider->setFrameShape(QFrame::VLine);
  divider->setFrameShadow(QFrame::Sunken);
  divider->setFixedHeight(25);
  btnCancel = new QPushButton(QStringLiteral("&Bezár"), top);
  btnCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  btnCancel->setFocusPolicy(Qt::NoFocus);
  btnCancel->setFixedHeight(25);
  tl->addWidget(cbxColumns);
  tl->addWidget(lOszlopban);
  tl->addWidget(eValue, 1);
  tl->addSpacing(8 - tl->spacing());
  tl->addWidget(lErtekre);
  tl->addSpacing(4);
  tl->addWidget(btnSzures);
  tl->addWidget(divider);
  tl->addWidget(btnCancel);
  layout->addWidget(top);

  // The grid.
  DBGrid1 = new QTableView(client);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
  DBGrid1->setShowGrid(true);
  DBGrid1->setWordWrap(false);
  DBGrid1->setTabKeyNavigation(false);
  DBGrid1->setAlternatingRowColors(false);
  DBGrid1->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  DBGrid1->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  QHeaderView* hh = DBGrid1->horizontalHeader();
  QFont titleFont = hh->font();
  titleFont.setBold(true);
  hh->setFont(titleFont);
  hh->setSectionResizeMode(QHeaderView::Interactive);
  hh->setHighlightSections(false);
  hh->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  hh->setStretchLastSection(false);
  QHeaderView* vh = DBGrid1->verticalHeader();
  vh->setSectionResizeMode(QHeaderView::Fixed);
  vh->setDefaultSectionSize(fontMetrics().height() + 4);
  vh->setMinimumSectionSize(fontMetrics().height() + 2);
  vh->setFixedWidth(14);
  vh->setHighlightSections(false);
  vh->setSectionsClickable(false);
  layout->addWidget(DBGrid1, 1);

  // Status bar: "Rekordszám:", the position, an empty panel.
  QStatusBar* sb = StatusBar();
  pnlCaption = StatusPanel(sb, 65, false, Qt::AlignLeft);
  pnlCaption->setText(QStringLiteral("Rekordszám:"));
  // The caption panel is 65 pixels, or as wide as its text in the font at hand.
  pnlCaption->setFixedWidth(std::max(65, pnlCaption->fontMetrics().horizontalAdvance(pnlCaption->text()) + 6));
  pnlPosition = StatusPanel(sb, 75, true, Qt::AlignRight);
  pnlPosition->setText(QStringLiteral("0"));
  pnlEmpty = StatusPanel(sb, 50, true, Qt::AlignLeft);
  sb->addWidget(pnlCaption);
  sb->addWidget(pnlPosition);
  sb->addWidget(pnlEmpty);

  SetCancelButton(btnCancel);
  connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
  connect(btnSzures, &QPushButton::clicked, this, &TXML_frmMemTableRecords::btnSzuresClick);
  // DBGrid1CellClick
  connect(DBGrid1, &QTableView::clicked, this, [this](const QModelIndex&) { RefreshPosition(); });
  // Keys of eValue and DBGrid1 reach eventFilter through the window's keyboard
  // preview filter.
}

void TXML_frmMemTableRecords::SetTable(MemTable* table) {
  table_ = table;
  delete model_;
  model_ = new MemTableModel(table, this);
  DBGrid1->setModel(model_);
  connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current, const QModelIndex&) { GridCurrentChanged(current); });
  ApplyColumnWidths();
  SelectCurrentRecordInGrid();
}

void TXML_frmMemTableRecords::ApplyColumnWidths() {
  const QFontMetrics cellMetrics(DBGrid1->font());
  QFont titleFont = DBGrid1->horizontalHeader()->font();
  const QFontMetrics titleMetrics(titleFont);
  const int charWidth = cellMetrics.horizontalAdvance(QLatin1Char('0'));
  for (int c = 0; c < model_->columnCount(); ++c) {
    int w = model_->DisplayWidthChars(c) * charWidth + 6;
    const int titleWidth = titleMetrics.horizontalAdvance(model_->headerData(c, Qt::Horizontal).toString()) + 10;
    DBGrid1->setColumnWidth(c, std::max(w, titleWidth));
  }
}

void TXML_frmMemTableRecords::showEvent(QShowEvent* event) {
  T_frm1max1::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TXML_frmMemTableRecords::FormShow() {
  cbxColumns->clear();
  if (table_) {
    if (model_) model_->Refresh();
    // Every field, also those the grid does not show.
    for (int f = 0; f < table_->FieldCount(); ++f) cbxColumns->addItem(Q(table_->DisplayName(f)));
  }
  if (cbxColumns->count() > 0) cbxColumns->setCurrentIndex(0);
  total_ = table_ ? table_->RecordCount() : 0;
  // Like any grid over a non-empty table, the browser stands on a record: a table
  // whose cursor is nowhere (just filled) starts on its first record.
  if (table_ && total_ > 0 && table_->RecNo() == 0) table_->First();
  SelectCurrentRecordInGrid();
  RefreshPosition();
  eValue->setFocus(Qt::OtherFocusReason);
}

void TXML_frmMemTableRecords::RefreshPosition() {
  const int recNo = table_ ? table_->RecNo() : 0;
  pnlPosition->setText(QStringLiteral("%1 / %2").arg(recNo).arg(total_));
}

void TXML_frmMemTableRecords::btnSzuresClick() {
  if (eValue->text().isEmpty()) return;
  try {
    const int index = cbxColumns->currentIndex();
    if (!table_ || index < 0 || index >= table_->FieldCount())
      throw Error(W("Nincs kiválasztott oszlop."));
    if (table_->Locate(index, C(eValue->text()))) SelectCurrentRecordInGrid();
    DBGrid1->setFocus(Qt::OtherFocusReason);
  } catch (const std::exception& e) {
    const auto* ve = dynamic_cast<const varno::Error*>(&e);
    const std::string text = ve ? std::string(e.what()) : Utf8ToCp1250(e.what());
    feedback_.ShowError(W("A megadott keresési érték nem megfelelő.\r\n\r\nHibaüzenet: \r\n") + text);
    eValue->setFocus(Qt::OtherFocusReason);
  }
}

void TXML_frmMemTableRecords::SelectCurrentRecordInGrid() {
  if (!model_ || !table_) return;
  model_->CurrentRecordChanged();
  const int recNo = table_->RecNo();
  if (recNo <= 0 || model_->columnCount() == 0) return;
  int column = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().column() : 0;
  const QModelIndex index = model_->index(recNo - 1, column);
  syncing_ = true;
  DBGrid1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  syncing_ = false;
  DBGrid1->scrollTo(index, QAbstractItemView::EnsureVisible);
}

void TXML_frmMemTableRecords::GridCurrentChanged(const QModelIndex& current) {
  if (syncing_ || !table_ || !current.isValid()) return;
  // The grid moves the table's current record.
  table_->SetRecNo(current.row() + 1);
  model_->CurrentRecordChanged();
}

bool TXML_frmMemTableRecords::eventFilter(QObject* watched, QEvent* event) {
  if (watched == eValue && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {  // eValueKeyDown
      btnSzuresClick();
      return true;
    }
  }
  if (watched == DBGrid1 && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    // DBGrid1KeyDown / DBGrid1KeyUp. The key-down refresh comes before the grid
    // moves; the key-up one shows where it went.
    RefreshPosition();
  }
  return T_frm1max1::eventFilter(watched, event);
}

}  // namespace varno::viewer
