#pragma once
// What the checker window tests share: one fixture (recorded dialogs, a
// temporary folder that also holds the settings, the window under test and its
// controls by object name),
// Windows-1250 texts shown as the windows show them, and the bytes of the files
// they write and read.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "../qt/child_widget.h"
#include "common/codepage.h"
#include "testsupport/recording_ui.h"

namespace probe_test {

inline QString U(const std::string& cp1250) { return QString::fromStdString(varno::Cp1250ToUtf8(cp1250)); }

inline void WriteFile(const QString& path, const std::string& bytes) {
  std::ofstream out(path.toStdString(), std::ios::binary);
  out << bytes;
}

inline std::string ReadFile(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fixture of every window test: the test's init() calls StartFixture(),
// its cleanup() EndFixture(); Open() creates and shows the window.
template <class Window>
class WindowFixture {
 protected:
  std::unique_ptr<varno::RecordingUserInterface> ui_;
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<Window> form_;

  void StartFixture() {
    ui_ = std::make_unique<varno::RecordingUserInterface>();
    dir_ = std::make_unique<QTemporaryDir>();
    // Settings the windows keep go to the test's folder, never the user's.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_->filePath(QStringLiteral("config"))));
  }

  void EndFixture() {
    form_.reset();
    dir_.reset();
    ui_.reset();
  }

  // Creates the window from `args`, shows it and waits until it is on screen.
  template <class... Args>
  bool Open(Args&&... args) {
    form_.reset();
    form_ = std::make_unique<Window>(std::forward<Args>(args)...);
    form_->show();
    return QTest::qWaitForWindowExposed(form_.get());
  }

  // A control of the window by its object name; a missing one ends the test run.
  template <class T>
  T* Find(const char* name) const {
    return varno::test::Child<T>(*form_, name);
  }

  QString Path(const QString& name) const { return dir_->filePath(name); }

  // A file of the test's folder with `bytes` in it; its path.
  QString Write(const QString& name, const std::string& bytes) const {
    const QString path = Path(name);
    WriteFile(path, bytes);
    return path;
  }

  // The texts of the recorded message boxes, in order.
  QStringList UiTexts() const {
    QStringList texts;
    for (const auto& t : ui_->TextsUtf8()) texts << QString::fromStdString(t);
    return texts;
  }
};

}  // namespace probe_test
