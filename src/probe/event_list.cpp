/*
 * Shows a growing list of event lines in a scrolling view, reading them through a pointer to a
 * vector that stays with the caller. After the vector grows, Sync takes in the new lines, measures
 * them and adjusts the scroll bars; painting then converts just the lines in sight. Selection,
 * scrolling and searching count shown lines, which differ from vector indexes while the
 * errors-only filter is on. SourceIndex translates between the two, and lineActivated carries the
 * vector index.
 */
#include "probe/event_list.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "common/codepage.h"
#include "qt/qt_ui.h"

namespace varno::checker {

namespace {
constexpr int kMargin = 4;  // pixels left of the text and right of the widest line
}  // namespace

EventListView::EventListView(QWidget* parent) : QAbstractScrollArea(parent) {
  // Bars that are always present keep the viewport's size independent of their ranges, so arriving
  // lines do not alter VisibleLineCount.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  viewport()->setCursor(Qt::IBeamCursor);
  verticalScrollBar()->setSingleStep(1);
  UpdateScrollBars();
}

// Reads nothing from the new vector: the view stays empty until the next Sync.
void EventListView::Attach(const EventLines* lines) {
  lines_ = lines;
  Clear();
}

// Keeps selection and scroll position if both vectors hold exactly the lines already taken in.
// Just the counts are compared, so the caller must pass the same lines in the same order, and the
// old vector must still exist during the call. Otherwise the view starts over.
void EventListView::Rebind(const EventLines* lines) {
  if (lines != nullptr && lines_ != nullptr && static_cast<int>(lines->size()) == received_ &&
      static_cast<int>(lines_->size()) == received_) {
    lines_ = lines;
    viewport()->update();
    return;
  }
  Attach(lines);
  Sync();
}

// Forgets what was taken in but keeps the vector and the filter, so the next Sync reads from index
// 0.
void EventListView::Clear() {
  received_ = 0;
  shown_ = 0;
  errorLines_.clear();
  anchor_ = current_ = -1;
  widest_ = 0;
  longestBytes_ = 0;
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
  UpdateScrollBars();
  viewport()->update();
}

// Detects changes by count alone: lines replaced by equally many others go unnoticed without an
// Attach. If 100 were taken in and 30 remain, the view is cleared and all 30 are read as new.
void EventListView::Sync() {
  const int total = lines_ != nullptr ? static_cast<int>(lines_->size()) : 0;
  if (total == received_) return;
  if (total < received_) {  // emptied behind our back
    Clear();
    if (total == 0) return;
  }
  QScrollBar* v = verticalScrollBar();
  // Must be read before UpdateScrollBars raises the maximum. A user who has scrolled up stays
  // there; an empty or fully visible list counts as being at its end.
  const bool followEnd = v->value() >= v->maximum();
  const int from = shown_;
  if (errorsOnly_) {
    for (int i = received_; i < total; ++i)
      if (IsErrorEvent((*lines_)[static_cast<size_t>(i)])) errorLines_.push_back(i);
    shown_ = static_cast<int>(errorLines_.size());
  } else {
    shown_ = total;
  }
  received_ = total;
  // Needs the new shown_, because SourceIndex answers -1 for positions at or beyond it.
  MeasureNewLines(from, shown_);
  UpdateScrollBars();
  if (followEnd) v->setValue(v->maximum());
  viewport()->update();
}

// The width of every line would cost more than the lines themselves: only a
// line longer in bytes than every one before is measured. Painting corrects the
// estimate for the lines in sight.
void EventListView::MeasureNewLines(int from, int to) {
  const QFontMetrics metrics(font());
  for (int i = from; i < to; ++i) {
    const size_t bytes = (*lines_)[static_cast<size_t>(SourceIndex(i))].size();
    if (bytes <= longestBytes_) continue;
    longestBytes_ = bytes;
    widest_ = std::max(widest_, metrics.horizontalAdvance(LineText(i)));
  }
}

int EventListView::SourceIndex(int line) const {
  if (line < 0 || line >= shown_) return -1;
  return errorsOnly_ ? errorLines_[static_cast<size_t>(line)] : line;
}

QString EventListView::LineText(int line) const {
  const int index = SourceIndex(line);
  // The vector may have shrunk since the last Sync, so its present size is checked too.
  if (lines_ == nullptr || index < 0 || static_cast<size_t>(index) >= lines_->size()) return {};
  return FromCp1250((*lines_)[static_cast<size_t>(index)]);
}

void EventListView::SetErrorsOnly(bool on) {
  if (on == errorsOnly_) return;
  errorsOnly_ = on;
  Clear();
  Sync();
  // Sync has just followed the end, since Clear left the bar at its maximum of 0; go back to the
  // top.
  verticalScrollBar()->setValue(0);
}

QStringList EventListView::Lines() const {
  QStringList out;
  out.reserve(shown_);
  for (int i = 0; i < shown_; ++i) out << LineText(i);
  return out;
}

int EventListView::LineHeight() const { return std::max(1, QFontMetrics(font()).lineSpacing()); }

// Counts whole lines: 100 pixels at 16 per line give 6. The minimum of 1 keeps paging moving in a
// very low viewport.
int EventListView::VisibleLineCount() const { return std::max(1, viewport()->height() / LineHeight()); }

int EventListView::TopLine() const { return verticalScrollBar()->value(); }

int EventListView::LineAt(int y) const {
  const int line = TopLine() + std::max(0, y) / LineHeight();
  return std::clamp(line, 0, std::max(0, shown_ - 1));
}

// The vertical bar counts lines, the horizontal one pixels: 50 lines with 20 visible give a
// vertical maximum of 30.
void EventListView::UpdateScrollBars() {
  const int visible = VisibleLineCount();
  QScrollBar* v = verticalScrollBar();
  v->setRange(0, std::max(0, shown_ - visible));
  v->setPageStep(visible);
  QScrollBar* h = horizontalScrollBar();
  const int width = viewport()->width();
  h->setRange(0, std::max(0, widest_ + 2 * kMargin - width));
  h->setPageStep(std::max(1, width));
  h->setSingleStep(std::max(1, QFontMetrics(font()).averageCharWidth() * 2));
}

void EventListView::EnsureVisible(int line) {
  QScrollBar* v = verticalScrollBar();
  if (line < v->value()) v->setValue(line);
  else if (line >= v->value() + VisibleLineCount()) v->setValue(line - VisibleLineCount() + 1);
}

// The anchor stays put while current moves, and either may be the larger. Clamping here lets
// callers pass targets beyond the ends.
void EventListView::SelectLines(int anchor, int current) {
  if (shown_ == 0) {
    anchor_ = current_ = -1;
  } else {
    anchor_ = std::clamp(anchor, 0, shown_ - 1);
    current_ = std::clamp(current, 0, shown_ - 1);
    EnsureVisible(current_);
  }
  viewport()->update();
}

// Compares bytes, so the text must be in the lines' own encoding.
int EventListView::FindNext(const std::string& text) {
  if (shown_ == 0 || text.empty()) return -1;
  const std::string wanted = LowerCase(text);
  for (int i = 1; i <= shown_; ++i) {
    // Starts after the current line and wraps round to it last: with 5 lines and current 3, the
    // order is 4, 0, 1, 2, 3.
    const int line = (std::max(current_, -1) + i) % shown_;
    const std::string& source = (*lines_)[static_cast<size_t>(SourceIndex(line))];
    if (LowerCase(source).find(wanted) != std::string::npos) {
      SelectLines(line, line);
      return line;
    }
  }
  return -1;
}

QString EventListView::SelectedText() const {
  if (current_ < 0) return {};
  const int first = std::min(anchor_, current_);
  const int last = std::max(anchor_, current_);
  QStringList out;
  for (int i = first; i <= last; ++i) out << LineText(i);
  return out.join(QLatin1Char('\n'));
}

void EventListView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.setFont(font());
  const int height = LineHeight();
  const QFontMetrics metrics(font());
  const int x = kMargin - horizontalScrollBar()->value();
  const int first = TopLine();
  // One more than the whole lines, for the one cut off at the bottom edge.
  const int last = std::min(shown_, first + VisibleLineCount() + 1);
  const int selFirst = current_ < 0 ? -1 : std::min(anchor_, current_);
  const int selLast = current_ < 0 ? -1 : std::max(anchor_, current_);
  const QPalette& p = palette();
  int wider = widest_;
  for (int i = first; i < last; ++i) {
    const int y = (i - first) * height;
    const QString text = LineText(i);
    const bool selected = i >= selFirst && i <= selLast;
    if (selected) {
      painter.fillRect(QRect(0, y, viewport()->width(), height), p.brush(QPalette::Highlight));
      painter.setPen(p.color(QPalette::HighlightedText));
    } else {
      painter.setPen(p.color(QPalette::Text));
    }
    // Once scrolled sideways, x is negative, so the rectangle must span the widest line, not just
    // the viewport.
    painter.drawText(QRect(x, y, std::max(viewport()->width(), widest_ + kMargin), height),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    if (i == current_ && hasFocus()) {
      painter.setPen(QPen(p.color(selected ? QPalette::HighlightedText : QPalette::Text), 1, Qt::DotLine));
      painter.drawRect(QRect(0, y, viewport()->width() - 1, height - 1));
    }
    wider = std::max(wider, metrics.horizontalAdvance(text));
  }
  // Applied after the loop, and the width only grows here, so a repaint caused by the new range
  // finds nothing wider and settles.
  if (wider > widest_) {
    widest_ = wider;
    UpdateScrollBars();
  }
}

void EventListView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void EventListView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    // Both are reset: with the old byte length kept, no line would count as longer and none would
    // be measured in the new font.
    widest_ = 0;
    longestBytes_ = 0;
    if (lines_ != nullptr) MeasureNewLines(0, shown_);
    UpdateScrollBars();
  }
}

void EventListView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    if (current_ >= 0) QApplication::clipboard()->setText(SelectedText());
    return;
  }
  if (event->matches(QKeySequence::SelectAll)) {
    SelectAll();
    return;
  }
  if (shown_ == 0) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && current_ >= 0) {
    emit lineActivated(SourceIndex(current_));
    return;
  }
  const int page = VisibleLineCount();
  int target = current_ < 0 ? 0 : current_;
  switch (event->key()) {
    case Qt::Key_Up: target -= 1; break;
    case Qt::Key_Down: target += 1; break;
    case Qt::Key_PageUp: target -= page; break;
    case Qt::Key_PageDown: target += page; break;
    case Qt::Key_Home: target = 0; break;
    case Qt::Key_End: target = shown_ - 1; break;
    default:
      QAbstractScrollArea::keyPressEvent(event);  // Left/Right scroll sideways
      return;
  }
  const bool extend = event->modifiers() & Qt::ShiftModifier;
  SelectLines(extend && anchor_ >= 0 ? anchor_ : target, target);
}

void EventListView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || shown_ == 0) return;
  const int line = LineAt(event->position().toPoint().y());
  const bool extend = (event->modifiers() & Qt::ShiftModifier) && anchor_ >= 0;
  SelectLines(extend ? anchor_ : line, line);
}

void EventListView::mouseMoveEvent(QMouseEvent* event) {
  // A negative anchor also covers the empty list, where LineAt has no real line to give.
  if (!(event->buttons() & Qt::LeftButton) || anchor_ < 0) return;
  SelectLines(anchor_, LineAt(event->position().toPoint().y()));
}

void EventListView::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void EventListView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || shown_ == 0) return;
  const int line = LineAt(event->position().toPoint().y());
  SelectLines(line, line);
  emit lineActivated(SourceIndex(line));
}

}  // namespace varno::checker
