// The record browser over an in-memory table: columns, the currency mask, the
// column choice, the search with its error message, focus rules and "find next",
// the position panel, the cursor kept in step with the grid, sorting by a column,
// copying cells and exporting the shown table.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "common/codepage.h"
#include "common/feedback.h"
#include "common/memtable.h"
#include "qt/qt_ui.h"
#include "testsupport/file_names.h"
#include "testsupport/recording_ui.h"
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

// The browser's widgets, found by their names as a user's script would.
struct Widgets {
  explicit Widgets(TXML_frmMemTableRecords& w)
      : cbxColumns(w.findChild<QComboBox*>("cbxColumns")),
        eValue(w.findChild<QLineEdit*>("eValue")),
        btnSzures(w.findChild<QPushButton*>("btnSzures")),
        btnCancel(w.findChild<QPushButton*>("btnCancel")),
        grid(w.findChild<QTableView*>("DBGrid1")),
        caption(w.findChild<QLabel*>("recordCountCaption")),
        position(w.findChild<QLabel*>("positionPanel")),
        message(w.findChild<QLabel*>("messagePanel")) {}
  QComboBox* cbxColumns;
  QLineEdit* eValue;
  QPushButton* btnSzures;
  QPushButton* btnCancel;
  QTableView* grid;
  QLabel* caption;
  QLabel* position;
  QLabel* message;
};

QString PanelText(TXML_frmMemTableRecords& w) { return Widgets(w).position->text(); }

// A status panel shows its whole text.
bool Readable(const QLabel* panel) {
  return panel->contentsRect().width() - panel->margin() * 2 >= panel->fontMetrics().horizontalAdvance(panel->text());
}

// The KOD values of the grid's rows, top to bottom.
QStringList GridKeys(const QTableView* grid) {
  QStringList keys;
  for (int r = 0; r < grid->model()->rowCount(); ++r) keys << grid->model()->index(r, 0).data().toString();
  return keys;
}

// A record browser over MakeTable()'s table, with the recording dialog interface
// answering. The members go in reverse: the window first, the interface last.
struct SampleBrowser {
  RecordingUserInterface ui;
  Feedback fb{ui};
  std::unique_ptr<MemTable> t = MakeTable();
  TXML_frmMemTableRecords w{fb};
  Widgets x{w};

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
    QCOMPARE(b.x.cbxColumns->count(), 6);  // the hidden field too
    QCOMPARE(b.x.cbxColumns->itemText(2), QStringLiteral("Belső kód"));
    QCOMPARE(b.x.cbxColumns->itemText(5), QStringLiteral("MEGJ"));
    QCOMPARE(b.x.cbxColumns->currentIndex(), 0);
    QCOMPARE(b.w.Total(), 4);
    QCOMPARE(PanelText(b.w), QStringLiteral("1 / 4"));
    QCOMPARE(QApplication::focusWidget(), b.x.eValue);
    QCOMPARE(b.x.caption->text(), QStringLiteral("Rekordszám:"));
    QVERIFY(b.x.caption->width() >= 65);
    QVERIFY(b.x.caption->width() >= b.x.caption->fontMetrics().horizontalAdvance(b.x.caption->text()));
    QCOMPARE(b.x.position->width(), 75);
    QCOMPARE(b.x.message->width(), 50);
    QCOMPARE(b.x.cbxColumns->width(), 150);
    QCOMPARE(b.x.btnSzures->focusPolicy(), Qt::NoFocus);
    QCOMPARE(b.x.btnCancel->focusPolicy(), Qt::NoFocus);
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
                                             "'abc' nem érvényes egész szám";
    QTest::newRow("date column, bad date") << 4 << "2017.13.45" << 3
                                           << "A megadott keresési érték nem megfelelő.\r\n\r\nHibaüzenet: \r\n"
                                              "'2017.13.45' nem érvényes dátum és időpont";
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
    b.x.cbxColumns->setCurrentIndex(column);
    b.x.eValue->setText(value);
    b.x.btnSzures->click();
    QCOMPARE(b.t->RecNo(), recNo);
    QCOMPARE(b.x.grid->currentIndex().row(), recNo - 1);
    if (error.isEmpty()) {
      QVERIFY(b.ui.messages.empty());
      QCOMPARE(QApplication::focusWidget(), b.x.grid);
    } else {
      QCOMPARE(b.ui.messages.size(), size_t(1));
      QCOMPARE(b.ui.messages[0].kind, MessageKind::Error);
      QCOMPARE(QString::fromStdString(Cp1250ToUtf8(b.ui.messages[0].text)), error);
      QCOMPARE(QApplication::focusWidget(), b.x.eValue);
    }
    // The panel is refreshed only by the grid's own events.
    QCOMPARE(PanelText(b.w), QStringLiteral("3 / 4"));
    // A search that finds nothing says so, readably; a hit leaves the panel empty.
    const bool miss = error.isEmpty() && value == "xyz";
    QCOMPARE(b.x.message->text(), miss ? QStringLiteral("nincs találat") : QString());
    QVERIFY(Readable(b.x.message));
  }

  // The same column and value again (button, Enter or F3) go on after the current
  // record and round to the first; a new value starts from the first record.
  void searchAgainFindsTheNext() {
    SampleBrowser b;
    QVERIFY(b.Show());
    b.x.cbxColumns->setCurrentIndex(1);
    b.x.eValue->setText("bank");
    b.x.btnSzures->click();
    QCOMPARE(b.t->RecNo(), 2);
    b.x.btnSzures->click();
    QCOMPARE(b.t->RecNo(), 3);
    QTest::keyClick(b.x.grid, Qt::Key_F3);
    QCOMPARE(b.t->RecNo(), 2);
    QVERIFY(b.x.message->text().isEmpty());
    b.x.eValue->setText("B");
    QTest::keyClick(b.x.eValue, Qt::Key_Return);
    QCOMPARE(b.t->RecNo(), 2);  // a new value: from the first record
    b.x.eValue->setFocus();  // F3 also works from the value
    QTest::keyClick(b.x.eValue, Qt::Key_F3);
    QCOMPARE(b.t->RecNo(), 3);
    b.x.cbxColumns->setCurrentIndex(0);
    b.x.eValue->setText("40");
    b.x.btnSzures->click();
    QCOMPARE(b.t->RecNo(), 4);
    QTest::keyClick(b.x.grid, Qt::Key_F3);  // the only match: it stays
    QCOMPARE(b.t->RecNo(), 4);
    QVERIFY(b.ui.messages.empty());
  }

  void emptyValueDoesNothing() {
    SampleBrowser b;
    QVERIFY(b.Show());
    b.t->SetRecNo(3);
    b.x.btnSzures->click();
    QCOMPARE(b.t->RecNo(), 3);
    QCOMPARE(QApplication::focusWidget(), b.x.eValue);
    QVERIFY(b.ui.messages.empty());
  }

  void enterSearchesAndKeyUpShowsThePosition() {
    SampleBrowser b;
    QVERIFY(b.Show());
    b.x.cbxColumns->setCurrentIndex(1);
    QTest::keyClicks(b.x.eValue, "vev");
    QTest::keyPress(b.x.eValue, Qt::Key_Return);
    QCOMPARE(b.t->RecNo(), 4);
    QCOMPARE(QApplication::focusWidget(), b.x.grid);
    QCOMPARE(PanelText(b.w), QStringLiteral("1 / 4"));  // not yet
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(PanelText(b.w), QStringLiteral("4 / 4"));
  }

  void sortWeights_data() {
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("higher");
    QTest::newRow("case is ignored, then length") << "bank" << "BANKA";
    QTest::newRow("accent after its letter") << "a" << "á";
    QTest::newRow("accented before the next letter") << "ázsió" << "bank";
    QTest::newRow("o, ó, ö, ő, p") << "öt" << "őr";
    QTest::newRow("capital accent") << "Ö" << "ő";
    QTest::newRow("u before ü before ű") << "ür" << "űr";
    QTest::newRow("digits before letters") << "9" << "a";
    QTest::newRow("blank before letters") << "a b" << "ab";
    QTest::newRow("bytes without a letter after the letters") << "z" << "\u00A7";
  }
  void sortWeights() {
    QFETCH(QString, lower);
    QFETCH(QString, higher);
    const std::string a = Utf8ToCp1250(lower.toStdString()), z = Utf8ToCp1250(higher.toStdString());
    QVERIFY(CompareForSort(a, z) < 0);
    QVERIFY(CompareForSort(z, a) > 0);
  }

  // A heading click sorts ascending, the next descending, the third goes back to
  // the index order; the table's own order and cursor stay as they were.
  void headingSorts() {
    SampleBrowser b;
    b.t->SetRecNo(2);  // KOD 20
    QVERIFY(b.Show());
    QHeaderView* hh = b.x.grid->horizontalHeader();
    const int nameColumn = 1, amountColumn = 2;
    QTest::mouseClick(hh->viewport(), Qt::LeftButton, {},
                      QPoint(hh->sectionViewportPosition(nameColumn) + 5, hh->height() / 2));
    QCOMPARE(GridKeys(b.x.grid), (QStringList{"30", "20", "10", "40"}));  // bankkártya, Bankköltség, ...
    QVERIFY(hh->isSortIndicatorShown());
    QCOMPARE(hh->sortIndicatorSection(), nameColumn);
    QCOMPARE(b.t->RecNo(), 2);  // the same record, now in the second row
    QCOMPARE(b.x.grid->currentIndex().row(), 1);
    QCOMPARE(PanelText(b.w), QStringLiteral("2 / 4"));
    QCOMPARE(b.x.grid->model()->headerData(1, Qt::Vertical).toString(), QStringLiteral("\u25B6"));
    // The search goes down the rows as shown.
    b.x.cbxColumns->setCurrentIndex(1);
    b.x.eValue->setText("bank");
    b.x.btnSzures->click();
    QCOMPARE(b.t->RecNo(), 3);  // KOD 30, the first row shown
    QTest::keyRelease(b.x.grid, Qt::Key_Return);
    QCOMPARE(PanelText(b.w), QStringLiteral("1 / 4"));
    // A grid click moves the table's cursor to the record shown there.
    QTest::mouseClick(b.x.grid->viewport(), Qt::LeftButton, {}, b.x.grid->visualRect(b.x.grid->model()->index(3, 0)).center());
    QCOMPARE(b.t->RecNo(), 4);
    hh->sectionClicked(amountColumn);
    QCOMPARE(GridKeys(b.x.grid), (QStringList{"30", "20", "40", "10"}));
    hh->sectionClicked(amountColumn);
    QCOMPARE(GridKeys(b.x.grid), (QStringList{"10", "40", "20", "30"}));
    hh->sectionClicked(amountColumn);
    QCOMPARE(GridKeys(b.x.grid), (QStringList{"10", "20", "30", "40"}));
    QVERIFY(!hh->isSortIndicatorShown());
    QCOMPARE(b.t->ActiveIndexName(), std::string("idxKOD"));
    QCOMPARE(b.t->RecNo(), 4);
  }

  // Scrolled right, a heading click sorts without moving the grid sideways: the
  // heading stays under the mouse, so the second click sorts the same column
  // the other way; the current column stays current.
  void sortingKeepsTheHorizontalPlace() {
    RecordingUserInterface ui;
    Feedback fb{ui};
    MemTable t("tblSzeles");
    for (int f = 0; f < 30; ++f) t.AddField({"MEZO" + std::to_string(f), FieldType::Integer});
    for (int r = 0; r < 50; ++r) {
      t.Append();
      for (int f = 0; f < 30; ++f) t.FieldSetInteger(f, (r * (f + 7)) % 53);
      t.Post();
    }
    t.First();
    TXML_frmMemTableRecords w{fb};
    w.SetTable(&t);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTableView* grid = Widgets(w).grid;
    QHeaderView* hh = grid->horizontalHeader();
    // Scrolled with the bar: the current cell stays in the first column, out of sight.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    const int scrolled = grid->horizontalScrollBar()->value();
    QVERIFY(scrolled > 0);
    const int column = 27;
    const QPoint at(hh->sectionViewportPosition(column) + 5, hh->height() / 2);
    QVERIFY(at.x() > 0 && at.x() < hh->viewport()->width());
    const int width = grid->columnWidth(column);
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
      QTest::mouseClick(hh->viewport(), Qt::LeftButton, {}, at);
      QCOMPARE(hh->sortIndicatorSection(), column);
      QCOMPARE(hh->sortIndicatorOrder(), order);
      QCOMPARE(grid->horizontalScrollBar()->value(), scrolled);
      QCOMPARE(grid->currentIndex().column(), 1);
      QCOMPARE(grid->columnWidth(column), width);
    }
  }

  // Copy, export and "find next" from anywhere in the window, the value field
  // too (where the window puts the focus), and from the grid's context menu;
  // the tooltips tell the keys.
  void actionsFromAnywhereInTheWindow() {
    QTemporaryDir dir;
    SampleBrowser b;
    QVERIFY(b.Show());
    QCOMPARE(QApplication::focusWidget(), b.x.eValue);
    QStringList menu;
    for (QAction* a : b.x.grid->actions()) menu << a->text() + " " + a->shortcut().toString();
    QCOMPARE(menu, (QStringList{"&Másolás Ctrl+C", "&Exportálás... Ctrl+E", "&Következő találat F3",
                                "&Eredeti sorrend "}));
    QCOMPARE(b.x.grid->contextMenuPolicy(), Qt::ActionsContextMenu);
    for (QWidget* w : std::initializer_list<QWidget*>{b.x.grid, b.x.eValue, b.x.btnSzures})
      QVERIFY2(w->toolTip().contains("F3"), qPrintable(w->objectName()));
    QVERIFY(b.x.grid->toolTip().contains("Ctrl+C") && b.x.grid->toolTip().contains("Ctrl+E"));

    // F3 in the value field: the next match of the search before.
    b.x.cbxColumns->setCurrentIndex(1);
    b.x.eValue->setText("bank");
    b.x.btnSzures->click();
    QCOMPARE(b.t->RecNo(), 2);
    b.x.eValue->setFocus();
    QTest::keyClick(b.x.eValue, Qt::Key_F3);
    QCOMPARE(b.t->RecNo(), 3);
    // Ctrl+C in the value field: its own selected text, else the grid's cells.
    QTableView* g = b.x.grid;
    g->selectionModel()->select(QItemSelection(g->model()->index(0, 0), g->model()->index(0, 1)),
                                QItemSelectionModel::ClearAndSelect);
    QApplication::clipboard()->clear();
    QTest::keyClick(b.x.eValue, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Azonosító\tMegnevezés\n10\tPénztár\n"));
    b.x.eValue->selectAll();
    QTest::keyClick(b.x.eValue, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("bank"));
    // Ctrl+E in the value field asks for the file and writes it.
    b.ui.fileAnswers.push_back((dir.path() + "/kivonat.csv").toStdString());
    QTest::keyClick(b.x.eValue, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(b.ui.fileRequests.size(), size_t(1));
    QVERIFY(QFile::exists(dir.path() + "/kivonat.csv"));
  }

  // Amounts beyond a double's precision sort and show by their exact value.
  void amountsSortAndShowExactly() {
    MemTable t("tblTest");
    t.AddField({"KOD", FieldType::Integer});
    t.AddField({"OSSZEG", FieldType::Currency});
    const char* const amounts[] = {"100000000000000.0002", "100000000000000.0001", "922337203685477.5807", "0.125"};
    int kod = 0;
    for (const char* a : amounts) {
      t.Append();
      t.FieldSetInteger(0, ++kod);
      t.FieldSetString(1, a);
      t.Post();
    }
    MemTableModel m(&t);
    m.sort(1, Qt::AscendingOrder);
    QStringList keys, shown;
    for (int r = 0; r < m.rowCount(); ++r) {
      keys << m.data(m.index(r, 0)).toString();
      shown << m.data(m.index(r, 1)).toString();
    }
    QCOMPARE(keys, (QStringList{"4", "2", "1", "3"}));
    QCOMPARE(shown, (QStringList{"0,13", "100 000 000 000 000,00", "100 000 000 000 000,00", "922 337 203 685 477,58"}));
  }

  // Ctrl+C copies the selected cells, with their titles, as tab-separated lines.
  void copySelection() {
    SampleBrowser b;
    QVERIFY(b.Show());
    QTableView* g = b.x.grid;
    g->setFocus();
    g->selectionModel()->select(QItemSelection(g->model()->index(1, 0), g->model()->index(2, 2)),
                                QItemSelectionModel::ClearAndSelect);
    QApplication::clipboard()->clear();
    QTest::keyClick(g, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("Azonosító\tMegnevezés\tÖsszeg\n20\tBankköltség\t0,00\n30\tbankkártya\t-1 234,50\n"));
  }

  // The export writes the grid as shown (its columns, its order): CSV as the
  // texts of the cells, .xlsx with typed cells under bold titles, read back by
  // an independent reader.
  void exportShownTable_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("csv") << "tabla.CSV"
                         << QStringList{"Azonosító;Megnevezés;Összeg;Dátum;MEGJ", "30;bankkártya;-1 234,50;2017.01.03;",
                                        "20;Bankköltség;0,00;2017.01.02;", "10;Pénztár;1 234 567,89;2017.01.01;",
                                        "40;Vevők;1 000,00;2017.01.04;"};
    QTest::newRow("xlsx, extension added") << "tabla"
                                          << QStringList{"sheet 0 Teszt", "0 0 s Azonosító 1", "0 4 s MEGJ 1",
                                                         "1 0 n 30.0 0", "1 1 s bankkártya 0", "1 2 n -1234.5 0",
                                                         "1 3 d 42738.0 0", "4 1 s Vevők 0", "4 2 n 999.999 0"};
  }
  void exportShownTable() {
    QFETCH(QString, name);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    SampleBrowser b;
    b.w.setWindowTitle("Teszt");
    QVERIFY(b.Show());
    b.x.grid->horizontalHeader()->sectionClicked(1);
    b.ui.fileAnswers.push_back((dir.path() + "/" + name).toStdString());
    // While the export lets events through, the window's controls wait.
    b.fb.SetEventInterval(std::chrono::milliseconds(0));
    bool gridWaited = false;
    b.ui.onEvents = [&] { gridWaited = gridWaited || !b.x.grid->isEnabled(); };
    b.x.grid->setFocus();
    QTest::keyClick(b.x.grid, Qt::Key_E, Qt::ControlModifier);
    QVERIFY(gridWaited);
    QVERIFY(b.x.grid->isEnabled());
    // The dialog offers the workbook and the CSV, and proposes a workbook named after the window.
    QCOMPARE(b.ui.fileRequests.size(), size_t(1));
    QCOMPARE(QString::fromStdString(Cp1250ToUtf8(b.ui.fileRequests[0].filter)),
             QStringLiteral("Excel 2007 munkafüzet (*.xlsx)|*.xlsx|CSV fájl (*.csv)|*.csv"));
    QCOMPARE(QString::fromStdString(b.ui.fileRequests[0].initialFile), QStringLiteral("Teszt.xlsx"));
    QCOMPARE(b.ui.messages.size(), size_t(1));
    QCOMPARE(b.ui.messages[0].kind, MessageKind::Info);
    const QString path = dir.path() + "/" + (name.contains('.') ? name : name + ".xlsx");
    QVERIFY2(QFile::exists(path), qPrintable(path));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);  // nothing else left
    QStringList got;
    if (name.endsWith(".CSV")) {
      QFile f(path);
      QVERIFY(f.open(QIODevice::ReadOnly));
      got = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    } else {
      QProcess p;
      p.start("/usr/bin/python3", {QStringLiteral(VARNO_SOURCE_DIR "/tests/export/workbook_dump.py"), path});
      QVERIFY(p.waitForFinished(60000));
      for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split('\t');
        if (f[0] == "sheet") got << "sheet " + f[1] + " " + f[2];
        if (f[0] == "cell" && f[4] != "b") got << f[2] + " " + f[3] + " " + f[4] + " " + f[5] + " " + f[7];
      }
      for (const QString& e : expected) QVERIFY2(got.contains(e), qPrintable(e + " not in " + got.join(" | ")));
      return;
    }
    QCOMPARE(got, expected);
  }

  // The name proposed from the window's caption, accepted as it stands, is the
  // caption in UTF-8 on disk ("/" made "_"), in the folder the dialog opens in.
  void proposedExportNameIsUtf8OnDisk() {
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    SampleBrowser b;
    b.w.setWindowTitle(QStringLiteral("Számlaszámok ő/ű"));
    QVERIFY(b.Show());
    b.ui.acceptProposedNames = true;
    QTest::keyClick(b.x.grid, Qt::Key_E, Qt::ControlModifier);
    QVERIFY(QDir::setCurrent(before));
    const std::vector<std::string> names = varno::test::NamesIn(ToPath(dir.path()));
    QCOMPARE(names.size(), size_t(1));
    QVERIFY2(varno::test::IsUtf8(names[0]), names[0].c_str());
    QCOMPARE(QString::fromStdString(names[0]), QStringLiteral("Számlaszámok ő_ű.xlsx"));
  }

  // A file that cannot be written is reported and leaves nothing; an existing
  // file is replaced only when the user says so.
  void exportFailuresKeepWhatWasThere() {
    QTemporaryDir dir;
    SampleBrowser b;
    QVERIFY(b.Show());
    const QString old = dir.path() + "/regi.csv";
    QFile f(old);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("regi");
    f.close();
    QAction* exportAction = b.x.grid->findChild<QAction*>("exportAction");
    QVERIFY(exportAction);
    b.ui.fileAnswers = {old.toStdString(), (dir.path() + "/nincs/uj.xlsx").toStdString()};
    exportAction->trigger();  // the question is answered No
    exportAction->trigger();
    QCOMPARE(b.ui.messages.size(), size_t(2));
    QCOMPARE(b.ui.messages[0].kind, MessageKind::Confirm);
    QCOMPARE(b.ui.messages[1].kind, MessageKind::Error);
    QVERIFY(b.ui.TextsUtf8()[1].find("nincs/uj.xlsx") != std::string::npos);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("regi"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"regi.csv"});
  }

  void gridMovesTheCursor() {
    SampleBrowser b;
    QVERIFY(b.Show());
    QTableView* g = b.x.grid;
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
    b.x.eValue->setText("40");
    QTest::mouseClick(b.x.btnSzures, Qt::LeftButton);
    QCOMPARE(b.t->RecNo(), 4);
    QCOMPARE(PanelText(b.w), QStringLiteral("1 / 4"));
    const QRect cell = b.x.grid->visualRect(b.x.grid->model()->index(3, 0));
    QTest::mouseClick(b.x.grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(PanelText(b.w), QStringLiteral("4 / 4"));
  }

  void escCloses() {
    SampleBrowser b;
    QVERIFY(b.Show());
    QTest::keyClick(b.x.eValue, Qt::Key_Escape);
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
    QCOMPARE(b.t->RecNo(), 0);
    QVERIFY(b.Show());
    QCOMPARE(PanelText(b.w), QStringLiteral("1 / 5"));
    QCOMPARE(b.x.grid->currentIndex().row(), 0);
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
    Widgets(w).eValue->setText("1");
    Widgets(w).btnSzures->click();
    QVERIFY(ui.messages.empty());
    QCOMPARE(Widgets(w).message->text(), QStringLiteral("nincs találat"));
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
    const Widgets x(w);
    QCOMPARE(PanelText(w), QStringLiteral("1 / 1000000"));
    x.eValue->setText("999999");
    x.btnSzures->click();
    QCOMPARE(t.RecNo(), 999999);
    QVERIFY(x.grid->rowAt(x.grid->viewport()->height() / 2) > 999000);
    QCOMPARE(w.Model()->data(w.Model()->index(999998, 0)).toString(), QStringLiteral("999999"));
    // The last record's place is shown in full.
    QTest::keyClick(x.grid, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(PanelText(w), QStringLiteral("1000000 / 1000000"));
    QVERIFY(Readable(x.position));
    // Sorting by the text column (all equal) keeps the index order; descending
    // by the key reverses it, and the current record stays current.
    x.grid->horizontalHeader()->sectionClicked(0);
    QCOMPARE(w.Model()->data(w.Model()->index(0, 0)).toString(), QStringLiteral("1"));
    x.grid->horizontalHeader()->sectionClicked(0);
    QCOMPARE(w.Model()->data(w.Model()->index(0, 0)).toString(), QStringLiteral("1000000"));
    QCOMPARE(t.RecNo(), 1000000);
    QCOMPARE(x.grid->currentIndex().row(), 0);
    x.grid->horizontalHeader()->sectionClicked(1);
    QCOMPARE(w.Model()->data(w.Model()->index(0, 0)).toString(), QStringLiteral("1"));
    QCOMPARE(t.ActiveIndexName(), std::string("idxKOD"));
  }
};

QTEST_MAIN(BrowserTest)
#include "browser_test.moc"
