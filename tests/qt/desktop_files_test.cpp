// Opening documents the desktop way: the command line of the two programs, a
// dropped file, remembered folders and the recent documents.
#include <QFile>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <sstream>

#include "qt/desktop_files.h"
#include "common/version.h"

using namespace varno;
using Kind = StartArguments::Kind;

// Checks how start arguments are sorted into run, help, version or usage error, what is printed
// for them, which drops count as a file, and what the settings keep of folders and recent files.
// Before each test function and each data row, init() makes a new temporary folder the working
// directory, so relative names and s.ini start afresh every time. The parser test is table driven:
// a row's text goes through Split() to ParseStartArguments(), and the declared metatype lets Kind
// be a column of that table.
Q_DECLARE_METATYPE(Kind)

namespace {

// Empty pieces are skipped, so "" gives no arguments at all; an argument that is itself empty has
// to be written "<empty>". "--|--help" gives "--" and "--help".
std::vector<std::string> Split(const QString& args) {
  std::vector<std::string> out;
  for (const QString& a : args.split('|', Qt::SkipEmptyParts)) out.push_back(a == "<empty>" ? "" : a.toStdString());
  return out;
}

// Creates an empty file, or empties an existing one. QVERIFY returns only from this helper, so
// after a failure the calling test still runs on.
void Touch(const QString& path) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
}

}  // namespace

class DesktopFilesTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QVERIFY(QDir::setCurrent(dir_->path()));
    // The row "-jan.xml" needs this file: there a leading dash is expected to give a document,
    // while "-" and "--nincs", which name nothing in the folder, are unknown options.
    Touch("-jan.xml");
  }

  // Arguments separated by "|"; "document" is what the program opens.
  void startArguments_data() {
    QTest::addColumn<QString>("args");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("problem");
    QTest::newRow("nothing") << "" << Kind::Run << "" << "";
    QTest::newRow("a path") << "/a/b c.xml" << Kind::Run << "/a/b c.xml" << "";
    QTest::newRow("a file URI") << "file:///a/b%20c.xml" << Kind::Run << "/a/b c.xml" << "";
    QTest::newRow("an empty %f") << "<empty>" << Kind::Run << "" << "";
    QTest::newRow("help") << "--help" << Kind::Help << "" << "";
    QTest::newRow("-h") << "-h" << Kind::Help << "" << "";
    // The mistakes come before --help here, so parsing must not settle on the first one it meets.
    QTest::newRow("help wins over a mistake") << "--nincs|a.xml|b.xml|--help" << Kind::Help << "" << "";
    QTest::newRow("version") << "--version" << Kind::Version << "" << "";
    QTest::newRow("version wins over a mistake") << "--version|--nincs" << Kind::Version << "" << "";
    QTest::newRow("unknown option") << "--nincs|a.xml" << Kind::UsageError << "" << "ismeretlen kapcsoló: --nincs";
    QTest::newRow("a lone dash") << "-" << Kind::UsageError << "" << "ismeretlen kapcsoló: -";
    QTest::newRow("two documents") << "a.xml|b.xml" << Kind::UsageError << ""
                                   << "egyszerre egy dokumentum adható meg";
    QTest::newRow("a file whose name begins with a dash") << "-jan.xml" << Kind::Run << "-jan.xml" << "";
    // No file named --help exists in the folder; the preceding "--" alone makes it a document.
    QTest::newRow("after --") << "--|--help" << Kind::Run << "--help" << "";
  }
  void startArguments() {
    QFETCH(QString, args);
    QFETCH(Kind, kind);
    QFETCH(QString, document);
    QFETCH(QString, problem);
    const StartArguments a = ParseStartArguments(Split(args));
    QCOMPARE(a.kind, kind);
    QCOMPARE(QString::fromStdString(a.document.value_or("")), document);
    // An empty expected document means no value at all; the comparison above cannot tell a missing
    // document from an empty one.
    QCOMPARE(a.document.has_value(), !document.isEmpty());
    QCOMPARE(QString::fromStdString(a.problem), problem);
  }

  void answers() {
    // An empty code means the program goes on starting; otherwise it is the exit code. Help and
    // version go to out with 0, a usage error to err with 2.
    struct Case {
      Kind kind;
      std::optional<int> code;
      QString out, err;
    } cases[] = {
        {Kind::Run, std::nullopt, "", ""},
        {Kind::Help, 0, "használat: prog [--help] [--version] [DOKUMENTUM.xml]\nLeírás.\n", ""},
        {Kind::Version, 0, "prog " + QString::fromStdString(ProgramVersion()) + "\n", ""},
        {Kind::UsageError, 2, "", "prog: baj\nhasználat: prog [--help] [--version] [DOKUMENTUM.xml]\n"},
    };
    for (const Case& c : cases) {
      StartArguments a;
      a.kind = c.kind;
      // Set for every kind, so the cases other than UsageError also prove that a problem is not
      // printed there.
      a.problem = "baj";
      std::ostringstream out, err;
      QCOMPARE(AnswerStartArguments(a, "prog", "Leírás.", out, err), c.code);
      // Only the beginning is compared, and an empty expectation would match any output, hence the
      // separate check for emptiness below.
      QVERIFY2(QString::fromStdString(out.str()).startsWith(c.out), out.str().c_str());
      QCOMPARE(out.str().empty(), c.out.isEmpty());
      QCOMPARE(QString::fromStdString(err.str()), c.err);
    }
  }

  void droppedFile() {
    // Only a single local file is accepted; two files, a web address and a path given as plain
    // text all yield an empty result.
    QMimeData one, two, web, text;
    one.setUrls({QUrl::fromLocalFile("/a/ő.xml")});
    two.setUrls({QUrl::fromLocalFile("/a/1.xml"), QUrl::fromLocalFile("/a/2.xml")});
    web.setUrls({QUrl("https://example.com/a.xml")});
    text.setText("/a/1.xml");
    QCOMPARE(DroppedLocalFile(&one), QStringLiteral("/a/ő.xml"));
    for (const QMimeData* m : {&two, &web, &text}) QVERIFY(DroppedLocalFile(m).isEmpty());
    QVERIFY(DroppedLocalFile(nullptr).isEmpty());
  }

  void rememberedFolders() {
    QSettings s(dir_->filePath("s.ini"), QSettings::IniFormat);
    QVERIFY(RememberedFolder(s, "Mappak/Dokumentum").empty());
    // A relative path leaves nothing stored, so the folder is still empty afterwards.
    RememberFolderOf(s, "Mappak/Dokumentum", "relativ.xml");
    QVERIFY(RememberedFolder(s, "Mappak/Dokumentum").empty());
    // Not UTF-8: kept byte for byte.
    RememberFolderOf(s, "Mappak/Dokumentum", "/m\xe9ret/a.xml");
    QCOMPARE(RememberedFolder(s, "Mappak/Dokumentum"), std::string("/m\xe9ret/"));
  }

  void recentDocuments() {
    QSettings s(dir_->filePath("s.ini"), QSettings::IniFormat);
    std::vector<std::string> files;
    for (int i = 0; i < 10; ++i) {
      files.push_back(dir_->filePath(QString("d%1.xml").arg(i)).toStdString());
      Touch(QString::fromStdString(files.back()));
    }
    RecentDocuments recent(s, "Legutobbi", 8);
    QVERIFY(recent.Existing().empty());
    for (const std::string& f : files) recent.Add(f);
    recent.Add("relativ.xml");  // not kept
    recent.Add(files[5]);       // moves to the front, once
    // Ten additions with room for eight leave 9 8 7 6 5 4 3 2; adding 5 again moves it to the
    // front without pushing out 2.
    std::vector<std::string> expected = {files[5], files[9], files[8], files[7], files[6], files[4], files[3], files[2]};
    QCOMPARE(recent.Existing(), expected);
    // A missing file is passed over and forgotten, also by a later reader.
    QVERIFY(QFile::remove(QString::fromStdString(files[8])));
    // Index 2 is files[8], the file just removed.
    expected.erase(expected.begin() + 2);
    QCOMPARE(recent.Existing(), expected);
    QCOMPARE(RecentDocuments(s, "Legutobbi", 8).Existing(), expected);
    // Reads the stored list itself: the missing file has left the settings and is not merely
    // filtered out on reading.
    QCOMPARE(s.value("Legutobbi").toList().size(), 7);
  }

 private:
  std::unique_ptr<QTemporaryDir> dir_;
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included below.
QTEST_MAIN(DesktopFilesTest)
#include "desktop_files_test.moc"
