#include "viewer/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <iterator>

#include "common/codepage.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/fileutil.h"
#include "common/safe_file.h"
#include "common/textutil.h"
#include "common/version.h"
#include "qt/desktop_files.h"
#include "qt/user_settings.h"
#include "ui_main_window.h"
#include "varnoxml/load_step.h"
#include "varnoxml/verify.h"
#include "viewer/about_box.h"
#include "viewer/analysis_window.h"
#include "viewer/export_module.h"
#include "viewer/qt_text.h"
#include "viewer/record_browser.h"
#include "viewer/widgets.h"

namespace varno::viewer {

namespace {

// The folder of a path with its trailing separator, and the name without its
// extension (the part before the name's last ".").
std::string NameWithoutExtension(const std::string& path) {
  const std::string name = ExtractFileName(path);
  const int dot = NthCharPosFromEnd('.', name, 1);
  return dot > 0 ? name.substr(0, static_cast<size_t>(dot - 1)) : name;
}

// What the window keeps for the user between runs (the spreadsheet program's
// file-block setting is kept apart, in the registry file of the export).
UserSettings ViewerSettings() { return UserSettings(QStringLiteral("varnoview")); }
const QString kDocumentFolderKey = QStringLiteral("Mappak/Dokumentum");
const QString kExportFolderKey = QStringLiteral("Mappak/Export");
const QString kFormatKey = QStringLiteral("Export/Formatum");
const QString kOpenAfterExportKey = QStringLiteral("Export/Megnyitas");
const QString kRecentKey = QStringLiteral("Legutobbi/Dokumentumok");
constexpr int kRecentDocuments = 8;

}  // namespace

QString ApplicationTitle() { return QStringLiteral("Varno XML megjelenítő és exportáló"); }

// ---------------------------------------------------------------- construction

TXML_frmLoading::TXML_frmLoading(ItemExportModule* exporter, UserInterface& ui, QWidget* parent)
    : T_frm1(parent),
      ui_(std::make_unique<Ui::TXML_frmLoading>()),
      exporter_(exporter),
      feedback_(ui),
      jobs_(*this, feedback_) {
  // A main window: normal top-level window with a minimise button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  ui_->setupUi(this);
  FindCountRows();
  FindFormatOptions();
  KeepCountWidths();
  SetButtonIcons();
  RestoreExportChoices();  // before the controls keep what they show
  ConnectControls();
  ConnectCountRows();
  jobs_.onStart = [this] { SetWorking(true); };
  jobs_.onEnd = [this](JobEnd) { SetWorking(false); };
  // Once tables are loaded, leaving needs a Yes (asked once, also when the
  // window closes only after the work it stopped).
  jobs_.closeQuestion = [this] { return Stage <= 1 || feedback_.AskConfirm(W("Biztosan kilép?")); };
  SetCancelButton(ui_->btnCancel);
  // Files are dropped on the window; the path field takes no text drops of its own.
  setAcceptDrops(true);
  ui_->eFilePath1->setAcceptDrops(false);
  ui_->eFilePath2->setAcceptDrops(false);
  recentMenu_ = new QMenu(this);
  recentMenu_->setObjectName(QStringLiteral("recentDocumentsMenu"));
  ui_->btnPathBrowse1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ui_->btnPathBrowse1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { ShowRecentDocuments(ui_->btnPathBrowse1->mapToGlobal(at)); });

  setWindowTitle(ApplicationTitle() + QStringLiteral("  v.") + Q(ProgramVersion()));
  UpdateButtons(true);
  ShowPage(kFilePage);
}

TXML_frmLoading::~TXML_frmLoading() { qApp->removeEventFilter(this); }

void TXML_frmLoading::SetButtonIcons() {
  const std::pair<QPushButton*, QStyle::StandardPixmap> icons[] = {
      {ui_->btnNevjegy, QStyle::SP_MessageBoxInformation},
      {ui_->btnOk, QStyle::SP_ArrowForward},
      {ui_->btnCancel, QStyle::SP_DialogCloseButton},
      {ui_->btnPathBrowse1, QStyle::SP_DirOpenIcon},
      {ui_->btnPathBrowse2, QStyle::SP_DirOpenIcon},
      {ui_->btnFokonyviTetelek, QStyle::SP_FileDialogDetailedView},
      {ui_->analysesButton, QStyle::SP_FileDialogInfoView},
  };
  for (const auto& [button, icon] : icons) button->setIcon(style()->standardIcon(icon));
}

void TXML_frmLoading::ConnectControls() {
  auto onClick = [this](QAbstractButton* button, void (TXML_frmLoading::*handler)()) {
    connect(button, &QAbstractButton::clicked, this,
            [this, handler] { jobs_.Guarded([this, handler] { (this->*handler)(); }); });
  };
  onClick(ui_->btnNevjegy, &TXML_frmLoading::btnNevjegyClick);
  onClick(ui_->btnVissza, &TXML_frmLoading::btnVisszaClick);
  onClick(ui_->btnOk, &TXML_frmLoading::btnOkClick);
  onClick(ui_->btnCancel, &TXML_frmLoading::btnCancelClick);
  onClick(ui_->btnPathBrowse1, &TXML_frmLoading::btnPathBrowse1Click);
  onClick(ui_->btnPathBrowse2, &TXML_frmLoading::btnPathBrowse2Click);
  onClick(ui_->analysesButton, &TXML_frmLoading::AnalysesClicked);
  for (const auto& [kind, option] : formatOptions_) {
    connect(option, &QAbstractButton::clicked, this,
            [this, kind = kind] { jobs_.Guarded([this, kind] { FormatOptionClick(kind); }); });
    connect(option, &QRadioButton::toggled, this, [this] { KeepExportChoices(); });
  }
  onClick(ui_->chkFokonyv, &TXML_frmLoading::chkFokonyvClick);
  connect(ui_->chkOpenXLS, &QCheckBox::toggled, this, [this] { KeepExportChoices(); });
  // Any edit of the document's path starts over.
  connect(ui_->eFilePath1, &QLineEdit::textChanged, this,
          [this] { jobs_.Guarded([this] { UpdateButtons(true); }); });
  connect(ui_->btnFokonyviTetelek, &QPushButton::clicked, this, [this] {
    jobs_.Guarded([this] {
      if (!jobs_.Busy() && document_ && document_->Items)
        ShowTable(QStringLiteral("Főkönyvi állomány"), document_->Items.get());
    });
  });
}

void TXML_frmLoading::FindCountRows() {
  // The form lays the rows out; the ledger tables name their controls. The
  // caption of a row is the label whose buddy is its button.
  const QList<QLabel*> labels = findChildren<QLabel*>();
  for (const LedgerTableInfo& t : LedgerTableInfos()) {
    CountRow& row = rows_[static_cast<size_t>(t.Id)];
    row.button = findChild<QPushButton*>(QString::fromLatin1(t.DetailsButton));
    row.count = findChild<QLabel*>(QString::fromLatin1(t.CountLabel));
    const auto caption =
        std::find_if(labels.begin(), labels.end(), [&](QLabel* l) { return row.button && l->buddy() == row.button; });
    row.caption = caption == labels.end() ? nullptr : *caption;
    if (!row.button || !row.count || !row.caption)
      throw Error(std::string("The data page has no row for ") + t.TableName);
    row.caption->setText(QString::fromUtf8(t.CaptionUtf8));
  }
}

void TXML_frmLoading::ConnectCountRows() {
  for (const LedgerTableInfo& t : LedgerTableInfos()) {
    const LedgerTableInfo* table = &t;
    connect(rows_[static_cast<size_t>(t.Id)].button, &QPushButton::clicked, this,
            [this, table] { jobs_.Guarded([this, table] { OpenLedgerTable(*table); }); });
  }
}

void TXML_frmLoading::KeepCountWidths() {
  // Every count keeps the room of a count of eight digits, so that the groups
  // keep their widths whatever the numbers and a count never runs into its caption.
  const int width = rows_[0].count->fontMetrics().horizontalAdvance(QStringLiteral("99 999 999 rekord"));
  for (const CountRow& row : rows_) row.count->setMinimumWidth(width);
}

// ---------------------------------------------------------------- frame

int TXML_frmLoading::CurrentPage() const { return ui_->pgFields1->currentIndex(); }

void TXML_frmLoading::ShowPage(int page) { ui_->pgFields1->setCurrentIndex(page); }

void TXML_frmLoading::SetWorking(bool working) {
  if (working) {
    ui_->pgFields1->setEnabled(false);
    ui_->btnNevjegy->setEnabled(false);
    ui_->btnVissza->setEnabled(false);
    ui_->btnOk->setEnabled(false);
    return;
  }
  ui_->pgFields1->setEnabled(true);
  ui_->btnNevjegy->setEnabled(true);
  ui_->btnOk->setEnabled(true);
  UpdateButtons();
}

void TXML_frmLoading::showEvent(QShowEvent* event) {
  T_frm1::showEvent(event);
  if (event->spontaneous()) return;
  ui_->eFilePath1->setFocus(Qt::OtherFocusReason);
  if (verifyWhenShown_) StartVerify();
}

void TXML_frmLoading::RestoreExportChoices() {
  const UserSettings settings = ViewerSettings();
  const QString format = settings.value(kFormatKey).toString();
  for (const auto& [kind, option] : formatOptions_)
    if (format == QLatin1String(FormatOf(kind).Name)) option->setChecked(true);
  if (settings.contains(kOpenAfterExportKey)) ui_->chkOpenXLS->setChecked(settings.value(kOpenAfterExportKey).toBool());
}

void TXML_frmLoading::KeepExportChoices() {
  UserSettings settings = ViewerSettings();
  settings.setValue(kFormatKey, QLatin1String(FormatOf(ChosenKind()).Name));
  settings.setValue(kOpenAfterExportKey, ui_->chkOpenXLS->isChecked());
}

void TXML_frmLoading::ShowRecentDocuments(const QPoint& where) {
  if (jobs_.Busy() || CurrentPage() != kFilePage) return;
  UserSettings settings = ViewerSettings();
  recentMenu_->clear();
  for (const std::string& path : RecentDocuments(settings, kRecentKey, kRecentDocuments).Existing()) {
    const QString text = FromPath(path);
    QAction* action = recentMenu_->addAction(QString(text).replace(QLatin1Char('&'), QLatin1String("&&")));
    connect(action, &QAction::triggered, this,
            [this, text] { jobs_.Guarded([this, text] { ReplaceDocumentPath(text); }); });
  }
  if (recentMenu_->isEmpty())
    recentMenu_->addAction(QStringLiteral("Nincs korábban ellenőrzött dokumentum"))->setEnabled(false);
  recentMenu_->popup(where);
}

bool TXML_frmLoading::AcceptsDrop(const QMimeData* mime) const {
  return !jobs_.Busy() && CurrentPage() == kFilePage && !DroppedLocalFile(mime).isEmpty();
}

void TXML_frmLoading::dragEnterEvent(QDragEnterEvent* event) {
  if (AcceptsDrop(event->mimeData())) event->acceptProposedAction();
}

void TXML_frmLoading::dropEvent(QDropEvent* event) {
  if (!AcceptsDrop(event->mimeData())) return;
  // As if typed: the state of the file before goes, after the question of
  // "Kiürítés" when its tables are loaded.
  const QString path = DroppedLocalFile(event->mimeData());
  event->acceptProposedAction();
  jobs_.Guarded([this, path] {
    if (ReplaceDocumentPath(path)) ui_->eFilePath1->setFocus(Qt::OtherFocusReason);
  });
}

bool TXML_frmLoading::ReplaceDocumentPath(const QString& path) {
  if (path == ui_->eFilePath1->text()) return true;
  if (Stage >= 2 && !feedback_.AskConfirm(W("Biztosan kiüríti a beolvasott állományt?"))) return false;
  ui_->eFilePath1->setText(path);
  return true;
}

void TXML_frmLoading::VerifyAtStart(const std::string& path) {
  ui_->eFilePath1->setText(FromPath(PathFromUserText(path)));
  verifyWhenShown_ = true;
  if (isVisible()) StartVerify();
}

void TXML_frmLoading::StartVerify() {
  verifyWhenShown_ = false;
  // Once the window is up, so that a message has it as its owner.
  QTimer::singleShot(0, this, [this] {
    if (!jobs_.Busy() && CurrentPage() == kFilePage && Stage == 0) jobs_.Guarded([this] { btnOkClick(); });
  });
}

void TXML_frmLoading::UpdateButtons(bool reset) {
  if (reset) {
    Stage = 0;
    header_.reset();
    document_.reset();
    ui_->lLetrehozva->clear();
    ui_->lProgramNev->clear();
    ui_->lXMLVerzio->clear();
    ui_->lProgramVerzio->clear();
    ui_->eFilePath2->clear();
  }
  ui_->btnVissza->setEnabled(Stage != 0 && !jobs_.Busy());
  const int page = CurrentPage();
  ui_->btnVissza->setIcon(page == kFilePage ? QIcon() : style()->standardIcon(QStyle::SP_ArrowBack));
  switch (page) {
    case kFilePage:
      ui_->btnVissza->setText(QStringLiteral("&Kiürítés"));
      ui_->btnOk->setText(Stage == 0 ? QStringLiteral("Ellenőrzé&s") : QStringLiteral("&Tovább"));
      break;
    case kCompanyPage:
      ui_->btnVissza->setText(QStringLiteral("&Vissza"));
      ui_->btnOk->setText(Stage == 1 ? QStringLiteral("Beolvasá&s") : QStringLiteral("&Tovább"));
      break;
    case kDataPage:
      ui_->btnVissza->setText(QStringLiteral("&Vissza"));
      ui_->btnOk->setText(Stage == 2 ? QStringLiteral("Egyesíté&s") : QStringLiteral("&Tovább"));
      break;
    default:
      ui_->btnVissza->setText(QStringLiteral("&Vissza"));
      ui_->btnOk->setText(QStringLiteral("Exportálá&s"));
      break;
  }
}

bool TXML_frmLoading::FormKeyPreview(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // While a step runs the focus falls on "Bezár", the one control left enabled:
  // Enter presses it no more than it presses a button otherwise (Esc does).
  if (jobs_.Busy()) return enter;
  if (enter) {
    // Buttons are never pressed by Enter, and only a page's controls start its step.
    QWidget* focus = focusWidget();
    if (qobject_cast<QPushButton*>(focus) != nullptr) return true;
    if (focus == nullptr || !ui_->pgFields1->isAncestorOf(focus) || !ui_->btnOk->isEnabled()) return false;
    jobs_.Guarded([this] { btnOkClick(); });
    return true;
  }
  if (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier) &&
      QApplication::focusWidget() == ui_->eFilePath1) {
    ShowRecentDocuments(ui_->eFilePath1->mapToGlobal(QPoint(0, ui_->eFilePath1->height())));
    return true;
  }
  if (event->key() != Qt::Key_F12) return false;
  // F12 in a path edit opens its browse dialog, whatever modifier keys are held.
  QWidget* focus = QApplication::focusWidget();
  if (focus == ui_->eFilePath1) {
    jobs_.Guarded([this] { btnPathBrowse1Click(); });
    return true;
  }
  if (focus == ui_->eFilePath2) {
    jobs_.Guarded([this] { btnPathBrowse2Click(); });
    return true;
  }
  return false;
}

void TXML_frmLoading::closeEvent(QCloseEvent* event) {
  if (!jobs_.MayClose()) {
    event->ignore();
    return;
  }
  // The loaded document goes with the window.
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
  UserSettings settings = ViewerSettings();
  if (const std::string path = DocumentPath(); !path.empty() && path.front() == '/')
    request.initialFile = path;
  else
    request.initialDir = RememberedFolder(settings, kDocumentFolderKey);
  std::string chosen;
  if (!feedback_.Ui().OpenFileDialog(request, chosen)) return;
  ui_->eFilePath1->setText(FromPath(chosen));
  RememberFolderOf(settings, kDocumentFolderKey, chosen);
}

void TXML_frmLoading::btnPathBrowse2Click() {
  FileDialogRequest request;
  // The filter shows the files of the chosen format.
  request.filter = W(FormatOf(ChosenKind()).FilterUtf8);
  // Starts with the export path when it is absolute, else in the folder of the
  // last export (when there is one) or of the XML file.
  UserSettings settings = ViewerSettings();
  request.initialDir = ExtractFilePath(DocumentPath());
  if (const std::string path = ExportPath(); !path.empty() && path.front() == '/') {
    request.initialFile = path;
  } else if (const std::string folder = RememberedFolder(settings, kExportFolderKey);
             KindOfPath(folder) == PathKind::Folder) {
    request.initialDir = folder;
  }
  std::string chosen;
  if (!feedback_.Ui().SaveFileDialog(request, chosen)) return;
  ui_->eFilePath2->setText(FromPath(WithExportExtension(chosen, ChosenKind())));
  RememberFolderOf(settings, kExportFolderKey, chosen);
}

std::string TXML_frmLoading::DocumentPath() const { return PathFromUserText(ToPath(ui_->eFilePath1->text())); }

std::string TXML_frmLoading::ExportPath() const { return PathFromUserText(ToPath(ui_->eFilePath2->text())); }

void TXML_frmLoading::FindFormatOptions() {
  // The form lays the options out; the export formats name them and give their
  // captions (a format without an option is not offered here: CSV).
  for (const ExportFormat& f : ExportFormats()) {
    if (f.Option == nullptr) continue;
    auto* option = findChild<QRadioButton*>(QString::fromLatin1(f.Option));
    if (!option) throw Error(std::string("The export page has no option ") + f.Option);
    option->setText(QString::fromUtf8(f.OptionCaptionUtf8));
    formatOptions_.emplace_back(f.Kind, option);
  }
}

WorkbookKind TXML_frmLoading::ChosenKind() const {
  for (const auto& [kind, option] : formatOptions_)
    if (option->isChecked()) return kind;
  return kDefaultExportKind;
}

void TXML_frmLoading::ReplaceExportExtension(const std::string& extension) {
  const std::string path = ToPath(ui_->eFilePath2->text());
  // An empty path stays empty, so that the export still asks for a file name.
  if (path.empty()) return;
  const std::string folder = ExtractFilePath(path);
  const std::string name = ExtractFileName(path);
  const int dot = NthCharPosFromEnd('.', name, 1);
  const std::string stem = dot > 0 ? name.substr(0, static_cast<size_t>(dot - 1)) : name;
  ui_->eFilePath2->setText(FromPath(folder + stem + extension));
}

void TXML_frmLoading::FormatOptionClick(WorkbookKind kind) {
  if (ChosenKind() == kind) ReplaceExportExtension(FormatOf(kind).Extension);
}

void TXML_frmLoading::chkFokonyvClick() { ui_->chkFokonyv->setChecked(true); }

void TXML_frmLoading::btnVisszaClick() {
  if (jobs_.Busy()) return;
  const int page = CurrentPage();
  if (page > kFilePage) {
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
  if (jobs_.Busy()) return;
  kind_ = ChosenKind();
  switch (CurrentPage()) {
    case kFilePage: Page0Step(); break;
    case kCompanyPage: Page1Step(); break;
    case kDataPage: Page2Step(); break;
    case kExportPage: Page3Step(); break;
  }
}

void TXML_frmLoading::Page0Step() {
  const std::string path = DocumentPath();
  // The field shows the path that is checked (a change of its text starts over,
  // which is where a new path starts anyway).
  if (FromPath(path) != ui_->eFilePath1->text()) ui_->eFilePath1->setText(FromPath(path));
  auto fileMissing = [this] {
    ShowPage(kFilePage);
    Stage = 0;
    ui_->eFilePath1->setFocus(Qt::OtherFocusReason);
    UpdateButtons();
  };
  if (const PathKind kind = KindOfPath(path); kind != PathKind::RegularFile) {
    feedback_.ShowError(kind == PathKind::Missing
                            ? MissingFileText(path, W("A fájl nem található a megadott elérési útvonalon!"))
                            : NotRegularFileText(path, kind));
    fileMissing();
    return;
  }
  if (Stage != 0) {  // the header of this file is verified already
    ShowPage(kCompanyPage);
    UpdateButtons();
    return;
  }
  jobs_.Run([path](Feedback& feedback) { return VerifyXMLHeader(path, feedback); },
            [this, fileMissing, path](std::optional<HeaderCheckResult> check) {
              switch (check->Status) {
                case HeaderCheck::FileMissing: fileMissing(); return;
                case HeaderCheck::HeaderMissing: UpdateButtons(); return;
                case HeaderCheck::NoCegadatok:
                case HeaderCheck::NoEllenorzes: return;
                case HeaderCheck::Ok: break;
              }
              header_ = std::move(check->Header);
              ShowHeaderData(*header_, check->Cim1, check->Cim2);
              RememberVerified(path);
              Stage = 1;
              Page0Step();
              UpdateButtons();
            });
}

void TXML_frmLoading::RememberVerified(const std::string& path) {
  // Kept with its whole path: a relative one would mean another file elsewhere.
  const std::string whole = path.front() == '/' ? path : ToPath(QFileInfo(FromPath(path)).absoluteFilePath());
  UserSettings settings = ViewerSettings();
  RecentDocuments(settings, kRecentKey, kRecentDocuments).Add(whole);
  RememberFolderOf(settings, kDocumentFolderKey, whole);
}

void TXML_frmLoading::ShowHeaderData(const DocumentHeader& header, const std::string& cim1, const std::string& cim2) {
  const TXMLAdatokRecord& x = header.XMLAdatokRec;
  ui_->lLetrehozva->setText(Q(x.Letrehozva));
  ui_->lXMLVerzio->setText(Q(x.Verzio));
  ui_->lProgramNev->setText(Q(x.ProgramNev));
  ui_->lProgramVerzio->setText(Q(x.ProgramVerzio));
  const TCegAdatokRecord& c = header.CegAdatokRec;
  ui_->lCegNev->setText(Q(c.Nev));
  ui_->lAdoszam->setText(Q(c.Adoszam));
  ui_->lCegEvKezdo->setText(Q(c.KezdoDatum));
  ui_->lCegEvVegso->setText(Q(c.VegsoDatum));
  ui_->lPenzNem->setText(Q(c.Penznem));
  ui_->lPenzEgyseg->setText(Q(c.PenzEgyseg));
  ui_->lCim1->setText(Q(cim1));
  ui_->lCim2->setText(Q(cim2));
  ui_->lKapcsolatTarto->setText(Q(c.KapcsolatTarto));
  ui_->lTelefonszam->setText(Q(c.Telefonszam));
}

bool TXML_frmLoading::TakeLoadedTables(LoadTablesResult& result) {
  if (!result.Ok || !result.Document) return false;
  document_ = std::make_shared<LoadedDocument>(std::move(*result.Document));
  for (const LoadedTable& t : result.Tables) {
    if (!t.Visible) continue;  // the version lacks the table: its row is hidden
    QLabel* label = rows_[static_cast<size_t>(t.Id)].count;
    label->setProperty("tag", t.Count);
    label->setText(Q(t.CountText));
  }
  return true;
}

void TXML_frmLoading::SetRowVisibility(std::optional<SchemaFamily> family) {
  // A row is its "..." button, its caption and its count.
  for (const LedgerTableInfo& t : LedgerTableInfos()) {
    const CountRow& row = rows_[static_cast<size_t>(t.Id)];
    const bool visible = HasTable(t, family);
    for (QWidget* w :
         {static_cast<QWidget*>(row.button), static_cast<QWidget*>(row.caption), static_cast<QWidget*>(row.count)})
      w->setVisible(visible);
  }
}

void TXML_frmLoading::Page1Step() {
  if (Stage >= 2) {  // the tables are loaded already
    ShowPage(kDataPage);
    Page2Step();
    UpdateButtons();
    return;
  }
  const std::string xmlPath = DocumentPath();
  if (!header_) return;  // not verified: Stage 1 always has the header
  const DocumentHeader header = *header_;  // the worker's own copy
  jobs_.Run([xmlPath, header](Feedback& feedback) { return varno::LoadTables(xmlPath, header, feedback); },
            [this, xmlPath](std::optional<LoadTablesResult> result) {
              if (!TakeLoadedTables(*result)) {
                UpdateButtons();
                return;
              }
              Stage = 2;
              // The proposed export path: the XML file's folder and name with the chosen format.
              ui_->eFilePath2->setText(
                  FromPath(ExtractFilePath(xmlPath) + NameWithoutExtension(xmlPath) + FormatOf(kind_).Extension));
              SetRowVisibility(document_->Header.Family);
              ShowPage(kDataPage);
              Page2Step();
              UpdateButtons();
            });
}

void TXML_frmLoading::Page2Step() {
  if (Stage >= 3) {
    ShowPage(kExportPage);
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
  jobs_.Run([exporter, document](Feedback& feedback) { return exporter->JoinLedgerItems(*document, feedback); },
            [this, document](std::optional<std::unique_ptr<MemTable>> items) {
              if (!*items) {
                feedback_.ShowError(W("Hiba üzenet (1)!"));
                return;
              }
              document->Items = std::move(*items);
              Stage = 3;
              ShowPage(kExportPage);
              UpdateButtons();
            });
}

void TXML_frmLoading::Page3Step() {
  // A name without the format's extension gets it; the field shows the file written.
  const std::string path = WithExportExtension(ExportPath(), ChosenKind());
  if (FromPath(path) != ui_->eFilePath2->text()) ui_->eFilePath2->setText(FromPath(path));
  if (path.empty()) {
    feedback_.ShowError(W("Az exportáláshoz meg kell adni egy fájl nevet és annak elérési útját."));
    ui_->eFilePath2->setFocus(Qt::OtherFocusReason);
    return;
  }
  // Only a Yes replaces a file: one that appears at the path meanwhile is kept.
  const bool replace = FileExists(path);
  if (replace && !feedback_.AskConfirm(OverwriteQuestion())) {
    ui_->eFilePath2->setFocus(Qt::OtherFocusReason);
    return;
  }
  const std::shared_ptr<LoadedDocument> document = document_;
  if (!document) {
    feedback_.ShowError(W("Hiba az exportálás közben!"));
    return;
  }
  ItemExportModule* exporter = exporter_;
  const WorkbookKind kind = kind_;
  const bool open = ui_->chkOpenXLS->isChecked();
  jobs_.Run(
      [exporter, document, path, replace, kind, open](Feedback& feedback) {
        return exporter->ExportLedgerItems(*document, WriteTarget(path, replace), kind, open, feedback);
      },
      [this, path](std::optional<bool> written) {
        if (*written) {
          Stage = 3;
          UserSettings settings = ViewerSettings();
          RememberFolderOf(settings, kExportFolderKey, path);
          feedback_.ShowInfo(W("Az exportálás befejeződött."));
          UpdateButtons();
        } else {
          feedback_.ShowError(W("Hiba az exportálás közben!"));
        }
      },
      LateStop::Keep);
}

// ---------------------------------------------------------------- analyses

void TXML_frmLoading::AnalysesClicked() {
  if (jobs_.Busy() || !document_ || !document_->Ledger || analyses_) return;
  // Modal to this window: while it is open nothing here loads, clears or
  // replaces the document it shares.
  auto* window = new AnalysisWindow(document_, feedback_.Ui(), this);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowModality(Qt::WindowModal);
  window->UserFeedback().SetEventInterval(feedback_.EventInterval());
  analyses_ = window;
  window->show();
}

// ---------------------------------------------------------------- record browser

void TXML_frmLoading::OpenLedgerTable(const LedgerTableInfo& info) {
  if (jobs_.Busy() || !document_ || !document_->Ledger) return;
  MemTable* table = document_->Ledger->DataSourceTable(info.DataSourceName);
  if (!table) return;  // the version has no such table
  ShowTable(QString::fromUtf8(info.BrowserCaptionUtf8), table);
}

void TXML_frmLoading::ShowTable(const QString& caption, MemTable* table) {
  TXML_frmMemTableRecords browser(feedback_, this);
  browser.setWindowTitle(caption);
  browser.SetTable(table);
  if (onBrowserShown) QTimer::singleShot(0, &browser, [this, &browser] { onBrowserShown(browser); });
  browser.exec();
}

}  // namespace varno::viewer
