#include "probe/schema_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <cstdio>

#include "checker/findings.h"
#include "checker/schema_choice.h"
#include "probe/probe_style.h"
#include "checker/validator_page.h"
#include "common/codepage.h"
#include "common/error_handling.h"
#include "common/fileutil.h"
#include "common/program_path.h"
#include "probe/probe_style.h"
#include "qt/qt_ui.h"
#include "ui_schema_window.h"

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
    : QDialog(parent), ui_(std::make_unique<Ui::TfrmCheckWithXSD>()), feedback_(ui), jobs_(ui, this) {
  UseProbeFontSubstitutes();
  ui_->setupUi(this);
  // System menu and minimize only; the size is fixed.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  SetStandardIcon(ui_->spdOpenXSD, QStyle::SP_DirOpenIcon);
  SetStandardIcon(ui_->spdOpenXML, QStyle::SP_DirOpenIcon);
  SetStandardIcon(ui_->btnOk, QStyle::SP_DialogApplyButton);
  SetStandardIcon(ui_->btnCancel, QStyle::SP_DialogCancelButton);

  connect(ui_->spdOpenXSD, &QToolButton::clicked, this, &TfrmCheckWithXSD::spdOpenXSDClick);
  connect(ui_->spdOpenXML, &QToolButton::clicked, this, &TfrmCheckWithXSD::spdOpenXMLClick);
  connect(ui_->btnOk, &QPushButton::clicked, this, &TfrmCheckWithXSD::btnOkClick);
  connect(ui_->btnCancel, &QPushButton::clicked, this, &TfrmCheckWithXSD::btnCancelClick);

  prompt = [this](const std::string& label, const std::string& proposed, std::string& answer) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(this, windowTitle(), FromCp1250(label), QLineEdit::Normal, FromPath(proposed), &ok);
    if (!ok) return false;
    answer = ToPath(text);  // the names are file names
    return true;
  };
  keyPreview_ = new KeyPreview(this, [this](QWidget* target, int key, Qt::KeyboardModifiers modifiers) {
    return FormKeyDown(target, key, modifiers);
  });
}

TfrmCheckWithXSD::~TfrmCheckWithXSD() { jobs_.Shutdown(); }

void TfrmCheckWithXSD::SetDocumentPath(const QString& path) { ui_->eXML->setText(path); }

void TfrmCheckWithXSD::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) {
    FitOnScreen(this);
    FormShow();
  }
}

void TfrmCheckWithXSD::FormShow() {
  const std::string program = ProgramFolder();
  const std::string pageFolder = ValidatorPageFolder(program);
  PagePath = pageFolder + kValidatorPageName;
  NamesFolder = pageFolder == program ? std::string() : program;
  std::string schema = kDefaultSchema;
  if (const std::string document = DocumentOfField(); !document.empty()) {
    try {
      schema = ChooseSchema(document, feedback_).schema;
    } catch (const Cancelled&) {
    }
  }
  ui_->eXSD->setText(QString::fromLatin1(schema));
}

std::string TfrmCheckWithXSD::DocumentOfField() const {
  const std::string url = ToUrl(ToPath(ui_->eXML->text()));
  return url.empty() ? std::string() : ResolvePageUrl(url, UrlFolder());
}

std::string TfrmCheckWithXSD::UrlFolder() const {
  return NamesFolder.empty() ? ExtractFilePath(PagePath) : NamesFolder;
}

bool TfrmCheckWithXSD::FormKeyDown(QWidget* target, int key, Qt::KeyboardModifiers modifiers) {
  (void)modifiers;
  if (key != Qt::Key_F12 || validating_) return false;
  if (target == ui_->eXSD) {
    spdOpenXSDClick();
    return true;
  }
  if (target == ui_->eXML) {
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
  if (!feedback_.Ui().OpenFileDialog(request, chosen)) return false;
  edit->setText(FromPath(chosen));
  return true;
}

void TfrmCheckWithXSD::spdOpenXSDClick() {
  RunGuarded(feedback_, [&] { OpenDialog(ui_->eXSD, W("XML Schema Definition fájl (*.xsd)|*.xsd")); });
}

void TfrmCheckWithXSD::spdOpenXMLClick() {
  RunGuarded(feedback_, [&] { OpenDialog(ui_->eXML, OpenFilterText()); });
}

void TfrmCheckWithXSD::btnOkClick() {
  if (validating_) return;
  try {
    RunGuarded(feedback_, [this] { Validate(); });
  } catch (const Cancelled&) {
    // No verdict to show.
  }
}

void TfrmCheckWithXSD::Validate() {
  const std::string success = SchemaSuccessMessage();
  std::string schemaUrl = ToUrl(ToPath(ui_->eXSD->text()));
  std::string documentUrl = ToUrl(ToPath(ui_->eXML->text()));
  // The page is the record of what was asked; a page that cannot be written
  // ends the click with the file error.
  const std::string folder = UrlFolder();
  // A page kept away from the program names the files by their whole paths, so
  // that it means what was asked.
  auto asWritten = [&](const std::string& url) {
    return NamesFolder.empty() || url.empty() ? url : ResolvePageUrl(url, folder);
  };
  WritePage(PagePath, asWritten(documentUrl), asWritten(schemaUrl), success);
  // What the page does when the browser loads it.
  if (!AskPageNames(documentUrl, schemaUrl, prompt)) return;
  const std::string document = ResolvePageUrl(documentUrl, folder);
  const std::string schema = ResolvePageUrl(schemaUrl, folder);
  // A large document takes a while: the wait window's bar follows the bytes
  // read, and its "Mégse" stops the validation.
  SetValidating(true);
  jobs_.eventInterval = feedback_.EventInterval();
  jobs_.Start(
      [document, schema](Feedback& feedback) {
        feedback.WaitShow(W("Séma szerinti ellenőrzés folyamatban"), "", kValidationSteps, true);
        SchemaVerdict verdict = ValidateWithSchema(document, schema, feedback);
        feedback.WaitClose();
        return verdict;
      },
      [this, success](JobEnd end, std::optional<SchemaVerdict> verdict) {
        SetValidating(false);
        if (closeAfterValidation_) {
          closeAfterValidation_ = false;
          reject();
          return;
        }
        if (end != JobEnd::Finished) return;
        try {
          // A failed validation is an error, not a piece of information.
          RunGuarded(feedback_, [&] {
            if (verdict->valid)
              feedback_.ShowInfo(verdict->Text(success));
            else
              feedback_.ShowError(verdict->Text(success));
          });
        } catch (const Cancelled&) {}
      });
}

void TfrmCheckWithXSD::SetValidating(bool validating) {
  validating_ = validating;
  for (QWidget* w : std::initializer_list<QWidget*>{ui_->eXSD, ui_->spdOpenXSD, ui_->eXML, ui_->spdOpenXML, ui_->btnOk})
    w->setEnabled(!validating);
}

void TfrmCheckWithXSD::btnCancelClick() { reject(); }

void TfrmCheckWithXSD::FormClose() {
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
  QDialog::closeEvent(event);
}

void TfrmCheckWithXSD::done(int result) {
  if (validating_) {  // Esc or "Mégse" while validating: stop, then close
    closeAfterValidation_ = true;
    jobs_.Cancel(true);
    return;
  }
  FormClose();
  QDialog::done(result);
}

}  // namespace varno::checker
