#pragma once
// What the screenshot tools (varnoview-shots, varnoprobe-shots) share: their
// command line, saving a picture of a window, and answering message boxes.
#include <QString>

class QTimer;
class QWidget;

namespace varno::shots {

// Reads the command line "PROGRAM DOCUMENT OUTDIR": the document's absolute path
// goes to `document`, OUTDIR is created and receives the pictures. Prints the
// usage line and returns false for any other command line.
bool ReadArguments(int argc, char** argv, const char* program, QString& document);

// The folder the pictures go to.
const QString& OutputFolder();

// Lets pending events through, then saves a picture of the widget as
// OUTDIR/<name>.png and prints its path (or why it could not be written).
void Save(QWidget* widget, const QString& name);

// From now on every 100 ms: a message box that has come up is pictured as
// <prefix>1, <prefix>2, ... and answered with its default button (OK when it has
// none). Runs while `timer` runs.
void AnswerMessageBoxes(QTimer& timer, const QString& prefix);

}  // namespace varno::shots
