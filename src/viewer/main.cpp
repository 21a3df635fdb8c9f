// varnoview: verify, load, browse, join and export Varno XML documents.
#include <QApplication>

#include "viewer/application.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  varno::viewer::ViewerApplication viewer(app);
  return viewer.Run();
}
