// The record browser over an in-memory table: columns, the currency mask, the
// column choice, the search with its error message and focus rules, the position
// panel, the cursor kept in step with the grid.
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "common/codepage.h"
#include "common/feedback.h"
#include "common/memtable.h"
#include "common/recording_ui.h"
#include "common/textutil.h"
#include "viewer/memtable_model.h"
#include "viewer/record_browser.h"

using namespace varno;
using namespace varno::viewer;

namespace {

// KOD (index order), NEV, a hidden numeric key, an amount, a date.
std::unique_ptr<MemTable> MakeTable() {
  auto t = std::make_unique<MemTable>("tblTest");
  t->AddField({"KOD", FieldType::Integer, 0, W("Azonosító")});
  t->AddField({"NEV", FieldType::String, 20, W("Megnevezés")});
  t->AddField({"BELSO", FieldType::Integer, 0, W("Belső kód"), false});
  t->AddField({"OSSZEG", FieldType::Currency, 0, W("Összeg"), true, 15});
  t->AddField({"DATUM", FieldType::Date, 0, W("Dátum")});
  t->AddField({"MEGJ", FieldType::String, 10});  // no label: the name is shown
  t->AddIndex("idxKOD", {"KOD"});
  t->SetActiveIndex("idxKOD");
  struct R {
    int kod;
    const char* nev;
    int belso;
    double osszeg;
  } rows[] = {{30, "bankkártya", 300, -1234.5}, {10, "Pénztár", 100, 1234567.891},
              {20, "Bankköltség", 200, 0.0},    {40, "Vevők", 400, 999.999}};
  for (const R& r : rows) {
    t->Append();
    t->FieldSetInteger(0, r.kod);
    t->FieldSetString(1, W(r.nev));
    t->FieldSetInteger(2, r.belso);
    t->FieldSetFloat(3, r.osszeg);
    t->FieldSetDateTime(4, EncodeDate(2017, 1, r.kod / 10));
    t->Post();
  }
  t->First();
  return t;
}

QString PanelText(TXML_frmMemTableRecords& w) { return w.pnlPosition->text(); }

// A record browser over MakeTable()'s table, with the recording dialog interface
// answering. The members go in reverse: the window first, the interface last.
struct SampleBrowser {
  RecordingUserInterface ui;
  Feedback fb{ui};
  std::unique_ptr<MemTable> t = MakeTable();
  TXML_frmMemTableRecords w{fb};

  // Binds the table and shows the window; false when it never became active.
  [[nodiscard]] bool Show() {
    w.SetTable(t.get());
    w.show();
    return QTest::qWaitForWindowActive(&w);
  }
};

}  // namespace

class BrowserTest : public QObject {
  Q_OBJECT
 private slots:
  void currencyMask_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0,00";
    QTest::newRow("small") << 5.5 << "5,50";
    QTest::newRow("thousand") << 1000.0 << "1 000,00";
    QTest::newRow("million") << 1234567.891 << "1 234 567,89";
    QTest::newRow("negative") << -1234.5 << "-1 234,50";
    QTest::newRow("negative zero") << -0.001 << "0,00";
    QTest::newRow("rounds up a group") << 999999.999 << "1 000 000,00";
  }
  void currencyMask() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(FormatCurrencyMask(value), text);
  }

  void gridShowsVisibleFieldsInIndexOrder() {
    auto t = MakeTable();
    MemTableModel m(t.get());
    QCOMPARE(m.columnCount(), 5);  // BELSO is hidden
    QCOMPARE(m.rowCount(), 4);
    QStringList titles;
    for (int c = 0; c < m.columnCount(); ++c) titles << m.headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList{"Azonosító", "Megnevezés", "Összeg", "Dátum", "MEGJ"}));
    QCOMPARE(m.data(m.index(0, 0)).toString(), QStringLiteral("10"));
    QCOMPARE(m.data(m.index(0, 1)).toString(), QStringLiteral("Pénztár"));
    QCOMPARE(m.data(m.index(0, 2)).toString(), QStringLiteral("1 234 567,89"));
    QCOMPARE(m.data(m.index(0, 3)).toString(), QStringLiteral("2017.01.01"));
    QCOMPARE(m.data(m.index(0, 4)).toString(), QString());  // null
    QCOMPARE(m.data(m.index(2, 2)).toString(), QStringLiteral("-1 234,50"));
    QCOMPARE(m.data(m.index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight, Qt::AlignRight);
    QCOMPARE(m.DisplayWidthChars(2), 15);
  }

  void formShowFillsColumnsAndPosition() {
    SampleBrowser b;
    b.w.setWindowTitle("Teszt");
    QVERIFY(b.Show());
    QCOMPARE(b.w.size(), QSize(640, 480));
    QCOMPARE(b.w.minimumSize(), QSize(640, 480));
    QCOMPARE(b.w.cbxColumns->count(), 6);  // the hidden field too
    QCOMPARE(b.w.cbxColumns->itemText(2), QStringLiteral("Belső kód"));
    QCOMPARE(b.w.cbxColumns->itemText(5), QStringLiteral("MEGJ"));
    QCOMPARE(b.w.cbxColumns->currentIndex(), 0);
    QCOMPARE(b.w.Total(), 4);
    QCOMPARE(PanelText(b.w), QStringLiteral("1 / 4"));
    QCOMPARE(QApplication::focusWidget(), b.w.eValue);
    QCOMPARE(b.w.pnlCaption->text(), QStringLiteral("Rekordszám:"));
    QVERIFY(b.w.pnlCaption->width() >= 65);
    QVERIFY(b.w.pnlCaption->width() >= b.w.pnlCaption->fontMetrics().horizontalAdvance(b.w.pnlCaption->text()));
    QCOMPARE(b.w.pnlPosition->width(), 75);
    QCOMPARE(b.w.pnlEmpty->width(), 50);
    QCOMPARE(b.w.cbxColumns->width(), 150);
    QCOMPARE(b.w.btnSzures->focusPolicy(), Qt::NoFocus);
    QCOMPARE(b.w.btnCancel->focusPolicy(), Qt::NoFocus);
  }

  // Each case starts on record 1, picks a column, types a value and presses the
  // button: where the cursor ends and which message (if any) came.
  void search_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("recNo");
    QTest::addColumn<QString>("error");
    QTest::newRow("text prefix, any case, first in order") << 1 << "bank" << 2 << "";
    QTest::newRow("text exact") << 1 << "VEVŐK" << 4 << "";
    QTest::newRow("moves back to an earlier record") << 0 << "10" << 1 << "";
    QTest::newRow("integer equal") << 0 << "30" << 3 << "";
    QTest::newRow("hidden field") << 2 << "400" << 4 << "";
    QTest::newRow("amount") << 3 << "-1234,5" << 3 << "";
    QTest::newRow("date") << 4 << "2017.01.04" << 4 << "";
    QTest::newRow("miss keeps the position") << 1 << "xyz" << 3 << "";
    QTest::newRow("integer column, text") << 0 << "abc" << 3
                                          << "A megadott keresési érték nem megfelelő.\r\n\r\nHibaüzenet: \r\n"
                                             "'abc' is not a valid integer value";
    QTest::newRow("date column, bad date") << 4 << "2017.13.45" << 3
                                           << "A megadott keresési érték nem megfelelő.\r\n\r\nHibaüzenet: \r\n"
                                              "'2017.13.45' is not a valid date and time";
  }
  void search() {
    QFETCH(int, column);
    QFETCH(QString, value);
    QFETCH(int, recNo);
    QFETCH(QString, error);
    SampleBrowser b;
    b.t->SetRecNo(3);
    QVERIFY(b.Show());
    QCOMPARE(PanelText(b.w), QStringLiteral("3 / 4"));
    b.w.cbxColumns->setCurrentIndex(column);
    b.w.eValue->setText(value);
    b.w.btnSzures->click();
    QCOMPARE(b.t->RecNo(), recNo);
    QCOMPARE(b.w.DBGrid1->currentIndex().row(), recNo - 1);
    if (error.isEmpty()) {
      QVERIFY(b.ui.messages.empty());
      QCOMPARE(QApplication::focusWidget(), b.w.DBGrid1);
    } else {
      QCOMPARE(b.ui.messages.size(), size_t(1));
      QCOMPARE(b.ui.messages[0].kind, MessageKind::Error);
      QCOMPARE(QString::fromStdString(Cp1250ToUtf8(b.ui.messages[0].text)), error);
      QCOMPARE(QApplication::focusWidget(), b.w.eValue);
    }
    // The panel is refreshed only by the grid's own events.
    QCOMPARE(PanelText(b.w), QStringLiteral("3 / 4"));
  }

  void searchAgainStartsFromTheFirstRecord() {
    SampleBrowser b;
    QVERIFY(b.Show());
    b.w.cbxColumns->setCurrentIndex(1);
    b.w.eValue->setText("bank");
    b.w.btnSzures->click();
    QCOMPARE(b.t->RecNo(), 2);
    b.w.btnSzures->click();
    QCOMPARE(b.t->RecNo(), 2);
  }

  void emptyValueDoesNothing() {
    SampleBrowser b;
    QVERIFY(b.Show());
    b.t->SetRecNo(3);
    b.w.btnSzures->click();
    QCOMPARE(b.t->RecNo(), 3);
    QCOMPARE(QApplication::focusWidget(), b.w.eValue);
    QVERIFY(b.ui.messages.empty());
  }

  void enterSearchesAndKeyUpShowsThePosition() {
    SampleBrowser b;
    QVERIFY(b.Show());
    b.w.cbxColumns->setCurrentIndex(1);
    QTest::keyClicks(b.w.eValue, "vev");
    QTest::keyPress(b.w.eValue, Qt::Key_Return);
    QCOMPARE(b.t->RecNo(), 4);
    QCOMPARE(QApplication::focusWidget(), b.w.DBGrid1);
    QCOMPARE(PanelText(b.w), QStringLiteral("1 / 4"));  // not yet
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(PanelText(b.w), QStringLiteral("4 / 4"));
  }

  void gridMovesTheCursor() {
    SampleBrowser b;
    QVERIFY(b.Show());
    QTableView* g = b.w.DBGrid1;
    const QRect cell = g->visualRect(g->model()->index(2, 1));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(b.t->RecNo(), 3);
    QCOMPARE(PanelText(b.w), QStringLiteral("3 / 4"));
    QCOMPARE(g->model()->headerData(2, Qt::Vertical).toString(), QStringLiteral("\u25B6"));
    QCOMPARE(g->model()->headerData(0, Qt::Vertical).toString(), QString());
    g->setFocus();
    QTest::keyClick(g, Qt::Key_Down);
    QCOMPARE(b.t->RecNo(), 4);
    QCOMPARE(PanelText(b.w), QStringLiteral("4 / 4"));
    QTest::keyClick(g, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(b.t->RecNo(), 1);
    QCOMPARE(PanelText(b.w), QStringLiteral("1 / 4"));
  }

  void mouseSearchShowsPositionAtNextGridClick() {
    SampleBrowser b;
    QVERIFY(b.Show());
    b.w.eValue->setText("40");
    QTest::mouseClick(b.w.btnSzures, Qt::LeftButton);
    QCOMPARE(b.t->RecNo(), 4);
    QCOMPARE(PanelText(b.w), QStringLiteral("1 / 4"));
    const QRect cell = b.w.DBGrid1->visualRect(b.w.DBGrid1->model()->index(3, 0));
    QTest::mouseClick(b.w.DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(PanelText(b.w), QStringLiteral("4 / 4"));
  }

  void escCloses() {
    SampleBrowser b;
    QVERIFY(b.Show());
    QTest::keyClick(b.w.eValue, Qt::Key_Escape);
    QVERIFY(!b.w.isVisible());
  }

  void tableWithoutCursorStartsOnTheFirstRecord() {
    SampleBrowser b;
    b.t->Append();
    b.t->FieldSetInteger(0, 5);
    b.t->Post();
    b.t->SetRecNo(1);
    b.t->Next();
    b.t->Next();
    b.t->Next();
    b.t->Next();
    b.t->Next();  // past the end: no current record
    if (b.t->RecNo() != 0) QSKIP("the table keeps a cursor past its end");
    QVERIFY(b.Show());
    QCOMPARE(PanelText(b.w), QStringLiteral("1 / 5"));
    QCOMPARE(b.w.DBGrid1->currentIndex().row(), 0);
  }

  void emptyTable() {
    RecordingUserInterface ui;
    Feedback fb(ui);
    MemTable t("tblUres");
    t.AddField({"KOD", FieldType::Integer, 0, W("Azonosító")});
    TXML_frmMemTableRecords w(fb);
    w.SetTable(&t);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(PanelText(w), QStringLiteral("0 / 0"));
    w.eValue->setText("1");
    w.btnSzures->click();
    QVERIFY(ui.messages.empty());
  }

  // A million rows: the model answers by position without touching other rows.
  void millionRowsScroll() {
    MemTable t("tblNagy");
    t.AddField({"KOD", FieldType::Integer, 0, W("Azonosító")});
    t.AddField({"NEV", FieldType::String, 20, W("Megnevezés")});
    t.AddIndex("idxKOD", {"KOD"});
    t.SetActiveIndex("idxKOD");
    const int n = 1000000;
    t.Reserve(n);
    for (int i = n; i >= 1; --i) {
      t.Append();
      t.FieldSetInteger(0, i);
      t.FieldSetString(1, "x");
      t.Post();
    }
    t.First();
    RecordingUserInterface ui;
    Feedback fb(ui);
    TXML_frmMemTableRecords w(fb);
    w.SetTable(&t);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(PanelText(w), QStringLiteral("1 / 1000000"));
    w.eValue->setText("999999");
    w.btnSzures->click();
    QCOMPARE(t.RecNo(), 999999);
    QVERIFY(w.DBGrid1->rowAt(w.DBGrid1->viewport()->height() / 2) > 999000);
    QCOMPARE(w.Model()->data(w.Model()->index(999998, 0)).toString(), QStringLiteral("999999"));
  }
};

QTEST_MAIN(BrowserTest)
#include "browser_test.moc"
