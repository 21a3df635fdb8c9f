#pragma once
// File names inside the program are the file system's own bytes, as they come
// from the command line or a file dialog, and go to open(), stat() and rename()
// unchanged. Only where a path is shown (a message, a findings line, a report
// cell) is it turned into Windows-1250 text, by ShownPath.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace varno {

// A path as shown text (Windows-1250). The path's bytes are read as UTF-8;
// characters the code page lacks become '?'; a path that is not UTF-8 is shown
// byte for byte. Control characters (a line break, ESC, ...) are shown as
// "\xNN", so that a path stays on its line wherever it is shown.
std::string ShownPath(std::string_view path);

// A file name written as text (Windows-1250, e.g. a data file's name in a
// document) in the file system's form (UTF-8).
std::string FileNameFromText(std::string_view text);

// True when a regular file exists at the path. Directories, devices and pipes
// do not count.
bool FileExists(std::string_view path);

// What stands at a path, symbolic links followed.
enum class PathKind { Missing, RegularFile, Folder, Other };  // Other: a device, FIFO or socket
PathKind KindOfPath(std::string_view path);

// The message for a document path where no file can be found: `notFound` when
// nothing is there; when the path cannot even be looked at (longer than the
// system takes, a folder on the way without the right to look into it, too many
// links) "A fájl nem nyitható meg olvasásra: PATH (REASON)".
std::string MissingFileText(std::string_view path, const std::string& notFound);

// The message for a document path that names a folder or another thing that is
// not a regular file (a device, a FIFO): such a path is refused before anything
// is read from it. The path is shown with ShownPath.
std::string NotRegularFileText(std::string_view path, PathKind kind);

// The longest line a document may have, in bytes, its line break not counted:
// far more than any line of the format needs, and a reader never needs to hold
// more of a line than this.
constexpr size_t kMaxDocumentLineLength = size_t{1} << 20;
// The message for a document whose line `lineNumber` (1-based) is longer than
// kMaxDocumentLineLength. The path is shown with ShownPath.
std::string LineTooLongText(std::string_view path, int64_t lineNumber);

// A file opened for reading, never a FIFO or a device: the open itself cannot
// wait for a writer, and nothing is read from anything but a regular file.
struct OpenedForReading {
  int fd = -1;                           // >= 0 when opened (close-on-exec, blocking reads)
  int error = 0;                         // errno when the open failed
  PathKind kind = PathKind::Missing;     // RegularFile when opened; Folder or Other when refused
  int64_t size = 0;                      // bytes, when opened
  bool Opened() const { return fd >= 0; }
  bool Refused() const { return kind == PathKind::Folder || kind == PathKind::Other; }
};
OpenedForReading OpenRegularFile(const std::string& nativePath);

// The folder of the programs' per-user settings: $XDG_CONFIG_HOME/varno, or
// ~/.config/varno when XDG_CONFIG_HOME is not set to an absolute path.
std::string UserConfigFolder();

// The largest settings file that is read, in bytes: far more than any of ours
// holds, and little enough to read at once.
constexpr size_t kMaxSettingsFileSize = size_t{1} << 20;

// A settings file read whole, but only when it is a regular file of at most
// kMaxSettingsFileSize bytes: a FIFO (which would wait for a writer for good), a
// device or a huge file is passed over, and the defaults hold.
struct SettingsFileRead {
  enum class Outcome { Missing, Read, Refused };
  Outcome outcome = Outcome::Missing;
  std::string bytes;  // when Read
  std::string note;   // when Refused: the one-line warning naming the file and why (Windows-1250)
};
SettingsFileRead ReadSettingsFile(const std::string& nativePath);

// The folder part of a path including its trailing "/" ("" when there is none).
std::string ExtractFilePath(std::string_view path);

// The name part of a path (after the last "/").
std::string ExtractFileName(std::string_view path);

// True when `name` is a plain file name: not empty, not "." or "..", without
// "/" and without NUL, so that folder + name stays inside the folder.
bool IsPlainFileName(std::string_view name);

// A path as a user typed, pasted or dropped it (the file system's bytes): blanks
// around it and a pair of surrounding quotes (" or ') are dropped, and a
// "file://" URI (empty host or "localhost") becomes its local path with its
// %XX escapes decoded. Anything else comes back trimmed and unquoted, as it is.
std::string PathFromUserText(std::string_view text);

}  // namespace varno
