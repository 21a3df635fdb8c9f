// The checker's windows driven through their real widgets on the offscreen
// platform. Message boxes and file dialogs go to a RecordingUserInterface, so
// nothing modal blocks; the schema window is closed from the test.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QtTest>
#include <algorithm>
#include <fstream>
#include <memory>

#include "checker/findings.h"
#include "common/codepage.h"
#include "common/dialogs.h"
#include "qt/qt_ui.h"
#include "testsupport/file_names.h"
#include "common/version.h"
#include "job_gate.h"
#include "probe/checker_window.h"
#include "probe/event_list.h"
#include "probe/schema_window.h"
#include "probe/source_view.h"
#include "testsupport/recording_ui.h"
#include "testsupport/test_document.h"
#include "window_test_support.h"

using namespace varno;
using namespace varno::checker;
using namespace probe_test;
using varno::test::JobGate;

namespace {

// The engine's clock is fixed to this text in init. The start and end lines of a list can then be
// compared word for word, and a list kept from an earlier run can be told apart by its contents
// alone.
const char* kNow = "2024-01-02 03:04:05";

bool IsRed(const QLabel* label) { return label->palette().color(QPalette::WindowText) == QColor(Qt::red); }

}  // namespace

// The tests type, click and press keys on the widgets, then read back the widgets and the recorded
// messages. Widgets are looked up by object name, so renaming one in the window breaks the tests
// that use it. A check goes on while the test's code continues, so its results may be read only
// after WaitIdle, or by a polling QTRY macro while a gate holds the run.
class FrmFoTest : public QObject, private WindowFixture<TfrmFo> {
  Q_OBJECT

 private:
  QString WriteDocument(const QString& name, const testdoc::Doc& doc) { return Write(name, doc.Bytes()); }

  // Gives the lines as the view shows them. With errorsOnlyCheckBox ticked these are the error
  // lines alone, not the full list that an export saves.
  QStringList ListLines() const { return Find<EventListView>("mHibaLista")->Lines(); }

  void Run(const QString& path) {
    Find<QLineEdit>("eFilePath1")->setText(path);
    // Cleared before the click, so that UiTexts and fileRequests afterwards hold only what this
    // run and the steps after it have caused.
    ui_->Clear();
    QTest::mouseClick(Find<QPushButton>("btnCheck"), Qt::LeftButton);
    // The wait polls and handles events meanwhile, which the window needs to take in the progress
    // and the end of the run. If the click started no run, nothing is running and it returns at
    // once. On a timeout the macro leaves only WaitIdle: the test is marked as failed, but the
    // caller's next lines still run.
    WaitIdle();
  }

  // Until the run that was started has ended.
  void WaitIdle() { QTRY_VERIFY_WITH_TIMEOUT(!form_->Running(), 60000); }

  void SetAll(bool on) {
    // The frame holds the eight check boxes and no other, so errorsOnlyCheckBox, which only
    // filters the list, keeps its state.
    for (QCheckBox* c : Find<QFrame>("pCheckBox")->findChildren<QCheckBox*>()) c->setChecked(on);
  }

  // Double-clicks the first list line that starts with `start`; the view it opened.
  SourceLineWindow* OpenFinding(const QString& start) {
    auto* list = Find<EventListView>("mHibaLista");
    // indexOf with a pattern wants the whole line to match, hence the ".*" after the start. The
    // start is escaped because messages can hold characters with a meaning in a pattern, such as
    // parentheses.
    const int row = ListLines().indexOf(QRegularExpression(QRegularExpression::escape(start) + ".*"));
    if (row < 0) return nullptr;
    list->verticalScrollBar()->setValue(row);
    const int h = QFontMetrics(list->font()).lineSpacing();
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, (row - list->TopLine()) * h + h / 2));
    // A view that was closed earlier may still be a child of the form, so being found is not
    // enough: it has to be visible to count as opened. The form stays the owner; callers must not
    // delete the pointer.
    auto* source = form_->findChild<SourceLineWindow*>();
    return source != nullptr && source->isVisible() ? source : nullptr;
  }

  static QString HighlightedLine(SourceLineWindow* source) {
    auto* text = source->findChild<QPlainTextEdit*>("sourceText");
    const auto marks = text->extraSelections();
    // The text comes back only when exactly one mark is set. With none or several the result is an
    // empty string, which makes the caller's comparison fail.
    return marks.size() == 1 ? marks.first().cursor.block().text() : QString();
  }

  // Checks that the controls a run disables can be used again. Callers pass true when there is a
  // list to save, and false when no run has filled one or a failed declaration has emptied it. As
  // in the other helpers, a failed check leaves only this function, not the test that called it.
  void ExpectIdle(bool exportEnabled) {
    QVERIFY(Find<QFrame>("pCheckBox")->isEnabled());
    QVERIFY(Find<QPushButton>("btnCheck")->isEnabled());
    QCOMPARE(Find<QPushButton>("btnExport")->isEnabled(), exportEnabled);
    QVERIFY(!form_->Running());
  }

 private slots:
  void init() {
    // Qt Test calls init before each test function and again before each data row, so a test may
    // rely on a newly opened window with its starting values and must not count on lines or ticks
    // left by another test.
    StartFixture();
    QVERIFY(Open(*ui_));
    form_->UserFeedback().SetEventInterval(std::chrono::milliseconds(0));
    form_->Engine().SetClock([] { return std::string(kNow); });
  }

  // Qt Test calls this after a failed test too. Since a failed check returns from the test at
  // once, work that must be done at the end belongs here and not in a test's last lines.
  void cleanup() { EndFixture(); }

  void opensInItsStartingState() {
    // The version is taken from the program itself, so a new version number does not break the
    // comparison.
    QCOMPARE(form_->windowTitle(), QString::fromStdString("Varno XML fájl ellenőrző - v." + ProgramVersionText()));
    QCOMPARE(form_->size(), QSize(1091, 606));
    QCOMPARE(form_->minimumSize(), QSize(640, 480));
    for (QCheckBox* c : Find<QFrame>("pCheckBox")->findChildren<QCheckBox*>()) QVERIFY(c->isChecked());
    QCOMPARE(Find<QFrame>("pCheckBox")->findChildren<QCheckBox*>().size(), 8);
    QVERIFY(!Find<QPushButton>("btnExport")->isEnabled());
    // isHidden asks for the label's own flag, while isVisible would also depend on whether its
    // parents are shown.
    QVERIFY(Find<QLabel>("lHibaUzenet")->isHidden());
    QCOMPARE(Find<QLabel>("lPozicio")->text(), QString("0/0"));
    QCOMPARE(Find<QLabel>("lHiba")->text(), QString("0 hiba"));
    QCOMPARE(Find<EventListView>("mHibaLista")->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(Find<EventListView>("mHibaLista")->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(Find<QPushButton>("btnCheck")->toolTip(), QString("Ellenőrzés  (F9)"));
    QCOMPARE(Find<QPushButton>("btnExit")->toolTip(), QString("Kilépés  (Alt+F4)"));
    QCOMPARE(Find<QToolButton>("btnPathBrowse1")->toolTip(), QString("Tallózás  (F12)"));
    QCOMPARE(Find<QLineEdit>("eFilePath1")->toolTip(),
             QString("Feldolgozandó Varno XML fájl elérési útja  (F12 - Tallózás)"));
    QCOMPARE(Find<QProgressBar>("RzProgressBar1")->value(), 0);
    QCOMPARE(Find<QProgressBar>("RzProgressBar2")->value(), 0);
  }

  void cleanRun() {
    const QString path = WriteDocument("tiszta.xml", testdoc::CleanDocument(3));
    // While the run goes on the window shows it: the bars move, the list fills,
    // only "Kilépés" and "Mégse" can be pressed.
    JobGate gate;
    // Pass holds the run at the point where two checks are done, until Go is called. The half-way
    // state can then be examined without a race against the run. The lambda refers to the local
    // gate, so the run has to be over before this function returns.
    form_->onWorkerCheckDone = [&](int done) { gate.Pass(done == 2); };
    // The steps of Run are written out here because Run would also wait for the end, which cannot
    // come while the gate is shut.
    Find<QLineEdit>("eFilePath1")->setText(path);
    ui_->Clear();
    QTest::mouseClick(Find<QPushButton>("btnCheck"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(gate.Reached(), 60000);
    // Reached tells that the run has got to the gate, but the window may show that progress a
    // little later. The bars and the list are therefore polled, not compared once.
    QTRY_COMPARE_WITH_TIMEOUT(Find<QProgressBar>("RzProgressBar1")->value(), 2, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(Find<QProgressBar>("RzProgressBar2")->value() > 0, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(ListLines().contains("Info - Címkék ellenőrzése"), 60000);
    QVERIFY(form_->Running());
    QVERIFY(!Find<QFrame>("pCheckBox")->isEnabled());
    QVERIFY(!Find<QPushButton>("btnCheck")->isEnabled());
    QVERIFY(!Find<QPushButton>("btnExport")->isEnabled());
    QVERIFY(!Find<QLineEdit>("eFilePath1")->isEnabled());
    QVERIFY(Find<QPushButton>("btnExit")->isEnabled());
    QVERIFY(Find<QPushButton>("stopButton")->isVisible() && Find<QPushButton>("stopButton")->isEnabled());
    // Go must come before the wait: with the run still held, WaitIdle could only end in its
    // timeout.
    gate.Go();
    WaitIdle();
    QVERIFY(Find<QPushButton>("stopButton")->isHidden());

    QCOMPARE(UiTexts(), QStringList{"Az ellenőrzés befejeződött."});
    const QString version = QString::fromStdString(ProgramVersionText());
    QStringList expected = {
        "Info - Ellenőrző program verziószáma: " + version,
        "Info - Ellenőrzött fájl: " + path,
        QString("Info - Ellenőrzés kezdetének időpontja: ") + kNow,
    };
    // The titles stand in the order in which the checks run, each after an empty line, so the
    // comparison fixes the order too.
    for (const char* title :
         {"Egyedi XML struktúra ellenőrzése", "Címkék ellenőrzése", "Kitöltöttség ellenőrzése", "Formátum ellenőrzése",
          "Szöveges mezők hosszúságának ellenőrzése", "Egyedi kulcsok (PK) ellenőrzése",
          "Idegen kulcsok (FK) ellenőrzése", "A megadott ellenőrző számok ellenőrzése"}) {
      expected << "" << QString("Info - ") + title;
    }
    // The tag check closes with its two lines only when it stopped; a clean
    // document gives none.
    expected << ""
             << "Info - A fájl nem tartalmazza a teszteléshez szükséges speciális karaktereket: &, <"
             << "" << QString("Info - Ellenőrzés befejezésének időpontja: ") + kNow;
    // The whole list is compared, so a surplus line fails as well. It has 3 opening lines, 8 times
    // an empty line and a title, and 4 closing lines: 3 + 16 + 4 = 23.
    QCOMPARE(ListLines(), expected);
    QCOMPARE(Find<QLabel>("lHiba")->text(), QString("0 hiba"));
    QVERIFY(!IsRed(Find<QLabel>("lHiba")));
    QCOMPARE(Find<QLabel>("lPozicio")->text(), QString("8/8"));
    QCOMPARE(Find<QProgressBar>("RzProgressBar1")->value(), Find<QProgressBar>("RzProgressBar1")->maximum());
    // The line bar ends full with the last check's lines all read.
    QCOMPARE(Find<QProgressBar>("RzProgressBar2")->value(), Find<QProgressBar>("RzProgressBar2")->maximum());
    ExpectIdle(true);
    // Qt keeps override cursors on a stack; null means that each one set during the run has been
    // taken off again.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
  }

  void runWithErrors() {
    auto doc = testdoc::CleanDocument(2);
    // Two edits give two separate errors. The currency codes are compared with their letter case,
    // so "huf" is not in the list of allowed ones, and a BizSzam without content counts as not
    // filled in.
    doc.Set("<Penznem>HUF</Penznem>", "<Penznem>huf</Penznem>");
    doc.Set("<BizSzam>SZ-2</BizSzam>", "<BizSzam></BizSzam>");
    const QString path = WriteDocument("hibas.xml", doc);
    Run(path);
    QCOMPARE(UiTexts(), QStringList{"Az ellenőrzés befejeződött."});
    QCOMPARE(Find<QLabel>("lHiba")->text(), QString("2 hiba"));
    QVERIFY(IsRed(Find<QLabel>("lHiba")));
    const QStringList list = ListLines();
    // The line number is left open, as it depends on the layout of the generated document. The
    // spaces after the colon are not: one separates the message from the quoted line, the rest is
    // that line's own indentation, so the deeper <BizSzam> below has two more.
    QVERIFY2(list.contains(
                 QRegularExpression("^Hiba - Hibás pénznem \\(a következők lehetnek: HUF, EUR, CHF, USD, GBP, JPY\\) "
                                    "\\(\\d+\\. sor\\):     <Penznem>huf</Penznem>$")),
             qPrintable(list.join('\n')));
    QVERIFY(list.contains(
        QRegularExpression("^Hiba - Hiányos kitöltés: <BizSzam> \\(\\d+\\. sor\\):       <BizSzam></BizSzam>$")));
    // With errors found, the count is the very last line, after an empty one; a list without
    // errors ends with the time of the end instead.
    QCOMPARE(list.last(), QString("Info - A beolvasott fájl 2 hibát tartalmaz."));
    QCOMPARE(list.at(list.size() - 2), QString(""));
    ExpectIdle(true);

    // The next clean run puts the counter back to normal.
    Run(WriteDocument("tiszta.xml", testdoc::CleanDocument(1)));
    QCOMPARE(Find<QLabel>("lHiba")->text(), QString("0 hiba"));
    QVERIFY(!IsRed(Find<QLabel>("lHiba")));
  }

  void tagErrorStopsTheLaterChecks() {
    auto doc = testdoc::CleanDocument(1);
    const int cim = doc.Index("<Cim>");
    // Both tag lines go too, hence the + 1: with <Cim> at index 10 and </Cim> at 14, 14 + 1 - 10 =
    // 5 lines are erased. The next tag, <KapcsolatTarto>, then stands where <Cim> is expected, and
    // that is the line the error quotes.
    doc.Erase(cim, doc.Index("</Cim>") + 1 - cim);
    Run(WriteDocument("cim_nelkul.xml", doc));
    QCOMPARE(UiTexts(), QStringList{"Az ellenőrzés befejeződött."});
    // The tag check is the second of eight, and the position stays where the run broke off. The
    // closing lines with the time and the error count are still written, as the checks below show.
    QCOMPARE(Find<QLabel>("lPozicio")->text(), QString("2/8"));
    const QStringList list = ListLines();
    QVERIFY2(list.contains(QRegularExpression(
                 "^Hiba - Nem megfelelő címke, a helyes címke: <Cim> \\(\\d+\\. sor\\):     <KapcsolatTarto>.*")),
             qPrintable(list.join('\n')));
    QVERIFY(list.contains("Info - Címke hiba miatt az ellenőrzés meg lett szakítva."));
    QVERIFY(!list.contains("Info - Kitöltöttség ellenőrzése"));
    QCOMPARE(list.last(), QString("Info - A beolvasott fájl 1 hibát tartalmaz."));
    QVERIFY(list.contains(QString("Info - Ellenőrzés befejezésének időpontja: ") + kNow));
    QCOMPARE(Find<QLabel>("lHiba")->text(), QString("1 hiba"));
    ExpectIdle(true);
  }

  void declarationFailure() {
    // A first successful run leaves lines; a failed declaration then empties the list.
    Run(WriteDocument("tiszta.xml", testdoc::CleanDocument(1)));
    // Makes sure that the first run did enable the export; otherwise ExpectIdle(false) at the end
    // would not show that the failed run disabled it.
    QVERIFY(Find<QPushButton>("btnExport")->isEnabled());
    auto doc = testdoc::CleanDocument(1);
    // An empty line put in front moves the <?xml declaration to the second line. The run then
    // gives two messages, first the error and then the usual one about the end.
    doc.Insert(0, "");
    Run(WriteDocument("ures_elso_sor.xml", doc));
    QCOMPARE(ui_->messages.size(), size_t(2));
    QCOMPARE(ui_->messages[0].kind, MessageKind::Error);
    QCOMPARE(U(ui_->messages[0].text),
             QString("A fájl nem az első sorban tartalmazza az xml definiciót (<?xml) az értelmező számára.\r\n"
                     "Ezért a fájl ellenőrzése nem lehetséges!"));
    QCOMPARE(U(ui_->messages[1].text), QString("Az ellenőrzés befejeződött."));
    QCOMPARE(Find<EventListView>("mHibaLista")->LineCount(), 0);
    ExpectIdle(false);
  }

  void noCheckTicked() {
    SetAll(false);
    // The document is a clean one, so the refusal can come only from the empty selection.
    Run(WriteDocument("tiszta.xml", testdoc::CleanDocument(1)));
    QCOMPARE(UiTexts(), QStringList{"Az ellenőrzéshez legalább egy ellenőrzést meg kell jelölni!"});
    QCOMPARE(ui_->messages[0].kind, MessageKind::Info);
    QCOMPARE(Find<QLabel>("lPozicio")->text(), QString("0/0"));
    ExpectIdle(false);
  }

  void onlyStructureCheck() {
    SetAll(false);
    Find<QCheckBox>("chkEgyediXML")->setChecked(true);
    Run(WriteDocument("tiszta.xml", testdoc::CleanDocument(1)));
    // The second number is the count of ticked checks, not of the existing ones, so a single
    // ticked check gives 1/1.
    QCOMPARE(Find<QLabel>("lPozicio")->text(), QString("1/1"));
    QVERIFY(
        ListLines().contains("Info - A fájl nem tartalmazza a teszteléshez szükséges speciális karaktereket: &, <"));
  }

  void missingFile() {
    // focusWidget returns null unless a window of the program is active, so the focus check below
    // needs the activation and the wait for it.
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    // The focus is first put on another widget. That it ends up in the path field then proves that
    // the refusal moved it there.
    Find<QPushButton>("btnCheck")->setFocus();
    Run(Path("nincs.xml"));
    QCOMPARE(UiTexts(), QStringList{"A megadott elérési útvonalon nem található a megadott fájl."});
    QCOMPARE(ui_->messages[0].kind, MessageKind::Error);
    QCOMPARE(QApplication::focusWidget(), Find<QLineEdit>("eFilePath1"));
    // A folder is not a file either.
    Run(dir_->path());
    QCOMPARE(UiTexts(), QStringList{"A megadott elérési útvonalon nem található a megadott fájl."});
    ExpectIdle(false);
  }

  // A folder whose letters Windows-1250 lacks: the path typed in the field
  // reaches the file, the list shows it in Windows-1250 ("?" per missing
  // letter), and the findings are saved beside it under a name of the same kind.
  void folderOutsideTheCodePage_data() {
    // Each letter outside the code page gives one mark: nine for "Документы", two for "資料". The
    // last row is the opposite case, where Windows-1250 has the letters and the path has to appear
    // unchanged.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Cyrillic") << QString("Документы") << QString("?????????");
    QTest::newRow("CJK") << QString("資料") << QString("??");
    QTest::newRow("Hungarian") << QString("Árvíztűrő") << QString("Árvíztűrő");
  }
  void folderOutsideTheCodePage() {
    QFETCH(QString, folder);
    QFETCH(QString, shown);
    QVERIFY(QDir(dir_->path()).mkdir(folder));
    // The same name serves for the folder and the file, so both parts of the path go through the
    // conversion.
    const QString path = WriteDocument(folder + "/" + folder + ".xml", testdoc::CleanDocument(1));
    Run(path);
    QCOMPARE(UiTexts(), QStringList{"Az ellenőrzés befejeződött."});
    const QString shownPath = dir_->path() + "/" + shown + "/" + shown + ".xml";
    // The file's line is the second of the list. value gives an empty string when the list is too
    // short, so the comparison fails where at would stop the whole program.
    QCOMPARE(ListLines().value(1), "Info - Ellenőrzött fájl: " + shownPath);

    const QString chosen = Path(folder + "/" + folder + "_lista");
    ui_->fileAnswers = {chosen.toStdString()};
    ui_->Clear();
    QTest::mouseClick(Find<QPushButton>("btnExport"), Qt::LeftButton);
    // The proposed name keeps the real letters. Only the text of the list is reduced to
    // Windows-1250; a name made from that text would begin with question marks and miss the
    // document's own name.
    QVERIFY2(QString::fromStdString(ui_->fileRequests.at(0).initialFile).startsWith(folder + "_"),
             ui_->fileRequests.at(0).initialFile.c_str());
    QCOMPARE(UiTexts(), QStringList{"Az exportálás sikeresen befejeződött."});
    const QStringList saved = U(ReadFile(chosen + ".txt")).split("\r\n");
    QCOMPARE(saved.value(1), "Info - Ellenőrzött fájl: " + shownPath);
  }

  void stoppedRunKeepsItsLines() {
    // A primary key that is not an integer stops the run with an error box.
    auto doc = testdoc::CleanDocument(2);
    // "2a" cannot be read as an integer, and the run breaks off in the primary key check. The
    // error is then the only message: neither the usual text about the end nor the line with the
    // time of the end appears. What was listed up to that point stays and can be exported.
    doc.Set("<TetID>2</TetID>", "<TetID>2a</TetID>");
    Run(WriteDocument("rossz_kulcs.xml", doc));
    QCOMPARE(ui_->messages.size(), size_t(1));
    QCOMPARE(ui_->messages[0].kind, MessageKind::Error);
    const QStringList list = ListLines();
    QVERIFY(list.contains("Info - Egyedi kulcsok (PK) ellenőrzése"));
    QVERIFY(!list.contains(QRegularExpression("Info - Ellenőrzés befejezésének.*")));
    ExpectIdle(true);
  }

  void warningLabel_data() {
    QTest::addColumn<QString>("unticked");
    QTest::addColumn<bool>("visible");
    // The label is due when the tag check is off while at least one of chkNotNull, chkFormat,
    // chkMaxLength, chkPK and chkFK is on. The fourth row leaves only chkFK on, which is enough;
    // the fifth takes that away too and the label goes, though the structure and control number
    // checks are still ticked.
    QTest::newRow("all ticked") << "" << false;
    QTest::newRow("tags off") << "chkCimke" << true;
    QTest::newRow("tags and structure off") << "chkCimke,chkEgyediXML" << true;
    QTest::newRow("tags off, one later check left") << "chkCimke,chkNotNull,chkFormat,chkMaxLength,chkPK" << true;
    QTest::newRow("tags and every later check off")
        << "chkCimke,chkNotNull,chkFormat,chkMaxLength,chkPK,chkFK" << false;
    QTest::newRow("control numbers do not count")
        << "chkCimke,chkNotNull,chkFormat,chkMaxLength,chkPK,chkFK,chkEgyediXML" << false;
    QTest::newRow("later checks off, tags on") << "chkNotNull,chkFormat" << false;
  }

  void warningLabel() {
    QFETCH(QString, unticked);
    // SkipEmptyParts makes the empty text of the first row give no names at all; without it the
    // split would give one empty name to look up.
    for (const QString& name : unticked.split(',', Qt::SkipEmptyParts)) {
      auto* box = form_->findChild<QCheckBox*>(name);
      QVERIFY2(box != nullptr, qPrintable(name));
      // A window opens with its check boxes ticked, so one click unticks each. A name listed twice
      // in a row would be ticked again and fail the next check.
      box->click();
      QVERIFY(!box->isChecked());
    }
    QFETCH(bool, visible);
    QCOMPARE(!Find<QLabel>("lHibaUzenet")->isHidden(), visible);
    QVERIFY(IsRed(Find<QLabel>("lHibaUzenet")));
    QVERIFY(Find<QLabel>("lHibaUzenet")->wordWrap());
  }

  void exportNameAndTxtRule() {
    // The name has two dots to show that only the part after the last one is cut off:
    // "minta.2012.xml" is proposed as "minta.2012_" and the time.
    const QString path = WriteDocument("minta.2012.xml", testdoc::CleanDocument(1));
    Run(path);
    QVERIFY(Find<QPushButton>("btnExport")->isEnabled());

    // The ending is compared with its letter case. ".TXT" does not count as ".txt", so the file is
    // saved as "jelentes.TXT.txt" and nothing is created under the chosen name itself.
    const QString chosen = Path("jelentes.TXT");
    ui_->fileAnswers = {chosen.toStdString()};
    ui_->Clear();
    QTest::mouseClick(Find<QPushButton>("btnExport"), Qt::LeftButton);
    QCOMPARE(ui_->fileRequests.size(), size_t(1));
    QCOMPARE(U(ui_->fileRequests[0].filter), QString("Szöveges fájl (*.txt)|*.txt"));
    QVERIFY2(QRegularExpression("^minta\\.2012_\\d{8}_\\d{6}$").match(U(ui_->fileRequests[0].initialFile)).hasMatch(),
             ui_->fileRequests[0].initialFile.c_str());
    QCOMPARE(UiTexts(), QStringList{"Az exportálás sikeresen befejeződött."});
    QVERIFY(!QFile::exists(chosen));
    const std::string saved = ReadFile(chosen + ".txt");
    // Each line, the last one too, is followed by a line break. Splitting a saved file at the
    // breaks therefore gives one empty piece more than it has lines. The bytes are compared as the
    // engine holds them, without conversion.
    std::string expected;
    for (const auto& line : form_->Engine().Events()) expected += line + "\r\n";
    QCOMPARE(saved, expected);
    QCOMPARE(QString::fromStdString(Cp1250ToUtf8(saved)).split("\r\n").mid(0, 1),
             QStringList{"Info - Ellenőrző program verziószáma: " + QString::fromStdString(ProgramVersionText())});

    // ".txt" stays as it is; cancelling writes nothing; an unwritable place.
    ui_->Clear();
    // The three answers are used in order, one for each click. The empty one stands for a
    // cancelled dialog and causes no message, which is why three clicks leave two texts. The last
    // one points into a folder that does not exist.
    ui_->fileAnswers = {Path("pontos.txt").toStdString(), "", Path("nincs/mappa.txt").toStdString()};
    for (int i = 0; i < 3; ++i) QTest::mouseClick(Find<QPushButton>("btnExport"), Qt::LeftButton);
    QVERIFY(QFile::exists(Path("pontos.txt")));
    QVERIFY(!QFile::exists(Path("pontos.txt.txt")));
    QCOMPARE(UiTexts(), (QStringList{"Az exportálás sikeresen befejeződött.", "A fájlt nem sikerült létrehozni."}));
  }

  void exportNameWithoutDot() {
    // Neither drive part nor dot: the name starts with "_".
    const QString folder = Path("mappa");
    QDir().mkpath(folder);
    const QString path = folder + "/adat";
    WriteFile(path, testdoc::CleanDocument(1).Bytes());
    Run(path);
    // Only the proposed name is of interest here, so the dialog is cancelled.
    ui_->fileAnswers = {""};
    QTest::mouseClick(Find<QPushButton>("btnExport"), Qt::LeftButton);
    QVERIFY(QRegularExpression("^_\\d{8}_\\d{6}$").match(U(ui_->fileRequests.at(0).initialFile)).hasMatch());
  }

  // The proposed name, accepted as it stands, is the document's name and the
  // time in UTF-8 on disk, beside the document.
  void proposedExportNameIsUtf8OnDisk() {
    const QString folder = Path(QStringLiteral("ellenőrzés"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/főkönyv ő.xml");
    WriteFile(path, testdoc::CleanDocument(1).Bytes());
    Run(path);
    ui_->Clear();
    ui_->acceptProposedNames = true;
    QTest::mouseClick(Find<QPushButton>("btnExport"), Qt::LeftButton);
    QCOMPARE(UiTexts(), QStringList{"Az exportálás sikeresen befejeződött."});
    std::vector<std::string> names = varno::test::NamesIn(ToPath(folder));
    // Puts the document first: the two names are equal up to the character after "ő", and "."
    // sorts before "_". So names[1] is the exported file. The size check has to come before the
    // index is used.
    std::sort(names.begin(), names.end());
    QCOMPARE(names.size(), size_t(2));
    // Looks at the bytes of the name as the folder holds them; a comparison through QString alone
    // would not tell a wrongly encoded name as clearly.
    QVERIFY2(varno::test::IsUtf8(names[1]), names[1].c_str());
    QVERIFY2(QRegularExpression(QStringLiteral("^főkönyv ő_\\d{8}_\\d{6}\\.txt$"))
                 .match(QString::fromStdString(names[1]))
                 .hasMatch(),
             names[1].c_str());
  }

  void keys() {
    const QString path = WriteDocument("tiszta.xml", testdoc::CleanDocument(1));
    Find<QLineEdit>("eFilePath1")->setText(path);
    // Key presses reach the window's shortcuts only while it is active, so the test waits for that
    // before the first key.
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));

    // F9 anywhere runs the check.
    QTest::keyClick(Find<QCheckBox>("chkPK"), Qt::Key_F9);
    WaitIdle();
    QCOMPARE(UiTexts(), QStringList{"Az ellenőrzés befejeződött."});
    // F9 while the check button is disabled does nothing.
    ui_->Clear();
    // The button is disabled by hand, with no run going on, so the silence can come only from the
    // key obeying the button's state.
    Find<QPushButton>("btnCheck")->setEnabled(false);
    QTest::keyClick(Find<QLineEdit>("eFilePath1"), Qt::Key_F9);
    QVERIFY(ui_->messages.empty());
    Find<QPushButton>("btnCheck")->setEnabled(true);

    // F12 in the path field browses; a full path starts the dialog on the file.
    ui_->fileAnswers = {Path("masik.xml").toStdString()};
    QTest::keyClick(Find<QLineEdit>("eFilePath1"), Qt::Key_F12);
    QCOMPARE(ui_->fileRequests.size(), size_t(1));
    QCOMPARE(U(ui_->fileRequests[0].filter), QString("Extensible Markup Language fájl (*.xml)|*.xml"));
    // The dialog is given the whole path and not just the file name.
    QCOMPARE(QString::fromStdString(ui_->fileRequests[0].initialFile), path);
    QCOMPARE(Find<QLineEdit>("eFilePath1")->text(), Path("masik.xml"));
    // F12 elsewhere is not the browse key; a relative path starts with no name.
    QTest::keyClick(Find<QCheckBox>("chkPK"), Qt::Key_F12);
    // The count is still one: pressing F12 on a check box has asked for no file.
    QCOMPARE(ui_->fileRequests.size(), size_t(1));
    Find<QLineEdit>("eFilePath1")->setText("relativ.xml");
    ui_->fileAnswers = {""};
    QTest::mouseClick(Find<QToolButton>("btnPathBrowse1"), Qt::LeftButton);
    QCOMPARE(ui_->fileRequests.size(), size_t(2));
    QCOMPARE(ui_->fileRequests[1].initialFile, std::string());
    // The empty answer cancels the dialog, and a cancelled dialog must leave the path field as it
    // was.
    QCOMPARE(Find<QLineEdit>("eFilePath1")->text(), QString("relativ.xml"));
  }

  void ctrlDOpensTheSchemaWindow() {
    const QString path = Path("könyvelés.xml");
    Find<QLineEdit>("eFilePath1")->setText(path);
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    int opened = 0;
    QString xml, xsd;
    bool modal = false;
    // The schema window is modal, so the key press that opens it does not return until it closes.
    // The hook runs before that; its zero timer fires once the window handles events, and there
    // the window is examined and closed. Without the click on btnCancel the test would hang.
    form_->onSchemaWindow = [&](TfrmCheckWithXSD& window) {
      ++opened;
      // The window is the timer's context object, so the call is dropped if the window is gone
      // first. Its address is copied into w because the hook has returned by the time the timer
      // fires.
      QTimer::singleShot(0, &window, [&, w = &window] {
        modal = QApplication::activeModalWidget() == w;
        xml = w->findChild<QLineEdit*>("eXML")->text();
        xsd = w->findChild<QLineEdit*>("eXSD")->text();
        // Leaves another schema in the field, so that the second opening can show that the default
        // comes back and not the text entered last.
        w->findChild<QLineEdit*>("eXSD")->setText("masik.xsd");
        w->findChild<QPushButton*>("btnCancel")->click();
      });
    };
    QTest::keyClick(Find<QLineEdit>("eFilePath1"), Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(opened, 1);
    QVERIFY(modal);
    QCOMPARE(xml, path);
    QCOMPARE(xsd, QString("1010_Sema.xsd"));
    // A second opening puts the default schema back.
    QTest::keyClick(Find<QCheckBox>("chkFK"), Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(opened, 2);
    QCOMPARE(xsd, QString("1010_Sema.xsd"));
    // The path field keeps its text (Ctrl+D is not the field's delete key here).
    QCOMPARE(Find<QLineEdit>("eFilePath1")->text(), path);
  }

  void closingDuringARunStopsIt() {
    // The document has 2000 items, so plenty of work is left after the first check, where the gate
    // holds the run.
    const QString path = WriteDocument("nagy.xml", testdoc::CleanDocument(2000));
    JobGate gate;
    form_->onWorkerCheckDone = [&](int done) { gate.Pass(done == 1); };
    Find<QLineEdit>("eFilePath1")->setText(path);
    ui_->Clear();
    QTest::mouseClick(Find<QPushButton>("btnCheck"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(gate.Reached(), 60000);
    // The gate still holds the run, so this call can only ask it to stop. The window has to stay
    // open here and close by itself once the run has ended, without a second call.
    form_->close();
    QVERIFY(form_->isVisible());  // not before the run has unwound
    gate.Go();
    QTRY_VERIFY_WITH_TIMEOUT(!form_->isVisible(), 60000);
    QVERIFY(!form_->Running());
    QVERIFY(ui_->messages.empty());  // no error box, no "befejeződött"
    QVERIFY(!ListLines().contains(QRegularExpression("Info - Ellenőrzés befejezésének.*")));
  }

  // "Mégse" (or Esc) stops a run: no message, and the list, the counter and the
  // export are those of the run before. Keys that would start other work do
  // nothing meanwhile.
  void stoppingARunPutsBackTheRunBefore_data() {
    QTest::addColumn<bool>("esc");
    QTest::newRow("Mégse") << false;
    QTest::newRow("Esc") << true;
  }
  void stoppingARunPutsBackTheRunBefore() {
    QFETCH(bool, esc);
    auto doc = testdoc::CleanDocument(2);
    // The earlier run has an error in it, so its list and counter differ from those of a new
    // window and from those of the clean document that is stopped later.
    doc.Set("<Penznem>HUF</Penznem>", "<Penznem>huf</Penznem>");
    Run(WriteDocument("hibas.xml", doc));
    const QStringList before = ListLines();
    const QString count = Find<QLabel>("lHiba")->text();
    // With "0 hiba" here, the comparison of the counters after the stop would prove nothing.
    QVERIFY(count != "0 hiba");

    int schemaWindows = 0;
    // Should the key open a schema window after all, the timer closes it at once. The test then
    // fails on the count instead of hanging in the modal window.
    form_->onSchemaWindow = [&](TfrmCheckWithXSD& w) {
      ++schemaWindows;
      QTimer::singleShot(0, &w, [&w] { w.reject(); });
    };
    JobGate gate;
    form_->onWorkerCheckDone = [&](int done) { gate.Pass(done == 1); };
    Find<QLineEdit>("eFilePath1")->setText(WriteDocument("nagy.xml", testdoc::CleanDocument(2000)));
    ui_->Clear();
    form_->activateWindow();
    QTest::mouseClick(Find<QPushButton>("btnCheck"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(gate.Reached(), 60000);
    // The list of the run before went as this run started.
    QVERIFY(!ListLines().contains(QRegularExpression("^Hiba - ")));
    // Three keys that would start a check, open the schema window and browse for a file. Their
    // effect is checked after the run has ended: no message, no schema window and no file request.
    QTest::keyClick(Find<EventListView>("mHibaLista"), Qt::Key_F9);
    QTest::keyClick(Find<EventListView>("mHibaLista"), Qt::Key_D, Qt::ControlModifier);
    QTest::keyClick(Find<EventListView>("mHibaLista"), Qt::Key_F12);
    if (esc)
      QTest::keyClick(Find<EventListView>("mHibaLista"), Qt::Key_Escape);
    else
      QTest::mouseClick(Find<QPushButton>("stopButton"), Qt::LeftButton);
    // Stopping is a request. While the gate holds the run it has no chance to end, so the form
    // must still report it as running.
    QVERIFY(form_->Running());
    gate.Go();
    WaitIdle();
    QVERIFY(form_->isVisible());
    QVERIFY2(ui_->messages.empty(), qPrintable(UiTexts().join("|")));
    QCOMPARE(schemaWindows, 0);
    QVERIFY(ui_->fileRequests.empty());
    QCOMPARE(ListLines(), before);
    QCOMPARE(Find<QLabel>("lHiba")->text(), count);
    ExpectIdle(true);
    QVERIFY(Find<QPushButton>("stopButton")->isHidden());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    // The window says the run was stopped, its bars start over, and the list put
    // back stands beside its own document's path, which the export proposes.
    QCOMPARE(Find<QLabel>("runStatusLabel")->text(), QString("A művelet megszakítva."));
    QCOMPARE(Find<QProgressBar>("RzProgressBar1")->value(), 0);
    QCOMPARE(Find<QProgressBar>("RzProgressBar2")->value(), 0);
    // The field held the path of nagy.xml when the run was started, so this text can only have
    // been put back by the stop.
    QCOMPARE(Find<QLineEdit>("eFilePath1")->text(), Path("hibas.xml"));
    ui_->fileAnswers = {""};
    QTest::mouseClick(Find<QPushButton>("btnExport"), Qt::LeftButton);
    QVERIFY2(U(ui_->fileRequests.at(0).initialFile).startsWith("hibas_"), ui_->fileRequests.at(0).initialFile.c_str());
    // A finding of the list put back still opens its own document's line, the
    // finding repeated above it.
    SourceLineWindow* source = OpenFinding("Hiba - Hibás pénznem");
    QVERIFY(source != nullptr);
    // endsWith, because a line in the view begins with its number and the indentation.
    QVERIFY(HighlightedLine(source).endsWith("<Penznem>huf</Penznem>"));
    QVERIFY(source->findChild<QLabel*>("findingLabel")->text().startsWith("Hiba - Hibás pénznem"));
    // The next run clears the note.
    Run(Path("hibas.xml"));
    QVERIFY(Find<QLabel>("runStatusLabel")->text().isEmpty());
  }

  // Ctrl+F opens the search of the list; Enter and F3 go to the next line that
  // holds the text (any letter case), round to the first; Esc closes it.
  void searchInTheList() {
    auto doc = testdoc::CleanDocument(3);
    doc.Set("<Penznem>HUF</Penznem>", "<Penznem>huf</Penznem>");
    Run(WriteDocument("hibas.xml", doc));
    auto* list = Find<EventListView>("mHibaLista");
    auto* find = Find<QLineEdit>("findEdit");
    // The search field is part of the window from the start and only hidden, so it can be looked
    // up before Ctrl+F is pressed.
    QVERIFY(find->isHidden());
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(find->isVisible() && find->hasFocus());
    // Written in capitals, with the accented letters too, so that a hit in the list shows that the
    // letter case is ignored for those as well.
    find->setText("ELLENŐRZÉSE");
    QTest::keyClick(find, Qt::Key_Return);
    const QStringList lines = ListLines();
    // The expected rows are worked out from the list's own text, so the test does not depend on
    // how many lines the checks write.
    QList<int> hits;
    for (int i = 0; i < lines.size(); ++i)
      if (lines[i].contains("ellenőrzése", Qt::CaseInsensitive)) hits << i;
    // The steps below need two different hits; the check also guards hits[1] against a list that
    // is too short.
    QVERIFY(hits.size() >= 2);
    QCOMPARE(list->CurrentLine(), hits[0]);
    QTest::keyClick(find, Qt::Key_F3);
    QCOMPARE(list->CurrentLine(), hits[1]);
    // The current hit is the second one. The loop presses Enter hits.size() - 1 times: with five
    // hits, four presses go to the third, fourth and fifth and then round to the first.
    for (int i = 2; i <= hits.size(); ++i) QTest::keyClick(find, Qt::Key_Return);
    QCOMPARE(list->CurrentLine(), hits[0]);  // round to the first
    QVERIFY(Find<QLabel>("runStatusLabel")->text().isEmpty());
    find->setText("nincs ilyen");
    QTest::keyClick(find, Qt::Key_Return);
    QCOMPARE(Find<QLabel>("runStatusLabel")->text(), QString("Nincs találat: nincs ilyen"));
    QTest::keyClick(find, Qt::Key_Escape);
    QVERIFY(find->isHidden());
    QVERIFY(list->hasFocus());
  }

  // The no-check refusal leaves the last run's list and counter alone; the
  // two buttons tick and untick every check.
  void checkSelectionAndNoCheckKeepsTheList() {
    auto doc = testdoc::CleanDocument(2);
    doc.Set("<Penznem>HUF</Penznem>", "<Penznem>huf</Penznem>");
    Run(WriteDocument("hibas.xml", doc));
    const QStringList before = ListLines();
    QTest::mouseClick(Find<QPushButton>("selectNoneButton"), Qt::LeftButton);
    for (QCheckBox* c : Find<QFrame>("pCheckBox")->findChildren<QCheckBox*>()) QVERIFY(!c->isChecked());
    // With nothing ticked no later check depends on the tag check, so the warning is not due
    // either.
    QVERIFY(Find<QLabel>("lHibaUzenet")->isHidden());
    Run(Find<QLineEdit>("eFilePath1")->text());
    QCOMPARE(UiTexts(), QStringList{"Az ellenőrzéshez legalább egy ellenőrzést meg kell jelölni!"});
    QCOMPARE(ListLines(), before);
    QCOMPARE(Find<QLabel>("lHiba")->text(), QString("1 hiba"));
    QVERIFY(IsRed(Find<QLabel>("lHiba")));
    // The position is also that of the run before; a refused start does not set it back to 0/0.
    QCOMPARE(Find<QLabel>("lPozicio")->text(), QString("8/8"));
    ExpectIdle(true);
    QTest::mouseClick(Find<QPushButton>("selectAllButton"), Qt::LeftButton);
    for (QCheckBox* c : Find<QFrame>("pCheckBox")->findChildren<QCheckBox*>()) QVERIFY(c->isChecked());
  }

  // A document of another schema version is checked all the same, after a
  // warning that the checks follow the 1.0.1.x structure.
  void otherSchemaVersionIsNoted_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("noted");
    QTest::newRow("1.0.1.1") << "1.0.1.1" << false;
    QTest::newRow("1.0.1.0") << "1.0.1.0" << false;
    QTest::newRow("1.0.0.0") << "1.0.0.0" << true;
    QTest::newRow("2.0.0.0") << "2.0.0.0" << true;
  }
  void otherSchemaVersionIsNoted() {
    QFETCH(QString, version);
    QFETCH(bool, noted);
    auto doc = testdoc::CleanDocument(1);
    doc.Set("<Verzio>1.0.1.1</Verzio>", "<Verzio>" + version.toStdString() + "</Verzio>");
    Run(WriteDocument("verzio.xml", doc));
    // The message about the end comes in either case; the warning comes before it, so a noted
    // version gives two messages and another one.
    QCOMPARE(ui_->messages.size(), size_t(noted ? 2 : 1));
    if (noted) {
      QCOMPARE(ui_->messages[0].kind, MessageKind::Warning);
      QVERIFY(U(ui_->messages[0].text).startsWith("A dokumentum sémaverziója: " + version + ".\r\n"));
      QVERIFY(U(ui_->messages[0].text).contains("1.0.1.x"));
    }
    QCOMPARE(UiTexts().last(), QString("Az ellenőrzés befejeződött."));
    // The findings are those of any run: no line of the note among them.
    QVERIFY(!ListLines().join("\n").contains("sémaverzió"));
  }

  // "Csak a hibák" shows the error lines alone; the saved file keeps every line.
  void errorsOnlyFilter() {
    auto doc = testdoc::CleanDocument(2);
    doc.Set("<Penznem>HUF</Penznem>", "<Penznem>huf</Penznem>");
    doc.Set("<BizSzam>SZ-2</BizSzam>", "<BizSzam></BizSzam>");
    Run(WriteDocument("hibas.xml", doc));
    const QStringList all = ListLines();
    auto* errorsOnly = Find<QCheckBox>("errorsOnlyCheckBox");
    QTest::mouseClick(errorsOnly, Qt::LeftButton);
    QVERIFY(errorsOnly->isChecked());
    const QStringList errors = ListLines();
    // One line for each of the two edits. The closing line with the error count begins with "Info"
    // and is filtered out as well.
    QCOMPARE(errors.size(), 2);
    QCOMPARE(errors, all.filter(QRegularExpression("^Hiba - ")));
    // A new run is filtered as it comes in.
    Run(WriteDocument("hibas2.xml", doc));
    QCOMPARE(ListLines().size(), 2);
    ui_->fileAnswers = {Path("lista.txt").toStdString()};
    QTest::mouseClick(Find<QPushButton>("btnExport"), Qt::LeftButton);
    // The saved file ends with a line break, so the split gives one piece more than there are
    // lines. The count of the first list can serve here because the second document differs from
    // the first only in its file name.
    QCOMPARE(U(ReadFile(Path("lista.txt"))).split("\r\n").size(), all.size() + 1);
    QTest::mouseClick(errorsOnly, Qt::LeftButton);
    QCOMPARE(ListLines().size(), all.size());
  }

  // A double click (or Enter) on a finding shows the document around its line,
  // the line highlighted; lines that name no document line open nothing.
  void findingOpensItsLine() {
    auto doc = testdoc::CleanDocument(2);
    doc.Set("<Penznem>HUF</Penznem>", "<Penznem>huf</Penznem>");
    Run(WriteDocument("hibas.xml", doc));
    const QString finding = ListLines().filter(QRegularExpression("^Hiba - ")).value(0);
    // The number is taken from the finding's own text, so the test follows the generated document
    // when its layout changes.
    const int number = QRegularExpression("\\((\\d+)\\. sor\\)").match(finding).captured(1).toInt();
    // The view shows kNeighbours lines on each side of the finding. Near the top of the document
    // there would be fewer above it, and the full count 2 * kNeighbours + 1 expected below would
    // not hold.
    QVERIFY(number > 15);

    SourceLineWindow* source = OpenFinding("Hiba - Hibás pénznem");
    QVERIFY(source != nullptr);
    QCOMPARE(source->LineNumber(), number);
    QCOMPARE(source->windowTitle(), QString("A dokumentum %1. sora").arg(number));
    // After the number come two spaces and then the line with its own indentation of four, six
    // spaces in all.
    QCOMPARE(HighlightedLine(source), QString("%1      <Penznem>huf</Penznem>").arg(number));
    const QStringList shown = source->findChild<QPlainTextEdit*>("sourceText")->toPlainText().split('\n');
    QCOMPARE(shown.size(), 2 * SourceLineWindow::kNeighbours + 1);
    QVERIFY(shown.first().trimmed().startsWith(QString::number(number - SourceLineWindow::kNeighbours) + "  "));
    QVERIFY(source->findChild<QPlainTextEdit*>("sourceText")->isReadOnly());
    // Closed so that a view opened by mistake in the next step can be told from this one by its
    // being visible.
    source->close();

    // Enter on the first line (an information line) opens nothing; the view of
    // the errors alone maps its lines to the list's.
    auto* list = Find<EventListView>("mHibaLista");
    list->setFocus();
    list->SelectLines(0, 0);
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(form_->findChildren<SourceLineWindow*>().isEmpty() || !form_->findChild<SourceLineWindow*>()->isVisible());
    QTest::mouseClick(Find<QCheckBox>("errorsOnlyCheckBox"), Qt::LeftButton);
    list->SelectLines(0, 0);
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(form_->findChild<SourceLineWindow*>() != nullptr, 60000);
    QCOMPARE(form_->findChild<SourceLineWindow*>()->LineNumber(), number);
  }

  // A run whose file cannot be read keeps the list of the run before, and its
  // findings still open the lines of their own document.
  void unreadableRunKeepsTheFindingsDocument() {
    auto doc = testdoc::CleanDocument(2);
    doc.Set("<Penznem>HUF</Penznem>", "<Penznem>huf</Penznem>");
    Run(WriteDocument("hibas.xml", doc));
    const QStringList before = ListLines();
    // 2 << 20 is 2,097,152, so the second line of this file is two MiB of "x" without a break. The
    // run gives one message, which names the file, and none about the end.
    Run(Write("hosszu.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + std::string(2 << 20, 'x') + "\n"));
    QCOMPARE(UiTexts().size(), 1);
    QVERIFY2(UiTexts().first().contains("hosszu.xml"), qPrintable(UiTexts().join("|")));
    QCOMPARE(ListLines(), before);
    // The file run last is hosszu.xml, but the list still belongs to hibas.xml. The finding must
    // therefore open the document it came from and not the one tried last.
    SourceLineWindow* source = OpenFinding("Hiba - Hibás pénznem");
    QVERIFY(source != nullptr);
    QVERIFY(HighlightedLine(source).endsWith("<Penznem>huf</Penznem>"));
  }

  // The line number of a finding: the " (n. sor)" after the message.
  void findingLineNumbers_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("number");
    // Only lines that begin with "Hiba" can have a number, and 0 stands for none. The first "(n.
    // sor)" counts: in the second row it is 7, as the 9 belongs to the quoted text. In the row
    // with the information line the brackets are part of a file name.
    QTest::newRow("finding") << "Hiba - Hiányos kitöltés: <Nev> (25. sor):     <Nev></Nev>" << 25;
    QTest::newRow("text names another line") << "Hiba - Hiba (7. sor):   <Nev>(9. sor)</Nev>" << 7;
    QTest::newRow("no line") << "Hiba - Nem megfelelő fájl" << 0;
    QTest::newRow("information") << "Info - Ellenőrzött fájl: /a/(3. sor).xml" << 0;
    QTest::newRow("no number") << "Hiba - Valami (. sor)" << 0;
  }
  void findingLineNumbers() {
    QFETCH(QString, line);
    QFETCH(int, number);
    // The function reads the text in the engine's Windows-1250, so the row's text is converted
    // first.
    QCOMPARE(FindingLineNumber(Utf8ToCp1250(line.toStdString())), number);
  }

  // A document handed to the program (argument, URI, drop) lands in the path
  // field; the dialogs start beside the document or in the folder used last.
  void documentFromTheDesktop() {
    const QString path = WriteDocument("tiszta.xml", testdoc::CleanDocument(1));
    form_->SetDocumentPath(Path("masik.xml").toStdString());
    QCOMPARE(Find<QLineEdit>("eFilePath1")->text(), Path("masik.xml"));
    // The same field is filled from a URI, here with its space and accented letters
    // percent-encoded; it must show the decoded local path.
    form_->SetDocumentPath(QUrl::fromLocalFile(Path("ékezet ő.xml")).toString(QUrl::FullyEncoded).toStdString());
    QCOMPARE(Find<QLineEdit>("eFilePath1")->text(), Path("ékezet ő.xml"));
    // Spaces and quotation marks around a path are taken off before it is shown.
    form_->SetDocumentPath((" '" + Path("idéz.xml") + "' ").toStdString());
    QCOMPARE(Find<QLineEdit>("eFilePath1")->text(), Path("idéz.xml"));

    // The events only point to this object and do not own it, so it has to outlive both the enter
    // and the drop event.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form_.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form_.get(), &drop);
    QCOMPARE(Find<QLineEdit>("eFilePath1")->text(), path);
    QVERIFY(!Find<QLineEdit>("eFilePath1")->acceptDrops());  // the field takes no text drops of its own
    QMimeData two;
    // Two URLs are refused as early as the drag enters, since the field can take a single
    // document; that both name the same file does not matter.
    two.setUrls({QUrl::fromLocalFile(path), QUrl::fromLocalFile(path)});
    QDragEnterEvent twoFiles(QPoint(10, 10), Qt::CopyAction, &two, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form_.get(), &twoFiles);
    QVERIFY(!twoFiles.isAccepted());

    Run(path);
    // One empty answer for each of the two dialogs below. Both are cancelled, as only the folder
    // they start in is checked.
    ui_->fileAnswers = {"", ""};
    QTest::mouseClick(Find<QPushButton>("btnExport"), Qt::LeftButton);
    QCOMPARE(QString::fromStdString(ui_->fileRequests.at(0).initialDir), dir_->path() + "/");
    // The checked document's folder is remembered, for a window opened later too.
    Open(*ui_);
    // A relative path gives no folder to start in, so the dialog has to fall back on the
    // remembered one, here in the window opened just before.
    Find<QLineEdit>("eFilePath1")->setText("relativ.xml");
    QTest::mouseClick(Find<QToolButton>("btnPathBrowse1"), Qt::LeftButton);
    QCOMPARE(QString::fromStdString(ui_->fileRequests.at(1).initialDir), dir_->path() + "/");
  }
};

// Makes the main function, with the QApplication that the widgets need, and runs the private slots
// as tests. The .moc file is included below because the class with Q_OBJECT is declared in this
// source file and not in a header.
QTEST_MAIN(FrmFoTest)
#include "checker_window_test.moc"
