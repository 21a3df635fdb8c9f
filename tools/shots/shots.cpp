/*
 * Reads a screenshot tool's command line, grabs widgets or screen areas into PNG files and
 * dismisses message boxes on a timer. ReadArguments has to succeed first: it stores the output
 * folder in g_out, which both save functions put in front of the picture's name. The message box
 * timer calls Save in turn, so its pictures land in the same folder.
 */
#include "shots/shots.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace varno::shots {
namespace {

QString g_out;

}  // namespace

bool ReadArguments(int argc, char** argv, const char* program, QString& document) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s DOCUMENT OUTDIR\n", program);
    return false;
  }
  // The windows keep their settings (folders, recent documents, the export's
  // choices, the analyses' thresholds) in a folder of this run, never the user's:
  // every run starts from the defaults.
  static QTemporaryDir settings;
  // The directory object is static, so the folder outlives this call and is removed when the
  // program ends.
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
  document = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
  g_out = QString::fromLocal8Bit(argv[2]);
  QDir().mkpath(g_out);
  return true;
}

const QString& OutputFolder() { return g_out; }

bool Save(QWidget* widget, const QString& name) {
  // The events processed next may delete the widget; the guarded pointer then turns null, while
  // the raw one would dangle.
  const QPointer<QWidget> alive(widget);
  QApplication::processEvents();
  const QString path = g_out + "/" + name + ".png";
  if (!alive) {
    std::fprintf(stderr, "%s: the window closed before its picture was taken\n", qPrintable(name));
    return false;
  }
  if (!widget->grab().save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

bool SaveWithPopup(QWidget* window, QWidget* popup, const QString& name) {
  const QPointer<QWidget> aliveWindow(window), alivePopup(popup);
  QApplication::processEvents();
  if (!aliveWindow || !alivePopup || !popup->isVisible() || window->screen() == nullptr) {
    std::fprintf(stderr, "%s: the menu is not up\n", qPrintable(name));
    return false;
  }
  // A menu may stick out of its window, so the grabbed area is the union of both rectangles in
  // screen coordinates.
  const QRect area = QRect(window->mapToGlobal(QPoint(0, 0)), window->size()).united(popup->geometry());
  const QString path = g_out + "/" + name + ".png";
  if (!window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

void AnswerMessageBoxes(QTimer& timer, const QString& prefix) {
  // The count lives in the lambda's own copy, hence mutable.
  QObject::connect(&timer, &QTimer::timeout, [prefix, count = 0]() mutable {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      Save(box, prefix + QString::number(++count));
      box->done(box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::Ok);
    }
  });
  timer.start(100);
}

}  // namespace varno::shots
