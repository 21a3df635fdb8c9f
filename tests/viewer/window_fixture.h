#pragma once
// The viewer's windows as the window tests set them up: the recording dialog
// interface answers every question, the window's steps let events through at
// once, and the window is shown. Controls are found by their object names.
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <chrono>
#include <memory>

#include "../qt/child_widget.h"
#include "testsupport/recording_ui.h"
#include "viewer/export_module.h"
#include "viewer/main_window.h"

namespace varno::test {

// The settings the windows keep go to a folder of the test program, never the
// user's; each window starts with none (a new folder, so a new settings file).
inline void FreshViewerSettings() {
  static std::unique_ptr<QTemporaryDir> dir;
  dir = std::make_unique<QTemporaryDir>();
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir->path()));
}

// Shows a window of the viewer whose steps let the events through at once.
template <class Window>
void ShowAtOnce(Window& w) {
  w.UserFeedback().SetEventInterval(std::chrono::milliseconds(0));
  w.show();
}

// The main window over `exporter`, shown.
struct MainWindowFixture {
  struct Settings {
    Settings() { FreshViewerSettings(); }
  } settings;
  RecordingUserInterface ui;
  viewer::TXML_frmLoading w;

  explicit MainWindowFixture(viewer::ItemExportModule& exporter) : w(&exporter, ui) { ShowAtOnce(w); }
};

}  // namespace varno::test
