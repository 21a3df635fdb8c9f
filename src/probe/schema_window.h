#pragma once
// TfrmCheckWithXSD: validates a document against an XML Schema. It writes the
// validation page next to the program, then validates the same pair of files
// in-process and shows the verdict the page would show. The validation runs on
// a worker thread behind a wait window whose "Mégse" stops it; closing the
// window meanwhile stops it too, and the window closes when it has ended.
#include <QDialog>
#include <memory>
#include <string>

#include "checker/schema_validation.h"
#include "common/feedback.h"
#include "qt/job_runner.h"

class QLineEdit;

namespace Ui {
class TfrmCheckWithXSD;
}

namespace varno::checker {

class KeyPreview;

class TfrmCheckWithXSD : public QDialog {
  Q_OBJECT
 public:
  // `ui` (the program's dialogs, not owned) must outlive the window.
  explicit TfrmCheckWithXSD(UserInterface& ui, QWidget* parent = nullptr);
  ~TfrmCheckWithXSD() override;

  // What the window and its validation report through.
  Feedback& UserFeedback() { return feedback_; }

  // Full path of the page: the program's folder followed by
  // "_XML_Document_Validator_.html", or a folder of the user's own where the
  // program's folder is not writable (ValidatorPageFolder). Set when the window
  // is shown.
  std::string PagePath;
  // The folder relative names are taken in, when it is not the page's own: the
  // program's folder (with the schemas beside the program) while the page is
  // kept elsewhere. Set when the window is shown.
  std::string NamesFolder;
  // Asks for a name as the page's prompt does; an input dialog unless replaced.
  NamePrompt prompt;

  // The document path, as the main window carries it over.
  void SetDocumentPath(const QString& path);

 public slots:
  // Page path and the schema as the window is shown: the schema of the version of
  // the document the document field names ("1010_Sema.xsd" when it names none
  // that can be read, or one of a version not known).
  void FormShow();
  // Removes the page as the window closes.
  void FormClose();
  // The browse buttons (F12): the open dialogs for the schema and the document.
  void spdOpenXSDClick();
  void spdOpenXMLClick();
  // "Futtatás" (Enter): writes the page, then validates and shows the verdict.
  void btnOkClick();
  // "Mégse": closes the window.
  void btnCancelClick();

 public:
  // F12 in either path field; true when handled.
  bool FormKeyDown(QWidget* target, int key, Qt::KeyboardModifiers modifiers);
  // True while a document is being validated.
  bool Validating() const { return validating_; }
  JobRunner& Jobs() { return jobs_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;

 private:
  bool OpenDialog(QLineEdit* edit, const std::string& filter);
  // The document the document field names, as the page takes it; empty when
  // the field is empty.
  std::string DocumentOfField() const;
  // The folder relative names of the fields are taken in.
  std::string UrlFolder() const;
  void Validate();  // what "Futtatás" does: the page, then the verdict
  void SetValidating(bool validating);
  std::unique_ptr<Ui::TfrmCheckWithXSD> ui_;
  Feedback feedback_;
  KeyPreview* keyPreview_ = nullptr;
  bool validating_ = false;
  bool closeAfterValidation_ = false;
  // Last: stops and waits for a validation before the rest goes.
  JobRunner jobs_;
};

}  // namespace varno::checker
