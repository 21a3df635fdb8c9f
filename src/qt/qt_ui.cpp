#include "qt/qt_ui.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

#include "common/codepage.h"
#include "qt/wait_window.h"

namespace varno {

QString FromCp1250(std::string_view text) {
  QString out;
  out.reserve(static_cast<qsizetype>(text.size()));
  for (unsigned char c : text) out += QChar(static_cast<char16_t>(Cp1250ToUnicode(c)));
  return out;
}

std::string ToCp1250(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  for (const QChar ch : text) {
    const int b = UnicodeToCp1250(ch.unicode());
    out += b < 0 ? '?' : static_cast<char>(b);
  }
  return out;
}

QString FromPath(std::string_view path) {
  return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString MessageText(std::string_view text) {
  QString s = FromCp1250(text);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QChar('\r'), QChar('\n'));
  return s;
}

QString QtFileFilter(std::string_view filter) {
  const QStringList parts = FromCp1250(filter).split(QChar('|'));
  QStringList out;
  for (qsizetype i = 0; i < parts.size(); i += 2) {
    const QString desc = parts[i].trimmed();
    const QString masks = i + 1 < parts.size() ? parts[i + 1].split(QChar(';'), Qt::SkipEmptyParts).join(' ') : QString();
    if (masks.isEmpty()) {
      if (!desc.isEmpty()) out << desc;
      continue;
    }
    // Qt takes the masks from the last parentheses of the text.
    const QString suffix = QStringLiteral("(") + masks + QStringLiteral(")");
    out << (desc.endsWith(suffix) ? desc : (desc.isEmpty() ? suffix : desc + QChar(' ') + suffix));
  }
  return out.join(QStringLiteral(";;"));
}

std::unique_ptr<QMessageBox> CreateMessageBox(MessageKind kind, const std::string& text, const std::string& caption,
                                              QWidget* parent) {
  QMessageBox::Icon icon = QMessageBox::Information;
  switch (kind) {
    case MessageKind::Info: icon = QMessageBox::Information; break;
    case MessageKind::Error: icon = QMessageBox::Critical; break;
    case MessageKind::Warning: icon = QMessageBox::Warning; break;
    case MessageKind::Confirm: icon = QMessageBox::Question; break;
  }
  const QMessageBox::StandardButtons buttons =
      kind == MessageKind::Confirm ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok;
  auto box = std::make_unique<QMessageBox>(icon, FromCp1250(caption), MessageText(text), buttons, parent);
  box->setTextFormat(Qt::PlainText);
  if (kind == MessageKind::Confirm) {
    // Questions that could lose work default to No.
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
  } else {
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
  }
  return box;
}

QtUserInterface::QtUserInterface() = default;

QtUserInterface::~QtUserInterface() { waitWindow_.reset(); }

// The window a dialog belongs to: the active window of the program, or the
// window a wait window belongs to when a wait window is active.
static QWidget* DialogOwner() {
  QWidget* owner = QApplication::activeWindow();
  if (auto* wait = qobject_cast<T_frmWaitWin*>(owner)) owner = wait->parentWidget();
  return owner;
}

bool QtUserInterface::Message(MessageKind kind, const std::string& text, const std::string& caption) {
  QWidget* owner = DialogOwner();
  auto box = CreateMessageBox(kind, text, caption, owner);
  const int answer = box->exec();
  return kind == MessageKind::Confirm && answer == QMessageBox::Yes;
}

void QtUserInterface::WaitOpen() {
  if (!waitWindow_) waitWindow_ = std::make_unique<T_frmWaitWin>();
}

void QtUserInterface::WaitUpdate(const WaitState& state) {
  WaitOpen();
  const bool first = !waitWindow_->isVisible();
  waitWindow_->ShowState(state);
  if (first) {
    // Work on this thread holds the events up: let the new window be mapped and
    // exposed now, so that its text is on the screen before the work goes on.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    waitWindow_->ShowState(state);  // fitted to the frame that is known now
  }
}

void QtUserInterface::WaitDestroy() { waitWindow_.reset(); }

void QtUserInterface::ProcessEvents() { QCoreApplication::processEvents(); }

namespace {

// Qt's own file dialog (the one without a platform dialog) starts with narrow
// columns that cut sizes and dates: the name column takes what is left, the
// others are as wide as their contents, in a dialog wide enough for them.
void FitFileDialogColumns(QFileDialog& dialog) {
  auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (details == nullptr) return;  // a platform dialog
  QHeaderView* header = details->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int c = 1; c < header->count(); ++c) header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  dialog.resize(dialog.size().expandedTo(QSize(820, 480)));
}

}  // namespace

bool QtUserInterface::FileDialog(const FileDialogRequest& request, bool save, std::string& chosen) {
  QWidget* owner = DialogOwner();
  QFileDialog dialog(owner, FromCp1250(request.title));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // Whether to overwrite is asked by the caller, not by the dialog.
  if (save) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  const QString filter = QtFileFilter(request.filter);
  if (!filter.isEmpty()) dialog.setNameFilter(filter);
  const QString dir = FromPath(request.initialDir);
  const QString file = FromPath(request.initialFile);
  if (!dir.isEmpty()) dialog.setDirectory(dir);
  if (!file.isEmpty()) {
    const QFileInfo info(file);
    if (info.isAbsolute()) dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.isAbsolute() ? info.absoluteFilePath() : file);
  }
  FitFileDialogColumns(dialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return false;
  chosen = ToPath(files.first());
  return true;
}

bool QtUserInterface::OpenFileDialog(const FileDialogRequest& request, std::string& chosen) {
  return FileDialog(request, false, chosen);
}

bool QtUserInterface::SaveFileDialog(const FileDialogRequest& request, std::string& chosen) {
  return FileDialog(request, true, chosen);
}

}  // namespace varno
