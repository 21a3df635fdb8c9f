// The checker's event list: it shows the engine's line list as it grows,
// follows its end, and selects and copies whole lines.
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QtTest>
#include <string>
#include <vector>

#include "probe/event_list.h"
#include "common/codepage.h"
#include "window_test_support.h"

using namespace varno;
using namespace varno::checker;

// Checks a list view that reads its lines through a pointer to a vector the test owns. Each test
// starts from an empty vector and a fresh window attached to it, changes the vector directly, then
// calls Sync, after which the view's line count, scroll bars and selection are compared with it.
// Appending alone shows nothing.
class EventListTest : public QObject, private probe_test::WindowFixture<EventListView> {
  Q_OBJECT

 private:
  EventLines lines_;

  void Add(int count, const std::string& prefix = "Info - sor ") {
    // The number is the list's size before the push, so it is the line's own index and runs on
    // over calls: Add(100) then Add(50) ends at 149.
    for (int i = 0; i < count; ++i) lines_.push_back(prefix + std::to_string(lines_.size()));
  }

 private slots:
  void init() {
    lines_.clear();
    StartFixture();
    QVERIFY(Open());
    form_->resize(300, 200);
    form_->Attach(&lines_);
  }
  void cleanup() { EndFixture(); }

  void showsTheEnginesLinesAsTheyGrow() {
    lines_.push_back(W("Hiba - Hiányos kitöltés: <Nev> (25. sor):     <Nev></Nev>"));
    lines_.push_back("");
    QCOMPARE(form_->LineCount(), 0);  // not before Sync
    form_->Sync();
    QCOMPARE(form_->Lines(),
             (QStringList{"Hiba - Hiányos kitöltés: <Nev> (25. sor):     <Nev></Nev>", ""}));
    form_->Clear();
    lines_.clear();
    QCOMPARE(form_->LineCount(), 0);
    Add(3);
    form_->Sync();
    QCOMPARE(form_->LineCount(), 3);
    // A list emptied and refilled without Clear is shown from its start.
    lines_.resize(1);
    // Three lines are shown but the list now holds one, so Sync has to cope with a list shorter
    // than its view.
    form_->Sync();
    QCOMPARE(form_->Lines(), QStringList{"Info - sor 0"});
  }

  void followsTheEndOnlyFromTheEnd() {
    Add(100);
    form_->Sync();
    QScrollBar* v = form_->verticalScrollBar();
    QVERIFY(v->maximum() > 0);
    QCOMPARE(v->value(), v->maximum());  // it was at the (empty) end
    QCOMPARE(form_->TopLine() + form_->VisibleLineCount(), 100);
    Add(50);
    form_->Sync();
    QCOMPARE(v->value(), v->maximum());
    v->setValue(10);
    Add(50);
    form_->Sync();
    QCOMPARE(form_->TopLine(), 10);  // the reader's place is kept
  }

  void longLinesScrollSideways() {
    Add(1);
    form_->Sync();
    QCOMPARE(form_->horizontalScrollBar()->maximum(), 0);
    lines_.push_back(std::string(400, 'x'));
    form_->Sync();
    QVERIFY(form_->horizontalScrollBar()->maximum() > 0);
  }

  void selectsAndCopiesWholeLines() {
    Add(5);
    form_->Sync();
    form_->setFocus();
    const int h = QFontMetrics(form_->font()).lineSpacing();
    // Rows are one line spacing high: h + h / 2 is the middle of row 1, 3 * h + h / 2 of row 3.
    QTest::mouseClick(form_->viewport(), Qt::LeftButton, {}, QPoint(10, h + h / 2));
    QCOMPARE(form_->CurrentLine(), 1);
    QTest::mouseClick(form_->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 3 * h + h / 2));
    QCOMPARE(form_->SelectedText(), QString("Info - sor 1\nInfo - sor 2\nInfo - sor 3"));
    QTest::keyClick(form_.get(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keySequence(form_.get(), QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), QString("Info - sor 1\nInfo - sor 2\nInfo - sor 3\nInfo - sor 4"));
    // Without Shift the selection collapses to the first line.
    QTest::keyClick(form_.get(), Qt::Key_Home);
    QCOMPARE(form_->SelectedText(), QString("Info - sor 0"));
    QTest::keySequence(form_.get(), QKeySequence::SelectAll);
    // Five parts also prove there is no trailing newline, which would give a sixth.
    QCOMPARE(form_->SelectedText().split('\n').size(), 5);
  }
};

QTEST_MAIN(EventListTest)
#include "event_list_test.moc"
