// The main window driven through the whole path for one document of each schema
// family: verify, load, join, browse, search, export, overwrite question, clear,
// close question; plus the failures of each page.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "common/codepage.h"
#include "common/memtable.h"
#include "common/recording_ui.h"
#include "common/version.h"
#include "doc_builder.h"
#include "item_export_fixture.h"
#include "varnoxml/header_reader.h"
#include "varnoxml/ledger_tables.h"
#include "viewer/main_window.h"
#include "viewer/record_browser.h"

using namespace varno;
using namespace varno::viewer;
using varno::test::DocBuilder;
using varno::test::DocSpec;

namespace {

QString U(const std::string& cp1250) { return QString::fromStdString(Cp1250ToUtf8(cp1250)); }

QStringList Texts(const RecordingUserInterface& ui) {
  QStringList out;
  for (const auto& t : ui.TextsUtf8()) out << QString::fromStdString(t);
  return out;
}

struct Buttons {
  QString vissza;
  bool visszaEnabled;
  QString ok;
};

void CheckButtons(TXML_frmLoading& w, int page, const Buttons& b) {
  QCOMPARE(w.CurrentPage(), page);
  QCOMPARE(w.btnVissza->text(), b.vissza);
  QCOMPARE(w.btnVissza->isEnabled(), b.visszaEnabled);
  QCOMPARE(w.btnOk->text(), b.ok);
  QCOMPARE(w.btnVissza->icon().isNull(), page == 0);
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
  }

  void startState() {
    RecordingUserInterface ui;
    FakeItemExport exporter;
    TXML_frmLoading w(&exporter);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("Varno XML megjelenítő és exportáló  v.") + U(ProgramVersion));
    QCOMPARE(w.width(), 632);
    QCOMPARE(w.Stage, 0);
    CheckButtons(w, 0, {"&Kiürítés", false, "Ellenőrzé&s"});
    QCOMPARE(w.btnNevjegy->text(), QStringLiteral("&Névjegy"));
    QCOMPARE(w.btnCancel->text(), QStringLiteral("&Bezár"));
    QCOMPARE(QApplication::focusWidget(), w.eFilePath1);
    QCOMPARE(w.eFilePath1->toolTip(), QStringLiteral("Tallózás  (F12)"));
    QCOMPARE(w.btnPathBrowse1->toolTip(), QStringLiteral("Tallózás"));
    QVERIFY(XML_DM_1000 && XML_DM_1010 && XML_DM_2000);
    QVERIFY(w.chkOpenXLS->isChecked());
    QVERIFY(w.RExcel2010->isChecked());
    QVERIFY(w.chkFokonyv->isChecked());
    QVERIFY(!w.chkKeszlet->isEnabled() && !w.chkKeszlet->isChecked());
    QVERIFY(!w.chkTargyi->isEnabled() && !w.chkTargyi->isChecked());
    // Closing before anything is loaded does not ask.
    w.btnCancel->click();
    QVERIFY(!w.isVisible());
    QVERIFY(ui.messages.empty());
    QVERIFY(!XML_DM_1000);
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
    DocSpec spec;
    spec.version = version.toStdString();
    spec.documents = 2;
    spec.itemsPerDocument = 3;
    const QString xml = DocBuilder(spec).Write(dir_->path(), "ceg.2017.xml");
    RecordingUserInterface ui;
    FakeItemExport exporter;
    TXML_frmLoading w(&exporter);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));

    // Page 0: verify.
    w.eFilePath1->setText(xml);
    w.btnOk->click();
    QVERIFY2(ui.messages.empty(), qPrintable(Texts(ui).join("|")));
    QCOMPARE(w.Stage, 1);
    CheckButtons(w, 1, {"&Vissza", true, "Beolvasá&s"});
    QCOMPARE(w.lXMLVerzio->text(), version);
    QCOMPARE(w.lLetrehozva->text(), QStringLiteral("2017.10.13 08:30:00"));
    QCOMPARE(w.lProgramNev->text(), QStringLiteral("Főkönyv Pro"));
    QCOMPARE(w.lProgramVerzio->text(), QStringLiteral("3.2.1"));
    QCOMPARE(w.lCegNev->text(), QStringLiteral("Árvíztűrő & Társa Kft."));
    QCOMPARE(w.lAdoszam->text(), QStringLiteral("12345678-2-41"));
    QCOMPARE(w.lCegEvKezdo->text(), QStringLiteral("2017-01-01"));
    QCOMPARE(w.lCegEvVegso->text(), QStringLiteral("2017-12-31"));
    QCOMPARE(w.lPenzNem->text(), QStringLiteral("HUF"));
    QCOMPARE(w.lPenzEgyseg->text(), QStringLiteral("MNB alapegység"));
    QCOMPARE(w.lCim1->text(), QStringLiteral("Magyarország 6720 Szeged,"));
    QCOMPARE(w.lCim2->text(), QStringLiteral("Fő utca 3"));
    QCOMPARE(U(CegAdatokRec.Cim), QStringLiteral("Magyarország 6720 Szeged, Fő utca 3"));
    QCOMPARE(w.lKapcsolatTarto->text(), QStringLiteral("Kovács Éva"));
    QCOMPARE(w.lTelefonszam->text(), QStringLiteral("+36 62 123 456"));

    // Back to page 0 and forward again: no second reading.
    w.btnVissza->click();
    CheckButtons(w, 0, {"&Kiürítés", true, "&Tovább"});
    const size_t waitEvents = ui.wait.size();
    w.btnOk->click();
    CheckButtons(w, 1, {"&Vissza", true, "Beolvasá&s"});
    QCOMPARE(ui.wait.size(), waitEvents);

    // Page 1: load, then the join at once: page 3.
    ui.Clear();
    w.btnOk->click();
    QVERIFY2(ui.messages.empty(), qPrintable(Texts(ui).join("|")));
    QCOMPARE(w.Stage, 3);
    QCOMPARE(exporter.joins, QStringList{version});
    CheckButtons(w, 3, {"&Vissza", true, "Exportálá&s"});
    QCOMPARE(w.eFilePath2->text(), dir_->path() + "/ceg.2017.xlsx");
    QCOMPARE(QString::fromStdString(ui.WaitMessagesUtf8().front()), QStringLiteral("Az XML tartalmának a beolvasása"));
    QVERIFY(!WaitShown());

    // Page 2 seen by going back: counts, row visibility, "&Tovább".
    w.btnVissza->click();
    CheckButtons(w, 2, {"&Vissza", true, "&Tovább"});
    QCOMPARE(w.lNaplokFk->text(), QStringLiteral("2 rekord"));
    QCOMPARE(w.lBizonylatokFk->text(), QStringLiteral("2 rekord"));
    QCOMPARE(w.lTetelekFk->text(), QStringLiteral("6 rekord"));
    QCOMPARE(w.lTetelekFk->property("tag").toInt(), 6);
    QCOMPARE(w.lSzamlaszamok->text(), QStringLiteral("3 rekord"));
    QCOMPARE(w.lPartnerek->text(), QStringLiteral("2 rekord"));
    QCOMPARE(w.lIdoszakok->text(), QStringLiteral("2 rekord"));
    QCOMPARE(w.rowRogzitok.IsVisible(), rogzitok);
    QCOMPARE(w.rowAfak.IsVisible(), afak);
    QVERIFY(w.rowNaplok.IsVisible() && w.rowTetelek.IsVisible() && w.rowIdoszakok.IsVisible());
    if (rogzitok) QCOMPARE(w.lRogzitok->text(), QStringLiteral("2 rekord"));
    if (afak) QCOMPARE(w.lAfak->text(), QStringLiteral("2 rekord"));

    // Browse the items and search them.
    QString browserTitle;
    int browserRows = -1;
    QString position;
    w.onBrowserShown = [&](TXML_frmMemTableRecords& b) {
      browserTitle = b.windowTitle();
      browserRows = b.Total();
      b.cbxColumns->setCurrentIndex(1);  // TETID
      b.eValue->setText("5");
      b.btnSzures->click();
      QTest::keyClick(b.DBGrid1, Qt::Key_Down);
      position = b.pnlPosition->text();
      QTest::keyClick(b.eValue, Qt::Key_Escape);
    };
    w.btnReszletekFkTet->click();
    QCOMPARE(browserTitle, QStringLiteral("Tételek"));
    QCOMPARE(browserRows, 6);
    QCOMPARE(position, QStringLiteral("6 / 6"));
    browserTitle.clear();
    w.btnReszletekRo->click();  // nothing for 1.0.0.0
    QCOMPARE(browserTitle, rogzitok ? QStringLiteral("Rögzítők") : QString());
    browserTitle.clear();
    w.btnReszletekAk->click();
    QCOMPARE(browserTitle, afak ? QStringLiteral("ÁFA kulcsok") : QString());

    // Forward from page 2 does not join again.
    w.btnOk->click();
    CheckButtons(w, 3, {"&Vissza", true, "Exportálá&s"});
    QCOMPARE(exporter.joins.size(), 1);

    // The flat item table in the browser.
    browserTitle.clear();
    w.btnFokonyviTetelek->click();
    QCOMPARE(browserTitle, QStringLiteral("Főkönyvi állomány"));
    QCOMPARE(browserRows, 6);

    // Export, then again with the overwrite question: No writes nothing, Yes does.
    w.btnOk->click();
    QCOMPARE(Texts(ui), QStringList{"Az exportálás befejeződött."});
    QCOMPARE(exporter.exports.size(), 1);
    QCOMPARE(exporter.exports[0], version + "|" + dir_->path() + "/ceg.2017.xlsx|xlsx|1");
    ui.Clear();
    w.btnOk->click();
    QCOMPARE(Texts(ui), QStringList{"A megadott elérési úton már létezik egy ilyen nevű fájl. Biztosan felül írja?"});
    QCOMPARE(exporter.exports.size(), 1);
    QCOMPARE(w.focusWidget(), w.eFilePath2);
    ui.Clear();
    ui.confirmAnswers = {true};
    w.btnOk->click();
    QCOMPARE(Texts(ui), (QStringList{"A megadott elérési úton már létezik egy ilyen nevű fájl. Biztosan felül írja?",
                                     "Az exportálás befejeződött."}));
    QCOMPARE(exporter.exports.size(), 2);
    ui.Clear();
    w.RExcel97->click();
    QCOMPARE(w.eFilePath2->text(), dir_->path() + "/ceg.2017.xls");
    w.chkOpenXLS->setChecked(false);
    w.btnOk->click();  // a new file: no question
    QCOMPARE(Texts(ui), QStringList{"Az exportálás befejeződött."});
    QCOMPARE(exporter.exports.back(), version + "|" + dir_->path() + "/ceg.2017.xls|xls|0");
    QCOMPARE(w.Stage, 3);

    // Closing from Stage 3 asks; No keeps the window.
    ui.Clear();
    w.close();
    QVERIFY(w.isVisible());
    QCOMPARE(Texts(ui), QStringList{"Biztosan kilép?"});

    // Clear on page 0: asks from Stage 2 on; No keeps everything, Yes resets.
    w.btnVissza->click();
    w.btnVissza->click();
    w.btnVissza->click();
    CheckButtons(w, 0, {"&Kiürítés", true, "&Tovább"});
    ui.Clear();
    w.btnVissza->click();
    QCOMPARE(Texts(ui), QStringList{"Biztosan kiüríti a beolvasott állományt?"});
    QCOMPARE(w.Stage, 3);
    ui.confirmAnswers = {true};
    w.btnVissza->click();
    QCOMPARE(w.Stage, 0);
    CheckButtons(w, 0, {"&Kiürítés", false, "Ellenőrzé&s"});
    QVERIFY(w.lXMLVerzio->text().isEmpty() && w.lLetrehozva->text().isEmpty() && w.lProgramNev->text().isEmpty() &&
            w.lProgramVerzio->text().isEmpty());
    QVERIFY(w.eFilePath2->text().isEmpty());
    QCOMPARE(w.eFilePath1->text(), xml);

    // Now closing does not ask.
    ui.Clear();
    w.close();
    QVERIFY(!w.isVisible());
    QVERIFY(ui.messages.empty());
  }

 private:
  std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
