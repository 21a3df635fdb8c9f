#pragma once
// What the screenshot tools (varnoview-shots, varnoview-analysis-shots,
// varnoprobe-shots) share: their command line, finding a control by its object
// name, saving a picture of a window, and answering message boxes.
#include <QObject>
#include <QString>
#include <QtGlobal>

class QTimer;
class QWidget;

namespace varno::shots {

// Reads the command line "PROGRAM DOCUMENT OUTDIR": the document's absolute path
// goes to `document`, OUTDIR is created and receives the pictures. Prints the
// usage line and returns false for any other command line. The settings the
// windows keep go to a temporary folder, so that the pictures show the windows
// as they start, whatever the user chose before.
bool ReadArguments(int argc, char** argv, const char* program, QString& document);

// The folder the pictures go to.
const QString& OutputFolder();

// The control of `window` named `name`; a missing one ends the tool.
template <class T = QWidget>
T* Child(const QObject& window, const char* name) {
  T* child = window.findChild<T*>(QLatin1String(name));
  if (!child) qFatal("no control %s", name);
  return child;
}

// Lets pending events through, then saves a picture of the widget as
// OUTDIR/<name>.png and prints its path (or why it could not be written).
// False when nothing was saved, also when the widget went away meanwhile (a
// wait window closes when its work ends).
bool Save(QWidget* widget, const QString& name);

// Saves the screen under `window` and its open `popup` (a menu) together as
// OUTDIR/<name>.png; false when nothing was saved.
bool SaveWithPopup(QWidget* window, QWidget* popup, const QString& name);

// From now on every 100 ms: a message box that has come up is pictured as
// <prefix>1, <prefix>2, ... and answered with its default button (OK when it has
// none). Runs while `timer` runs.
void AnswerMessageBoxes(QTimer& timer, const QString& prefix);

}  // namespace varno::shots
