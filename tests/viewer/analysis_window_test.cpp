// The "Elemzések" window on a small ledger built here (figures worked out by
// hand below): the trial balance, a test's count and items, the Benford chart,
// the account ledger, the remembered thresholds, cancel and close during a step,
// the report workbook, and the main window's button that opens it.
#include "viewer/analysis_window.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTest>
#include <chrono>
#include <initializer_list>
#include <utility>
#include <variant>

#include "common/codepage.h"
#include "common/memtable.h"
#include "qt/job_runner.h"
#include "qt/wait_window.h"
#include "testsupport/file_names.h"
#include "testsupport/recording_ui.h"
#include "common/textutil.h"
#include "doc_builder.h"
#include "common/user_registry.h"
#include "item_export_fixture.h"
#include "job_gate.h"
#include "varnoxml/document.h"
#include "varnoxml/ledger_tables.h"
#include "viewer/main_window.h"
#include "viewer/qt_text.h"
#include "viewer/record_browser.h"
#include "window_fixture.h"

using namespace varno;
using namespace varno::viewer;
using varno::test::Child;
using varno::test::MainWindowFixture;
using varno::test::ShowAtOnce;

namespace {

// Turns the program's code page 1250 text into a QString by way of UTF-8, so that it can be
// compared with the literals of this test.
QString U(const std::string& cp1250) { return QString::fromStdString(Cp1250ToUtf8(cp1250)); }

// The recorded messages in the order they came, both for comparing and for printing when a test
// expected none.
QStringList Texts(const RecordingUserInterface& ui) {
  QStringList out;
  for (const auto& t : ui.TextsUtf8()) out << QString::fromStdString(t);
  return out;
}

struct Null {};
using Val = std::variant<Null, int, double, const char*>;

// Appends one record and posts it. The C++ type of the value picks the setter, so 1 is stored as
// an integer and 37.5 as a float; text goes through W first. Fields that are not named are not
// touched here, which is how the items end up without a recorder.
void AddRow(MemTable* table, std::initializer_list<std::pair<const char*, Val>> cells) {
  table->Append();
  for (const auto& [name, value] : cells) {
    const int f = table->FieldByName(name);
    if (std::holds_alternative<int>(value))
      table->FieldSetInteger(f, std::get<int>(value));
    else if (std::holds_alternative<double>(value))
      table->FieldSetFloat(f, std::get<double>(value));
    else if (std::holds_alternative<const char*>(value))
      table->FieldSetString(f, W(std::get<const char*>(value)));
  }
  table->Post();
}

// A 2024 ledger of the 1.0.1.x family:
//
//  pos BIZID TETID  debit credit  amount      document
//   0    1    1     384   491     500000      NY-1  2024-01-02 Tue  (journal "Nyitó napló": opening)
//   1    2    2     384   911     150000.25   BK-1  2024-03-16 Sat
//   2    3    3     311   911     200000      BK-2  2024-03-18 Mon
//   3    3    4     311   911         37.5    BK-2  2024-03-18 Mon
//
// Opening 500 000 on both sides; turnover 350 037,75 on both sides; closing:
// 311 debit 200 037,50, 384 debit 650 000,25, 491 credit 500 000, 911 credit
// 350 037,75; totals 850 037,75 on both sides. One weekend item (position 1,
// 150 000,25). First digits: 5, 1, 2, 3, one each.
std::shared_ptr<LoadedDocument> HandDocument(const QString& folder) {
  auto doc = std::make_shared<LoadedDocument>();
  doc->Path = C(folder + "/hand.xml");
  doc->Header.Family = SchemaFamily::V1010;
  doc->Header.CegAdatokRec.Nev = W("Teszt Kft.");
  // The prior year test compares its document with this number; the first eight digits are what
  // has to match.
  doc->Header.CegAdatokRec.Adoszam = "12345678-2-41";
  doc->Ledger = NewLedgerDataModule(SchemaFamily::V1010);
  LedgerDataModule& d = *doc->Ledger;
  // The name starts with "Nyitó", the default opening prefix. That alone makes document NY-1 an
  // opening entry; with another prefix its 500 000 counts as turnover.
  AddRow(d.tblFkNaplo, {{"KOD", 1}, {"NEV", "Nyitó napló"}});
  AddRow(d.tblFkNaplo, {{"KOD", 2}, {"NEV", "Bank"}});
  AddRow(d.tblIdoszak, {{"KOD", 1}, {"NEV", "2024. január"}});
  AddRow(d.tblIdoszak, {{"KOD", 3}, {"NEV", "2024. március"}});
  // Items refer to accounts by the first number (KOD), while the grids show the second (TKOD).
  // Debit 1 and credit 3 therefore mean 311 against 911.
  const std::pair<int, const char*> accounts[] = {{1, "311"}, {2, "384"}, {3, "911"}, {4, "491"}};
  const char* const names[] = {"Vevők", "Bank", "Árbevétel", "Nyitómérleg számla"};
  for (int i = 0; i < 4; ++i)
    AddRow(d.tblSzamlaszam, {{"KOD", accounts[i].first}, {"TKOD", accounts[i].second}, {"NEV", names[i]}});
  AddRow(d.tblFkBiz, {{"BIZID", 1}, {"NAPLO", 1}, {"BIZSZAM", "NY-1"}, {"DATUM", EncodeDate(2024, 1, 2)}, {"IDOSZAK", 1}});
  AddRow(d.tblFkBiz, {{"BIZID", 2}, {"NAPLO", 2}, {"BIZSZAM", "BK-1"}, {"DATUM", EncodeDate(2024, 3, 16)}, {"IDOSZAK", 3}});
  AddRow(d.tblFkBiz, {{"BIZID", 3}, {"NAPLO", 2}, {"BIZSZAM", "BK-2"}, {"DATUM", EncodeDate(2024, 3, 18)}, {"IDOSZAK", 3}});
  // A date is a day number and the fraction is the time of day, so this is noon on 18 March 2024.
  // The items of BK-2 are recorded half a day after their date, the one of BK-1 two and a half
  // days after, and the opening item 76 and a half days after.
  const double recorded = EncodeDate(2024, 3, 18) + 0.5;
  auto item = [&](int bizid, int tetid, int debit, int credit, double amount, const char* text) {
    AddRow(d.tblFkTet, {{"BIZID", bizid}, {"TETID", tetid}, {"SZOVEG", text}, {"TARTOZIK", debit},
                        {"KOVETEL", credit}, {"OSSZEG", amount}, {"ROGZITVE", recorded}});
  };
  // Added out of order on purpose of the checks below: the lists are expected by document and item
  // number, not in the order of insertion.
  item(3, 4, 1, 3, 37.5, "Kerekítés");
  item(1, 1, 2, 4, 500000, "Nyitó");
  item(3, 3, 1, 3, 200000, "Számla");
  item(2, 2, 2, 3, 150000.25, "Hétvégi befizetés");
  return doc;
}

// Reads the text as displayed, so the expected values contain the grouping spaces and the decimal
// comma. An index outside the model gives an empty string.
QString Cell(QTableView* grid, int row, int column) { return grid->model()->index(row, column).data().toString(); }

// The row of the test list that shows a test's caption.
int TestRow(AnalysisWindow& w, const char* caption) {
  for (int r = 0; r < Child<QTableView>(w, "testsGrid")->model()->rowCount(); ++r)
    if (Cell(Child<QTableView>(w, "testsGrid"), r, 0) == QString::fromUtf8(caption)) return r;
  return -1;
}

// Stops the worker at a chosen step until Go() is called, so that a test can cancel or close while
// the step is certain to be running.
class Gate : public varno::test::JobGate {
 public:
  void AttachAt(JobRunner& jobs, const char* message) {
    // Converted once and captured by value, because the hook is called after this function has
    // returned. The comparison is made in code page 1250, the form in which the wait state carries
    // its message.
    const std::string wanted = W(message);
    jobs.onWorkerWaitState = [this, wanted](const WaitState& s) { Pass(s.message == wanted); };
  }
};

// Must equal the wait message of the analysis step word for word; otherwise the gate is never
// reached and the test times out.
const char* const kAnalysing = "A főkönyvi tételek elemzése";

}  // namespace

class AnalysisWindowTest : public QObject {
  Q_OBJECT
 private slots:
  // QTest calls this before each test function and before each data row, so a test starts with an
  // empty directory and default thresholds, whatever the one before it saved.
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    registry_ = std::make_unique<UserRegistryFile>(C(dir_->path() + "/registry.ini"));
  }

  // Opened on a document, the window runs the analyses and shows their figures.
  void showsTheAnalysesOfTheDocument() {
    RecordingUserInterface ui;
    auto doc = HandDocument(dir_->path());
    AnalysisWindow w(doc, ui, nullptr, registry_.get());
    ShowAtOnce(w);
    QTRY_VERIFY_WITH_TIMEOUT(w.Report() != nullptr && !w.Busy(), 60000);
    QVERIFY2(ui.messages.empty(), qPrintable(Texts(ui).join("|")));

    // Trial balance: the rows of class 3, its subtotal, class 4, class 9, the total.
    QTableView* g = Child<QTableView>(w, "trialBalanceGrid");
    const int last = g->model()->rowCount() - 1;
    QCOMPARE(Cell(g, 0, 0), QStringLiteral("311"));
    QCOMPARE(Cell(g, 1, 0), QStringLiteral("384"));
    QCOMPARE(Cell(g, 1, 8), QStringLiteral("650 000,25"));
    QCOMPARE(Cell(g, 2, 1), QStringLiteral("3. számlaosztály összesen"));
    QCOMPARE(Cell(g, 2, 8), QStringLiteral("850 037,75"));
    QCOMPARE(Cell(g, last, 1), QStringLiteral("Mindösszesen"));
    const QStringList totals{"500 000,00", "500 000,00", "350 037,75", "350 037,75",
                             "850 037,75", "850 037,75", "850 037,75", "850 037,75"};
    for (int c = 0; c < totals.size(); ++c) QCOMPARE(Cell(g, last, c + 2), totals[c]);
    QVERIFY(Child<QLabel>(w, "integrityLabel")->text().startsWith(QStringLiteral("A tartozik és a követel egyezik.")));

    // A test: its count and total.
    const int weekend = TestRow(w, "Hétvégén vagy ünnepnapon kelt tételek");
    QVERIFY(weekend >= 0);
    QCOMPARE(Cell(Child<QTableView>(w, "testsGrid"), weekend, 1), QStringLiteral("1"));
    QCOMPARE(Cell(Child<QTableView>(w, "testsGrid"), weekend, 2), QStringLiteral("150 000,25"));

    // Benford: nine bars of the actual proportions under the expected curve.
    auto* view = Child<QChartView>(w, "firstDigitChart");
    QVERIFY(view);
    QBarSeries* bars = nullptr;
    int lines = 0;
    for (QAbstractSeries* s : view->chart()->series()) {
      if (auto* b = qobject_cast<QBarSeries*>(s)) bars = b;
      if (s->type() == QAbstractSeries::SeriesTypeLine) ++lines;
    }
    QVERIFY(bars && bars->count() == 1);
    QCOMPARE(lines, 1);
    QBarSet* actual = bars->barSets().first();
    QCOMPARE(actual->count(), 9);
    const double shares[] = {0.25, 0.25, 0.25, 0, 0.25, 0, 0, 0, 0};
    for (int k = 0; k < 9; ++k) QCOMPARE(actual->at(k), shares[k]);
    QVERIFY(Child<QLabel>(w, "firstDigitLabel")->text().startsWith(QStringLiteral("Megszámolt tételek: 4")));

    // Monthly turnover: January has only the opening item, so March alone.
    auto* monthly = Child<QChartView>(w, "monthlyChart");
    auto* mbars = qobject_cast<QBarSeries*>(monthly->chart()->series().first());
    QCOMPARE(mbars->count(), 2);
    QCOMPARE(mbars->barSets()[0]->count(), 1);
    QCOMPARE(mbars->barSets()[0]->at(0), 350037.75);
    w.close();
  }

  // A test's items, a Benford digit's items and an account's ledger open from their rows.
  void rowsOpenTheirItems() {
    RecordingUserInterface ui;
    auto doc = HandDocument(dir_->path());
    AnalysisWindow w(doc, ui, nullptr, registry_.get());
    ShowAtOnce(w);
    QTRY_VERIFY_WITH_TIMEOUT(w.Report() != nullptr && !w.Busy(), 60000);

    QStringList seen;
    w.onBrowserShown = [&](TXML_frmMemTableRecords& b) {
      const MemTable& t = *b.Table();
      QStringList texts;
      const int f = t.FieldByName("SZOVEG");
      for (int p = 0; p < t.RecordCount(); ++p) texts << U(std::string(t.GetString(t.RowAt(p), f)));
      seen << b.windowTitle() + " | " + texts.join(",") + " | " + b.findChild<QLabel*>("positionPanel")->text();
      b.close();
    };
    const int weekend = TestRow(w, "Hétvégén vagy ünnepnapon kelt tételek");
    Child<QTableView>(w, "testsGrid")->setCurrentIndex(Child<QTableView>(w, "testsGrid")->model()->index(weekend, 0));
    Child<QPushButton>(w, "testItemsButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(seen.size() == 1 && !w.Busy(), 60000);
    QCOMPARE(seen[0], QStringLiteral("Hétvégén vagy ünnepnapon kelt tételek – 1 tétel | Hétvégi befizetés | 1 / 1"));
    w.OpenBenfordItems(2);
    QTRY_VERIFY_WITH_TIMEOUT(seen.size() == 2 && !w.Busy(), 60000);
    QCOMPARE(seen[1], QStringLiteral("Az első számjegy: 2 – 1 tétel | Számla | 1 / 1"));
    // Several items: in item order, the browser on the first.
    w.OpenTestItems(analysis::JournalTestId::RoundAmounts);
    QTRY_VERIFY_WITH_TIMEOUT(seen.size() == 3 && !w.Busy(), 60000);
    QCOMPARE(seen[2], QStringLiteral("Kerek összegű tételek – 2 tétel | Nyitó,Számla | 1 / 2"));
    // Per recorder: the recorders first (here only the items without one), then a recorder's items.
    QStringList recorders;
    w.onRecordersShown = [&](QDialog& d) {
      auto* grid = d.findChild<QTableView*>(QStringLiteral("resultGrid"));
      for (int r = 0; r < grid->model()->rowCount(); ++r) recorders << Cell(grid, r, 1) + " " + Cell(grid, r, 2);
      grid->setCurrentIndex(grid->model()->index(0, 0));
      QTest::keyClick(grid, Qt::Key_Return);
    };
    w.OpenTestItems(analysis::JournalTestId::ByRecorder);
    QTRY_VERIFY_WITH_TIMEOUT(seen.size() == 4 && !w.Busy(), 60000);
    QCOMPARE(recorders, QStringList{"(nincs rögzítő) 4"});
    QCOMPARE(seen[3], QStringLiteral("Rögzítő nélküli tételek – 4 tétel | Nyitó,Hétvégi befizetés,Számla,Kerekítés | 1 / 4"));

    QStringList ledger;
    w.onLedgerShown = [&](QDialog& d) {
      auto* grid = d.findChild<QTableView*>(QStringLiteral("resultGrid"));
      for (int r = 0; r < grid->model()->rowCount(); ++r)
        ledger << Cell(grid, r, 1) + " " + Cell(grid, r, 5) + " " + Cell(grid, r, 7) + " " + Cell(grid, r, 8);
      d.close();
    };
    Child<QTableView>(w, "trialBalanceGrid")
        ->setCurrentIndex(Child<QTableView>(w, "trialBalanceGrid")->model()->index(1, 0));  // 384
    QTest::keyClick(Child<QTableView>(w, "trialBalanceGrid"), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!ledger.isEmpty() && !w.Busy(), 60000);
    QCOMPARE(ledger, (QStringList{"NY-1 500 000,00 500 000,00 nyitó tétel", "BK-1 150 000,25 650 000,25 ",
                                  " 650 000,25 650 000,25 "}));
    QVERIFY2(ui.messages.empty(), qPrintable(Texts(ui).join("|")));
    w.close();
  }

  // The account ledger window closes by its "Bezár" button and by Esc, and its
  // totals are never cut: the columns are as wide as the totals row.
  void accountLedgerWindowClosesAndShowsItsTotals() {
    RecordingUserInterface ui;
    auto doc = HandDocument(dir_->path());
    // More lines than the grid measures (a thousand), so that the totals row,
    // wider than any line, is out of its sight.
    for (int i = 0; i < 1100; ++i)
      AddRow(doc->Ledger->tblFkTet, {{"BIZID", 3}, {"TETID", 100 + i}, {"SZOVEG", "Sok"}, {"TARTOZIK", 2},
                                     {"KOVETEL", 3}, {"OSSZEG", 900000000.0}, {"ROGZITVE", EncodeDate(2024, 3, 18)}});
    AnalysisWindow w(doc, ui, nullptr, registry_.get());
    ShowAtOnce(w);
    QTRY_VERIFY_WITH_TIMEOUT(w.Report() != nullptr && !w.Busy(), 60000);
    for (const bool esc : {false, true}) {
      bool shown = false, closed = false;
      QString button;
      QStringList cut;
      w.onLedgerShown = [&](QDialog& d) {
        shown = true;
        auto* grid = d.findChild<QTableView*>(QStringLiteral("resultGrid"));
        const int totals = grid->model()->rowCount() - 1;
        for (int c = 5; c <= 7; ++c) {
          const QString text = Cell(grid, totals, c);
          if (grid->columnWidth(c) <= grid->fontMetrics().horizontalAdvance(text)) cut << text;
        }
        auto* close = d.findChild<QPushButton*>(QStringLiteral("closeButton"));
        if (close && close->isVisible()) button = close->text();
        if (esc)
          QTest::keyClick(grid, Qt::Key_Escape);
        else if (close)
          close->click();
        closed = !d.isVisible();
        if (!closed) d.close();
      };
      w.OpenAccountLedger(1);  // 384
      QTRY_VERIFY_WITH_TIMEOUT(shown && !w.Busy(), 60000);
      QCOMPARE(button, QStringLiteral("&Bezár"));
      QVERIFY2(closed, esc ? "Esc" : "Bezár");
      QVERIFY2(cut.isEmpty(), qPrintable(cut.join(" | ")));
    }
    w.close();
  }

  // An opened account ledger stays in the report after "Újraszámolás": it is
  // made again with the new settings.
  void recomputeKeepsTheAccountLedgerOfTheReport() {
    RecordingUserInterface ui;
    auto doc = HandDocument(dir_->path());
    AnalysisWindow w(doc, ui, nullptr, registry_.get());
    ShowAtOnce(w);
    QTRY_VERIFY_WITH_TIMEOUT(w.Report() != nullptr && !w.Busy(), 60000);
    w.onLedgerShown = [](QDialog& d) { d.close(); };
    w.OpenAccountLedger(1);
    QTRY_VERIFY_WITH_TIMEOUT(!w.Busy(), 60000);
    Child<QPushButton>(w, "recomputeButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!w.Busy(), 60000);
    const QString path = dir_->path() + "/jelentes.xlsx";
    ui.fileAnswers = {C(path)};
    Child<QPushButton>(w, "saveButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!w.Busy(), 60000);
    QProcess p;
    p.start("/usr/bin/python3",
            {"-c",
             "import openpyxl,sys; wb=openpyxl.load_workbook(sys.argv[1]); print('|'.join(wb.sheetnames)); "
             "print(wb['Számlakarton']['A1'].value)",
             path});
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(out.contains("Számlakarton") && out.contains("384"), qPrintable(out + p.readAllStandardError()));
    w.close();
  }

  // "Forgalom időszakonként" takes effect at once: the trial balance gets the
  // periods' columns without "Újraszámolás", and loses them again.
  void perPeriodTurnoverFollowsTheBox() {
    RecordingUserInterface ui;
    auto doc = HandDocument(dir_->path());
    AnalysisWindow w(doc, ui, nullptr, registry_.get());
    ShowAtOnce(w);
    QTRY_VERIFY_WITH_TIMEOUT(w.Report() != nullptr && !w.Busy(), 60000);
    QTableView* g = Child<QTableView>(w, "trialBalanceGrid");
    const int plain = g->model()->columnCount();
    auto* box = Child<QCheckBox>(w, "perPeriodCheck");
    for (const bool on : {true, false}) {
      QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
      QCOMPARE(box->isChecked(), on);
      QTRY_VERIFY_WITH_TIMEOUT(!w.Busy() && w.Settings().trialBalance.perPeriod == on, 60000);
      // Two periods with items (January, March), a debit and a credit column each.
      QCOMPARE(g->model()->columnCount(), on ? plain + 4 : plain);
    }
    QVERIFY2(ui.messages.empty(), qPrintable(Texts(ui).join("|")));
    w.close();
  }

  // Changed thresholds and opening journals take effect on "Újraszámolás" and
  // the thresholds are there again in the next window.
  void thresholdsAreRemembered() {
    RecordingUserInterface ui;
    auto doc = HandDocument(dir_->path());
    {
      AnalysisWindow w(doc, ui, nullptr, registry_.get());
      ShowAtOnce(w);
      QTRY_VERIFY_WITH_TIMEOUT(w.Report() != nullptr && !w.Busy(), 60000);
      QCOMPARE(Child<QSpinBox>(w, "lateDaysSpin")->value(), 30);
      QCOMPARE(Child<QSpinBox>(w, "roundMinimumSpin")->value(), 100000);
      const int round = TestRow(w, "Kerek összegű tételek");
      QCOMPARE(Cell(Child<QTableView>(w, "testsGrid"), round, 1), QStringLiteral("2"));
      Child<QSpinBox>(w, "roundMinimumSpin")->setValue(300000);
      Child<QSpinBox>(w, "lateDaysSpin")->setValue(12);
      Child<QLineEdit>(w, "openingJournalsEdit")->setText(QStringLiteral("Semmi"));
      Child<QPushButton>(w, "recomputeButton")->click();
      QTRY_VERIFY_WITH_TIMEOUT(!w.Busy(), 60000);
      QCOMPARE(Cell(Child<QTableView>(w, "testsGrid"), round, 1), QStringLiteral("1"));
      // Without opening journals the 500 000 is turnover.
      QCOMPARE(Cell(Child<QTableView>(w, "trialBalanceGrid"),
                    Child<QTableView>(w, "trialBalanceGrid")->model()->rowCount() - 1, 2),
               QStringLiteral("0,00"));
      // Turnover per period: a column pair after the turnover.
      Child<QCheckBox>(w, "perPeriodCheck")->setChecked(true);
      Child<QPushButton>(w, "recomputeButton")->click();
      QTRY_VERIFY_WITH_TIMEOUT(!w.Busy(), 60000);
      QAbstractItemModel* m = Child<QTableView>(w, "trialBalanceGrid")->model();
      QCOMPARE(m->headerData(8, Qt::Horizontal).toString(), QStringLiteral("2024. március tartozik"));
      QCOMPARE(m->index(m->rowCount() - 1, 8).data().toString(), QStringLiteral("350 037,75"));
      w.close();
    }
    AnalysisWindow again(doc, ui, nullptr, registry_.get());
    QCOMPARE(Child<QSpinBox>(again, "roundMinimumSpin")->value(), 300000);
    QCOMPARE(Child<QSpinBox>(again, "lateDaysSpin")->value(), 12);
    QCOMPARE(Child<QLineEdit>(again, "openingJournalsEdit")->text(),
             QStringLiteral("Nyitó"));  // not a threshold: back to the default
    QVERIFY2(ui.messages.empty(), qPrintable(Texts(ui).join("|")));
  }

  // Settings the command line refuses do not run here either: working hours
  // that end before they start are shown where they are set, and such hours
  // kept in the settings file are not taken.
  void refusesTheSettingsTheCommandLineRefuses() {
    RecordingUserInterface ui;
    auto doc = HandDocument(dir_->path());
    QVERIFY(registry_->WriteInteger("Software\\Varno\\varnoview\\Elemzesek", "MunkaidoKezdete", 20 * 3600));
    QVERIFY(registry_->WriteInteger("Software\\Varno\\varnoview\\Elemzesek", "MunkaidoVege", 6 * 3600));
    AnalysisWindow w(doc, ui, nullptr, registry_.get());
    ShowAtOnce(w);
    QTRY_VERIFY_WITH_TIMEOUT(w.Report() != nullptr && !w.Busy(), 60000);
    QCOMPARE(Child<QTimeEdit>(w, "workdayStartEdit")->time(), QTime(6, 0));
    QCOMPARE(Child<QTimeEdit>(w, "workdayEndEdit")->time(), QTime(20, 0));
    const analysis::AnalysisReport* before = w.Report();
    Child<QTabWidget>(w, "tabs")->setCurrentIndex(0);
    Child<QTimeEdit>(w, "workdayStartEdit")->setTime(QTime(21, 0));
    Child<QPushButton>(w, "recomputeButton")->click();
    QCOMPARE(Texts(ui), QStringList{"A munkaidő vége nem lehet korábbi a kezdeténél (00:00 és 24:00 között)."});
    QVERIFY(!w.Busy());
    QCOMPARE(w.Report(), before);
    QCOMPARE(w.Settings().tests.workdayStart, 6 * 3600);
    QVERIFY(Child<QTabWidget>(w, "tabs")->currentWidget()->isAncestorOf(Child<QTimeEdit>(w, "workdayEndEdit")));
    w.close();
  }

  // "Mégse" during a step leaves the window as it was; closing during a step
  // stops it and closes the window once it has ended.
  void cancelAndCloseDuringAStep_data() {
    QTest::addColumn<bool>("close");
    QTest::newRow("Mégse") << false;
    QTest::newRow("close") << true;
  }
  void cancelAndCloseDuringAStep() {
    QFETCH(bool, close);
    RecordingUserInterface ui;
    auto doc = HandDocument(dir_->path());
    AnalysisWindow w(doc, ui, nullptr, registry_.get());
    ShowAtOnce(w);
    QTRY_VERIFY_WITH_TIMEOUT(w.Report() != nullptr && !w.Busy(), 60000);
    const analysis::AnalysisReport* before = w.Report();
    const QString total = Cell(Child<QTableView>(w, "trialBalanceGrid"),
                               Child<QTableView>(w, "trialBalanceGrid")->model()->rowCount() - 1, 2);
    const QByteArray settingsBefore = [&] {
      QFile f(dir_->path() + "/registry.ini");
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    Gate gate;
    gate.AttachAt(w.Jobs(), kAnalysing);
    Child<QLineEdit>(w, "openingJournalsEdit")->setText(QStringLiteral("Semmi"));
    Child<QSpinBox>(w, "lateDaysSpin")->setValue(5);
    Child<QPushButton>(w, "recomputeButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(gate.Reached(), 60000);
    QVERIFY(w.Busy());
    QVERIFY(!Child<QTabWidget>(w, "tabs")->isEnabled() && !Child<QPushButton>(w, "recomputeButton")->isEnabled() &&
            !Child<QPushButton>(w, "saveButton")->isEnabled());
    if (close) {
      w.close();
      QVERIFY(w.isVisible());  // not before the step has unwound
    } else {
      QTRY_VERIFY_WITH_TIMEOUT(w.Jobs().WaitWindow() != nullptr, 60000);
      Child<QPushButton>(*w.Jobs().WaitWindow(), "cancelButton")->click();
    }
    gate.Go();
    QTRY_VERIFY_WITH_TIMEOUT(!w.Busy(), 60000);
    QVERIFY(!w.Jobs().WaitWindow());
    QVERIFY2(ui.messages.empty(), qPrintable(Texts(ui).join("|")));
    QCOMPARE(w.Report(), before);
    QCOMPARE(w.Settings().opening.namePrefix, W("Nyitó"));
    QCOMPARE(Cell(Child<QTableView>(w, "trialBalanceGrid"),
                  Child<QTableView>(w, "trialBalanceGrid")->model()->rowCount() - 1, 2),
             total);
    QFile f(dir_->path() + "/registry.ini");
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), settingsBefore);
    if (close) {
      QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 60000);
    } else {
      QVERIFY(w.isVisible() && Child<QTabWidget>(w, "tabs")->isEnabled() &&
              Child<QPushButton>(w, "saveButton")->isEnabled());
      w.close();
    }
  }

  // "Munkafüzet mentése…" writes the report workbook where the dialog says (the
  // extension added) and asks before replacing a file.
  void savesTheReportWorkbook() {
    RecordingUserInterface ui;
    auto doc = HandDocument(dir_->path());
    AnalysisWindow w(doc, ui, nullptr, registry_.get());
    ShowAtOnce(w);
    QTRY_VERIFY_WITH_TIMEOUT(w.Report() != nullptr && !w.Busy(), 60000);
    const QString path = dir_->path() + "/jelentes.xlsx";
    ui.fileAnswers = {C(dir_->path() + "/jelentes")};
    Child<QPushButton>(w, "saveButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!w.Busy(), 60000);
    // Where it is, and the offer to open it; No (the default) opens nothing.
    QCOMPARE(Texts(ui), QStringList{"Az elemzések munkafüzete elkészült:\r\n" + path +
                                    "\r\n\r\nMegnyitja a munkafüzetet?"});
    QCOMPARE(ui.messages[0].kind, MessageKind::Confirm);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.read(2), QByteArray("PK"));
    f.close();
    // Asked before replacing; No keeps the file.
    ui.Clear();
    ui.fileAnswers = {C(path)};
    ui.confirmAnswers = {false};
    const QDateTime written = QFileInfo(path).lastModified();
    Child<QPushButton>(w, "saveButton")->click();
    QCOMPARE(Texts(ui), QStringList{"A megadott elérési úton már létezik egy ilyen nevű fájl. Biztosan felül írja?"});
    QVERIFY(!w.Busy());
    QCOMPARE(QFileInfo(path).lastModified(), written);
    QCOMPARE(QDir(dir_->path()).entryList({"*.xlsx"}, QDir::Files | QDir::Hidden), QStringList{"jelentes.xlsx"});
    w.close();
  }

  // The proposed name, accepted as it stands, gives a file whose name is the
  // document's and our suffix in UTF-8 (no character lost on the way).
  void proposedReportNameIsUtf8OnDisk() {
    RecordingUserInterface ui;
    auto doc = HandDocument(dir_->path());
    const QString folder = dir_->path() + QStringLiteral("/jelentések");
    QVERIFY(QDir().mkpath(folder));
    doc->Path = ToPath(folder + QStringLiteral("/főkönyv ő.xml"));
    AnalysisWindow w(doc, ui, nullptr, registry_.get());
    ShowAtOnce(w);
    QTRY_VERIFY_WITH_TIMEOUT(w.Report() != nullptr && !w.Busy(), 60000);
    ui.acceptProposedNames = true;
    Child<QPushButton>(w, "saveButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!w.Busy(), 60000);
    const std::vector<std::string> names = varno::test::NamesIn(ToPath(folder));
    QCOMPARE(names.size(), size_t(1));
    QVERIFY2(varno::test::IsUtf8(names[0]), names[0].c_str());
    QCOMPARE(QString::fromStdString(names[0]), QStringLiteral("főkönyv ő_elemzések.xlsx"));
    w.close();
  }

  // Last year's document of the same company: both trial balances side by side;
  // of another company: refused, nothing shown. The report workbook then has the
  // comparison and the last opened account ledger.
  void priorYearComparison_data() {
    QTest::addColumn<QString>("taxNumber");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("same company, other VAT code") << "12345678-1-02" << true;
    QTest::newRow("other company") << "87654321-2-41" << false;
  }
  void priorYearComparison() {
    QFETCH(QString, taxNumber);
    QFETCH(bool, accepted);
    // Last year: items 384 to the revenue account of 1000.50, 2000.50 and 3000.50, no opening journal.
    varno::test::DocOptions options;
    options.documents = 3;
    options.itemsPerDocument = 1;
    const QString xml = varno::test::DocBuilder(options).Write(dir_->path(), "elozo.xml");
    {
      QFile f(xml);
      QVERIFY(f.open(QIODevice::ReadOnly));
      QByteArray bytes = f.readAll();
      f.close();
      bytes.replace("12345678-2-41", taxNumber.toLatin1());
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(bytes);
    }
    RecordingUserInterface ui;
    auto doc = HandDocument(dir_->path());
    AnalysisWindow w(doc, ui, nullptr, registry_.get());
    ShowAtOnce(w);
    QTRY_VERIFY_WITH_TIMEOUT(w.Report() != nullptr && !w.Busy(), 60000);
    Child<QLineEdit>(w, "priorPathEdit")->setText(xml);
    Child<QPushButton>(w, "priorLoadButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!w.Busy(), 60000);
    if (!accepted) {
      QCOMPARE(ui.messages.size(), size_t(1));
      QVERIFY(U(ui.messages[0].text).startsWith(QStringLiteral("Az előző évi dokumentum más cég adatait tartalmazza")));
      QVERIFY(!w.Prior());
      QCOMPARE(Child<QTableView>(w, "priorGrid")->model()->rowCount(), 0);
      return;
    }
    QVERIFY2(ui.messages.empty(), qPrintable(Texts(ui).join("|")));
    QTableView* g = Child<QTableView>(w, "priorGrid");
    QStringList rows;
    for (int r = 0; r < g->model()->rowCount(); ++r)
      rows << Cell(g, r, 0) + " " + Cell(g, r, 2) + " " + Cell(g, r, 3) + " " + Cell(g, r, 4);
    // Last year's revenue account has no TKOD: it goes by its code "3", apart from this year's 911.
    QCOMPARE(rows, (QStringList{"3 0,00 -6 001,50 6 001,50", "311 200 037,50 0,00 200 037,50",
                                "384 650 000,25 6 001,50 643 998,75", "491 -500 000,00 0,00 -500 000,00",
                                "911 -350 037,75 0,00 -350 037,75", " 0,00 0,00 0,00"}));

    w.onLedgerShown = [](QDialog& d) { d.close(); };
    w.OpenAccountLedger(1);
    QTRY_VERIFY_WITH_TIMEOUT(!w.Busy(), 60000);
    const QString path = dir_->path() + "/jelentes.xlsx";
    ui.fileAnswers = {C(path)};
    Child<QPushButton>(w, "saveButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!w.Busy(), 60000);
    QProcess p;
    p.start("/usr/bin/python3", {"-c", "import openpyxl,sys; print('|'.join(openpyxl.load_workbook(sys.argv[1]).sheetnames))", path});
    QVERIFY(p.waitForFinished(120000));
    const QStringList sheets = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split('|');
    QVERIFY2(sheets.contains(QStringLiteral("Számlakarton")) && sheets.contains(QStringLiteral("Előző év")),
             qPrintable(sheets.join("|")));
  }

  // The main window's button opens the window on the loaded document, modal to
  // the main window; the document stays alive for it.
  void mainWindowButtonOpensTheWindow() {
    const QString xml = varno::test::DocBuilder(varno::test::DocOptions{}).Write(dir_->path(), "a.xml");
    FakeItemExport exporter;
    MainWindowFixture fx(exporter);
    auto& m = fx.w;
    Child<QLineEdit>(m, "eFilePath1")->setText(xml);
    for (int k = 0; k < 3 && m.CurrentStage() < 3; ++k) {
      Child<QPushButton>(m, "btnOk")->click();
      QTRY_VERIFY_WITH_TIMEOUT(!m.Busy(), 60000);
    }
    QCOMPARE(m.CurrentStage(), 3);
    QCOMPARE(m.CurrentPage(), int(TXML_frmLoading::kExportPage));
    QVERIFY(Child<QPushButton>(m, "analysesButton")->isVisible() &&
            Child<QPushButton>(m, "analysesButton")->isEnabled());
    Child<QPushButton>(m, "analysesButton")->click();
    auto* w = qobject_cast<AnalysisWindow*>(m.ShownAnalysisWindow());
    QVERIFY(w);
    QCOMPARE(w->windowModality(), Qt::WindowModal);
    QTRY_VERIFY_WITH_TIMEOUT(w->Report() != nullptr && !w->Busy(), 60000);
    QCOMPARE(w->Report()->items, 6);
    QCOMPARE(&w->Document(), m.Document());
    w->close();
    QTRY_VERIFY_WITH_TIMEOUT(m.ShownAnalysisWindow() == nullptr, 60000);  // deleted on close
    m.UpdateButtons(true);  // cleared: closing asks nothing
  }

 private:
  // Members are destroyed in reverse order, so the registry goes before the directory that holds
  // its file.
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<UserRegistryFile> registry_;
};

QTEST_MAIN(AnalysisWindowTest)
#include "analysis_window_test.moc"
