// varnoview: verify, load, browse, join and export Varno XML documents.
#include <QApplication>
#include <iostream>

#include "common/qt/desktop_files.h"
#include "viewer/application.h"

namespace {

constexpr const char* kDescription =
    "Varno XML dokumentum ellenőrzése, megtekintése és exportálása Excel munkafüzetbe; "
    "a megadott dokumentumot indításkor ellenőrzi.";

std::vector<std::string> Arguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

}  // namespace

int main(int argc, char** argv) {
  // --help and --version answer without a display; Qt's own options (-platform
  // ...) are taken out by QApplication before the rest is read.
  const varno::StartArguments early = varno::ParseStartArguments(Arguments(argc, argv));
  if (early.kind == varno::StartArguments::Kind::Help || early.kind == varno::StartArguments::Kind::Version)
    return *varno::AnswerStartArguments(early, "varnoview", kDescription, std::cout, std::cerr);
  QApplication app(argc, argv);
  const varno::StartArguments arguments = varno::ParseStartArguments(Arguments(argc, argv));
  if (auto code = varno::AnswerStartArguments(arguments, "varnoview", kDescription, std::cout, std::cerr))
    return *code;
  varno::viewer::ViewerApplication viewer(app);
  return viewer.Run(arguments.document);
}
