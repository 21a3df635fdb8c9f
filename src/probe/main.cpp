// varnoprobe: checks a Varno XML document line by line and validates it
// against an XML Schema.
#include <QApplication>
#include <iostream>

#include "probe/application.h"
#include "probe/checker_window.h"
#include "qt/desktop_files.h"
#include "qt/qt_ui.h"

namespace {

constexpr const char* kDescription = "Varno XML dokumentum soronkénti ellenőrzése és sémás érvényesítése.";

}  // namespace

int main(int argc, char** argv) {
  if (auto code = varno::AnswerHelpOrVersion(argc, argv, "varnoprobe", kDescription)) return *code;
  QApplication app(argc, argv);
  const varno::StartArguments arguments = varno::ParseStartArguments(argc, argv);
  if (auto code = varno::AnswerStartArguments(arguments, "varnoprobe", kDescription, std::cout, std::cerr))
    return *code;
  varno::checker::SetUpProbeApplication(app);
  varno::QtUserInterface ui;
  varno::checker::TfrmFo window(ui);
  // A document given to the program (by the desktop's "Open with") goes into the path field.
  if (arguments.document) window.SetDocumentPath(*arguments.document);
  window.show();
  return app.exec();
}
