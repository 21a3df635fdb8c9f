#pragma once
// Opening documents the desktop way, shared by varnoview and varnoprobe: the
// program's command line (one document, --help, --version), a file dropped on a
// window, the folders the file dialogs remember and the list of recent
// documents, kept in the user's QSettings of the program.
#include <QString>
#include <QStringList>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

class QMimeData;
class QSettings;

namespace varno {

// What the command line of a desktop program asks for.
struct StartArguments {
  enum class Kind { Run, Help, Version, UsageError };
  Kind kind = Kind::Run;
  // The document to open (the file system's bytes; a file:// URI, blanks and
  // quotes undone), when one was given.
  std::optional<std::string> document;
  // With UsageError: what was wrong ("ismeretlen kapcsoló: --x").
  std::string problem;
};

// Reads the arguments after the program name. One document may be given; an
// argument that begins with "-" is an option unless a file of that name exists
// (after "--" every argument is a document). --help (-h) and --version win over
// any mistake; an unknown option or a second document is a usage error.
StartArguments ParseStartArguments(const std::vector<std::string>& args);
// The same for a program's main(): the arguments after argv[0].
StartArguments ParseStartArguments(int argc, char** argv);

// Answers --help, --version and usage errors: the usage or the version on
// `out`, a mistake and the usage line on `err`. Returns the exit code (0 or 2),
// or nothing when the program is to run.
std::optional<int> AnswerStartArguments(const StartArguments& arguments, const char* program,
                                        const char* description, std::ostream& out, std::ostream& err);
// Before QApplication, which needs a display and takes out its own options
// (-platform ...): answers --help and --version on stdout and gives the exit
// code; nothing for the rest, which is read once QApplication has its options.
std::optional<int> AnswerHelpOrVersion(int argc, char** argv, const char* program, const char* description);

// The one local file of a drag, as its path; empty for anything else (several
// files, a web address, text).
QString DroppedLocalFile(const QMimeData* mime);

// A folder kept in the settings under `key` (the file system's bytes, with its
// trailing "/"); empty when none is kept.
std::string RememberedFolder(const QSettings& settings, const QString& key);
// Keeps the folder of `file` under `key`; a file without an absolute folder
// changes nothing.
void RememberFolderOf(QSettings& settings, const QString& key, const std::string& file);

// The recent documents kept in the settings under `key`, newest first: at most
// `capacity` paths (the file system's bytes), each once.
class RecentDocuments {
 public:
  RecentDocuments(QSettings& settings, QString key, int capacity = 8);
  // The kept paths that still name a file, newest first; the missing ones are
  // dropped from the settings too.
  std::vector<std::string> Existing();
  // Puts `path` (absolute) first, removing an earlier entry of it and the
  // oldest beyond the capacity.
  void Add(const std::string& path);

 private:
  std::vector<std::string> Read() const;
  void Write(const std::vector<std::string>& paths);

  QSettings& settings_;
  QString key_;
  int capacity_;
};

}  // namespace varno
