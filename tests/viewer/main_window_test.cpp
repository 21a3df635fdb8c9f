// The main window driven through the whole path for one document of each schema
// family: verify, load, join, browse, search, export, overwrite question, clear,
// close question; plus the failures of each page.
#include "viewer/main_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <chrono>
#include <mutex>
#include <map>
#include <set>

#include "common/codepage.h"
#include "common/dialogs.h"
#include "common/errors.h"
#include "common/memtable.h"
#include "common/version.h"
#include "doc_builder.h"
#include "export/excel_automation.h"
#include "export/mem_to_xls.h"
#include "item_export_fixture.h"
#include "job_gate.h"
#include "qt/job_runner.h"
#include "qt/wait_window.h"
#include "testsupport/recording_ui.h"
#include "varnoxml/header_reader.h"
#include "varnoxml/ledger_tables.h"
#include "viewer/about_box.h"
#include "viewer/export_module.h"
#include "viewer/record_browser.h"
#include "window_fixture.h"

using namespace varno;
using namespace varno::viewer;
using varno::test::Child;
using varno::test::DocBuilder;
using varno::test::DocOptions;
using varno::test::MainWindowFixture;

namespace {

// For text the program keeps in Windows-1250, such as messages, version strings and record fields.
// File paths go through P instead, which reads the bytes as UTF-8; sending a path with letters
// outside ASCII through this function would turn each of its bytes into a separate wrong letter.
QString U(const std::string& cp1250) { return QString::fromStdString(Cp1250ToUtf8(cp1250)); }
// A path as the program holds it: the file system's bytes.
QString P(const std::string& path) { return QString::fromStdString(path); }

// Gives the recorded messages in the order they came, with yes/no questions among them and not
// only notices. The list goes on growing, so a test that wants one step's messages calls
// ui.Clear() before that step. The texts arrive as UTF-8 already and must not pass through U
// again.
QStringList Texts(const RecordingUserInterface& ui) {
  QStringList out;
  for (const auto& t : ui.TextsUtf8()) out << QString::fromStdString(t);
  return out;
}

// The expected look of the two step buttons on one page. The ampersand belongs to the expected
// text, because it marks the accelerator letter: "Ellenőrzé&s" answers to Alt+S. Whether the
// forward button is enabled is not part of the check.
struct Buttons {
  QString vissza;
  bool visszaEnabled;
  QString ok;
};

void CheckButtons(TXML_frmLoading& w, int page, const Buttons& b) {
  QCOMPARE(w.CurrentPage(), page);
  QCOMPARE(Child<QPushButton>(w, "btnVissza")->text(), b.vissza);
  QCOMPARE(Child<QPushButton>(w, "btnVissza")->isEnabled(), b.visszaEnabled);
  QCOMPARE(Child<QPushButton>(w, "btnOk")->text(), b.ok);
  QCOMPARE(Child<QPushButton>(w, "btnVissza")->icon().isNull(), page == 0);
}

// Whether the data page shows the count row of `table`.
bool RowShown(TXML_frmLoading& w, LedgerTableId table) {
  return !Child<QPushButton>(w, InfoOf(table).DetailsButton)->isHidden();
}

// Presses the forward button and waits until the work it started has ended.
void Press(TXML_frmLoading& w) {
  Child<QPushButton>(w, "btnOk")->click();
  QTRY_VERIFY_WITH_TIMEOUT(!w.Busy(), 60000);
}

// Holds the window's worker at the first wait state that `at` picks, until Go().
class Gate : public varno::test::JobGate {
 public:
  // The hook runs on the worker, so `at` should look only at the state it is given and not at
  // widgets. It keeps a pointer to this gate, which therefore has to live as long as a job can
  // report; tests that close the window during a step declare the gate before the window fixture.
  // Attaching again replaces the earlier condition.
  void Attach(JobRunner& jobs, std::function<bool(const WaitState&)> at) {
    jobs.onWorkerWaitState = [this, at](const WaitState& state) { Pass(at(state)); };
  }
};

// The wait texts the window's steps show, in order (written on the worker, read
// once the steps have ended).
struct WaitLog {
  // Guards `messages` while the worker appends to it.
  std::mutex mutex;
  QStringList messages;
  void Attach(JobRunner& jobs) {
    // Every report is appended, also when its text is the same as the one before, so the number of
    // entries says nothing about the number of steps. wholePath therefore asks only whether the
    // list is empty and what its first entry is.
    jobs.onWorkerWaitState = [this](const WaitState& state) {
      std::lock_guard<std::mutex> lock(mutex);
      messages << U(state.message);
    };
  }
};

// Puts `xml` in the path and presses Ok twice: page 0 checks the file, page 1
// reads it and goes on to the join.
void VerifyAndLoad(TXML_frmLoading& w, const QString& xml) {
  Child<QLineEdit>(w, "eFilePath1")->setText(xml);
  Press(w);
  Press(w);
}

// The spreadsheet program, as far as the export asks for it: records what it opens.
struct RecordingSpreadsheet : varno::SpreadsheetApplication {
  // Points into the automation object that made this one, so the list can still be read after the
  // export has let go of the spreadsheet object.
  QStringList* opened;
  explicit RecordingSpreadsheet(QStringList* o) : opened(o) {}
  int WorkbooksCount() override { return 0; }
  std::string Version() override { return "16.0"; }
  // Read with P, as the path is in the file system's bytes. The tests compare it with paths in
  // Cyrillic and CJK folders, which a Windows-1250 conversion could not give back.
  void WorkbooksOpen(const std::string& fileName, int, bool) override { *opened << P(fileName); }
  void WorkbookActivate(const std::string&) override {}
  void ActiveWorkbookClose() override {}
  void SetVisible(bool) override {}
  void SetDisplayAlerts(bool) override {}
  void Quit() override {}
};
struct RecordingLauncher : varno::SpreadsheetLauncher {
  QStringList opened;
  std::shared_ptr<varno::SpreadsheetApplication> GetActiveObject(const std::string&) override {
    throw varno::SpreadsheetError("none running");
  }
  std::shared_ptr<varno::SpreadsheetApplication> CreateObject(const std::string&) override {
    return std::make_shared<RecordingSpreadsheet>(&opened);
  }
};

// The workbook as an independent reader sees it: sheet names and, per sheet, the
// number of rows that hold a value.
struct WorkbookFacts {
  // Sheet names stand in the order the dump lists them. The keys of `rows` are the dump's own
  // sheet numbers, and the tests read key 1 as the item sheet, which is the second name in the
  // list.
  QStringList sheets;
  QMap<int, int> rows;
  QStringList cells;  // "sheet row col value"
};
// Runs the dump script and reads its tab-separated lines. A "sheet" line has the name in field 2;
// a "cell" line has sheet, row, column, type and value in fields 1 to 5. If the script cannot run
// or prints nothing, the result is empty, so the failure shows up in the caller's comparison and
// not here.
WorkbookFacts ReadWorkbook(const QString& path) {
  QProcess p;
  p.start("/usr/bin/python3", {QStringLiteral(VARNO_SOURCE_DIR "/tests/export/workbook_dump.py"), path});
  p.waitForFinished(120000);
  WorkbookFacts facts;
  // A set per sheet, so that a row counts once however many cells it has. Cells in rows 0, 0 and 1
  // of a sheet give the set {0, 1} and thus a count of 2.
  std::map<int, std::set<int>> rows;
  for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
    const QStringList f = line.split('\t');
    if (f[0] == "sheet") facts.sheets << f[2];
    // Cells of type "b" do not count as holding a value: a row with nothing else is left out of
    // the row count, and the cell does not appear in `cells`.
    if (f[0] == "cell" && f[4] != "b") {
      rows[f[1].toInt()].insert(f[2].toInt());
      facts.cells << f[1] + " " + f[2] + " " + f[3] + " " + f[5];
    }
  }
  for (const auto& [sheet, r] : rows) facts.rows[sheet] = int(r.size());
  return facts;
}

// What a Python script prints about the file at `path` (its argument).
QString PythonOutput(const char* script, const QString& path) {
  QProcess p;
  p.start("/usr/bin/python3", {"-c", QString::fromUtf8(script), path});
  p.waitForFinished(120000);
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT
 private slots:
  // Each test and each data row gets an empty folder and empty settings. Without the second, the
  // recent documents, folders and export format remembered by one test would change the starting
  // state of the next.
  void init() {
    // The assignment also destroys the previous QTemporaryDir, which removes the folder of the
    // test before.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    test::FreshViewerSettings();
  }
  // A test that moved into its folder leaves it, so the next starts where all did.
  void cleanup() { QVERIFY(QDir::setCurrent(startFolder_)); }

  void startState() {
    FakeItemExport exporter;
    MainWindowFixture fx(exporter);
    auto& ui = fx.ui;
    auto& w = fx.w;
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("Varno XML megjelenítő és exportáló  v.") + U(ProgramVersion()));
    QCOMPARE(w.width(), 632);
    QCOMPARE(w.CurrentStage(), 0);
    CheckButtons(w, 0, {"&Kiürítés", false, "Ellenőrzé&s"});
    QCOMPARE(Child<QPushButton>(w, "btnNevjegy")->text(), QStringLiteral("&Névjegy"));
    QCOMPARE(Child<QPushButton>(w, "btnCancel")->text(), QStringLiteral("&Bezár"));
    QCOMPARE(QApplication::focusWidget(), Child<QLineEdit>(w, "eFilePath1"));
    QCOMPARE(Child<QLineEdit>(w, "eFilePath1")->toolTip(), QStringLiteral("Tallózás  (F12)"));
    QCOMPARE(Child<QPushButton>(w, "btnPathBrowse1")->toolTip(), QStringLiteral("Tallózás"));
    QVERIFY(!w.Header() && !w.Document());
    QVERIFY(Child<QCheckBox>(w, "chkOpenXLS")->isChecked());
    QVERIFY(Child<QRadioButton>(w, "RExcel2010")->isChecked());
    QVERIFY(Child<QCheckBox>(w, "chkFokonyv")->isChecked());
    QVERIFY(!Child<QCheckBox>(w, "stockCheck")->isEnabled() && !Child<QCheckBox>(w, "stockCheck")->isChecked());
    QVERIFY(!Child<QCheckBox>(w, "assetCheck")->isEnabled() && !Child<QCheckBox>(w, "assetCheck")->isChecked());
    // Enter in the path edit starts the check; Enter on a button does nothing.
    QTest::keyClick(Child<QLineEdit>(w, "eFilePath1"), Qt::Key_Return);
    QCOMPARE(Texts(ui), QStringList{"A fájl nem található a megadott elérési útvonalon!"});
    ui.Clear();
    Child<QPushButton>(w, "btnPathBrowse1")->setFocus();
    QTest::keyClick(Child<QPushButton>(w, "btnPathBrowse1"), Qt::Key_Return);
    QVERIFY2(ui.messages.empty(), qPrintable(Texts(ui).join("|")));
    QVERIFY(ui.fileRequests.empty());
    Child<QLineEdit>(w, "eFilePath1")->setFocus();
    // Closing before anything is loaded does not ask; Esc presses "&Bezár".
    QTest::keyClick(Child<QLineEdit>(w, "eFilePath1"), Qt::Key_Escape);
    QVERIFY(!w.isVisible());
    QVERIFY(ui.messages.empty());
    QVERIFY(!w.Header() && !w.Document());
  }

  // A document given to the program (a path or a file:// URI) is verified once
  // the window is up; a missing one gets the not-found message and the window
  // stays, ready for another path.
  void documentGivenToTheProgram() {
    QDir().mkpath(dir_->path() + "/a b");
    const QString xml = DocBuilder(DocOptions{}).Write(dir_->path() + "/a b", "adat.xml");
    const struct {
      QString argument, shown;
      bool found;
    } cases[] = {{xml, xml, true},
                 {QUrl::fromLocalFile(xml).toString(QUrl::FullyEncoded), xml, true},
                 {dir_->path() + "/nincs.xml", dir_->path() + "/nincs.xml", false}};
    for (const auto& c : cases) {
      FakeItemExport exporter;
      RecordingUserInterface ui;
      test::FreshViewerSettings();
      TXML_frmLoading w(&exporter, ui);
      w.UserFeedback().SetEventInterval(std::chrono::milliseconds(0));
      w.VerifyAtStart(c.argument.toStdString());
      QCOMPARE(w.CurrentStage(), 0);  // nothing before the window is shown
      w.show();
      QTRY_VERIFY_WITH_TIMEOUT(w.CurrentStage() == 1 || !ui.messages.empty(), 60000);
      QTRY_VERIFY_WITH_TIMEOUT(!w.Busy(), 60000);
      QCOMPARE(Child<QLineEdit>(w, "eFilePath1")->text(), c.shown);
      if (c.found) {
        QVERIFY2(ui.messages.empty(), qPrintable(Texts(ui).join("|")));
        QCOMPARE(w.CurrentPage(), int(TXML_frmLoading::kCompanyPage));
        QVERIFY(!Child<QLabel>(w, "lCegNev")->text().isEmpty());
      } else {
        QCOMPARE(Texts(ui), QStringList{"A fájl nem található a megadott elérési útvonalon!"});
        QCOMPARE(w.CurrentPage(), int(TXML_frmLoading::kFilePage));
        QVERIFY(w.isVisible());
        QCOMPARE(QApplication::focusWidget(), Child<QLineEdit>(w, "eFilePath1"));
      }
      // Only once: showing the window again starts nothing.
      ui.Clear();
      w.hide();
      w.show();
      // A verify would be queued by the showing: run what is queued, then look.
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
      QVERIFY(!w.Busy() && ui.messages.empty());
    }
  }

  // One local file dropped on the window while page 0 is shown and nothing runs
  // becomes the path (as if typed: the state of the file before goes).
  void dropOneFile() {
    const QString a = DocBuilder(DocOptions{}).Write(dir_->path(), "a.xml");
    const QString b = DocBuilder(DocOptions{}).Write(dir_->path(), "b é.xml");
    FakeItemExport exporter;
    MainWindowFixture fx(exporter);
    auto& w = fx.w;
    auto drop = [&w](const QList<QUrl>& urls) {
      QMimeData mime;
      mime.setUrls(urls);
      QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(&w, &enter);
      if (!enter.isAccepted()) return false;
      QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(&w, &dropped);
      return true;
    };
    auto* path = Child<QLineEdit>(w, "eFilePath1");
    QVERIFY(!path->acceptDrops());  // the field takes no text drops of its own
    QVERIFY(!drop({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}));
    QVERIFY(!drop({QUrl("https://example.com/a.xml")}));
    QVERIFY(path->text().isEmpty());
    QVERIFY(drop({QUrl::fromLocalFile(a)}));
    QCOMPARE(path->text(), a);
    Press(w);
    QCOMPARE(w.CurrentStage(), 1);
    QVERIFY(!drop({QUrl::fromLocalFile(b)}));  // page 1
    Child<QPushButton>(w, "btnVissza")->click();
    QVERIFY(drop({QUrl::fromLocalFile(b)}));
    QCOMPARE(path->text(), b);
    QCOMPARE(w.CurrentStage(), 0);
    // Not while the check runs.
    Gate gate;
    gate.Attach(w.Jobs(), [](const WaitState&) { return true; });
    Child<QPushButton>(w, "btnOk")->click();
    QTRY_VERIFY_WITH_TIMEOUT(gate.Reached(), 60000);
    QVERIFY(!drop({QUrl::fromLocalFile(a)}));
    gate.Go();
    QTRY_VERIFY_WITH_TIMEOUT(!w.Busy(), 60000);
    QCOMPARE(path->text(), b);
    QCOMPARE(w.CurrentStage(), 1);
    QVERIFY(fx.ui.messages.empty());
    // With its tables loaded, a document goes only after the question of
    // "Kiürítés": No keeps it, Yes puts the dropped one in its place.
    VerifyAndLoad(w, b);
    while (w.CurrentPage() > 0) Child<QPushButton>(w, "btnVissza")->click();
    const int loaded = w.CurrentStage();
    QVERIFY(loaded >= 2);
    fx.ui.Clear();
    fx.ui.confirmAnswers = {false};
    QVERIFY(drop({QUrl::fromLocalFile(a)}));
    QCOMPARE(Texts(fx.ui), QStringList{"Biztosan kiüríti a beolvasott állományt?"});
    QCOMPARE(path->text(), b);
    QCOMPARE(w.CurrentStage(), loaded);
    fx.ui.confirmAnswers = {true};
    QVERIFY(drop({QUrl::fromLocalFile(a)}));
    QCOMPARE(path->text(), a);
    QCOMPARE(w.CurrentStage(), 0);
  }

  // The last verified documents, newest first and each once, in a menu on the
  // browse button's right click and on Alt+Down in the path field; missing files
  // are left out. Choosing one puts it in the path.
  void recentDocuments() {
    QStringList docs;
    for (const char* name : {"1.xml", "2.xml", "3 & 4.xml"}) docs << DocBuilder(DocOptions{}).Write(dir_->path(), name);
    FakeItemExport exporter;
    MainWindowFixture fx(exporter);
    auto& w = fx.w;
    auto* path = Child<QLineEdit>(w, "eFilePath1");
    auto* menu = Child<QMenu>(w, "recentDocumentsMenu");
    auto shown = [&] {
      QStringList texts;
      for (QAction* a : menu->actions()) texts << (a->isEnabled() ? a->text() : "-" + a->text());
      menu->hide();
      return texts;
    };
    auto* browse = Child<QPushButton>(w, "btnPathBrowse1");
    emit browse->customContextMenuRequested(QPoint(2, 2));
    QVERIFY(menu->isVisible());
    QCOMPARE(shown(), QStringList{"-Nincs korábban ellenőrzött dokumentum"});
    // The page's look stays as it was: no menu arrow on the button.
    QVERIFY(browse->menu() == nullptr);
    for (const QString& d : {docs[0], docs[1], docs[0], docs[2], dir_->path() + "/nincs.xml"}) {
      path->setText(d);
      Press(w);
      Child<QPushButton>(w, "btnVissza")->click();
    }
    QVERIFY(QFile::remove(docs[1]));
    QDir::setCurrent(dir_->path());  // a relative path is kept with its folder
    path->setText("1.xml");
    Press(w);
    Child<QPushButton>(w, "btnVissza")->click();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    path->setFocus();
    QTest::keyClick(path, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(menu->isVisible());
    QCOMPARE(shown(), (QStringList{docs[0], QString(docs[2]).replace("&", "&&")}));
    emit browse->customContextMenuRequested(QPoint(2, 2));
    menu->actions().at(1)->trigger();
    QCOMPARE(path->text(), docs[2]);
    QCOMPARE(w.CurrentStage(), 0);
    // Not on another page.
    Press(w);
    emit browse->customContextMenuRequested(QPoint(2, 2));
    QVERIFY(!menu->isVisible());
  }

  // The dialogs start in the folders used last; the export format and "open
  // after export" are as the user left them, for a window opened later too.
  void rememberedChoices() {
    QDir().mkpath(dir_->path() + "/be");
    QDir().mkpath(dir_->path() + "/ki");
    const QString xml = DocBuilder(DocOptions{}).Write(dir_->path() + "/be", "adat.xml");
    FakeItemExport exporter;
    {
      MainWindowFixture fx(exporter);
      auto& w = fx.w;
      Child<QPushButton>(w, "btnPathBrowse1")->click();
      QVERIFY(fx.ui.fileRequests.at(0).initialDir.empty());  // nothing remembered yet
      Child<QRadioButton>(w, "RExcel97")->click();
      Child<QCheckBox>(w, "chkOpenXLS")->click();
      VerifyAndLoad(w, xml);
      fx.ui.fileAnswers = {(dir_->path() + "/ki/x").toStdString()};
      Child<QPushButton>(w, "btnPathBrowse2")->click();
      QCOMPARE(Child<QLineEdit>(w, "eFilePath2")->text(), dir_->path() + "/ki/x.xls");
    }
    RecordingUserInterface ui;
    TXML_frmLoading w(&exporter, ui);
    w.show();
    QVERIFY(Child<QRadioButton>(w, "RExcel97")->isChecked());
    QVERIFY(!Child<QCheckBox>(w, "chkOpenXLS")->isChecked());
    Child<QLineEdit>(w, "eFilePath1")->setText("relativ.xml");
    Child<QPushButton>(w, "btnPathBrowse1")->click();
    QCOMPARE(P(ui.fileRequests.at(0).initialDir), dir_->path() + "/be/");
    VerifyAndLoad(w, xml);
    QCOMPARE(Child<QLineEdit>(w, "eFilePath2")->text(), dir_->path() + "/be/adat.xls");  // beside the document
    Child<QLineEdit>(w, "eFilePath2")->setText("relativ.xls");
    Child<QPushButton>(w, "btnPathBrowse2")->click();
    QCOMPARE(P(ui.fileRequests.at(1).initialDir), dir_->path() + "/ki/");
    // The choices go back the other way as well.
    Child<QRadioButton>(w, "RExcel2010")->click();
    Child<QCheckBox>(w, "chkOpenXLS")->click();
    TXML_frmLoading later(&exporter, ui);
    QVERIFY(Child<QRadioButton>(later, "RExcel2010")->isChecked());
    QVERIFY(Child<QCheckBox>(later, "chkOpenXLS")->isChecked());
    Child<QRadioButton>(w, "RSQLite")->click();
    TXML_frmLoading third(&exporter, ui);
    QVERIFY(Child<QRadioButton>(third, "RSQLite")->isChecked());
  }

  // The whole path, one document per schema family.
  void wholePath_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("rogzitok");
    QTest::addColumn<bool>("afak");
    QTest::newRow("1.0.0.0") << "1.0.0.0" << false << false;
    QTest::newRow("1.0.1.1") << "1.0.1.1" << true << false;
    QTest::newRow("2.0.0.0") << "2.0.0.0" << true << true;
  }
  void wholePath() {
    QFETCH(QString, version);
    QFETCH(bool, rogzitok);
    QFETCH(bool, afak);
    DocOptions options;
    options.version = version.toStdString();
    options.documents = 2;
    options.itemsPerDocument = 3;
    const QString xml = DocBuilder(options).Write(dir_->path(), "ceg.2017.xml");
    FakeItemExport exporter;
    MainWindowFixture fx(exporter);
    auto& ui = fx.ui;
    auto& w = fx.w;
    QVERIFY(QTest::qWaitForWindowActive(&w));

    // Page 0: verify.
    Child<QLineEdit>(w, "eFilePath1")->setText(xml);
    Press(w);
    QVERIFY2(ui.messages.empty(), qPrintable(Texts(ui).join("|")));
    QCOMPARE(w.CurrentStage(), 1);
    CheckButtons(w, 1, {"&Vissza", true, "Beolvasá&s"});
    QCOMPARE(Child<QLabel>(w, "lXMLVerzio")->text(), version);
    QCOMPARE(Child<QLabel>(w, "lLetrehozva")->text(), QStringLiteral("2017.10.13 08:30:00"));
    QCOMPARE(Child<QLabel>(w, "lProgramNev")->text(), QStringLiteral("Főkönyv Pro"));
    QCOMPARE(Child<QLabel>(w, "lProgramVerzio")->text(), QStringLiteral("3.2.1"));
    QCOMPARE(Child<QLabel>(w, "lCegNev")->text(), QStringLiteral("Árvíztűrő & Társa Kft."));
    QCOMPARE(Child<QLabel>(w, "lAdoszam")->text(), QStringLiteral("12345678-2-41"));
    QCOMPARE(Child<QLabel>(w, "lCegEvKezdo")->text(), QStringLiteral("2017-01-01"));
    QCOMPARE(Child<QLabel>(w, "lCegEvVegso")->text(), QStringLiteral("2017-12-31"));
    QCOMPARE(Child<QLabel>(w, "lPenzNem")->text(), QStringLiteral("HUF"));
    QCOMPARE(Child<QLabel>(w, "lPenzEgyseg")->text(), QStringLiteral("MNB alapegység"));
    QCOMPARE(Child<QLabel>(w, "lCim1")->text(), QStringLiteral("Magyarország 6720 Szeged,"));
    QCOMPARE(Child<QLabel>(w, "lCim2")->text(), QStringLiteral("Fő utca 3"));
    QVERIFY(w.Header());
    QCOMPARE(U(w.Header()->CegAdatokRec.Cim), QStringLiteral("Magyarország 6720 Szeged, Fő utca 3"));
    QCOMPARE(Child<QLabel>(w, "lKapcsolatTarto")->text(), QStringLiteral("Kovács Éva"));
    QCOMPARE(Child<QLabel>(w, "lTelefonszam")->text(), QStringLiteral("+36 62 123 456"));

    // Back to page 0 and forward again: no second reading.
    Child<QPushButton>(w, "btnVissza")->click();
    CheckButtons(w, 0, {"&Kiürítés", true, "&Tovább"});
    WaitLog log;
    log.Attach(w.Jobs());
    Press(w);
    CheckButtons(w, 1, {"&Vissza", true, "Beolvasá&s"});
    QVERIFY(log.messages.isEmpty());

    // Page 1: load, then the join at once: page 3.
    ui.Clear();
    Press(w);
    QVERIFY2(ui.messages.empty(), qPrintable(Texts(ui).join("|")));
    QCOMPARE(w.CurrentStage(), 3);
    QCOMPARE(exporter.joins, QStringList{version});
    CheckButtons(w, 3, {"&Vissza", true, "Exportálá&s"});
    QCOMPARE(Child<QLineEdit>(w, "eFilePath2")->text(), dir_->path() + "/ceg.2017.xlsx");
    QCOMPARE(log.messages.value(0), QStringLiteral("Az XML tartalmának a beolvasása"));
    QVERIFY(!w.Jobs().WaitWindow());
    QVERIFY(!w.UserFeedback().WaitShown());

    // Page 2 seen by going back: counts, row visibility, "&Tovább".
    Child<QPushButton>(w, "btnVissza")->click();
    CheckButtons(w, 2, {"&Vissza", true, "&Tovább"});
    QCOMPARE(Child<QLabel>(w, "lNaplokFk")->text(), QStringLiteral("2 rekord"));
    QCOMPARE(Child<QLabel>(w, "lBizonylatokFk")->text(), QStringLiteral("2 rekord"));
    QCOMPARE(Child<QLabel>(w, "lTetelekFk")->text(), QStringLiteral("6 rekord"));
    QCOMPARE(Child<QLabel>(w, "lTetelekFk")->property("tag").toInt(), 6);
    QCOMPARE(Child<QLabel>(w, "lSzamlaszamok")->text(), QStringLiteral("3 rekord"));
    QCOMPARE(Child<QLabel>(w, "lPartnerek")->text(), QStringLiteral("2 rekord"));
    QCOMPARE(Child<QLabel>(w, "lIdoszakok")->text(), QStringLiteral("2 rekord"));
    QCOMPARE(RowShown(w, LedgerTableId::Rogzito), rogzitok);
    QCOMPARE(RowShown(w, LedgerTableId::AfaKulcs), afak);
    QVERIFY(RowShown(w, LedgerTableId::FkNaplo) && RowShown(w, LedgerTableId::FkTet) &&
            RowShown(w, LedgerTableId::Idoszak));
    if (rogzitok) QCOMPARE(Child<QLabel>(w, "lRogzitok")->text(), QStringLiteral("2 rekord"));
    if (afak) QCOMPARE(Child<QLabel>(w, "lAfak")->text(), QStringLiteral("2 rekord"));

    // A row caption's accelerator only moves the focus to its "..." button.
    QString browserTitle;
    w.onBrowserShown = [&](TXML_frmMemTableRecords& b) {
      browserTitle = b.windowTitle();
      b.close();
    };
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_Z, Qt::AltModifier);
    QCOMPARE(w.focusWidget(), Child<QPushButton>(w, "btnReszletekFkBiz"));
    QVERIFY(browserTitle.isEmpty());

    // Browse the items and search them.
    int browserRows = -1;
    QString position;
    w.onBrowserShown = [&](TXML_frmMemTableRecords& b) {
      browserTitle = b.windowTitle();
      browserRows = b.Total();
      b.findChild<QComboBox*>("cbxColumns")->setCurrentIndex(1);  // TETID
      b.findChild<QLineEdit*>("eValue")->setText("5");
      b.findChild<QPushButton*>("btnSzures")->click();
      QTest::keyClick(b.findChild<QTableView*>("DBGrid1"), Qt::Key_Down);
      position = b.findChild<QLabel*>("positionPanel")->text();
      QTest::keyClick(b.findChild<QLineEdit*>("eValue"), Qt::Key_Escape);
    };
    Child<QPushButton>(w, "btnReszletekFkTet")->click();
    QCOMPARE(browserTitle, QStringLiteral("Tételek"));
    QCOMPARE(browserRows, 6);
    QCOMPARE(position, QStringLiteral("6 / 6"));
    browserTitle.clear();
    Child<QPushButton>(w, "btnReszletekRo")->click();  // nothing for 1.0.0.0
    QCOMPARE(browserTitle, rogzitok ? QStringLiteral("Rögzítők") : QString());
    browserTitle.clear();
    Child<QPushButton>(w, "btnReszletekAk")->click();
    QCOMPARE(browserTitle, afak ? QStringLiteral("ÁFA kulcsok") : QString());

    // Forward from page 2 does not join again.
    Press(w);
    CheckButtons(w, 3, {"&Vissza", true, "Exportálá&s"});
    QCOMPARE(exporter.joins.size(), 1);

    // The flat item table in the browser.
    browserTitle.clear();
    Child<QPushButton>(w, "btnFokonyviTetelek")->click();
    QCOMPARE(browserTitle, QStringLiteral("Főkönyvi állomány"));
    QCOMPARE(browserRows, 6);

    // Export, then again with the overwrite question: No writes nothing, Yes does.
    Press(w);
    QCOMPARE(Texts(ui), QStringList{"Az exportálás befejeződött."});
    QCOMPARE(exporter.exports.size(), 1);
    QCOMPARE(exporter.exports[0], version + "|" + dir_->path() + "/ceg.2017.xlsx|xlsx|1");
    ui.Clear();
    Press(w);
    QCOMPARE(Texts(ui), QStringList{"A megadott elérési úton már létezik egy ilyen nevű fájl. Biztosan felül írja?"});
    QCOMPARE(exporter.exports.size(), 1);
    QCOMPARE(w.focusWidget(), Child<QLineEdit>(w, "eFilePath2"));
    ui.Clear();
    ui.confirmAnswers = {true};
    Press(w);
    QCOMPARE(Texts(ui), (QStringList{"A megadott elérési úton már létezik egy ilyen nevű fájl. Biztosan felül írja?",
                                     "Az exportálás befejeződött."}));
    QCOMPARE(exporter.exports.size(), 2);
    // Only the Yes lets the export replace a file; a new name keeps whatever appears there meanwhile.
    QCOMPARE(exporter.replaces, (QList<bool>{false, true}));
    ui.Clear();
    Child<QRadioButton>(w, "RExcel97")->click();
    QCOMPARE(Child<QLineEdit>(w, "eFilePath2")->text(), dir_->path() + "/ceg.2017.xls");
    Child<QCheckBox>(w, "chkOpenXLS")->setChecked(false);
    Press(w);  // a new file: no question
    QCOMPARE(Texts(ui), QStringList{"Az exportálás befejeződött."});
    QCOMPARE(exporter.exports.back(), version + "|" + dir_->path() + "/ceg.2017.xls|xls|0");
    QCOMPARE(w.CurrentStage(), 3);

    // Closing from Stage 3 asks; No keeps the window.
    ui.Clear();
    w.close();
    QVERIFY(w.isVisible());
    QCOMPARE(Texts(ui), QStringList{"Biztosan kilép?"});
    Child<QPushButton>(w, "btnCancel")->click();
    QVERIFY(w.isVisible());
    QCOMPARE(ui.messages.size(), size_t(2));
    QVERIFY(w.Document() != nullptr);

    // Clear on page 0: asks from Stage 2 on; No keeps everything, Yes resets.
    Child<QPushButton>(w, "btnVissza")->click();
    Child<QPushButton>(w, "btnVissza")->click();
    Child<QPushButton>(w, "btnVissza")->click();
    CheckButtons(w, 0, {"&Kiürítés", true, "&Tovább"});
    ui.Clear();
    Child<QPushButton>(w, "btnVissza")->click();
    QCOMPARE(Texts(ui), QStringList{"Biztosan kiüríti a beolvasott állományt?"});
    QCOMPARE(w.CurrentStage(), 3);
    ui.confirmAnswers = {true};
    Child<QPushButton>(w, "btnVissza")->click();
    QCOMPARE(w.CurrentStage(), 0);
    CheckButtons(w, 0, {"&Kiürítés", false, "Ellenőrzé&s"});
    QVERIFY(Child<QLabel>(w, "lXMLVerzio")->text().isEmpty() && Child<QLabel>(w, "lLetrehozva")->text().isEmpty() &&
            Child<QLabel>(w, "lProgramNev")->text().isEmpty() && Child<QLabel>(w, "lProgramVerzio")->text().isEmpty());
    QVERIFY(Child<QLineEdit>(w, "eFilePath2")->text().isEmpty());
    QCOMPARE(Child<QLineEdit>(w, "eFilePath1")->text(), xml);

    // Now closing does not ask.
    ui.Clear();
    w.close();
    QVERIFY(!w.isVisible());
    QVERIFY(ui.messages.empty());
  }

  // The real export data module: join, the flat item table in the browser, and
  // the workbook read back by an independent reader. The document may lie in a
  // folder whose letters Windows-1250 lacks.
  void exportThroughTheExportModule_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("folder");
    QTest::newRow("1.0.0.0 xlsx") << "1.0.0.0" << "RExcel2010" << "xlsx" << QString();
    QTest::newRow("1.0.1.1 xls") << "1.0.1.1" << "RExcel97" << "xls" << QString();
    QTest::newRow("2.0.0.0 xlsx") << "2.0.0.0" << "RExcel2010" << "xlsx" << QString();
    QTest::newRow("2.0.0.0 xls, Cyrillic folder") << "2.0.0.0" << "RExcel97" << "xls" << QStringLiteral("/Документы");
    QTest::newRow("1.0.1.1 xlsx, CJK folder") << "1.0.1.1" << "RExcel2010" << "xlsx" << QStringLiteral("/資料");
    QTest::newRow("1.0.0.0 sqlite") << "1.0.0.0" << "RSQLite" << "sqlite" << QString();
    QTest::newRow("2.0.0.0 sqlite") << "2.0.0.0" << "RSQLite" << "sqlite" << QString();
  }
  void exportThroughTheExportModule() {
    QFETCH(QString, version);
    QFETCH(QString, option);
    QFETCH(QString, extension);
    QFETCH(QString, folder);
    DocOptions options;
    options.version = version.toStdString();
    options.documents = 4;
    options.itemsPerDocument = 3;
    const QString dir = dir_->path() + folder;
    QVERIFY(QDir().mkpath(dir));
    const QString xml = DocBuilder(options).Write(dir, "ceg.xml");
    RecordingLauncher automation;
    SpreadsheetSession session(&automation);
    ExportDataModule exporter(session);
    MainWindowFixture fx(exporter);
    auto& ui = fx.ui;
    auto& w = fx.w;
    Child<QRadioButton>(w, qPrintable(option))->setChecked(true);
    VerifyAndLoad(w, xml);
    QVERIFY2(ui.messages.empty(), qPrintable(Texts(ui).join("|")));
    QCOMPARE(w.CurrentStage(), 3);
    const QString out = dir + "/ceg." + extension;
    QCOMPARE(Child<QLineEdit>(w, "eFilePath2")->text(), out);

    int rows = -1;
    QStringList titles;
    w.onBrowserShown = [&](TXML_frmMemTableRecords& b) {
      rows = b.Total();
      const QAbstractItemModel* grid = b.findChild<QTableView*>("DBGrid1")->model();
      for (int c = 0; c < grid->columnCount(); ++c) titles << grid->headerData(c, Qt::Horizontal).toString();
      b.close();
    };
    Child<QPushButton>(w, "btnFokonyviTetelek")->click();
    QCOMPARE(rows, 12);
    QCOMPARE(titles.value(0), QStringLiteral("Bizonylat azo."));
    QVERIFY(titles.contains(QStringLiteral("Napló")) && titles.contains(QStringLiteral("Partner megnevezés")));

    ui.Clear();
    Press(w);
    QCOMPARE(Texts(ui), QStringList{"Az exportálás befejeződött."});
    QCOMPARE(automation.opened, QStringList{out});
    if (extension == "sqlite") {
      // By Python's sqlite3: the twelve items of the view and the company of the header.
      const QString facts = PythonOutput(
          "import sqlite3, sys\n"
          "db = sqlite3.connect(sys.argv[1])\n"
          "print(db.execute('SELECT count(*) FROM tetelek').fetchone()[0])\n"
          "print(db.execute(\"SELECT ertek FROM fejlec WHERE szakasz = 'Cegadatok' AND mezo = 'Nev'\").fetchone()[0])\n",
          out);
      QCOMPARE(facts, QStringLiteral("12\nÁrvíztűrő & Társa Kft."));
    } else {
      const WorkbookFacts facts = ReadWorkbook(out);
      QCOMPARE(facts.sheets, (QStringList{"Adatlap", "Fk_tételek_1"}));
      QCOMPARE(facts.rows.value(1), 13);  // heading row and the twelve items
      QVERIFY2(facts.cells.join("|").contains("Árvíztűrő & Társa Kft."), qPrintable(facts.cells.join("|")));
    }

    // Again: the overwrite question; with the box cleared nothing is opened.
    ui.Clear();
    ui.confirmAnswers = {true};
    Child<QCheckBox>(w, "chkOpenXLS")->setChecked(false);
    Press(w);
    QCOMPARE(Texts(ui), (QStringList{"A megadott elérési úton már létezik egy ilyen nevű fájl. Biztosan felül írja?",
                                     "Az exportálás befejeződött."}));
    QCOMPARE(automation.opened.size(), 1);
    w.UpdateButtons(true);  // cleared: closing asks nothing
    w.close();
  }

  // Page-0 failures: the message, the page, Stage and the focus.
  void verifyFailures_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("stage");
    QTest::newRow("missing file") << 0 << QStringList{"A fájl nem található a megadott elérési útvonalon!"} << 0;
    // Not read at all: a folder and a device are refused at once.
    QTest::newRow("a folder") << -1 << QStringList{"A megadott útvonal egy mappát jelöl, nem fájlt: %1"} << 0;
    QTest::newRow("a device")
        << -2
        << QStringList{"A megadott útvonal nem közönséges fájlt jelöl (hanem eszközt vagy csővezetéket), ezért nem "
                       "olvasható be: /dev/zero"}
        << 0;
    QTest::newRow("no XMLAdatok") << 1 << QStringList{"A megadott fájl nem tartalmazza az XMLAdatok TAG-et."} << 0;
    QTest::newRow("no Cegadatok")
        << 2
        << QStringList{"Az XML fájl nem tartalmazza a <Cegadatok> szegmenst, vagy nem az üzenetben találhatóként van írva."}
        << 0;
    QTest::newRow("1.0.1.1 without Ellenorzes")
        << 3
        << QStringList{"Az XML fájl nem tartalmazza az <Ellenorzes> szegmenst, vagy nem az üzenetben találhatóként van írva."}
        << 0;
  }
  void verifyFailures() {
    QFETCH(int, kind);
    QFETCH(QStringList, messages);
    QFETCH(int, stage);
    QString path = dir_->path() + "/nincs.xml";
    if (kind == -1) {
      path = dir_->path();
      messages[0] = messages[0].arg(path);
    }
    if (kind == -2) path = "/dev/zero";
    if (kind == 1) {
      QFile f(dir_->path() + "/ures.xml");
      f.open(QIODevice::WriteOnly);
      f.write("<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n<Adatok>\r\n</Adatok>\r\n");
      path = f.fileName();
    } else if (kind >= 2) {
      DocOptions options;
      options.withCegadatok = kind != 2;
      options.withEllenorzes = kind != 3;
      path = DocBuilder(options).Write(dir_->path(), "hibas.xml");
    }
    FakeItemExport exporter;
    MainWindowFixture fx(exporter);
    auto& ui = fx.ui;
    auto& w = fx.w;
    QVERIFY(QTest::qWaitForWindowActive(&w));
    Child<QLineEdit>(w, "eFilePath1")->setText(path);
    Child<QPushButton>(w, "btnPathBrowse1")->setFocus();
    Press(w);
    QCOMPARE(Texts(ui), messages);
    QCOMPARE(w.CurrentStage(), stage);
    CheckButtons(w, 0, {"&Kiürítés", false, "Ellenőrzé&s"});
    if (kind <= 0) QCOMPARE(w.focusWidget(), Child<QLineEdit>(w, "eFilePath1"));
  }

  void version2000WithoutControlNumbersIsAcceptedThenFailsToLoad() {
    // A 2.0.0.0 main document without its Tartalom section passes the check;
    // the load stops on the empty control numbers: the general error handling
    // shows the conversion error, the wait window is closed, Stage stays 1.
    DocOptions options;
    options.version = "2.0.0.0";
    const QString path = DocBuilder(options).Write(dir_->path(), "v2.xml");
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QByteArray bytes = f.readAll();
    f.close();
    const int from = bytes.indexOf("    <Tartalom>");
    const int to = bytes.indexOf("</Tartalom>", from) + int(strlen("</Tartalom>\r\n"));
    bytes.remove(from, to - from);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    f.close();
    FakeItemExport exporter;
    MainWindowFixture fx(exporter);
    auto& ui = fx.ui;
    auto& w = fx.w;
    Child<QLineEdit>(w, "eFilePath1")->setText(path);
    Press(w);
    QVERIFY2(ui.messages.empty(), qPrintable(Texts(ui).join("|")));
    QCOMPARE(w.CurrentStage(), 1);
    Press(w);
    QCOMPARE(ui.messages.size(), size_t(1));
    QCOMPARE(ui.messages[0].kind, MessageKind::Error);
    QVERIFY(!w.UserFeedback().WaitShown());
    QVERIFY(!w.Jobs().WaitWindow());
    QCOMPARE(w.CurrentStage(), 1);
    CheckButtons(w, 1, {"&Vissza", true, "Beolvasá&s"});
    QVERIFY(exporter.joins.isEmpty());
  }

  // A 2.0.0.0 document whose data file is missing: one warning names it, then
  // the load ends as it did (nothing was read, Stage stays 1).
  void missingDataFileIsNamed() {
    DocOptions options;
    options.version = "2.0.0.0";
    const QString path = DocBuilder(options).Write(dir_->path(), "hianyos.xml");
    QVERIFY(QFile::remove(dir_->path() + "/adat_1.xml"));
    RecordingUserInterface ui;
    FakeItemExport exporter;
    TXML_frmLoading w(&exporter, ui);
    w.show();
    VerifyAndLoad(w, path);
    QCOMPARE(Texts(ui), QStringList{"A dokumentum 1 adatfájlja közül 1 nem található, ezek adatai nem töltődnek be:"
                                    "\r\n\r\n" + dir_->path() + "/adat_1.xml"});
    QCOMPARE(ui.messages[0].kind, MessageKind::Warning);
    QCOMPARE(w.CurrentStage(), 1);
  }

  void versionThatCannotBeComparedIsShownByTheGeneralHandling() {
    DocOptions options;
    options.version = "1.x.0.0";
    const QString xml = DocBuilder(options).Write(dir_->path(), "rossz.xml");
    FakeItemExport exporter;
    MainWindowFixture fx(exporter);
    auto& ui = fx.ui;
    auto& w = fx.w;
    Child<QLineEdit>(w, "eFilePath1")->setText(xml);
    Press(w);
    QCOMPARE(ui.messages.size(), size_t(1));
    QCOMPARE(ui.messages[0].kind, MessageKind::Error);
    QVERIFY(U(ui.messages[0].text).contains("x"));
    QVERIFY(!w.UserFeedback().WaitShown());
    QCOMPARE(w.CurrentStage(), 0);
    CheckButtons(w, 0, {"&Kiürítés", false, "Ellenőrzé&s"});
  }

  // While the forward button's work runs, the window shows it: the wait window
  // belongs to the main window (it stays above it), the controls that start or
  // change work are disabled, and a press does nothing. One load, one join, the
  // counts of one document.
  void secondPressDuringTheWorkIsIgnored() {
    DocOptions options;
    options.documents = 5;
    options.itemsPerDocument = 4;
    const QString xml = DocBuilder(options).Write(dir_->path(), "a.xml");
    FakeItemExport exporter;
    Gate gate;
    MainWindowFixture fx(exporter);
    auto& ui = fx.ui;
    auto& w = fx.w;
    Child<QLineEdit>(w, "eFilePath1")->setText(xml);
    Press(w);
    QCOMPARE(w.CurrentStage(), 1);
    gate.Attach(w.Jobs(), [](const WaitState& s) { return s.progressMode && s.maximum > 0 && s.position > 0; });
    Child<QPushButton>(w, "btnOk")->click();
    QTRY_VERIFY_WITH_TIMEOUT(gate.Reached(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(w.Jobs().WaitWindow() != nullptr, 60000);
    T_frmWaitWin* wait = w.Jobs().WaitWindow();
    QVERIFY(wait->isWindow() && wait->isVisible());
    QCOMPARE(wait->parentWidget(), &w);
    QCOMPARE(wait->windowHandle()->transientParent(), w.windowHandle());
    QVERIFY(Child<QPushButton>(*wait, "cancelButton")->isVisible() &&
            Child<QPushButton>(*wait, "cancelButton")->isEnabled());
    QVERIFY(!Child<QPushButton>(w, "btnOk")->isEnabled() && !Child<QPushButton>(w, "btnVissza")->isEnabled() &&
            !Child<QPushButton>(w, "btnNevjegy")->isEnabled());
    QVERIFY(!Child<QStackedWidget>(w, "pgFields1")->isEnabled());
    QVERIFY(Child<QPushButton>(w, "btnCancel")->isEnabled());
    for (int i = 0; i < 3; ++i) {
      Child<QPushButton>(w, "btnOk")->click();
      QTest::mouseClick(Child<QPushButton>(w, "btnOk"), Qt::LeftButton);
      QTest::keyClick(&w, Qt::Key_S, Qt::AltModifier);
    }
    // Enter in the main window (clicked on meanwhile) does not press "Bezár",
    // the one control left enabled and so the one with the focus: the step goes
    // on and the window stays.
    QApplication::setActiveWindow(&w);
    Child<QPushButton>(w, "btnCancel")->setFocus();
    QCOMPARE(QApplication::focusWidget(), Child<QPushButton>(w, "btnCancel"));
    QTest::keyClick(Child<QPushButton>(w, "btnCancel"), Qt::Key_Return);
    QTest::keyClick(Child<QPushButton>(w, "btnCancel"), Qt::Key_Enter);
    QVERIFY(w.isVisible());
    QVERIFY(w.Busy());
    gate.Go();
    QTRY_VERIFY_WITH_TIMEOUT(!w.Busy(), 60000);
    QVERIFY2(ui.messages.empty(), qPrintable(Texts(ui).join("|")));
    QCOMPARE(w.CurrentStage(), 3);
    QCOMPARE(Child<QLabel>(w, "lTetelekFk")->text(), QStringLiteral("20 rekord"));
    QCOMPARE(exporter.joins.size(), 1);
    QCOMPARE(w.Document()->Items->RecordCount(), 20);
    QVERIFY(!w.Jobs().WaitWindow());
    QVERIFY(Child<QPushButton>(w, "btnOk")->isEnabled() && Child<QPushButton>(w, "btnVissza")->isEnabled() &&
            Child<QStackedWidget>(w, "pgFields1")->isEnabled());
  }

  // Closing during a load (Stage 1: no question), by each way of closing, stops
  // the load at its next step and closes the window once it has unwound;
  // nothing is left loaded.
  void closingDuringTheLoadCancelsIt_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("close") << "close";
    QTest::newRow("Bezár") << "button";
    QTest::newRow("Esc") << "esc";
  }
  void closingDuringTheLoadCancelsIt() {
    QFETCH(QString, how);
    DocOptions options;
    options.documents = 5;
    options.itemsPerDocument = 4;
    const QString xml = DocBuilder(options).Write(dir_->path(), "a.xml");
    FakeItemExport exporter;
    Gate gate;
    MainWindowFixture fx(exporter);
    auto& ui = fx.ui;
    auto& w = fx.w;
    Child<QLineEdit>(w, "eFilePath1")->setText(xml);
    Press(w);
    gate.Attach(w.Jobs(), [](const WaitState& s) { return s.progressMode && s.maximum > 0 && s.position > 0; });
    Child<QPushButton>(w, "btnOk")->click();
    QTRY_VERIFY_WITH_TIMEOUT(gate.Reached(), 60000);
    if (how == "close")
      w.close();
    else if (how == "button")
      Child<QPushButton>(w, "btnCancel")->click();
    else
      QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(w.isVisible());  // not before the load has unwound
    gate.Go();
    QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 60000);
    QVERIFY(!w.Busy());
    QVERIFY2(ui.messages.empty(), qPrintable(Texts(ui).join("|")));
    QVERIFY(!w.Document());
    QVERIFY(exporter.joins.isEmpty());
    QVERIFY(!w.Jobs().WaitWindow());
  }

  // Closing during an export asks. Yes stops the export: the workbook that was
  // at the path is kept byte for byte, nothing else is left in the folder, no
  // other message, and the window closes. No lets the export go on to a whole
  // workbook and its message.
  void closingDuringTheExportCancelsItAndKeepsTheOldFile_data() {
    QTest::addColumn<bool>("leave");
    QTest::newRow("Igen") << true;
    QTest::newRow("Nem") << false;
  }
  void closingDuringTheExportCancelsItAndKeepsTheOldFile() {
    QFETCH(bool, leave);
    DocOptions options;
    options.documents = 10;
    options.itemsPerDocument = 5;
    const QString xml = DocBuilder(options).Write(dir_->path(), "ceg.xml");
    RecordingLauncher automation;
    SpreadsheetSession session(&automation);
    ExportDataModule exporter(session);
    Gate gate;
    MainWindowFixture fx(exporter);
    auto& ui = fx.ui;
    auto& w = fx.w;
    VerifyAndLoad(w, xml);
    QCOMPARE(w.CurrentStage(), 3);
    Child<QCheckBox>(w, "chkOpenXLS")->setChecked(false);
    const QString out = Child<QLineEdit>(w, "eFilePath2")->text();
    {
      QFile old(out);
      QVERIFY(old.open(QIODevice::WriteOnly));
      old.write("old workbook");
    }
    const QStringList before = QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden);
    ui.Clear();
    ui.confirmAnswers = {true, leave};  // overwrite, then leave or not
    gate.Attach(w.Jobs(), [](const WaitState& s) { return s.progressMode && s.maximum > 0 && s.position > 0; });
    Child<QPushButton>(w, "btnOk")->click();
    QTRY_VERIFY_WITH_TIMEOUT(gate.Reached(), 60000);
    w.close();
    QVERIFY(w.isVisible());
    gate.Go();
    QTRY_VERIFY_WITH_TIMEOUT(!w.Busy(), 60000);
    const QStringList asked{"A megadott elérési úton már létezik egy ilyen nevű fájl. Biztosan felül írja?",
                            "Biztosan kilép?"};
    if (leave) {
      QCOMPARE(Texts(ui), asked);
      QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 60000);
      QFile old(out);
      QVERIFY(old.open(QIODevice::ReadOnly));
      QCOMPARE(old.readAll(), QByteArray("old workbook"));
      QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), before);
    } else {
      QCOMPARE(Texts(ui), asked + QStringList{"Az exportálás befejeződött."});
      QVERIFY(w.isVisible());
      QCOMPARE(ReadWorkbook(out).rows.value(1), 51);
      w.UpdateButtons(true);  // cleared: closing asks nothing
      w.close();
    }
    QVERIFY(automation.opened.isEmpty());
  }

  // A second press of "Exportálás" during an export does nothing: one whole
  // workbook, one success message.
  void secondExportPressWritesOneWholeWorkbook() {
    DocOptions options;
    options.documents = 10;
    options.itemsPerDocument = 5;
    const QString xml = DocBuilder(options).Write(dir_->path(), "ceg.xml");
    RecordingLauncher automation;
    SpreadsheetSession session(&automation);
    ExportDataModule exporter(session);
    Gate gate;
    MainWindowFixture fx(exporter);
    auto& ui = fx.ui;
    auto& w = fx.w;
    VerifyAndLoad(w, xml);
    const QString out = Child<QLineEdit>(w, "eFilePath2")->text();
    ui.Clear();
    gate.Attach(w.Jobs(), [](const WaitState& s) { return s.progressMode && s.maximum > 0 && s.position > 0; });
    Child<QPushButton>(w, "btnOk")->click();
    QTRY_VERIFY_WITH_TIMEOUT(gate.Reached(), 60000);
    Child<QPushButton>(w, "btnOk")->click();
    QTest::keyClick(&w, Qt::Key_S, Qt::AltModifier);
    gate.Go();
    QTRY_VERIFY_WITH_TIMEOUT(!w.Busy(), 60000);
    QCOMPARE(Texts(ui), QStringList{"Az exportálás befejeződött."});
    QCOMPARE(automation.opened, QStringList{out});
    const WorkbookFacts facts = ReadWorkbook(out);
    QCOMPARE(facts.sheets, (QStringList{"Adatlap", "Fk_tételek_1"}));
    QCOMPARE(facts.rows.value(1), 51);
    w.UpdateButtons(true);  // cleared: closing asks nothing
  }

  // "Mégse" (or Esc on the wait window) stops each long step: no message, the
  // window as it was before the step, an existing workbook byte for byte.
  void cancelEachStep_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("at");  // the wait text the step is stopped at
    QTest::addColumn<bool>("esc");
    QTest::newRow("verify") << "verify" << "" << false;
    QTest::newRow("load") << "load" << "" << true;
    QTest::newRow("join") << "join" << "A főkönyvi tételek és a kapcsolodó táblák illesztése" << false;
    QTest::newRow("xlsx rows") << "xlsx" << "Exportálás folyamatban" << false;
    QTest::newRow("xlsx packing") << "xlsx" << "Ideiglenes munkafüzet mentése folyamatban" << true;
    QTest::newRow("xls rows") << "xls" << "Exportálás folyamatban" << false;
    QTest::newRow("xls packing") << "xls" << "Ideiglenes munkafüzet mentése folyamatban" << false;
  }
  void cancelEachStep() {
    QFETCH(QString, step);
    QFETCH(QString, at);
    QFETCH(bool, esc);
    DocOptions options;
    options.documents = 10;
    options.itemsPerDocument = 5;
    const QString xml = DocBuilder(options).Write(dir_->path(), "ceg.xml");
    RecordingLauncher automation;
    SpreadsheetSession session(&automation);
    ExportDataModule exporter(session);
    Gate gate;
    MainWindowFixture fx(exporter);
    auto& ui = fx.ui;
    auto& w = fx.w;
    Child<QLineEdit>(w, "eFilePath1")->setText(xml);
    if (step == "load" || step == "join") Press(w);
    if (step == "xlsx" || step == "xls") {
      if (step == "xls") Child<QRadioButton>(w, "RExcel97")->setChecked(true);
      VerifyAndLoad(w, xml);
      QCOMPARE(w.CurrentStage(), 3);
    }
    const QString out = dir_->path() + "/ceg." + step;
    if (step == "xlsx" || step == "xls") {
      QFile old(out);
      QVERIFY(old.open(QIODevice::WriteOnly));
      old.write("old workbook");
      ui.confirmAnswers = {true};
    }
    const QStringList before = QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden);
    const int stage = w.CurrentStage();
    const int page = w.CurrentPage();
    ui.Clear();
    if (step == "xlsx" || step == "xls") ui.confirmAnswers = {true};
    const std::string wanted = W(at.toStdString());
    gate.Attach(w.Jobs(), [wanted](const WaitState& s) {
      return wanted.empty() ? s.progressMode || !s.message.empty()
                            : s.message.rfind(wanted, 0) == 0 && (s.position > 0 || s.maximum == 1000);
    });
    Child<QPushButton>(w, "btnOk")->click();
    QTRY_VERIFY_WITH_TIMEOUT(gate.Reached(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(w.Jobs().WaitWindow() != nullptr, 60000);
    if (esc)
      QTest::keyClick(w.Jobs().WaitWindow(), Qt::Key_Escape);
    else
      Child<QPushButton>(*w.Jobs().WaitWindow(), "cancelButton")->click();
    QVERIFY(w.Busy());
    gate.Go();
    QTRY_VERIFY_WITH_TIMEOUT(!w.Busy(), 60000);
    QVERIFY(!w.Jobs().WaitWindow());
    QVERIFY(w.isVisible());
    const QStringList overwrite{"A megadott elérési úton már létezik egy ilyen nevű fájl. Biztosan felül írja?"};
    QCOMPARE(Texts(ui), (step == "xlsx" || step == "xls") ? overwrite : QStringList{});
    if (step == "join") {
      QCOMPARE(w.CurrentStage(), 2);  // the load before it stays
      QCOMPARE(w.CurrentPage(), 2);
      QVERIFY(w.Document() && !w.Document()->Items);
    } else {
      QCOMPARE(w.CurrentStage(), stage);
      QCOMPARE(w.CurrentPage(), page);
    }
    if (step == "verify") QVERIFY(!w.Header());
    if (step == "load") {
      QVERIFY(!w.Document());
      QVERIFY(Child<QLabel>(w, "lTetelekFk")->text().isEmpty());
    }
    if (step == "xlsx" || step == "xls") {
      QFile old(out);
      QVERIFY(old.open(QIODevice::ReadOnly));
      QCOMPARE(old.readAll(), QByteArray("old workbook"));
      QVERIFY(automation.opened.isEmpty());
    }
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), before);
    // The same step runs to its end afterwards.
    gate.Attach(w.Jobs(), [](const WaitState&) { return false; });
    ui.Clear();
    if (step == "xlsx" || step == "xls") ui.confirmAnswers = {true};
    Press(w);
    QCOMPARE(w.CurrentStage(), step == "verify" ? 1 : 3);
    w.UpdateButtons(true);  // cleared: closing asks nothing
  }

  // The export's wait window runs one bar from the first row to the saved file:
  // the saving goes on from where the rows left it, never back.
  void exportBarRunsOnceToTheEnd_data() {
    QTest::addColumn<bool>("xls");
    QTest::newRow("xlsx") << false;
    QTest::newRow("xls") << true;
  }
  void exportBarRunsOnceToTheEnd() {
    QFETCH(bool, xls);
    DocOptions options;
    options.documents = 10;
    options.itemsPerDocument = 5;
    const QString xml = DocBuilder(options).Write(dir_->path(), "ceg.xml");
    RecordingLauncher automation;
    SpreadsheetSession session(&automation);
    ExportDataModule exporter(session);
    MainWindowFixture fx(exporter);
    auto& w = fx.w;
    if (xls) Child<QRadioButton>(w, "RExcel97")->setChecked(true);
    Child<QCheckBox>(w, "chkOpenXLS")->setChecked(false);
    VerifyAndLoad(w, xml);
    std::vector<WaitState> states;
    std::mutex mutex;
    w.Jobs().onWorkerWaitState = [&](const WaitState& s) {
      const std::lock_guard<std::mutex> lock(mutex);
      if (s.progressMode && s.maximum > 1) states.push_back(s);
    };
    fx.ui.Clear();
    Press(w);
    QCOMPARE(Texts(fx.ui), QStringList{"Az exportálás befejeződött."});
    const std::lock_guard<std::mutex> lock(mutex);
    QVERIFY(!states.empty());
    const std::string rows = W("Exportálás folyamatban"), saving = W("Ideiglenes munkafüzet mentése folyamatban");
    const int maximum = states.back().maximum;
    int last = 0;
    bool saved = false;
    for (const WaitState& s : states) {
      if (s.message != rows && s.message != saving) continue;
      QCOMPARE(s.maximum, maximum);
      QVERIFY2(s.position >= last, qPrintable(QString("%1 after %2").arg(s.position).arg(last)));
      last = s.position;
      saved = saved || s.message == saving;
    }
    QVERIFY(saved);
    QCOMPARE(last, maximum);
    w.UpdateButtons(true);  // cleared: closing asks nothing
  }

  void editingThePathResets() {
    const QString xml = DocBuilder(DocOptions{}).Write(dir_->path(), "a.xml");
    FakeItemExport exporter;
    MainWindowFixture fx(exporter);
    auto& ui = fx.ui;
    auto& w = fx.w;
    QVERIFY(QTest::qWaitForWindowActive(&w));
    VerifyAndLoad(w, xml);
    QCOMPARE(w.CurrentStage(), 3);
    Child<QPushButton>(w, "btnVissza")->click();
    Child<QPushButton>(w, "btnVissza")->click();
    Child<QPushButton>(w, "btnVissza")->click();
    QTest::keyClicks(Child<QLineEdit>(w, "eFilePath1"), "x");
    QCOMPARE(w.CurrentStage(), 0);
    CheckButtons(w, 0, {"&Kiürítés", false, "Ellenőrzé&s"});
    QVERIFY(Child<QLabel>(w, "lXMLVerzio")->text().isEmpty());
    QVERIFY(Child<QLineEdit>(w, "eFilePath2")->text().isEmpty());
    QVERIFY(ui.messages.empty());
  }

  void countMismatchWarnsAndGoesOn() {
    DocOptions options;
    options.itemControl = "7";
    const QString xml = DocBuilder(options).Write(dir_->path(), "elter.xml");
    FakeItemExport exporter;
    MainWindowFixture fx(exporter);
    auto& ui = fx.ui;
    auto& w = fx.w;
    VerifyAndLoad(w, xml);
    QCOMPARE(Texts(ui), QStringList{"Az XML-ben szereplő Főkönyvi tételek számossága nem egyezik meg a beolvasotakkal."});
    QCOMPARE(ui.messages[0].kind, MessageKind::Warning);
    QCOMPARE(w.CurrentStage(), 3);
    QCOMPARE(w.CurrentPage(), 3);
  }

  void thousandsInCounts() {
    DocOptions options;
    options.documents = 500;
    options.itemsPerDocument = 2;
    const QString xml = DocBuilder(options).Write(dir_->path(), "ezer.xml");
    FakeItemExport exporter;
    MainWindowFixture fx(exporter);
    auto& w = fx.w;
    VerifyAndLoad(w, xml);
    QCOMPARE(Child<QLabel>(w, "lTetelekFk")->text(), QStringLiteral("1 000 rekord"));
    QCOMPARE(Child<QLabel>(w, "lBizonylatokFk")->text(), QStringLiteral("500 rekord"));
  }

  // The data page's groups keep their widths whatever the counts, and a count
  // keeps its distance from its caption.
  void countPageWidthsAreSteady() {
    FakeItemExport exporter;
    MainWindowFixture fx(exporter);
    auto& w = fx.w;
    Child<QStackedWidget>(w, "pgFields1")->setCurrentIndex(TXML_frmLoading::kDataPage);
    const char* const groups[] = {"ledgerGroup", "stockGroup", "assetGroup", "relatedGroup"};
    auto geometries = [&] {
      QApplication::sendPostedEvents();
      QList<QRect> out;
      for (const char* g : groups) out << Child<QWidget>(w, g)->geometry();
      return out;
    };
    const QList<QRect> empty = geometries();
    for (const char* text : {"0 rekord", "249 894 rekord", "99 999 999 rekord"}) {
      using T = LedgerTableId;
      for (T row : {T::FkBiz, T::FkTet, T::Szamlaszam, T::Idoszak, T::AfaKulcs})
        Child<QLabel>(w, InfoOf(row).CountLabel)->setText(QString::fromUtf8(text));
      QCOMPARE(geometries(), empty);
      QLabel* count = Child<QLabel>(w, "lBizonylatokFk");
      QLabel* caption = Child<QLabel>(w, "voucherCaption");
      const int textLeft = count->geometry().right() - count->fontMetrics().horizontalAdvance(count->text());
      QVERIFY2(textLeft - caption->geometry().right() >= 6, text);
    }
  }

  void joinFailureStaysOnPage2() {
    const QString xml = DocBuilder(DocOptions{}).Write(dir_->path(), "a.xml");
    FakeItemExport exporter;
    exporter.joinResult = false;
    MainWindowFixture fx(exporter);
    auto& ui = fx.ui;
    auto& w = fx.w;
    VerifyAndLoad(w, xml);
    QCOMPARE(Texts(ui), QStringList{"Hiba üzenet (1)!"});
    QCOMPARE(w.CurrentStage(), 2);
    CheckButtons(w, 2, {"&Vissza", true, "Egyesíté&s"});
    // Again from page 2, now it works.
    exporter.joinResult = true;
    Press(w);
    QCOMPARE(w.CurrentStage(), 3);
    CheckButtons(w, 3, {"&Vissza", true, "Exportálá&s"});
    // Forward from page 1 at Stage 3: straight to page 3, no join.
    Child<QPushButton>(w, "btnVissza")->click();
    Child<QPushButton>(w, "btnVissza")->click();
    CheckButtons(w, 1, {"&Vissza", true, "&Tovább"});
    Press(w);
    CheckButtons(w, 3, {"&Vissza", true, "Exportálá&s"});
    QCOMPARE(exporter.joins.size(), 2);
  }

  void exportFailures() {
    const QString xml = DocBuilder(DocOptions{}).Write(dir_->path(), "a.xml");
    FakeItemExport exporter;
    MainWindowFixture fx(exporter);
    auto& ui = fx.ui;
    auto& w = fx.w;
    QVERIFY(QTest::qWaitForWindowActive(&w));
    VerifyAndLoad(w, xml);
    ui.Clear();
    // Empty path.
    Child<QLineEdit>(w, "eFilePath2")->clear();
    Press(w);
    QCOMPARE(Texts(ui), QStringList{"Az exportáláshoz meg kell adni egy fájl nevet és annak elérési útját."});
    QCOMPARE(w.focusWidget(), Child<QLineEdit>(w, "eFilePath2"));
    QVERIFY(exporter.exports.isEmpty());
    // The export reports false.
    ui.Clear();
    exporter.exportResult = false;
    Child<QLineEdit>(w, "eFilePath2")->setText(dir_->path() + "/ki.xlsx");
    Press(w);
    QCOMPARE(Texts(ui), QStringList{"Hiba az exportálás közben!"});
    QCOMPARE(w.CurrentStage(), 3);
  }

  void errorInsideAHandlerIsShownAndTheProgramGoesOn() {
    // An export to a folder that cannot be written throws from the export module.
    struct Throwing : FakeItemExport {
      bool ExportLedgerItems(LoadedDocument&, const varno::WriteTarget&, WorkbookKind, bool,
                             Feedback& feedback) override {
        feedback.WaitShow("x", "", 10, true);
        throw varno::FileError(W("A fájl nem írható: /nincs/ki.xlsx"));
      }
    } exporter;
    const QString xml = DocBuilder(DocOptions{}).Write(dir_->path(), "a.xml");
    MainWindowFixture fx(exporter);
    auto& ui = fx.ui;
    auto& w = fx.w;
    VerifyAndLoad(w, xml);
    ui.Clear();
    Press(w);
    QCOMPARE(Texts(ui), QStringList{"A fájl nem írható: /nincs/ki.xlsx"});
    QCOMPARE(ui.messages[0].kind, MessageKind::Error);
    QVERIFY(!w.UserFeedback().WaitShown());
    QVERIFY(!w.Jobs().WaitWindow());
    QCOMPARE(w.CurrentStage(), 3);
    QCOMPARE(w.CurrentPage(), 3);
  }

  void browseDialogs() {
    const QString xml = DocBuilder(DocOptions{}).Write(dir_->path(), "adat.xml");
    FakeItemExport exporter;
    MainWindowFixture fx(exporter);
    auto& ui = fx.ui;
    auto& w = fx.w;
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // F12 in the path edit opens the dialog; a relative text gives no start file.
    Child<QLineEdit>(w, "eFilePath1")->setText("relativ.xml");
    Child<QLineEdit>(w, "eFilePath1")->setFocus();
    ui.fileAnswers = {xml.toStdString()};
    QTest::keyClick(Child<QLineEdit>(w, "eFilePath1"), Qt::Key_F12, Qt::ShiftModifier);
    QCOMPARE(ui.fileRequests.size(), size_t(1));
    QCOMPARE(U(ui.fileRequests[0].filter), QStringLiteral("Extensible Markup Language fájl (*.xml)|*.xml"));
    QVERIFY(ui.fileRequests[0].initialFile.empty());
    QCOMPARE(Child<QLineEdit>(w, "eFilePath1")->text(), xml);
    // Cancel keeps the path; an absolute path is the start file.
    Child<QPushButton>(w, "btnPathBrowse1")->click();
    QCOMPARE(P(ui.fileRequests[1].initialFile), xml);
    QCOMPARE(Child<QLineEdit>(w, "eFilePath1")->text(), xml);

    // Load, then the save dialog of page 3.
    Child<QRadioButton>(w, "RExcel97")->setChecked(true);
    Press(w);
    Press(w);
    QCOMPARE(Child<QLineEdit>(w, "eFilePath2")->text(), dir_->path() + "/adat.xls");
    Child<QRadioButton>(w, "RExcel2010")->click();
    QCOMPARE(Child<QLineEdit>(w, "eFilePath2")->text(), dir_->path() + "/adat.xlsx");
    Child<QRadioButton>(w, "RExcel97")->click();
    QCOMPARE(Child<QLineEdit>(w, "eFilePath2")->text(), dir_->path() + "/adat.xls");
    Child<QRadioButton>(w, "RSQLite")->click();
    QCOMPARE(Child<QLineEdit>(w, "eFilePath2")->text(), dir_->path() + "/adat.sqlite");
    QCOMPARE(Child<QRadioButton>(w, "RSQLite")->text(), QStringLiteral("SQLite adatbázis (*.sqlite)"));
    Child<QRadioButton>(w, "RExcel2010")->click();
    QCOMPARE(Child<QLineEdit>(w, "eFilePath2")->text(), dir_->path() + "/adat.xlsx");

    // The filter and the chosen name's extension follow the format.
    struct Case {
      const char* option;
      QString chosen;
      QString result;
    } cases[] = {{"RExcel2010", dir_->path() + "/ki", dir_->path() + "/ki.xlsx"},
                 {"RExcel2010", dir_->path() + "/ki.xlsx", dir_->path() + "/ki.xlsx"},
                 {"RExcel2010", dir_->path() + "/ki.XLSX", dir_->path() + "/ki.XLSX"},
                 {"RExcel2010", dir_->path() + "/ki.xls", dir_->path() + "/ki.xlsx"},
                 {"RExcel97", dir_->path() + "/ki", dir_->path() + "/ki.xls"},
                 {"RExcel97", dir_->path() + "/ki.xlsx", dir_->path() + "/ki.xls"},
                 {"RSQLite", dir_->path() + "/ki", dir_->path() + "/ki.sqlite"},
                 {"RSQLite", dir_->path() + "/ki.xlsx", dir_->path() + "/ki.sqlite"}};
    const std::map<std::string, QString> filters = {
        {"RExcel2010", QStringLiteral("Microsoft Excel munkafüzet (*.xlsx)|*.xlsx")},
        {"RExcel97", QStringLiteral("Microsoft Excel munkafüzet (*.xls)|*.xls")},
        {"RSQLite", QStringLiteral("SQLite adatbázis (*.sqlite)|*.sqlite")}};
    for (const Case& c : cases) {
      Child<QRadioButton>(w, c.option)->setChecked(true);
      ui.fileRequests.clear();
      const QString before = Child<QLineEdit>(w, "eFilePath2")->text();
      ui.fileAnswers = {c.chosen.toStdString()};
      Child<QLineEdit>(w, "eFilePath2")->setFocus();
      QTest::keyClick(Child<QLineEdit>(w, "eFilePath2"), Qt::Key_F12);
      QCOMPARE(ui.fileRequests.size(), size_t(1));
      QCOMPARE(U(ui.fileRequests[0].filter), filters.at(c.option));
      QCOMPARE(P(ui.fileRequests[0].initialFile), before);
      QCOMPARE(P(ui.fileRequests[0].initialDir), dir_->path() + "/");
      QCOMPARE(Child<QLineEdit>(w, "eFilePath2")->text(), c.result);
    }
    // A relative export path: the dialog starts in the XML file's folder.
    Child<QLineEdit>(w, "eFilePath2")->setText("ki.xlsx");
    ui.fileRequests.clear();
    Child<QPushButton>(w, "btnPathBrowse2")->click();
    QVERIFY(ui.fileRequests[0].initialFile.empty());
    QCOMPARE(P(ui.fileRequests[0].initialDir), dir_->path() + "/");
    QCOMPARE(Child<QLineEdit>(w, "eFilePath2")->text(), QStringLiteral("ki.xlsx"));
  }

  // The path fields take a path as it is pasted or dropped (blanks, quotes, a
  // file:// URI), and Enter in a page starts that page's step; a typed export
  // name without extension gets the format's.
  void pathFieldsAndEnter() {
    QDir().mkpath(dir_->path() + "/a b");
    const QString xml = DocBuilder(DocOptions{}).Write(dir_->path() + "/a b", "adat");
    FakeItemExport exporter;
    MainWindowFixture fx(exporter);
    auto& ui = fx.ui;
    auto& w = fx.w;
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* path = Child<QLineEdit>(w, "eFilePath1");
    for (const QString& typed : {" \"" + xml + "\" ", "file://" + QString(xml).replace(" ", "%20") + "\t"}) {
      path->setText(typed);
      path->setFocus();
      QTest::keyClick(path, Qt::Key_Return);
      QTRY_VERIFY_WITH_TIMEOUT(!w.Busy(), 60000);
      QVERIFY2(ui.messages.empty(), qPrintable(Texts(ui).join("|")));
      QCOMPARE(path->text(), xml);
      QCOMPARE(w.CurrentStage(), 1);
      QCOMPARE(w.CurrentPage(), int(TXML_frmLoading::kCompanyPage));
      Child<QPushButton>(w, "btnVissza")->click();
    }
    // Page 1 has no control of its own: the load and the join by the button.
    Press(w);
    QCOMPARE(w.CurrentPage(), int(TXML_frmLoading::kCompanyPage));
    Child<QPushButton>(w, "btnOk")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!w.Busy() && w.CurrentStage() == 3, 60000);
    QCOMPARE(w.CurrentPage(), int(TXML_frmLoading::kExportPage));
    auto* out = Child<QLineEdit>(w, "eFilePath2");
    const struct {
      bool xls;
      QString typed, written;
    } cases[] = {{false, " '" + dir_->path() + "/ki' ", dir_->path() + "/ki.xlsx"},
                 {true, "file://" + dir_->path() + "/ki2.xlsx", dir_->path() + "/ki2.xls"}};
    for (const auto& c : cases) {
      Child<QRadioButton>(w, c.xls ? "RExcel97" : "RExcel2010")->setChecked(true);
      out->setText(c.typed);
      // Enter in the path field, or on the page's format buttons.
      QWidget* focus = c.xls ? static_cast<QWidget*>(Child<QRadioButton>(w, "RExcel97")) : out;
      focus->setFocus();
      QTest::keyClick(focus, Qt::Key_Enter);
      QTRY_VERIFY_WITH_TIMEOUT(!w.Busy() && !exporter.exports.isEmpty(), 60000);
      QCOMPARE(exporter.exports.takeLast(), "1.0.1.1|" + c.written + "|" + (c.xls ? "xls" : "xlsx") + "|1");
      QCOMPARE(out->text(), c.written);
      QVERIFY(QFile::exists(c.written));
    }
  }

  void proposedPathWithoutExtension() {
    const QString xml = DocBuilder(DocOptions{}).Write(dir_->path(), "adat");
    FakeItemExport exporter;
    MainWindowFixture fx(exporter);
    auto& w = fx.w;
    Child<QRadioButton>(w, "RExcel97")->setChecked(true);
    VerifyAndLoad(w, xml);
    QCOMPARE(Child<QLineEdit>(w, "eFilePath2")->text(), dir_->path() + "/adat.xls");
  }

  void rowsFollowTheVersionWithinOneRun() {
    DocOptions old;
    old.version = "1.0.0.0";
    DocOptions v2;
    v2.version = "2.0.0.0";
    const QString a = DocBuilder(old).Write(dir_->path(), "regi.xml");
    QTemporaryDir other;
    const QString b = DocBuilder(v2).Write(other.path(), "uj.xml");
    FakeItemExport exporter;
    MainWindowFixture fx(exporter);
    auto& w = fx.w;
    VerifyAndLoad(w, a);
    QVERIFY(!RowShown(w, LedgerTableId::Rogzito) && !RowShown(w, LedgerTableId::AfaKulcs));
    Child<QPushButton>(w, "btnVissza")->click();
    Child<QPushButton>(w, "btnVissza")->click();
    Child<QPushButton>(w, "btnVissza")->click();
    VerifyAndLoad(w, b);
    QVERIFY(RowShown(w, LedgerTableId::Rogzito) && RowShown(w, LedgerTableId::AfaKulcs));
    QCOMPARE(Child<QLabel>(w, "lAfak")->text(), QStringLiteral("2 rekord"));
  }

  void addressAndAmpersand() {
    DocOptions options;
    options.companyName = "Kovács & Fia Bt.";
    options.telepules = "Szeged,";
    const QString xml = DocBuilder(options).Write(dir_->path(), "a.xml");
    FakeItemExport exporter;
    MainWindowFixture fx(exporter);
    auto& w = fx.w;
    Child<QLineEdit>(w, "eFilePath1")->setText(xml);
    Press(w);
    QCOMPARE(Child<QLabel>(w, "lCegNev")->text(), QStringLiteral("Kovács & Fia Bt."));
    QCOMPARE(Child<QLabel>(w, "lCegNev")->textFormat(), Qt::PlainText);
    QVERIFY(Child<QLabel>(w, "lCegNev")->buddy() == nullptr);  // no accelerator: "&" is shown as it is
    QCOMPARE(Child<QLabel>(w, "lCim1")->text(), QStringLiteral("Magyarország 6720 Szeged,"));
  }

  void fokonyvCannotBeCleared() {
    FakeItemExport exporter;
    MainWindowFixture fx(exporter);
    auto& w = fx.w;
    Child<QCheckBox>(w, "chkFokonyv")->click();
    QVERIFY(Child<QCheckBox>(w, "chkFokonyv")->isChecked());
  }

  void aboutBoxFromTheButton() {
    FakeItemExport exporter;
    MainWindowFixture fx(exporter);
    auto& w = fx.w;
    QString version;
    w.onAboutShown = [&](QDialog& box) {
      version = Child<QLabel>(box, "lVerzio")->text();
      Child<QPushButton>(box, "btnCancel")->click();
    };
    Child<QPushButton>(w, "btnNevjegy")->click();
    QVERIFY(w.windowTitle().endsWith(version));
    QCOMPARE(version, U(ProgramVersion()));
  }

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  // Read when the test object is made, before any test has changed the current folder;
  // recentDocuments moves into its temporary folder, and cleanup uses this path to get back.
  const QString startFolder_ = QDir::currentPath();
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
