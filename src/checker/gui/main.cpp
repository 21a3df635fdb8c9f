// varnoprobe: checks a Varno XML document line by line and validates it
// against an XML Schema.
#include <QApplication>

#include "checker/gui/application.h"
#include "checker/gui/frm_fo.h"
#include "common/qt/qt_ui.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  varno::checker::SetUpProbeApplication(app);
  varno::QtUserInterface ui;
  varno::checker::TfrmFo window(ui);
  // A document given to the program (by the desktop's "Open with") goes into the path field.
  if (argc > 1) window.SetDocumentPath(argv[1]);
  window.show();
  return app.exec();
}
