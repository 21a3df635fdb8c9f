// The checker's event list: it shows the engine's line list as it grows,
// follows its end, and selects and copies whole lines.
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QtTest>
#include <string>
#include <vector>

#include "checker/gui/event_list.h"
#include "common/codepage.h"

using namespace varno;
using namespace varno::checker;

// Qt Test calls init before and cleanup after each test slot, so each starts with an empty lines_
// and a new view. The view is given the address of lines_, not its content, and the tests call
// Sync after changing the list to have the change shown.
class EventListTest : public QObject {
  Q_OBJECT

 private:
  EventLines lines_;
  std::unique_ptr<EventListView> view_;

  void Add(int count, const std::string& prefix = "Info - sor ") {
    // Numbering continues from the current size: Add(100) followed by Add(50) ends with "Info -
    // sor 149".
    for (int i = 0; i < count; ++i) lines_.push_back(prefix + std::to_string(lines_.size()));
  }

 private slots:
  void init() {
    lines_.clear();
    view_ = std::make_unique<EventListView>();
    view_->resize(300, 200);
    view_->Attach(&lines_);
    view_->show();
    // The slots measure scroll ranges and click at pixel positions, which need a window that is
    // really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
  }
  void cleanup() { view_.reset(); }

  void showsTheEnginesLinesAsTheyGrow() {
    lines_.push_back(W("Hiba - Hiányos kitöltés: <Nev> (25. sor):     <Nev></Nev>"));
    lines_.push_back("");
    QCOMPARE(view_->LineCount(), 0);  // not before Sync
    view_->Sync();
    QCOMPARE(view_->Lines(),
             (QStringList{"Hiba - Hiányos kitöltés: <Nev> (25. sor):     <Nev></Nev>", ""}));
    view_->Clear();
    lines_.clear();
    QCOMPARE(view_->LineCount(), 0);
    Add(3);
    view_->Sync();
    QCOMPARE(view_->LineCount(), 3);
    // A list emptied and refilled without Clear is shown from its start.
    lines_.resize(1);
    view_->Sync();
    QCOMPARE(view_->Lines(), QStringList{"Info - sor 0"});
  }

  void followsTheEndOnlyFromTheEnd() {
    Add(100);
    view_->Sync();
    QScrollBar* v = view_->verticalScrollBar();
    // Without a scroll range, value and maximum would both be 0 and the comparisons below would
    // prove nothing.
    QVERIFY(v->maximum() > 0);
    QCOMPARE(v->value(), v->maximum());  // it was at the (empty) end
    QCOMPARE(view_->TopLine() + view_->VisibleLineCount(), 100);
    Add(50);
    view_->Sync();
    QCOMPARE(v->value(), v->maximum());
    v->setValue(10);
    Add(50);
    view_->Sync();
    QCOMPARE(view_->TopLine(), 10);  // the reader's place is kept
  }

  void longLinesScrollSideways() {
    Add(1);
    view_->Sync();
    QCOMPARE(view_->horizontalScrollBar()->maximum(), 0);
    // The short line fits the 300 pixel width; 400 characters do not, so a sideways range must
    // appear.
    lines_.push_back(std::string(400, 'x'));
    view_->Sync();
    QVERIFY(view_->horizontalScrollBar()->maximum() > 0);
  }

  void selectsAndCopiesWholeLines() {
    Add(5);
    view_->Sync();
    view_->setFocus();
    const int h = QFontMetrics(view_->font()).lineSpacing();
    QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, QPoint(10, h + h / 2));
    QCOMPARE(view_->CurrentLine(), 1);
    QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 3 * h + h / 2));
    QCOMPARE(view_->SelectedText(), QString("Info - sor 1\nInfo - sor 2\nInfo - sor 3"));
    QTest::keyClick(view_.get(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keySequence(view_.get(), QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), QString("Info - sor 1\nInfo - sor 2\nInfo - sor 3\nInfo - sor 4"));
    QTest::keyClick(view_.get(), Qt::Key_Home);
    QCOMPARE(view_->SelectedText(), QString("Info - sor 0"));
    QTest::keySequence(view_.get(), QKeySequence::SelectAll);
    // Five parts also show that no line break follows the last line.
    QCOMPARE(view_->SelectedText().split('\n').size(), 5);
  }
};

// Supplies main with the QApplication that widgets and the clipboard need. The .moc include has to
// follow because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(EventListTest)
#include "event_list_test.moc"
