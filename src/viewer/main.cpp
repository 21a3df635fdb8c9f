// varnoview: verify, load, browse, join and export Varno XML documents.
#include <QApplication>
#include <iostream>

#include "qt/desktop_files.h"
#include "viewer/application.h"

namespace {

constexpr const char* kDescription =
    "Varno XML dokumentum ellenőrzése, megtekintése és exportálása Excel munkafüzetbe; "
    "a megadott dokumentumot indításkor ellenőrzi.";

}  // namespace

int main(int argc, char** argv) {
  // Answered before QApplication exists, so help and version need no display.
  if (auto code = varno::AnswerHelpOrVersion(argc, argv, "varnoview", kDescription)) return *code;
  QApplication app(argc, argv);
  // Parsed after QApplication has removed the options Qt itself understands from argc and argv.
  const varno::StartArguments arguments = varno::ParseStartArguments(argc, argv);
  if (auto code = varno::AnswerStartArguments(arguments, "varnoview", kDescription, std::cout, std::cerr))
    return *code;
  // Declared after app, so its windows are destroyed while QApplication still exists.
  varno::viewer::ViewerApplication viewer(app);
  return viewer.Run(arguments.document);
}
