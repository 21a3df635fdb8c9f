#pragma once
// The findings file (the event list saved as text) and the file-name rules of
// saving it, plus the texts the front ends show around a run.
#include <string>
#include <string_view>

#include "checker/event_lines.h"
#include "common/feedback.h"
#include "common/safe_file.h"

namespace varno::checker {

// Writes the event lines to `target` (file system bytes, as every path in the
// program): Windows-1250 as held, every line (the last included) ended by CR LF,
// nothing else. Written through ReplacingFile, so a failed write leaves no
// half-written file. Throws FileError naming
// the file and the cause. Lets events through the feedback while it writes;
// a cancel throws Cancelled, with the temporary file removed and the file that
// was there kept.
void WriteFindingsFile(const WriteTarget& target, const EventLines& lines, Feedback& feedback);

// The export button: proposes ProposedExportName(documentPath, stamp) in the
// save dialog (of the feedback's UserInterface), adds ".txt" when needed, writes
// the events and tells the outcome with ShowInfo ("A fájlt nem sikerült
// létrehozni.", "Az exportálás sikeresen befejeződött." or "Az exportálás nem
// sikerült."). Nothing happens when the user cancels the dialog. True when the
// file was written. `stamp` is the local time as "yyyymmdd_hhmmss"
// (NowText(true)). The dialog opens in `folder` when one is given. A cancel of
// the writing throws Cancelled.
bool ExportEvents(const std::string& documentPath, const EventLines& events, std::string_view stamp,
                  Feedback& feedback, const std::string& folder = {});

// True when the path starts with a drive part: a drive letter and colon, or a
// network share ("\\server\share").
bool HasDrivePart(std::string_view path);

// The name proposed for saving the findings of the document at `path`: its file
// name without the last extension, "_" and `stamp` ("yyyymmdd_hhmmss"). No folder.
// "C:\adat\minta.2012.xml" -> "minta.2012_<stamp>"; a path without any "." gives
// "_<stamp>".
std::string ProposedExportName(std::string_view path, std::string_view stamp);

// The chosen name with ".txt" appended unless its extension is exactly ".txt".
std::string WithTxtExtension(std::string_view chosen);

// Texts of the front ends (Windows-1250).
std::string FileNotFoundText();      // no file at the given path
std::string CheckFinishedText();     // after a run that returned true
std::string NoCheckSelectedText();   // a run with no check ticked
std::string ExportCreateFailedText();  // writing the findings raised an error
std::string ExportDoneText();        // the findings file exists afterwards
std::string ExportFailedText();      // it does not
std::string ExportFilterText();      // filter of the save dialog
std::string OpenFilterText();        // filter of the open dialog

}  // namespace varno::checker
