#pragma once
// SourceLineWindow: the lines of the checked document around one line, read only, that line
// highlighted: what a double click on a finding opens. Only the lines shown are
// read, each from its place in the file, so a line deep in a large document
// comes up at once.
#include <QDialog>
#include <memory>
#include <string>
#include <string_view>

namespace Ui {
class SourceLineWindow;
}

namespace varno::checker {

class DocumentLines;

// The line number a finding names (" (25. sor)" after its message), 0 when it
// names none.
int FindingLineNumber(std::string_view event);

class SourceLineWindow : public QDialog {
  Q_OBJECT
 public:
  // Lines shown before and after the line looked for, at most.
  static constexpr int kNeighbours = 15;

  explicit SourceLineWindow(QWidget* parent = nullptr);
  ~SourceLineWindow() override;

  // Shows line `number` (1-based) of `lines` with its neighbours; `shownPath`
  // names the document (Windows-1250), `utf8` decodes the lines from UTF-8
  // (else they are Windows-1250), `finding` is the event line it was opened from
  // (Windows-1250), shown above the lines. False when the document has no such
  // line. Throws FileError when the file cannot be read or has changed.
  bool ShowLine(const DocumentLines& lines, int number, const std::string& shownPath, bool utf8,
                const std::string& finding = {});

  int LineNumber() const { return number_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::unique_ptr<Ui::SourceLineWindow> ui_;
  bool placed_ = false;
  int number_ = 0;
};

}  // namespace varno::checker
