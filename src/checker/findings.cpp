/*
 * Saves the event list as a text file and works out the file name for it. ExportEvents runs the
 * whole path: it builds a proposed name from the document's path and the time stamp, asks the
 * user, fixes the extension, writes the lines and reports the outcome. The name functions work on
 * the text of a path alone and touch no file.
 */
#include "checker/findings.h"

#include <cerrno>
#include <cstdio>

#include "common/codepage.h"
#include "common/errors.h"
#include "common/fileutil.h"
#include "common/safe_file.h"

namespace varno::checker {

namespace {

// Lines written between two event passes.
constexpr unsigned kLinesPerEventPass = 4096;

}  // namespace

void WriteFindingsFile(const WriteTarget& target, const EventLines& lines, Feedback& feedback) {
  ReplacingFile file(target);
  FILE* f = file.Stream();
  unsigned written = 0;
  for (const auto& line : lines) {
    // A short write of either the line or its line end counts as a failure; throwing here skips
    // Commit.
    if (std::fwrite(line.data(), 1, line.size(), f) != line.size() || std::fwrite("\r\n", 1, 2, f) != 2)
      ThrowWriteError(target.path, errno);  // the temporary file is removed, the old file kept
    if (++written % kLinesPerEventPass == 0) feedback.ProcessPendingEvents();  // a cancel removes it too
  }
  file.Commit();
}

bool HasDrivePart(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
    return true;
  // A share needs two equal slashes and then a different character: "//srv" passes, while "//" and
  // "///x" do not.
  return path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && path[1] == path[0] && path.size() > 2 &&
         path[2] != path[0];
}

std::string ProposedExportName(std::string_view path, std::string_view stamp) {
  std::string text;
  size_t cut = 0;  // 1-based position before the name; 0 = from the start
  if (HasDrivePart(path)) {
    const size_t delim = path.find_last_of("\\/:");
    text = std::string(path.substr(delim == std::string_view::npos ? 0 : delim + 1));
  } else {
    text = std::string(path);
    for (char& c : text)
      if (c == '\\') c = '/';
    const size_t slash = text.rfind('/');
    cut = slash == std::string::npos ? 0 : slash + 1;
  }
  // The text strictly between the cut position and the last ".".
  const size_t dot = text.rfind('.');
  std::string name;
  // The dot must lie after the last slash: in "/a.b/minta" the dot is at 2 and cut is 5, so the
  // name stays empty and the result is "_" and the stamp.
  if (dot != std::string::npos && dot > cut) name = text.substr(cut, dot - cut);
  return name + "_" + std::string(stamp);
}

std::string WithTxtExtension(std::string_view chosen) {
  const size_t dot = chosen.rfind('.');
  const size_t delim = chosen.find_last_of("\\/:");
  // A dot inside a folder name is no extension, so "a.b/list" becomes "a.b/list.txt". The
  // comparison below is case-sensitive: "list.TXT" becomes "list.TXT.txt".
  const bool hasExt = dot != std::string_view::npos && (delim == std::string_view::npos || dot > delim);
  if (hasExt && chosen.substr(dot) == ".txt") return std::string(chosen);
  return std::string(chosen) + ".txt";
}

bool ExportEvents(const std::string& documentPath, const EventLines& events, std::string_view stamp,
                  Feedback& feedback, const std::string& folder) {
  std::string chosen;
  FileDialogRequest request;
  request.initialDir = folder;
  request.filter = ExportFilterText();
  request.initialFile = ProposedExportName(documentPath, stamp);  // no folder is proposed
  if (!feedback.Ui().SaveFileDialog(request, chosen) || chosen.empty()) return false;
  const std::string path = WithTxtExtension(chosen);
  try {
    std::vector<FileIdentity> document;
    // The document's identity, when it can be had, goes into the write target along with the path;
    // otherwise the vector stays empty.
    if (const auto checked = IdentityOf(documentPath)) document.push_back(*checked);
    WriteFindingsFile(WriteTarget(path, true, document), events, feedback);
  } catch (const Error&) {
    feedback.ShowInfo(ExportCreateFailedText());
    return false;
  }
  // Success is judged by the file being there after the write.
  if (FileExists(path)) {
    feedback.ShowInfo(ExportDoneText());
    return true;
  }
  feedback.ShowInfo(ExportFailedText());
  return false;
}

std::string FileNotFoundText() { return W("A megadott elérési útvonalon nem található a megadott fájl."); }
std::string CheckFinishedText() { return W("Az ellenőrzés befejeződött."); }
std::string NoCheckSelectedText() { return W("Az ellenőrzéshez legalább egy ellenőrzést meg kell jelölni!"); }
std::string ExportCreateFailedText() { return W("A fájlt nem sikerült létrehozni."); }
std::string ExportDoneText() { return W("Az exportálás sikeresen befejeződött."); }
std::string ExportFailedText() { return W("Az exportálás nem sikerült."); }
std::string ExportFilterText() { return W("Szöveges fájl (*.txt)|*.txt"); }
std::string OpenFilterText() { return W("Extensible Markup Language fájl (*.xml)|*.xml"); }

}  // namespace varno::checker
