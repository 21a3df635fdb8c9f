#pragma once
// The event list of the checker window: read-only text lines with both scroll
// bars. It paints the engine's own line list (Windows-1250 strings) without
// copying it: a run that finds a million events fills it in no time and with no
// memory of its own, and only the lines in sight are converted for display.
// Whole lines can be selected with the mouse or the keyboard (Shift extends,
// Ctrl+A selects all) and copied with Ctrl+C. It can show the error lines
// alone; a double click or Enter on a line reports it (lineActivated).
#include <QAbstractScrollArea>
#include <QStringList>
#include <string>
#include <vector>

#include "checker/event_lines.h"

namespace varno::checker {

class EventListView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit EventListView(QWidget* parent = nullptr);

  // The lines to show; the list must outlive the view or be detached (nullptr).
  void Attach(const EventLines* lines);
  // Shows the lines added to the attached list since the last call; while the
  // last line was in sight, the new last line is brought into sight.
  void Sync();
  // Shows nothing until the next Sync (the attached list is being emptied).
  void Clear();
  // Shows `lines` from now on. When they hold as many lines as are shown (the
  // same lines, held elsewhere), the view stays as it is; else it starts over.
  void Rebind(const EventLines* lines);

  // Only the "Hiba - " lines, or every line (the default); starts at the top.
  void SetErrorsOnly(bool on);
  // The index in the attached list of a line shown (0-based), -1 when none.
  int SourceIndex(int line) const;

  int LineCount() const { return shown_; }
  // The lines shown, as text.
  QStringList Lines() const;
  // First line in sight (0-based).
  int TopLine() const;
  int VisibleLineCount() const;

  // Selection: the lines from the anchor to the current line.
  int CurrentLine() const { return current_; }
  void SelectLines(int anchor, int current);
  void SelectAll() { SelectLines(0, shown_ - 1); }
  // The next line after the current one (round to the first) that holds `text`
  // (Windows-1250, any letter case): it becomes the current line, selected and
  // in sight. Its number, or -1 when no line holds the text.
  int FindNext(const std::string& text);
  // Text of the selected lines, one per line ("\n" between them).
  QString SelectedText() const;

 signals:
  // A line was double-clicked or Enter was pressed on it: its index in the
  // attached list.
  void lineActivated(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QString LineText(int line) const;
  int LineAt(int y) const;
  void UpdateScrollBars();
  void EnsureVisible(int line);
  void MeasureNewLines(int from, int to);
  int LineHeight() const;

  const EventLines* lines_ = nullptr;
  int received_ = 0;  // lines of the attached list taken in
  int shown_ = 0;     // lines shown: all taken in, or the error lines among them
  bool errorsOnly_ = false;
  std::vector<int> errorLines_;  // indices of the error lines, when shown alone
  int anchor_ = -1;
  int current_ = -1;
  int widest_ = 0;           // pixels of the widest line seen so far
  size_t longestBytes_ = 0;  // bytes of the longest line measured
};

}  // namespace varno::checker
