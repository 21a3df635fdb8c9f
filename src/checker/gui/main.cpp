// varnoprobe: checks a Varno XML document line by line and validates it
// against an XML Schema.
#include <QApplication>
#include <iostream>

#include "checker/gui/application.h"
#include "checker/gui/frm_fo.h"
#include "common/qt/desktop_files.h"
#include "common/qt/qt_ui.h"

namespace {

constexpr const char* kDescription = "Varno XML dokumentum soronkénti ellenőrzése és sémás érvényesítése.";

std::vector<std::string> Arguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

}  // namespace

int main(int argc, char** argv) {
  // --help and --version answer without a display; Qt's own options (-platform
  // ...) are taken out by QApplication before the rest is read.
  const varno::StartArguments early = varno::ParseStartArguments(Arguments(argc, argv));
  if (early.kind == varno::StartArguments::Kind::Help || early.kind == varno::StartArguments::Kind::Version)
    return *varno::AnswerStartArguments(early, "varnoprobe", kDescription, std::cout, std::cerr);
  QApplication app(argc, argv);
  const varno::StartArguments arguments = varno::ParseStartArguments(Arguments(argc, argv));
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
