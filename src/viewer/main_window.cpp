#include "viewer/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTimer>
#include <QVBoxLayout>

#include "common/codepage.h"
#include "common/error_handling.h"
#include "common/fileutil.h"
#include "common/textutil.h"
#include "common/version.h"
#include "varnoxml/load_step.h"
#include "varnoxml/verify.h"
#include "viewer/analysis_window.h"
#include "viewer/export_module.h"
#include "viewer/nevjegy.h"
#include "viewer/qt_text.h"
#include "viewer/record_browser.h"
#include "viewer/widgets.h"

namespace varno::viewer {

namespace {

constexpr int kClientWidth = 632;
constexpr int kClientHeight = 226;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 27;

// A group box whose caption is a check box laid over the frame's title.
class CheckGroupBox : public QGroupBox {
 public:
  CheckGroupBox(const QString& groupCaption, const QString& checkCaption, QWidget* parent)
      : QGroupBox(groupCaption, parent) {
    check = new QCheckBox(checkCaption, this);
    check->setAutoFillBackground(true);
    SetCaptionColour(check, kMaroon);
  }
  QCheckBox* check;

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QGroupBox::resizeEvent(e);
    QStyleOptionGroupBox opt;
    initStyleOption(&opt);
    QRect label = style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, this);
    const QSize hint = check->sizeHint();
    check->setGeometry(label.left() - 2, std::max(0, label.center().y() - hint.height() / 2), hint.width(),
                       hint.height());
    check->raise();
  }
};

QGroupBox* Group(const QString& caption, QWidget* parent) {
  auto* g = new QGroupBox(caption, parent);
  SetCaptionColour(g, kMaroon);
  return g;
}

QLineEdit* PathEdit(QWidget* parent) {
  auto* e = new QLineEdit(parent);
  QPalette pal = e->palette();
  pal.setColor(QPalette::Base, QColor(kSkyBlue));
  e->setPalette(pal);
  e->setToolTip(QStringLiteral("Tallózás  (F12)"));
  return e;
}

QPushButton* BrowseButton(QWidget* parent) {
  auto* b = new QPushButton(parent);
  b->setIcon(parent->style()->standardIcon(QStyle::SP_DirOpenIcon));
  b->setToolTip(QStringLiteral("Tallózás"));
  b->setFixedSize(25, 23);
  return b;
}

// The folder of a path with its trailing separator, and the name without its
// extension (the part before the name's last ".").
std::string NameWithoutExtension(const std::string& path) {
  const std::string name = ExtractFileName(path);
  const int dot = NthCharPosFromEnd('.', name, 1);
  return dot > 0 ? name.substr(0, static_cast<size_t>(dot - 1)) : name;
}

bool IsAbsolutePath(const QString& path) { return path.startsWith(QLatin1Char('/')); }

}  // namespace

QString ApplicationTitle() { return QStringLiteral("Varno XML megjelenítő és exportáló"); }

// ---------------------------------------------------------------- FocusLabel

FocusLabel::FocusLabel(const QString& text, QWidget* buddy, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  setBuddy(buddy);
  SetTextColour(this, 0x000000);
}

bool FocusLabel::event(QEvent* e) {
  if (e->type() == QEvent::Shortcut && buddy()) {
    if (buddy()->isEnabled() && buddy()->isVisible()) buddy()->setFocus(Qt::ShortcutFocusReason);
    return true;
  }
  return QLabel::event(e);
}

// ---------------------------------------------------------------- CountRow

void TXML_frmLoading::CountRow::SetVisible(bool visible) {
  button->setVisible(visible);
  caption->setVisible(visible);
  count->setVisible(visible);
}

bool TXML_frmLoading::CountRow::IsVisible() const { return !button->isHidden(); }

// ---------------------------------------------------------------- construction

TXML_frmLoading::TXML_frmLoading(ItemExportModule* exporter, UserInterface& ui, QWidget* parent)
    : T_frm1(parent), exporter_(exporter), feedback_(ui), jobs_(ui, this) {
  // A main window: normal top-level window with a minimise button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  pgFields1 = new QStackedWidget(this);
  outer->addWidget(pgFields1, 1);
  outer->addSpacing(3);
  auto* bar = new QWidget(this);
  bar->setFixedHeight(41);
  outer->addWidget(bar);

  BuildPage0();
  BuildPage1();
  BuildPage2();
  BuildPage3();
  BuildButtonBar(bar);
  SetCancelButton(btnCancel);

  // FormCreate
  setWindowTitle(ApplicationTitle() + QStringLiteral("  v.") + Q(ProgramVersion()));
  UpdateButtons(true);
  ShowPage(kTallozas);
  SetClientSize(kClientWidth, kClientHeight);
}

TXML_frmLoading::~TXML_frmLoading() { qApp->removeEventFilter(this); }

void TXML_frmLoading::BuildButtonBar(QWidget* bar) {
  auto* l = new QHBoxLayout(bar);
  l->setContentsMargins(8, 7, 8, 7);
  l->setSpacing(6);
  auto button = [&](const QString& text) {
    auto* b = new QPushButton(text, bar);
    b->setFixedSize(kButtonWidth, kButtonHeight);
    return b;
  };
  btnNevjegy = button(QStringLiteral("&Névjegy"));
  btnNevjegy->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
  btnVissza = button(QStringLiteral("&Kiürítés"));
  btnOk = button(QStringLiteral("Ellenőrzé&s"));
  btnOk->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
  btnCancel = button(QStringLiteral("&Bezár"));
  btnCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  l->addWidget(btnNevjegy);
  l->addStretch(1);
  l->addWidget(btnVissza);
  l->addWidget(btnOk);
  l->addWidget(btnCancel);

  connect(btnNevjegy, &QPushButton::clicked, this, [this] { Guarded([this] { btnNevjegyClick(); }); });
  connect(btnVissza, &QPushButton::clicked, this, [this] { Guarded([this] { btnVisszaClick(); }); });
  connect(btnOk, &QPushButton::clicked, this, [this] { Guarded([this] { btnOkClick(); }); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { Guarded([this] { btnCancelClick(); }); });
}

void TXML_frmLoading::BuildPage0() {
  tshTallozas = new QWidget;
  tshTallozas->setWindowTitle(QStringLiteral("Tallózás"));
  auto* v = new QVBoxLayout(tshTallozas);
  v->setContentsMargins(8, 8, 8, 0);
  v->setSpacing(4);
  lLeiras = new QLabel(
      QStringLiteral("A program képes beolvasni az előre definiált szerkezetű XML állományt, majd annak tartalmát "
                     "megjeleníteni és exportálni."),
      tshTallozas);
  lLeiras->setTextFormat(Qt::PlainText);
  lLeiras->setWordWrap(true);
  v->addWidget(lLeiras);
  v->addSpacing(4);

  eFilePath1 = PathEdit(tshTallozas);
  lFilePath1 = CaptionLabel(QStringLiteral("A be&olvasandó XML fájl elérési útvonala:"), tshTallozas, eFilePath1);
  btnPathBrowse1 = BrowseButton(tshTallozas);
  v->addWidget(lFilePath1);
  auto* row = new QHBoxLayout;
  row->setSpacing(4);
  row->addWidget(eFilePath1, 1);
  row->addWidget(btnPathBrowse1);
  v->addLayout(row);
  v->addStretch(1);

  gbXMLAdatok = Group(QStringLiteral(" XML adatok "), tshTallozas);
  auto* g = new QGridLayout(gbXMLAdatok);
  g->setContentsMargins(10, 4, 10, 6);
  g->setHorizontalSpacing(8);
  g->setVerticalSpacing(3);
  lXMLVerzio = ValueLabel(gbXMLAdatok);
  lLetrehozva = ValueLabel(gbXMLAdatok);
  lProgramNev = ValueLabel(gbXMLAdatok);
  lProgramVerzio = ValueLabel(gbXMLAdatok);
  g->addWidget(CaptionLabel(QStringLiteral("Séma verzió:"), gbXMLAdatok), 0, 0);
  g->addWidget(lXMLVerzio, 0, 1);
  g->addWidget(CaptionLabel(QStringLiteral("Létrehozás időpontja:"), gbXMLAdatok), 0, 2);
  g->addWidget(lLetrehozva, 0, 3);
  g->addWidget(CaptionLabel(QStringLiteral("Létrehozó program neve:"), gbXMLAdatok), 1, 0);
  g->addWidget(lProgramNev, 1, 1, 1, 3);
  g->addWidget(CaptionLabel(QStringLiteral("Verzió száma:"), gbXMLAdatok), 2, 0);
  g->addWidget(lProgramVerzio, 2, 1);
  g->setColumnStretch(1, 1);
  g->setColumnStretch(3, 1);
  v->addWidget(gbXMLAdatok);
  pgFields1->addWidget(tshTallozas);

  connect(eFilePath1, &QLineEdit::textChanged, this,
          [this] { Guarded([this] { UpdateButtons(true); }); });  // eFilePath1Change
  connect(btnPathBrowse1, &QPushButton::clicked, this, [this] { Guarded([this] { btnPathBrowse1Click(); }); });
}

void TXML_frmLoading::BuildPage1() {
  tshAltalanos = new QWidget;
  tshAltalanos->setWindowTitle(QStringLiteral("Általános"));
  auto* v = new QVBoxLayout(tshAltalanos);
  v->setContentsMargins(8, 8, 8, 0);
  gbCegadatok = Group(QStringLiteral(" Cégadatok "), tshAltalanos);
  auto* g = new QGridLayout(gbCegadatok);
  g->setContentsMargins(10, 6, 10, 8);
  g->setHorizontalSpacing(8);
  g->setVerticalSpacing(4);
  auto value = [&] { return ValueLabel(gbCegadatok); };
  lCegNev = value();
  lAdoszam = value();
  lCegEvKezdo = value();
  lCegEvVegso = value();
  lPenzNem = value();
  lPenzEgyseg = value();
  lCim1 = value();
  lCim2 = value();
  lKapcsolatTarto = value();
  lTelefonszam = value();
  auto caption = [&](const char* text) { return CaptionLabel(QString::fromUtf8(text), gbCegadatok); };
  g->addWidget(caption("Cégnév:"), 0, 0);
  g->addWidget(lCegNev, 0, 1, 1, 3);
  g->addWidget(caption("Adószám:"), 1, 0);
  g->addWidget(lAdoszam, 1, 1);
  g->addWidget(caption("Könyvelési év kezdete:"), 2, 0);
  g->addWidget(lCegEvKezdo, 2, 1);
  g->addWidget(caption("Könyvelési év vége:"), 3, 0);
  g->addWidget(lCegEvVegso, 3, 1);
  g->addWidget(caption("Könyvelési pénznem:"), 2, 2);
  g->addWidget(lPenzNem, 2, 3);
  g->addWidget(caption("Könyvelési pénz egység:"), 3, 2);
  g->addWidget(lPenzEgyseg, 3, 3);
  g->addWidget(caption("Cím:"), 4, 0, Qt::AlignLeft | Qt::AlignTop);
  g->addWidget(lCim1, 4, 1, 1, 3);
  g->addWidget(lCim2, 5, 1, 1, 3);
  g->addWidget(caption("Kapcsolat tartó:"), 6, 0);
  g->addWidget(lKapcsolatTarto, 6, 1);
  g->addWidget(caption("Telefonszám:"), 6, 2);
  g->addWidget(lTelefonszam, 6, 3);
  g->setColumnStretch(1, 1);
  g->setColumnStretch(3, 1);
  g->setRowStretch(7, 1);
  v->addWidget(gbCegadatok, 1);
  pgFields1->addWidget(tshAltalanos);
}

TXML_frmLoading::CountRow TXML_frmLoading::MakeCountRow(QWidget* parent, const QString& caption) {
  CountRow r;
  r.button = new QPushButton(QStringLiteral("..."), parent);
  r.button->setFixedSize(22, 20);
  r.caption = new FocusLabel(caption, r.button, parent);
  r.count = ValueLabel(parent);
  r.count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  r.count->setProperty("tag", 0);
  return r;
}

void TXML_frmLoading::BuildPage2() {
  tshAllomanyok = new QWidget;
  tshAllomanyok->setWindowTitle(QStringLiteral("Állomány adatok"));
  auto* v = new QVBoxLayout(tshAllomanyok);
  v->setContentsMargins(8, 6, 8, 0);
  v->setSpacing(4);

  auto addRow = [](QGridLayout* g, const CountRow& r, int row, int col) {
    g->addWidget(r.button, row, col);
    g->addWidget(r.caption, row, col + 1);
    g->addWidget(r.count, row, col + 2);
  };
  auto rowsLayout = [](QGroupBox* box) {
    auto* g = new QGridLayout(box);
    g->setContentsMargins(8, 8, 8, 6);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(3);
    return g;
  };

  // Top: the three data sets side by side.
  auto* top = new QHBoxLayout;
  top->setSpacing(6);
  auto* fokonyv = new CheckGroupBox(QStringLiteral(" Főkönyvi állomány "), QStringLiteral(" &Főkönyvi állomány "),
                                    tshAllomanyok);
  gbFokonyv = fokonyv;
  chkFokonyv = fokonyv->check;
  chkFokonyv->setChecked(true);
  SetCaptionColour(gbFokonyv, kMaroon);
  auto* gf = rowsLayout(gbFokonyv);
  rowNaplok = MakeCountRow(gbFokonyv, QStringLiteral("N&aplók:"));
  rowBizonylatok = MakeCountRow(gbFokonyv, QStringLiteral("Bi&zonylatok:"));
  rowTetelek = MakeCountRow(gbFokonyv, QStringLiteral("Téte&lek:"));
  addRow(gf, rowNaplok, 0, 0);
  addRow(gf, rowBizonylatok, 1, 0);
  addRow(gf, rowTetelek, 2, 0);
  gf->setColumnStretch(2, 1);

  auto* keszlet = new CheckGroupBox(QStringLiteral(" Készlet állomány "), QStringLiteral(" &Készlet állomány"),
                                    tshAllomanyok);
  gbKeszlet = keszlet;
  chkKeszlet = keszlet->check;
  chkKeszlet->setChecked(false);
  chkKeszlet->setEnabled(false);
  SetCaptionColour(gbKeszlet, kMaroon);
  auto* targyi = new CheckGroupBox(QStringLiteral("  Tárgyi eszköz állomány "),
                                   QStringLiteral(" &Tárgyi eszköz állomány"), tshAllomanyok);
  gbTargyi = targyi;
  chkTargyi = targyi->check;
  chkTargyi->setChecked(false);
  chkTargyi->setEnabled(false);
  SetCaptionColour(gbTargyi, kMaroon);
  top->addWidget(gbFokonyv, 1);
  top->addWidget(gbKeszlet, 1);
  top->addWidget(gbTargyi, 1);
  v->addLayout(top, 3);

  // Bottom: the related tables, across the page.
  gbKapcsolodo = Group(QStringLiteral(" Kapcsolodó adatok "), tshAllomanyok);
  auto* gk = rowsLayout(gbKapcsolodo);
  gk->setHorizontalSpacing(6);
  rowSzamlaszamok = MakeCountRow(gbKapcsolodo, QStringLiteral("Szá&mlaszámok:"));
  rowPartnerek = MakeCountRow(gbKapcsolodo, QStringLiteral("&Partnerek:"));
  rowIdoszakok = MakeCountRow(gbKapcsolodo, QStringLiteral("&Időszakok:"));
  rowRogzitok = MakeCountRow(gbKapcsolodo, QStringLiteral("&Rögzitők:"));
  rowAfak = MakeCountRow(gbKapcsolodo, QStringLiteral("ÁFA k&ulcsok:"));
  addRow(gk, rowSzamlaszamok, 0, 0);
  addRow(gk, rowPartnerek, 1, 0);
  addRow(gk, rowIdoszakok, 0, 4);
  addRow(gk, rowRogzitok, 1, 4);
  addRow(gk, rowAfak, 0, 8);
  gk->setColumnMinimumWidth(3, 14);
  gk->setColumnMinimumWidth(7, 14);
  gk->setColumnStretch(2, 1);
  gk->setColumnStretch(6, 1);
  gk->setColumnStretch(10, 1);
  v->addWidget(gbKapcsolodo, 2);
  pgFields1->addWidget(tshAllomanyok);

  btnReszletekFkNaplo = rowNaplok.button;
  btnReszletekFkBiz = rowBizonylatok.button;
  btnReszletekFkTet = rowTetelek.button;
  btnReszletekSz = rowSzamlaszamok.button;
  btnReszletekPa = rowPartnerek.button;
  btnReszletekId = rowIdoszakok.button;
  btnReszletekRo = rowRogzitok.button;
  btnReszletekAk = rowAfak.button;
  lNaplokFk = rowNaplok.count;
  lBizonylatokFk = rowBizonylatok.count;
  lTetelekFk = rowTetelek.count;
  lSzamlaszamok = rowSzamlaszamok.count;
  lPartnerek = rowPartnerek.count;
  lIdoszakok = rowIdoszakok.count;
  lRogzitok = rowRogzitok.count;
  lAfak = rowAfak.count;

  struct Opener {
    QPushButton* button;
    const char* caption;
    const char* dataSource;
  };
  const Opener openers[] = {
      {btnReszletekFkNaplo, "Naplók", "dsFkNaplo"},  {btnReszletekFkBiz, "Bizonylatok", "dsFkBiz"},
      {btnReszletekFkTet, "Tételek", "dsFkTet"},     {btnReszletekSz, "Számlaszámok", "dsSzamlaszam"},
      {btnReszletekPa, "Partnerek", "dsPartnerek"},  {btnReszletekId, "Időszakok", "dsIdoszak"},
      {btnReszletekRo, "Rögzítők", "dsRogzito"},     {btnReszletekAk, "ÁFA kulcsok", "dsAfaKulcs"},
  };
  for (const Opener& o : openers) {
    const QString caption = QString::fromUtf8(o.caption);
    const char* ds = o.dataSource;
    connect(o.button, &QPushButton::clicked, this,
            [this, caption, ds] { Guarded([this, caption, ds] { OpenLedgerTable(caption, ds); }); });
  }
  connect(chkFokonyv, &QCheckBox::clicked, this, [this] { Guarded([this] { chkFokonyvClick(); }); });
}

void TXML_frmLoading::BuildPage3() {
  tshExportalas = new QWidget;
  tshExportalas->setWindowTitle(QStringLiteral("Exportálás"));
  auto* v = new QVBoxLayout(tshExportalas);
  v->setContentsMargins(8, 8, 8, 0);
  v->setSpacing(4);
  btnFokonyviTetelek =
      new QPushButton(QStringLiteral("Az XML fájlból beolvasott &főkönyvi állomány megtekintése"), tshExportalas);
  btnFokonyviTetelek->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  btnFokonyviTetelek->setFixedHeight(kButtonHeight);
  btnElemzesek = new QPushButton(QStringLiteral("&Elemzések"), tshExportalas);
  btnElemzesek->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
  btnElemzesek->setFixedHeight(kButtonHeight);
  btnElemzesek->setToolTip(QStringLiteral("Főkönyvi kivonat, tételtesztek, Benford-próba, havi forgalom"));
  auto* viewRow = new QHBoxLayout;
  viewRow->setSpacing(4);
  viewRow->addWidget(btnFokonyviTetelek, 1);
  viewRow->addWidget(btnElemzesek);
  v->addLayout(viewRow);
  v->addSpacing(6);

  eFilePath2 = PathEdit(tshExportalas);
  lFilePath2 = CaptionLabel(QStringLiteral("&Létrehozandó XLS fájl elérési útvonala:"), tshExportalas, eFilePath2);
  btnPathBrowse2 = BrowseButton(tshExportalas);
  v->addWidget(lFilePath2);
  auto* row = new QHBoxLayout;
  row->setSpacing(4);
  row->addWidget(eFilePath2, 1);
  row->addWidget(btnPathBrowse2);
  v->addLayout(row);
  v->addSpacing(6);

  chkOpenXLS = new QCheckBox(QStringLiteral("Az exportálás befejezése után a fájl &megnyitása"), tshExportalas);
  chkOpenXLS->setChecked(true);
  v->addWidget(chkOpenXLS);
  auto* formats = new QHBoxLayout;
  formats->setContentsMargins(0, 2, 0, 0);
  RExcel97 = new QRadioButton(QStringLiteral("Excel 97-2003 (xls)"), tshExportalas);
  RExcel2010 = new QRadioButton(QStringLiteral("Excel 2007-2013 (xlsx)"), tshExportalas);
  RExcel2010->setChecked(true);
  formats->addWidget(RExcel97);
  formats->addSpacing(24);
  formats->addWidget(RExcel2010);
  formats->addStretch(1);
  v->addLayout(formats);
  v->addStretch(1);
  pgFields1->addWidget(tshExportalas);

  connect(btnFokonyviTetelek, &QPushButton::clicked, this, [this] {
    Guarded([this] {
      if (!busy_ && document_ && document_->Items) ShowTable(QStringLiteral("Főkönyvi állomány"), document_->Items.get());
    });
  });
  connect(btnElemzesek, &QPushButton::clicked, this, [this] { Guarded([this] { btnElemzesekClick(); }); });
  connect(btnPathBrowse2, &QPushButton::clicked, this, [this] { Guarded([this] { btnPathBrowse2Click(); }); });
  connect(RExcel97, &QRadioButton::clicked, this, [this] { Guarded([this] { RExcel97Click(); }); });
  connect(RExcel2010, &QRadioButton::clicked, this, [this] { Guarded([this] { RExcel2010Click(); }); });
}

// ---------------------------------------------------------------- frame

int TXML_frmLoading::CurrentPage() const { return pgFields1->currentIndex(); }

void TXML_frmLoading::ShowPage(int page) { pgFields1->setCurrentIndex(page); }

void TXML_frmLoading::Guarded(const std::function<void()>& handler) {
  try {
    RunGuarded(feedback_, handler);
  } catch (const Cancelled&) {
    // The step put back what it had changed; nothing to tell.
  }
  if (closeAfterWork_ && !busy_) close();  // the question was answered already
}

template <class Work, class Then>
void TXML_frmLoading::RunStep(Work work, Then then, bool keepWhenStopped) {
  jobs_.eventInterval = feedback_.EventInterval();
  busy_ = true;
  SetWorking(true);
  jobs_.Start(std::move(work), [this, then = std::move(then), keepWhenStopped](JobEnd end, auto&&... result) mutable {
    busy_ = false;
    SetWorking(false);
    // Nothing of a step that failed or was stopped is taken over, nor of one
    // that was asked to stop and ended before it looked (unless what it did
    // cannot be taken back: a workbook in place); after a Yes to leaving the
    // window only closes.
    const bool stopped = jobs_.CancelRequested() && !keepWhenStopped;
    if (closeAfterWork_)
      close();
    else if (end == JobEnd::Finished && !stopped)
      Guarded([&] { then(std::move(result)...); });
  });
}

void TXML_frmLoading::SetWorking(bool working) {
  if (working) {
    focusBeforeWork_ = focusWidget();
    pgFields1->setEnabled(false);
    btnNevjegy->setEnabled(false);
    btnVissza->setEnabled(false);
    btnOk->setEnabled(false);
    return;
  }
  pgFields1->setEnabled(true);
  btnNevjegy->setEnabled(true);
  btnOk->setEnabled(true);
  UpdateButtons();
  if (focusBeforeWork_ && focusBeforeWork_->isEnabled() && focusBeforeWork_->isVisible())
    focusBeforeWork_->setFocus(Qt::OtherFocusReason);
  focusBeforeWork_ = nullptr;
}

void TXML_frmLoading::showEvent(QShowEvent* event) {
  T_frm1::showEvent(event);
  if (!event->spontaneous()) eFilePath1->setFocus(Qt::OtherFocusReason);  // FormShow
}

void TXML_frmLoading::UpdateButtons(bool reset) {
  if (reset) {
    Stage = 0;
    header_.reset();
    document_.reset();
    lLetrehozva->clear();
    lProgramNev->clear();
    lXMLVerzio->clear();
    lProgramVerzio->clear();
    eFilePath2->clear();
  }
  btnVissza->setEnabled(Stage != 0 && !busy_);
  const int page = CurrentPage();
  btnVissza->setIcon(page == kTallozas ? QIcon() : style()->standardIcon(QStyle::SP_ArrowBack));
  switch (page) {
    case kTallozas:
      btnVissza->setText(QStringLiteral("&Kiürítés"));
      btnOk->setText(Stage == 0 ? QStringLiteral("Ellenőrzé&s") : QStringLiteral("&Tovább"));
      break;
    case kAltalanos:
      btnVissza->setText(QStringLiteral("&Vissza"));
      btnOk->setText(Stage == 1 ? QStringLiteral("Beolvasá&s") : QStringLiteral("&Tovább"));
      break;
    case kAllomanyok:
      btnVissza->setText(QStringLiteral("&Vissza"));
      btnOk->setText(Stage == 2 ? QStringLiteral("Egyesíté&s") : QStringLiteral("&Tovább"));
      break;
    default:
      btnVissza->setText(QStringLiteral("&Vissza"));
      btnOk->setText(QStringLiteral("Exportálá&s"));
      break;
  }
}

bool TXML_frmLoading::FormKeyPreview(QKeyEvent* event) {
  if (event->key() != Qt::Key_F12 || busy_) return false;
  // F12 in a path edit opens its browse dialog, whatever modifier keys are held.
  QWidget* focus = QApplication::focusWidget();
  if (focus == eFilePath1) {
    Guarded([this] { btnPathBrowse1Click(); });
    return true;
  }
  if (focus == eFilePath2) {
    Guarded([this] { btnPathBrowse2Click(); });
    return true;
  }
  return false;
}

void TXML_frmLoading::closeEvent(QCloseEvent* event) {
  // FormCloseQuery: once tables are loaded, leaving needs a Yes (asked once,
  // also when the window closes only after the work it stopped).
  if (busy_ && closeAfterWork_) {  // asked already; the step is stopping
    event->ignore();
    return;
  }
  bool canClose = true;
  if (!closeAfterWork_) {
    // The step goes on meanwhile; what it asks, and its end, wait for the answer.
    if (busy_) jobs_.Hold();
    try {
      RunGuarded(feedback_, [&] { canClose = Stage <= 1 || feedback_.AskConfirm(W("Biztosan kilép?")); });
    } catch (const Cancelled&) {
    }
    if (busy_) jobs_.Release();
  }
  if (!canClose) {
    event->ignore();
    return;
  }
  if (busy_) {
    // The step stops at its next step, answering what it still asks with the
    // default, unseen; the window closes once it has ended (RunStep).
    closeAfterWork_ = true;
    jobs_.Cancel(true);
    event->ignore();
    return;
  }
  closeAfterWork_ = false;
  // FormClose: the loaded document goes with the window.
  if (!closed_) {
    closed_ = true;
    document_.reset();
    header_.reset();
  }
  T_frm1::closeEvent(event);
}

void TXML_frmLoading::btnCancelClick() { close(); }

void TXML_frmLoading::btnNevjegyClick() {
  TfrmNevjegy box(this);
  if (onAboutShown) QTimer::singleShot(0, &box, [this, &box] { onAboutShown(box); });
  box.exec();
}

void TXML_frmLoading::btnPathBrowse1Click() {
  FileDialogRequest request;
  request.filter = W("Extensible Markup Language fájl (*.xml)|*.xml");
  if (IsAbsolutePath(eFilePath1->text())) request.initialFile = ToPath(eFilePath1->text());
  std::string chosen;
  if (feedback_.Ui().OpenFileDialog(request, chosen)) eFilePath1->setText(FromPath(chosen));
}

void TXML_frmLoading::btnPathBrowse2Click() {
  FileDialogRequest request;
  request.filter = W("Microsoft Excel munkafüzet (*.xls)|*.xls");
  // Starts in the folder of the XML file, with the export path when it is absolute.
  request.initialDir = ExtractFilePath(ToPath(eFilePath1->text()));
  if (IsAbsolutePath(eFilePath2->text())) request.initialFile = ToPath(eFilePath2->text());
  std::string chosen;
  if (!feedback_.Ui().SaveFileDialog(request, chosen)) return;
  const std::string ext = RExcel97->isChecked() ? ".xls" : ".xlsx";
  const std::string name = ExtractFileName(chosen);
  const int dot = NthCharPosFromEnd('.', name, 1);
  const std::string chosenExt = dot > 0 ? name.substr(static_cast<size_t>(dot - 1)) : std::string();
  eFilePath2->setText(FromPath(chosenExt == ext ? chosen : chosen + ext));
}

void TXML_frmLoading::ReplaceExportExtension(const std::string& extension) {
  const std::string path = ToPath(eFilePath2->text());
  // An empty path stays empty, so that the export still asks for a file name.
  if (path.empty()) return;
  const std::string folder = ExtractFilePath(path);
  const std::string name = ExtractFileName(path);
  const int dot = NthCharPosFromEnd('.', name, 1);
  const std::string stem = dot > 0 ? name.substr(0, static_cast<size_t>(dot - 1)) : name;
  eFilePath2->setText(FromPath(folder + stem + extension));
}

void TXML_frmLoading::RExcel97Click() {
  if (RExcel97->isChecked()) ReplaceExportExtension(".xls");
}

void TXML_frmLoading::RExcel2010Click() {
  if (RExcel2010->isChecked()) ReplaceExportExtension(".xlsx");
}

void TXML_frmLoading::chkFokonyvClick() { chkFokonyv->setChecked(true); }

void TXML_frmLoading::btnVisszaClick() {
  if (busy_) return;
  const int page = CurrentPage();
  if (page > kTallozas) {
    ShowPage(page - 1);
    UpdateButtons();
    return;
  }
  if (Stage == 0) return;
  if (Stage >= 2 && !feedback_.AskConfirm(W("Biztosan kiüríti a beolvasott állományt?"))) return;
  UpdateButtons(true);
}

// ---------------------------------------------------------------- forward steps

void TXML_frmLoading::btnOkClick() {
  // The work of a page is not started again while it runs (its steps let the
  // window's events through).
  if (busy_) return;
  format_ = RExcel97->isChecked() ? QStringLiteral("xls") : QStringLiteral("xlsx");
  switch (CurrentPage()) {
    case kTallozas: Page0Step(); break;
    case kAltalanos: Page1Step(); break;
    case kAllomanyok: Page2Step(); break;
    case kExportalas: Page3Step(); break;
  }
}

void TXML_frmLoading::Page0Step() {
  const std::string path = ToPath(eFilePath1->text());
  auto fileMissing = [this] {
    ShowPage(kTallozas);
    Stage = 0;
    eFilePath1->setFocus(Qt::OtherFocusReason);
    UpdateButtons();
  };
  if (const PathKind kind = KindOfPath(path); kind != PathKind::RegularFile) {
    feedback_.ShowError(kind == PathKind::Missing ? W("A fájl nem található a megadott elérési útvonalon!")
                                                  : NotRegularFileText(path, kind));
    fileMissing();
    return;
  }
  if (Stage != 0) {  // the header of this file is verified already
    ShowPage(kAltalanos);
    UpdateButtons();
    return;
  }
  RunStep([path](Feedback& feedback) { return VerifyXMLHeader(path, feedback); },
          [this, fileMissing](std::optional<HeaderCheckResult> check) {
            switch (check->Status) {
              case HeaderCheck::FileMissing: fileMissing(); return;
              case HeaderCheck::HeaderMissing: UpdateButtons(); return;
              case HeaderCheck::NoCegadatok:
              case HeaderCheck::NoEllenorzes: return;
              case HeaderCheck::Ok: break;
            }
            header_ = std::move(check->Header);
            ShowHeaderData(*header_, check->Cim1, check->Cim2);
            Stage = 1;
            Page0Step();
            UpdateButtons();
          });
}

void TXML_frmLoading::ShowHeaderData(const DocumentHeader& header, const std::string& cim1, const std::string& cim2) {
  const TXMLAdatokRecord& x = header.XMLAdatokRec;
  lLetrehozva->setText(Q(x.Letrehozva));
  lXMLVerzio->setText(Q(x.Verzio));
  lProgramNev->setText(Q(x.ProgramNev));
  lProgramVerzio->setText(Q(x.ProgramVerzio));
  const TCegAdatokRecord& c = header.CegAdatokRec;
  lCegNev->setText(Q(c.Nev));
  lAdoszam->setText(Q(c.Adoszam));
  lCegEvKezdo->setText(Q(c.KezdoDatum));
  lCegEvVegso->setText(Q(c.VegsoDatum));
  lPenzNem->setText(Q(c.Penznem));
  lPenzEgyseg->setText(Q(c.PenzEgyseg));
  lCim1->setText(Q(cim1));
  lCim2->setText(Q(cim2));
  lKapcsolatTarto->setText(Q(c.KapcsolatTarto));
  lTelefonszam->setText(Q(c.Telefonszam));
}

bool TXML_frmLoading::TakeLoadedTables(LoadTablesResult& result) {
  if (!result.Ok || !result.Document) return false;
  document_ = std::make_shared<LoadedDocument>(std::move(*result.Document));
  // The count labels in the order of the rows.
  QLabel* const labels[] = {lNaplokFk,  lBizonylatokFk, lTetelekFk, lSzamlaszamok,
                            lPartnerek, lIdoszakok,     lRogzitok,  lAfak};
  for (size_t i = 0; i < result.Tables.size() && i < std::size(labels); ++i) {
    const LoadedTable& t = result.Tables[i];
    if (!t.Visible) continue;  // the version lacks the table: its row is hidden
    labels[i]->setProperty("tag", t.Count);
    labels[i]->setText(Q(t.CountText));
  }
  return true;
}

void TXML_frmLoading::SetRowVisibility(std::optional<SchemaFamily> family) {
  const bool rogzitok = family && *family != SchemaFamily::V1000;
  const bool afak = family == SchemaFamily::V2000;
  rowRogzitok.SetVisible(rogzitok);
  rowAfak.SetVisible(afak);
}

void TXML_frmLoading::Page1Step() {
  if (Stage >= 2) {  // the tables are loaded already
    ShowPage(kAllomanyok);
    Page2Step();
    UpdateButtons();
    return;
  }
  const std::string xmlPath = ToPath(eFilePath1->text());
  if (!header_) return;  // not verified: Stage 1 always has the header
  const DocumentHeader header = *header_;  // the worker's own copy
  RunStep([xmlPath, header](Feedback& feedback) { return varno::LoadTables(xmlPath, header, feedback); },
          [this, xmlPath](std::optional<LoadTablesResult> result) {
            if (!TakeLoadedTables(*result)) {
              UpdateButtons();
              return;
            }
            Stage = 2;
            // The proposed export path: the XML file's folder and name with the chosen format.
            eFilePath2->setText(FromPath(ExtractFilePath(xmlPath) + NameWithoutExtension(xmlPath) + "." + C(format_)));
            SetRowVisibility(document_->Header.Family);
            ShowPage(kAllomanyok);
            Page2Step();
            UpdateButtons();
          });
}

void TXML_frmLoading::Page2Step() {
  if (Stage >= 3) {
    ShowPage(kExportalas);
    UpdateButtons();
    return;
  }
  const std::shared_ptr<LoadedDocument> document = document_;
  if (!document) {
    feedback_.ShowError(W("Hiba üzenet (1)!"));
    return;
  }
  // The worker reads the document; the window leaves it alone until the join has ended.
  ItemExportModule* exporter = exporter_;
  RunStep([exporter, document](Feedback& feedback) { return exporter->JoinLedgerItems(*document, feedback); },
          [this, document](std::optional<std::unique_ptr<MemTable>> items) {
            if (!*items) {
              feedback_.ShowError(W("Hiba üzenet (1)!"));
              return;
            }
            document->Items = std::move(*items);
            Stage = 3;
            ShowPage(kExportalas);
            UpdateButtons();
          });
}

void TXML_frmLoading::Page3Step() {
  const std::string path = ToPath(eFilePath2->text());
  if (path.empty()) {
    feedback_.ShowError(W("Az exportáláshoz meg kell adni egy fájl nevet és annak elérési útját."));
    eFilePath2->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (FileExists(path) &&
      !feedback_.AskConfirm(W("A megadott elérési úton már létezik egy ilyen nevű fájl. Biztosan felül írja?"))) {
    eFilePath2->setFocus(Qt::OtherFocusReason);
    return;
  }
  const std::shared_ptr<LoadedDocument> document = document_;
  if (!document) {
    feedback_.ShowError(W("Hiba az exportálás közben!"));
    return;
  }
  ItemExportModule* exporter = exporter_;
  const std::string kind = C(format_);
  const bool open = chkOpenXLS->isChecked();
  RunStep(
      [exporter, document, path, kind, open](Feedback& feedback) {
        return exporter->ExportLedgerItems(*document, path, kind, open, feedback);
      },
      [this](std::optional<bool> written) {
        if (*written) {
          Stage = 3;
          feedback_.ShowInfo(W("Az exportálás befejeződött."));
          UpdateButtons();
        } else {
          feedback_.ShowError(W("Hiba az exportálás közben!"));
        }
      },
      true);
}

// ---------------------------------------------------------------- analyses

void TXML_frmLoading::btnElemzesekClick() {
  if (busy_ || !document_ || !document_->Ledger || analyses_) return;
  // Modal to this window: while it is open nothing here loads, clears or
  // replaces the document it shares.
  auto* window = new TfrmElemzesek(document_, feedback_.Ui(), this);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowModality(Qt::WindowModal);
  window->UserFeedback().SetEventInterval(feedback_.EventInterval());
  analyses_ = window;
  window->show();
}

// ---------------------------------------------------------------- record browser

void TXML_frmLoading::OpenLedgerTable(const QString& caption, const char* dataSourceName) {
  if (busy_ || !document_ || !document_->Ledger) return;
  MemTable* table = document_->Ledger->DataSourceTable(dataSourceName);
  if (!table) return;  // the version has no such table
  ShowTable(caption, table);
}

void TXML_frmLoading::ShowTable(const QString& caption, MemTable* table) {
  TXML_frmMemTableRecords browser(feedback_, this);
  browser.setWindowTitle(caption);
  browser.SetTable(table);
  if (onBrowserShown) QTimer::singleShot(0, &browser, [this, &browser] { onBrowserShown(browser); });
  browser.exec();
}

}  // namespace varno::viewer
