/*
 * Turns a command line into one decision and answers it, and keeps folders and recent documents in
 * QSettings. The answering functions give an exit code, or nothing when the program is to go on.
 * RecentDocuments holds no list of its own: its public methods read the stored one, work on that
 * copy and write it back when needed. Paths are stored as bytes, so names that are not UTF-8
 * survive.
 */
#include "qt/desktop_files.h"

#include <QByteArray>
#include <QList>
#include <QMimeData>
#include <QSettings>
#include <QUrl>
#include <algorithm>
#include <iostream>

#include "common/fileutil.h"
#include "common/version.h"

namespace varno {

StartArguments ParseStartArguments(const std::vector<std::string>& args) {
  StartArguments result;
  std::vector<std::string> documents;
  std::string unknown;
  bool optionsEnd = false;
  for (const std::string& arg : args) {
    if (!optionsEnd && arg == "--") {
      optionsEnd = true;
      continue;
    }
    // A name such as "-jan.xml" is an option only when no such file exists.
    if (!optionsEnd && !arg.empty() && arg.front() == '-' && KindOfPath(arg) == PathKind::Missing) {
      if (arg == "--help" || arg == "-h") {
        result.kind = StartArguments::Kind::Help;
        // Help ends the scan, while --version reads on, so "--version --help" still answers with
        // the help.
        return result;
      }
      if (arg == "--version") {
        result.kind = StartArguments::Kind::Version;
      } else if (unknown.empty()) {
        unknown = arg;
      }
      continue;
    }
    if (arg.empty()) continue;  // an empty %f of a launcher
    documents.push_back(arg);
  }
  // Checked before the mistakes: "--version --x" prints the version, while "--x a.xml b.xml"
  // reports --x and not the second document.
  if (result.kind == StartArguments::Kind::Version) return result;
  if (!unknown.empty()) {
    result.kind = StartArguments::Kind::UsageError;
    result.problem = "ismeretlen kapcsoló: " + unknown;
  } else if (documents.size() > 1) {
    result.kind = StartArguments::Kind::UsageError;
    result.problem = "egyszerre egy dokumentum adható meg";
  } else if (documents.size() == 1) {
    result.document = PathFromUserText(documents.front());
  }
  return result;
}

StartArguments ParseStartArguments(int argc, char** argv) {
  return ParseStartArguments(std::vector<std::string>(argv + 1, argv + argc));
}

std::optional<int> AnswerStartArguments(const StartArguments& arguments, const char* program,
                                        const char* description, std::ostream& out, std::ostream& err) {
  const std::string usage = std::string("használat: ") + program + " [--help] [--version] [DOKUMENTUM.xml]\n";
  switch (arguments.kind) {
    case StartArguments::Kind::Run: return std::nullopt;
    case StartArguments::Kind::Help:
      out << usage << description << "\n"
          << "A DOKUMENTUM egy fájl útvonala vagy file:// címe.\n"
          << "  --help     ez a leírás\n"
          << "  --version  a program verziója\n";
      return 0;
    case StartArguments::Kind::Version: out << program << ' ' << ProgramVersion() << '\n'; return 0;
    case StartArguments::Kind::UsageError:
      err << program << ": " << arguments.problem << '\n' << usage;
      return 2;
  }
  // Satisfies the return type; the switch returns for every named kind.
  return 2;
}

QString DroppedLocalFile(const QMimeData* mime) {
  // The null test comes first, since the later ones dereference mime.
  if (mime == nullptr || !mime->hasUrls() || mime->urls().size() != 1) return {};
  const QUrl url = mime->urls().first();
  return url.isLocalFile() ? url.toLocalFile() : QString();
}

std::string RememberedFolder(const QSettings& settings, const QString& key) {
  // A key that was never stored gives an invalid QVariant, which ends up as an empty string.
  return settings.value(key).toByteArray().toStdString();
}

void RememberFolderOf(QSettings& settings, const QString& key, const std::string& file) {
  const std::string folder = ExtractFilePath(file);
  // A relative folder would mean another place when the program is next started elsewhere, so it
  // is not kept.
  if (!folder.empty() && folder.front() == '/') settings.setValue(key, QByteArray::fromStdString(folder));
}

RecentDocuments::RecentDocuments(QSettings& settings, QString key, int capacity)
    : settings_(settings), key_(std::move(key)), capacity_(capacity) {}

std::vector<std::string> RecentDocuments::Read() const {
  std::vector<std::string> paths;
  // Kept as bytes: a path need not be UTF-8.
  for (const QVariant& v : settings_.value(key_).toList()) {
    std::string path = v.toByteArray().toStdString();
    // Blank and repeated entries are skipped before the count below, so they take no place from
    // real paths; of two equal entries the first, newer one stays.
    if (path.empty() || std::find(paths.begin(), paths.end(), path) != paths.end()) continue;
    paths.push_back(std::move(path));
    if (static_cast<int>(paths.size()) == capacity_) break;
  }
  return paths;
}

void RecentDocuments::Write(const std::vector<std::string>& paths) {
  QVariantList list;
  for (const std::string& path : paths) list << QByteArray::fromStdString(path);
  if (list.isEmpty())
    settings_.remove(key_);
  else
    settings_.setValue(key_, list);
}

std::vector<std::string> RecentDocuments::Existing() {
  const std::vector<std::string> kept = Read();
  std::vector<std::string> existing;
  for (const std::string& path : kept)
    if (KindOfPath(path) == PathKind::RegularFile) existing.push_back(path);
  // Filtering keeps the order, so the lists differ only when a path was dropped; otherwise nothing
  // is written.
  if (existing != kept) Write(existing);
  return existing;
}

void RecentDocuments::Add(const std::string& path) {
  if (path.empty() || path.front() != '/') return;
  std::vector<std::string> paths = Read();
  paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
  paths.insert(paths.begin(), path);
  // With capacity 8 and 8 kept, a new path makes 9 and the last one goes. A path already kept was
  // erased first, so 8 become 7, then 8 again, and no other is lost.
  if (static_cast<int>(paths.size()) > capacity_) paths.resize(static_cast<size_t>(capacity_));
  Write(paths);
}

std::optional<int> AnswerHelpOrVersion(int argc, char** argv, const char* program, const char* description) {
  const StartArguments arguments = ParseStartArguments(argc, argv);
  // A usage error is left for the second parse: "-platform" counts as unknown here, but
  // QApplication removes it from argv.
  if (arguments.kind != StartArguments::Kind::Help && arguments.kind != StartArguments::Kind::Version)
    return std::nullopt;
  return AnswerStartArguments(arguments, program, description, std::cout, std::cerr);
}

}  // namespace varno
