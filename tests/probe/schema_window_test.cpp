// The schema validation window driven through its widgets on the offscreen
// platform; message boxes and file dialogs go to a RecordingUserInterface.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <fstream>
#include <memory>

#include "checker/validator_page.h"
#include "common/codepage.h"
#include "common/dialogs.h"
#include "common/program_path.h"
#include "job_gate.h"
#include "probe/schema_window.h"
#include "qt/job_runner.h"
#include "qt/wait_window.h"
#include "testsupport/recording_ui.h"
#include "testsupport/test_document.h"
#include "window_test_support.h"

using namespace varno;
using namespace varno::checker;
using namespace probe_test;
using varno::test::JobGate;

namespace {

std::string C(const QString& text) { return Utf8ToCp1250(text.toStdString()); }
// A path as the program holds it: the file system's bytes.
std::string N(const QString& path) { return path.toStdString(); }

// (No raw string literal here: moc does not read past one.)
const char* kSchema =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n"
    "  <xs:element name=\"Adatok\">\n"
    "    <xs:complexType><xs:sequence><xs:element name=\"Kod\" type=\"xs:int\"/></xs:sequence></xs:complexType>\n"
    "  </xs:element>\n"
    "</xs:schema>\n";

}  // namespace

class FrmCheckWithXsdTest : public QObject, private WindowFixture<TfrmCheckWithXSD> {
  Q_OBJECT

 private:
  QString PagePath() const { return Path(kValidatorPageName); }

  // Shown as the main window shows it, with the page kept in the test's folder.
  void Open(const QString& xml) {
    QVERIFY(WindowFixture::Open(*ui_));
    form_->SetDocumentPath(xml);
    form_->PagePath = N(PagePath());
  }

  // "Futtatás", and the wait until the validation it started has ended.
  void Run() {
    QTest::mouseClick(Find<QPushButton>("btnOk"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form_->Validating(), 60000);
  }

  // "Futtatás" on a large document, held at its first bar step (after the
  // window has shown it).
  void StartHeld(JobGate& gate) {
    for (const QString name : {"1010_Sema.xsd", "Varno_Tipusok.xsd"}) {
      QFile::remove(Path(name));
      QVERIFY(QFile::copy(QStringLiteral(VARNO_SOURCE_DIR "/src/checker/") + name, Path(name)));
    }
    WriteFile(Path("nagy.xml"), testdoc::CleanDocument(3000).Bytes());
    Open(Path("nagy.xml"));
    form_->UserFeedback().SetEventInterval(std::chrono::milliseconds(0));
    form_->Jobs().onWorkerWaitState = [&gate](const WaitState& s) { gate.Pass(s.position > 0); };
    QTest::mouseClick(Find<QPushButton>("btnOk"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(gate.Reached(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(form_->Jobs().WaitWindow() != nullptr, 60000);
  }

 private slots:
  void init() {
    StartFixture();
    WriteFile(Path("1010_Sema.xsd"), kSchema);
    WriteFile(Path("jo.xml"), "<Adatok><Kod>12</Kod></Adatok>");
    WriteFile(Path("rossz.xml"), "<Adatok>\n<Kod>x</Kod>\n</Adatok>\n");
  }

  void cleanup() { EndFixture(); }

  void layout() {
    Open("");
    QCOMPARE(form_->windowTitle(), QString("XML ellenőrzése sémával"));
    QCOMPARE(form_->size(), QSize(500, 196));
    QCOMPARE(form_->minimumSize(), form_->maximumSize());
    QVERIFY(!(form_->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form_->windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(Find<QLabel>("schemaPathLabel")->text(), QString("Séma fájl (xs&d) elérési útja:"));
    QCOMPARE(Find<QLabel>("documentPathLabel")->text(), QString("&XML fájl elérési útja:"));
    // The validation runs in the program: the group says so, no browser is offered.
    QCOMPARE(Find<QGroupBox>("validationGroup")->title(), QString(" Ellenőrzés: "));
    QVERIFY(Find<QLabel>("validationNoteLabel")->text().contains("böngésző nélkül"));
    QVERIFY(form_->findChildren<QRadioButton*>().isEmpty());
    QCOMPARE(Find<QPushButton>("btnOk")->text(), QString("Futtatá&s"));
    QVERIFY(Find<QPushButton>("btnOk")->isDefault());
    QCOMPARE(Find<QPushButton>("btnCancel")->text(), QString("Mégs&e"));
    // Every child lies inside the fixed client area.
    for (QWidget* w : form_->findChildren<QWidget*>()) {
      if (!w->isVisible() || w->parentWidget() != form_.get()) continue;
      QVERIFY2(form_->rect().contains(w->geometry()), qPrintable(w->objectName()));
    }
  }

  void showPutsTheDefaultSchemaBack() {
    Open(Path("jo.xml"));
    QCOMPARE(Find<QLineEdit>("eXSD")->text(), QString("1010_Sema.xsd"));
    QCOMPARE(Find<QLineEdit>("eXML")->text(), Path("jo.xml"));
    QVERIFY(WindowFixture::Open(*ui_));
    QCOMPARE(form_->PagePath, ProgramFolder() + "_XML_Document_Validator_.html");
  }

  // Shown with a document in the field, the window proposes the schema of its
  // version; the specified default when the field names none that can be read,
  // or one of a version not known.
  void showProposesTheSchemaOfTheDocumentsVersion_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("schema");
    const QString samples = QStringLiteral(VARNO_SOURCE_DIR "/samples/");
    QTest::newRow("1.0.0.0") << samples + "minta_1000.xml" << "1000_Sema.xsd";
    QTest::newRow("1.0.1.0") << samples + "minta_1010.xml" << "1010_Sema.xsd";
    QTest::newRow("2.0.0.0 main document") << samples + "minta_2000.xml" << "2000_Sema.xsd";
    QTest::newRow("2.0.0.0 data file") << samples + "minta_2000_adat2.xml" << "2000_Adat_Sema.xsd";
    QTest::newRow("a version not known") << "ismeretlen.xml" << "1010_Sema.xsd";
    QTest::newRow("no such file") << "nincs.xml" << "1010_Sema.xsd";
    QTest::newRow("nothing") << "" << "1010_Sema.xsd";
  }
  void showProposesTheSchemaOfTheDocumentsVersion() {
    QFETCH(QString, document);
    QFETCH(QString, schema);
    testdoc::Doc unknown = testdoc::HeaderDocument("1.0.1.1");
    unknown.Set("<Verzio>1.0.1.1</Verzio>", "<Verzio>1.0.2.0</Verzio>");
    WriteFile(Path("ismeretlen.xml"), unknown.Bytes());
    // The rows' bare names are files of the test's folder.
    const QString path = document.isEmpty() || document.startsWith('/') ? document : Path(document);
    Open("");
    form_->SetDocumentPath(path);
    form_->hide();
    form_->show();
    QCOMPARE(Find<QLineEdit>("eXSD")->text(), schema);
    QCOMPARE(Find<QLineEdit>("eXML")->text(), path);
    QVERIFY(ui_->messages.empty());
  }

  void validDocument() {
    Open(Path("jo.xml"));
    Run();
    // The page as the browser would have read it ...
    QCOMPARE(ReadFile(PagePath()), PageText(C(Path("jo.xml")), "1010_Sema.xsd", SchemaSuccessMessage()));
    // ... and its verdict: the bare schema name is taken from the page's folder.
    QCOMPARE(ui_->messages.size(), size_t(1));
    QCOMPARE(ui_->messages[0].kind, MessageKind::Info);
    QCOMPARE(U(ui_->messages[0].text), QString("A dokumentum megfelel a sémának."));
    QVERIFY(form_->isVisible());  // the window stays open
    QCOMPARE(QApplication::overrideCursor(), nullptr);
  }

  // Files in a folder whose letters Windows-1250 lacks are validated; the page
  // and the verdict name them in Windows-1250, "?" for each missing letter.
  void folderOutsideTheCodePage() {
    const QString folder = QStringLiteral("Документы 資料");
    QVERIFY(QDir(dir_->path()).mkdir(folder));
    WriteFile(Path(folder + "/séma.xsd"), kSchema);
    WriteFile(Path(folder + "/rossz.xml"), "<Adatok>\n<Kod>x</Kod>\n</Adatok>\n");
    Open(Path(folder + "/rossz.xml"));
    Find<QLineEdit>("eXSD")->setText(Path(folder + "/séma.xsd"));
    Run();
    const QString shown = dir_->path() + "/????????? ??";
    QCOMPARE(QString::fromStdString(Cp1250ToUtf8(ReadFile(PagePath()))),
             QString::fromStdString(
                 Cp1250ToUtf8(PageText(C(shown + "/rossz.xml"), C(shown + "/séma.xsd"), SchemaSuccessMessage()))));
    QCOMPARE(ui_->messages.size(), size_t(1));
    const QStringList verdict = U(ui_->messages[0].text).split("\n");
    QCOMPARE(verdict.value(2), QString("sor: 2"));
    QCOMPARE(verdict.value(6), "URL: " + shown + "/rossz.xml");
  }

  void invalidDocumentAndSecondClick() {
    Open(Path("jo.xml"));
    Run();
    Find<QLineEdit>("eXML")->setText(Path("rossz.xml"));
    Run();
    QCOMPARE(ReadFile(PagePath()), PageText(C(Path("rossz.xml")), "1010_Sema.xsd", SchemaSuccessMessage()));
    QCOMPARE(ui_->messages.size(), size_t(2));
    // Valid is information, invalid an error.
    QCOMPARE(ui_->messages[0].kind, MessageKind::Info);
    QCOMPARE(ui_->messages[1].kind, MessageKind::Error);
    const QStringList lines = U(ui_->messages[1].text).split('\n');
    QCOMPARE(lines.size(), 7);
    QVERIFY(lines[0].startsWith("Hibaszám: "));
    QCOMPARE(lines[1], QString("fájlpozíció: 10"));
    QCOMPARE(lines[2], QString("sor: 2"));
    QCOMPARE(lines[3], QString("karakter: 1"));
    QVERIFY2(lines[4].startsWith("leírás: ") && lines[4].contains("'x'"), qPrintable(lines[4]));
    QCOMPARE(lines[5], QString("forrás szöveg: <Kod>x</Kod>"));
    QCOMPARE(lines[6], "URL: " + Path("rossz.xml"));
  }

  // Enter in a path field presses "Futtatás", the default button.
  void enterRuns() {
    Open(Path("jo.xml"));
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QTest::keyClick(Find<QLineEdit>("eXML"), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!form_->Validating(), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(UiTexts(), QStringList{"A dokumentum megfelel a sémának."}, 60000);
  }

  void closingDeletesThePage() {
    Open(Path("jo.xml"));
    Run();
    QVERIFY(QFile::exists(PagePath()));
    QTest::mouseClick(Find<QPushButton>("btnCancel"), Qt::LeftButton);
    QVERIFY(!form_->isVisible());
    QVERIFY(!QFile::exists(PagePath()));
    // Closing without a page is fine too.
    Open(Path("jo.xml"));
    form_->close();
    QVERIFY(!QFile::exists(PagePath()));
  }

  void unwritablePage() {
    Open(Path("jo.xml"));
    form_->PagePath = N(Path("nincs/_XML_Document_Validator_.html"));
    Run();
    QCOMPARE(ui_->messages.size(), size_t(1));
    QCOMPARE(ui_->messages[0].kind, MessageKind::Error);
    QVERIFY2(U(ui_->messages[0].text).contains(Path("nincs/_XML_Document_Validator_.html")),
             ui_->messages[0].text.c_str());
  }

  void emptyDocumentAsksForTheNames() {
    WriteFile(Path("minta.xml"), "<Adatok><Kod>1</Kod></Adatok>");
    WriteFile(Path("minta.xsd"), kSchema);
    Open("");
    QStringList asked;
    QStringList answers = {"minta", "minta.xsd"};
    form_->prompt = [&](const std::string& label, const std::string& proposed, std::string& answer) {
      asked << U(label) + "|" + U(proposed);
      if (answers.isEmpty()) return false;
      answer = N(answers.takeFirst());
      return true;
    };
    Run();
    QCOMPARE(asked, (QStringList{"Dokumentum neve|", "Dokumentum neve|minta.xsd"}));
    QCOMPARE(ui_->TextsUtf8(), std::vector<std::string>{"A dokumentum megfelel a sémának."});
    QVERIFY(ReadFile(PagePath()).find("XML_Document_Validator('', '1010_Sema.xsd'") != std::string::npos);

    // Cancelling the question shows nothing.
    ui_->Clear();
    Run();
    QVERIFY(ui_->messages.empty());
  }

  void fileDialogsAndF12() {
    Open(Path("jo.xml"));
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    ui_->fileAnswers = {N(Path("masik.xsd")), N(Path("masik.xml")), ""};
    QTest::keyClick(Find<QLineEdit>("eXSD"), Qt::Key_F12);
    QTest::keyClick(Find<QLineEdit>("eXML"), Qt::Key_F12);
    QTest::mouseClick(Find<QToolButton>("spdOpenXSD"), Qt::LeftButton);
    QCOMPARE(ui_->fileRequests.size(), size_t(3));
    QCOMPARE(U(ui_->fileRequests[0].filter), QString("XML Schema Definition fájl (*.xsd)|*.xsd"));
    QCOMPARE(QString::fromStdString(ui_->fileRequests[0].initialFile), QString("1010_Sema.xsd"));
    QCOMPARE(U(ui_->fileRequests[1].filter), QString("Extensible Markup Language fájl (*.xml)|*.xml"));
    QCOMPARE(QString::fromStdString(ui_->fileRequests[1].initialFile), Path("jo.xml"));
    QCOMPARE(QString::fromStdString(ui_->fileRequests[2].initialFile), Path("masik.xsd"));
    QCOMPARE(Find<QLineEdit>("eXSD")->text(),
             Path("masik.xsd"));  // the cancelled third dialog changed nothing
    QCOMPARE(Find<QLineEdit>("eXML")->text(), Path("masik.xml"));
  }

  // While validating, the wait window belongs to the window and shows a bar
  // with "Mégse"; a second "Futtatás" and the browse keys do nothing.
  void windowWhileValidating() {
    JobGate gate;
    StartHeld(gate);
    T_frmWaitWin* wait = form_->Jobs().WaitWindow();
    QCOMPARE(wait->parentWidget(), form_.get());
    QCOMPARE(wait->findChild<QLabel*>("lUzenet")->text(), QString("Séma szerinti ellenőrzés folyamatban"));
    QVERIFY(wait->findChild<QProgressBar*>("ProgressBar1")->isVisible());
    QCOMPARE(wait->findChild<QProgressBar*>("ProgressBar1")->maximum(), 1000);
    QVERIFY(wait->findChild<QPushButton*>("cancelButton")->isVisible());
    QVERIFY(form_->Validating());
    QVERIFY(!Find<QPushButton>("btnOk")->isEnabled() && !Find<QLineEdit>("eXML")->isEnabled() &&
            !Find<QToolButton>("spdOpenXML")->isEnabled());
    Find<QPushButton>("btnOk")->click();
    QTest::keyClick(Find<QLineEdit>("eXML"), Qt::Key_F12);
    gate.Go();
    QTRY_VERIFY_WITH_TIMEOUT(!form_->Validating(), 60000);
    QVERIFY(form_->isVisible());
    QVERIFY(Find<QPushButton>("btnOk")->isEnabled());
    QVERIFY(ui_->fileRequests.empty());
    QVERIFY(!form_->Jobs().WaitWindow());
    QCOMPARE(ui_->TextsUtf8(), std::vector<std::string>{"A dokumentum megfelel a sémának."});
  }

  // "Mégse" on the wait window (or Esc there) stops the validation: no verdict,
  // the window stays. Closing the window (its "Mégse", Esc or the close box)
  // stops it too, and the window closes after it.
  void stoppingTheValidation_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("closes");
    QTest::newRow("wait window Mégse") << "wait button" << false;
    QTest::newRow("wait window Esc") << "wait esc" << false;
    QTest::newRow("window Mégse") << "button" << true;
    QTest::newRow("window close") << "close" << true;
  }
  void stoppingTheValidation() {
    QFETCH(QString, how);
    QFETCH(bool, closes);
    JobGate gate;
    StartHeld(gate);
    T_frmWaitWin* wait = form_->Jobs().WaitWindow();
    if (how == "wait button")
      wait->findChild<QPushButton*>("cancelButton")->click();
    else if (how == "wait esc")
      QTest::keyClick(wait, Qt::Key_Escape);
    else if (how == "button")
      Find<QPushButton>("btnCancel")->click();
    else
      form_->close();
    QVERIFY(form_->isVisible());
    gate.Go();
    QTRY_VERIFY_WITH_TIMEOUT(!form_->Validating(), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(form_->isVisible(), !closes, 60000);
    QVERIFY(ui_->messages.empty());
    QVERIFY(!form_->Jobs().WaitWindow());
    QCOMPARE(QFile::exists(PagePath()), !closes);
  }

  void cleanDocumentMatchesTheShippedSchema() {
    // The shipped schema and the checker's own idea of a clean document agree.
    for (const QString name : {"1010_Sema.xsd", "Varno_Tipusok.xsd"}) {
      QFile::remove(Path(name));
      QVERIFY(QFile::copy(QStringLiteral(VARNO_SOURCE_DIR "/src/checker/") + name, Path(name)));
    }
    WriteFile(Path("tiszta.xml"), testdoc::CleanDocument(3).Bytes());
    Open(Path("tiszta.xml"));
    Run();
    QCOMPARE(ui_->TextsUtf8(), std::vector<std::string>{"A dokumentum megfelel a sémának."});
  }
};

QTEST_MAIN(FrmCheckWithXsdTest)
#include "schema_window_test.moc"
