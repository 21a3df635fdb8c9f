/*
 * Finds the line number in an event's text and shows that document line among its neighbours.
 * FindingLineNumber only reads the text; ShowLine takes the number separately and fills the dialog
 * from DocumentLines. Lines count from 1 there, but from 0 in DocumentLines and in the editor's
 * blocks, so each use converts.
 */
#include "probe/source_view.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextBlock>
#include <algorithm>

#include "checker/document_lines.h"
#include "checker/event_lines.h"
#include "probe/probe_style.h"
#include "qt/qt_ui.h"
#include "ui_source_view.h"

namespace varno::checker {

namespace {

// Background of the line looked for.
const QColor kHighlight(0xFF, 0xF0, 0x80);

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int FindingLineNumber(std::string_view event) {
  if (!IsErrorEvent(event)) return 0;
  // The first " (<n>. sor)" is the line to show: the one the finding was built
  // with, or, for a finding without one (a wrong control number), the line its
  // message names; the document's text after it may hold another.
  for (size_t end = event.find(". sor)"); end != std::string_view::npos; end = event.find(". sor)", end + 1)) {
    size_t start = end;
    while (start > 0 && IsDigit(event[start - 1])) --start;
    // For " (25. sor)" the digits give 25. Nine digits at most keep std::stoi within int, and
    // start must be at least 2 for the " (" before them.
    if (start == end || end - start > 9 || start < 2 || event.substr(start - 2, 2) != " (") continue;
    return std::stoi(std::string(event.substr(start, end - start)));
  }
  return 0;
}

SourceLineWindow::SourceLineWindow(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::SourceLineWindow>()) {
  UseProbeFontSubstitutes();
  ui_->setupUi(this);
  SetStandardIcon(ui_->closeButton, QStyle::SP_DialogCloseButton);
  connect(ui_->closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

// Defined here, where the Ui class is complete, because unique_ptr must delete it.
SourceLineWindow::~SourceLineWindow() = default;

void SourceLineWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only the first show places the window; later ones leave it where the user put it.
  if (placed_ || event->spontaneous()) return;
  placed_ = true;
  FitOnScreen(this);
}

bool SourceLineWindow::ShowLine(const DocumentLines& lines, int number, const std::string& shownPath, bool utf8,
                                const std::string& finding) {
  if (number < 1 || number > lines.Count()) return false;
  const int first = std::max(1, number - kNeighbours);
  const int last = std::min(lines.Count(), number + kNeighbours);
  const int width = static_cast<int>(std::to_string(last).size());
  QStringList text;
  for (int n = first; n <= last; ++n) {
    const std::string_view line = lines[n - 1];
    const QString shown = utf8 ? QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())) : FromCp1250(line);
    // The line's text goes in last, so a "%1" within it stays as it is.
    text << QStringLiteral("%1  %2").arg(n, width).arg(shown);
  }
  // Set after the reading, so an exception there leaves the earlier content whole.
  number_ = number;
  setWindowTitle(QString::fromUtf8("A dokumentum %1. sora").arg(number));
  ui_->documentLabel->setText(FromCp1250(shownPath));
  ui_->findingLabel->setText(FromCp1250(finding));
  ui_->findingLabel->setVisible(!finding.empty());
  QPlainTextEdit* view = ui_->sourceText;
  view->setPlainText(text.join(QLatin1Char('\n')));

  QTextEdit::ExtraSelection mark;
  mark.format.setBackground(kHighlight);
  mark.format.setProperty(QTextFormat::FullWidthSelection, true);
  mark.cursor = QTextCursor(view->document()->findBlockByNumber(number - first));
  view->setExtraSelections({mark});
  // Must precede centerCursor, which scrolls to the text cursor.
  view->setTextCursor(mark.cursor);
  view->centerCursor();
  return true;
}

}  // namespace varno::checker
