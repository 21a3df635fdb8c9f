/*
 * A dialog that validates an XML document against a schema. The OK button leads to Validate, which
 * writes a page file, settles the two names and starts a background job; the job's end callback,
 * back in the window, shows the verdict. While the job goes on, validating_ blocks a second start
 * and turns each way of closing into a cancel plus a remembered wish to close, which the end
 * callback then carries out. The page file lives until the dialog closes.
 */
#include "checker/gui/frm_check_with_xsd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdio>

#include "checker/findings.h"
#include "checker/gui/probe_style.h"
#include "checker/validator_page.h"
#include "common/codepage.h"
#include "common/error_handling.h"
#include "common/fileutil.h"
#include "common/program_path.h"
#include "common/qt/qt_ui.h"

namespace varno::checker {

namespace {
// Parts of the validation's bar (it follows the bytes of the document read).
constexpr int kValidationSteps = 1000;
}  // namespace

namespace {

// The hourglass for as long as it lives.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

TfrmCheckWithXSD::TfrmCheckWithXSD(UserInterface& ui, QWidget* parent)
    : QDialog(parent), feedback_(ui), jobs_(ui, this) {
  setObjectName(QStringLiteral("frmCheckWithXSD"));
  setWindowTitle(Q("XML ellenőrzése sémával"));
  setFont(ProbeWindowFont());
  // System menu and minimize only; the size is fixed.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(kClientWidth, kClientHeight);
  setSizeGripEnabled(false);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(10, 8, 10, 10);
  root->setSpacing(3);

  // The folder buttons show their frame only under the mouse.
  auto pathField = [&](const char* caption, QLabel*& label, QLineEdit*& edit, QToolButton*& button,
                       const char* editName, const char* buttonName) {
    const PathField field = AddPathField(this, root, Q(caption), editName, buttonName);
    label = field.label;
    edit = field.edit;
    button = field.button;
    button->setAutoRaise(true);
  };
  pathField("Séma fájl (xs&d) elérési útja:", eXSDLabel, eXSD, spdOpenXSD, "eXSD", "spdOpenXSD");
  root->addSpacing(4);
  pathField("&XML fájl elérési útja:", eXMLLabel, eXML, spdOpenXML, "eXML", "spdOpenXML");
  root->addSpacing(6);

  // The browser choice of the page: one browser, fixed.
  rgBongeszo = new QGroupBox(Q(" &Megnyitás a következő böngészővel: "), this);
  rgBongeszo->setObjectName(QStringLiteral("rgBongeszo"));
  auto* grid = new QGridLayout(rgBongeszo);
  grid->setContentsMargins(8, 2, 8, 4);
  const char* browsers[] = {"Internet Explorer", "Mozzila Firefox", "Google Chrom", "Opera"};
  for (int i = 0; i < 4; ++i) {
    rgBongeszoItems[static_cast<size_t>(i)] = new QRadioButton(Q(browsers[i]), rgBongeszo);
    grid->addWidget(rgBongeszoItems[static_cast<size_t>(i)], 0, i);
  }
  rgBongeszoItems[0]->setChecked(true);
  rgBongeszo->setEnabled(false);
  root->addWidget(rgBongeszo);
  root->addStretch(1);

  btnOk = ProbeButton(this, Q("Futtatá&s"), "btnOk", QStyle::SP_DialogApplyButton, 100);
  btnCancel = ProbeButton(this, Q("Mégs&e"), "btnCancel", QStyle::SP_DialogCancelButton, 100);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  root->addLayout(buttons);

  connect(spdOpenXSD, &QToolButton::clicked, this, &TfrmCheckWithXSD::spdOpenXSDClick);
  connect(spdOpenXML, &QToolButton::clicked, this, &TfrmCheckWithXSD::spdOpenXMLClick);
  connect(btnOk, &QPushButton::clicked, this, &TfrmCheckWithXSD::btnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmCheckWithXSD::btnCancelClick);

  // Asks for one name. False means the user cancelled, and `answer` is then left untouched; an
  // empty text accepted with OK still counts as an answer.
  prompt = [this](const std::string& label, const std::string& proposed, std::string& answer) {
    bool ok = false;
    const QString text = QInputDialog::getText(this, windowTitle(), FromCp1250(label), QLineEdit::Normal,
                                               FromPath(proposed), &ok);
    if (!ok) return false;
    answer = ToPath(text);  // the names are file names
    return true;
  };
  keyPreview_ = new KeyPreview(this, [this](QWidget* target, int key, Qt::KeyboardModifiers modifiers) {
    return FormKeyDown(target, key, modifiers);
  });
}

// The job's callbacks use this window and its widgets, so the job has to end before any member is
// destroyed.
TfrmCheckWithXSD::~TfrmCheckWithXSD() { jobs_.Shutdown(); }

void TfrmCheckWithXSD::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for instance when a minimized window is
  // restored. Running FormShow for them would overwrite the schema path the user has typed.
  if (!event->spontaneous()) {
    CentreOnScreen(this);
    FormShow();
  }
}

void TfrmCheckWithXSD::FormShow() {
  PagePath = ProgramFolder() + kValidatorPageName;
  // Replaces whatever the schema field held. The document field is not touched, so a path filled
  // in before the dialog is shown stays.
  eXSD->setText(QString::fromLatin1(kDefaultSchema));
}

bool TfrmCheckWithXSD::FormKeyDown(QWidget* target, int key, Qt::KeyboardModifiers modifiers) {
  (void)modifiers;
  // F12 browses for whichever path field is the target; elsewhere, and during a validation, the
  // key is left alone.
  if (key != Qt::Key_F12 || validating_) return false;
  if (target == eXSD) {
    spdOpenXSDClick();
    return true;
  }
  if (target == eXML) {
    spdOpenXMLClick();
    return true;
  }
  return false;
}

bool TfrmCheckWithXSD::OpenDialog(QLineEdit* edit, const std::string& filter) {
  FileDialogRequest request;
  request.filter = filter;
  request.initialFile = ToPath(edit->text());
  std::string chosen;
  // A cancelled dialog leaves the field as it was.
  if (!feedback_.Ui().OpenFileDialog(request, chosen)) return false;
  edit->setText(FromPath(chosen));
  return true;
}

void TfrmCheckWithXSD::spdOpenXSDClick() {
  RunGuarded(feedback_, [&] { OpenDialog(eXSD, W("XML Schema Definition fájl (*.xsd)|*.xsd")); });
}

void TfrmCheckWithXSD::spdOpenXMLClick() {
  RunGuarded(feedback_, [&] { OpenDialog(eXML, OpenFilterText()); });
}

void TfrmCheckWithXSD::btnOkClick() {
  if (validating_) return;
  // This covers the part up to the start of the job. The end callback runs after this call has
  // returned and therefore has its own handler.
  try {
    RunGuarded(feedback_, [this] { Validate(); });
  } catch (const Cancelled&) {
    // No verdict to show.
  }
}

// The page is written before the names are asked for, so a cancelled question ends the click with
// the page already on disk; FormClose removes it later. The names are resolved only after
// AskPageNames, so the job works with them as that step leaves them.
void TfrmCheckWithXSD::Validate() {
  const std::string success = SchemaSuccessMessage();
  std::string schemaUrl = ToUrl(ToPath(eXSD->text()));
  std::string documentUrl = ToUrl(ToPath(eXML->text()));
  // The page is the record of what was asked; a page that cannot be written
  // ends the click with the file error.
  WritePage(PagePath, documentUrl, schemaUrl, success);
  // What the page does when the browser loads it.
  if (!AskPageNames(documentUrl, schemaUrl, prompt)) return;
  const std::string folder = ExtractFilePath(PagePath);
  const std::string document = ResolvePageUrl(documentUrl, folder);
  const std::string schema = ResolvePageUrl(schemaUrl, folder);
  // A large document takes a while: the wait window's bar follows the bytes
  // read, and its "Mégse" stops the validation.
  SetValidating(true);
  jobs_.eventInterval = feedback_.EventInterval();
  // Validate returns while the job is still going, so both callbacks capture their strings by
  // value; references to these locals would dangle.
  jobs_.Start(
      [document, schema](Feedback& feedback) {
        feedback.WaitShow(W("Séma szerinti ellenőrzés folyamatban"), "", kValidationSteps, true);
        SchemaVerdict verdict = ValidateWithSchema(document, schema, feedback);
        feedback.WaitClose();
        return verdict;
      },
      [this, success](JobEnd end, std::optional<SchemaVerdict> verdict) {
        // Has to come before reject(): that call ends in done(), which, with validating_ still
        // set, would cancel once more and leave the window open.
        SetValidating(false);
        // A wish to close wins over the verdict, even when the validation finished in the
        // meantime.
        if (closeAfterValidation_) {
          closeAfterValidation_ = false;
          reject();
          return;
        }
        // Past this line the job has finished, and only then is the verdict dereferenced.
        if (end != JobEnd::Finished) return;
        try {
          RunGuarded(feedback_, [&] { feedback_.ShowInfo(verdict->Text(success)); });
        } catch (const Cancelled&) {
        }
      });
}

// btnCancel is left out of the list, so it stays usable for stopping the validation.
void TfrmCheckWithXSD::SetValidating(bool validating) {
  validating_ = validating;
  for (QWidget* w : std::initializer_list<QWidget*>{eXSD, spdOpenXSD, eXML, spdOpenXML, btnOk})
    w->setEnabled(!validating);
}

// reject() goes through done(), which decides between closing now and stopping the validation
// first.
void TfrmCheckWithXSD::btnCancelClick() { reject(); }

void TfrmCheckWithXSD::FormClose() {
  // The path is empty until FormShow has run. The result of the removal is ignored, since no page
  // exists if nothing was validated.
  if (!PagePath.empty()) std::remove(PagePath.c_str());
}

void TfrmCheckWithXSD::closeEvent(QCloseEvent* event) {
  if (validating_) {
    // The validation stops at its next step; the window closes after it.
    closeAfterValidation_ = true;
    jobs_.Cancel(true);
    event->ignore();
    return;
  }
  // For a visible dialog the base class calls reject(), so the title bar's close button also
  // reaches done() and the page is removed there.
  QDialog::closeEvent(event);
}

void TfrmCheckWithXSD::done(int result) {
  if (validating_) {  // Esc or "Mégse" while validating: stop, then close
    closeAfterValidation_ = true;
    jobs_.Cancel(true);
    return;
  }
  // Both OK-less and button closings meet here, which makes it the one place that removes the
  // page.
  FormClose();
  QDialog::done(result);
}

}  // namespace varno::checker
