// The windows' settings file: read only when it is a small regular file, written
// back whole through the safe write path, never into a FIFO or a device.
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "qt/user_settings.h"

using namespace varno;

namespace {

// What the code under test writes on stderr.
class StderrCapture {
 public:
  StderrCapture() : file_(std::tmpfile()), saved_(::dup(STDERR_FILENO)) {
    std::fflush(stderr);
    ::dup2(::fileno(file_), STDERR_FILENO);
  }
  ~StderrCapture() { Text(); std::fclose(file_); }
  QString Text() {
    if (saved_ >= 0) {
      std::fflush(stderr);
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
      saved_ = -1;
    }
    std::rewind(file_);
    QByteArray bytes;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) bytes.append(buf, static_cast<qsizetype>(n));
    return QString::fromUtf8(bytes);
  }

 private:
  FILE* file_;
  int saved_;
};

using Make = std::function<void(const QString&)>;

}  // namespace

Q_DECLARE_METATYPE(Make)

class UserSettingsTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_->path()));
    QVERIFY(QDir(dir_->path()).mkpath("varno"));
    file_ = dir_->filePath("varno/varnoview.conf");
  }

  // A file written by QSettings itself is read as it was, and a change goes back
  // into it with everything else kept; permissions as for any new file.
  void readsAndWritesBack() {
    {
      QSettings earlier(file_, QSettings::IniFormat);
      earlier.setValue("Export/Formatum", "xls");
      earlier.setValue("Legutobbi/Dokumentumok", QVariantList{QByteArray("/a/\xe9.xml"), QByteArray("/b.xml")});
    }
    const mode_t mask = ::umask(022);
    {
      UserSettings settings(QStringLiteral("varnoview"));
      QCOMPARE(settings.value("Export/Formatum").toString(), QStringLiteral("xls"));
      QCOMPARE(settings.value("Legutobbi/Dokumentumok").toList().size(), 2);
      settings.setValue("Mappak/Export", QByteArray("/ki/"));
    }
    ::umask(mask);
    QSettings after(file_, QSettings::IniFormat);
    QCOMPARE(after.value("Mappak/Export").toByteArray(), QByteArray("/ki/"));
    QCOMPARE(after.value("Export/Formatum").toString(), QStringLiteral("xls"));
    QCOMPARE(after.value("Legutobbi/Dokumentumok").toList().value(0).toByteArray(), QByteArray("/a/\xe9.xml"));
    QCOMPARE(QDir(dir_->filePath("varno")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{"varnoview.conf"});
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(file_).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0644u);
  }

  void passesOverWhatIsNoSmallRegularFile_data() {
    QTest::addColumn<Make>("make");
    QTest::addColumn<bool>("regular");
    QTest::newRow("FIFO") << Make([](const QString& p) { QCOMPARE(::mkfifo(QFile::encodeName(p), 0600), 0); })
                          << false;
    QTest::newRow("link to a device")
        << Make([](const QString& p) { QCOMPARE(::symlink("/dev/null", QFile::encodeName(p)), 0); }) << false;
    QTest::newRow("2 MB file") << Make([](const QString& p) {
      QFile f(p);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("[Export]\nFormatum=xls\n" + QByteArray(2 << 20, ';'));
    }) << true;
  }

  // The window comes up with the defaults (no wait for a FIFO's writer), nothing
  // is written into the file or in its place, and one line on stderr says why.
  void passesOverWhatIsNoSmallRegularFile() {
    QFETCH(Make, make);
    QFETCH(bool, regular);
    make(file_);
    const QByteArray before = regular ? [&] {
      QFile f(file_);
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }() : QByteArray();
    StderrCapture err;
    for (int i = 0; i < 2; ++i) {
      UserSettings settings(QStringLiteral("varnoview"));
      if (i == 0) QVERIFY(!settings.contains("Export/Formatum"));
      settings.setValue("Export/Formatum", "xlsx");
      QCOMPARE(settings.value("Export/Formatum").toString(), QStringLiteral("xlsx"));  // for this run
    }
    const QString text = err.Text();
    QCOMPARE(text.count('\n'), 1);
    QVERIFY2(text.startsWith(QStringLiteral("A beállításfájl kimarad, az alapbeállítások érvényesek: ") + file_),
             qPrintable(text));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(file_).constData(), &st), 0);
    QCOMPARE(S_ISREG(st.st_mode), regular);
    if (regular) {
      QFile f(file_);
      QVERIFY(f.open(QIODevice::ReadOnly));
      QCOMPARE(f.readAll(), before);
    }
    QVERIFY(::stat("/dev/null", &st) == 0 && S_ISCHR(st.st_mode));
    QCOMPARE(QDir(dir_->filePath("varno")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{"varnoview.conf"});
  }

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  QString file_;
};

QTEST_MAIN(UserSettingsTest)
#include "user_settings_test.moc"
