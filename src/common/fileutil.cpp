/*
 * Carries paths between the form a user types, the form the system takes and the form a message
 * shows, and reads files only after making sure they are regular. ReadSettingsFile gets its
 * descriptor from OpenRegularFile and closes it itself, as any other caller has to. The message
 * builders put paths through ShownPath, so their texts are Windows-1250 while the path handed to
 * the system keeps its own bytes. File system failures come back as errno values, outcomes or
 * texts, and the functions share no state of their own.
 */
#include "common/fileutil.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include "common/codepage.h"
#include "common/file_errors.h"
#include "common/textutil.h"

namespace varno {

std::string ShownPath(std::string_view path) {
  std::string text;
  if (!Utf8ToCp1250(path, text)) text = std::string(path);
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Tested as unsigned: where char is signed, "é" (0xE9 in Windows-1250) would be negative, fall
    // below 0x20 and be escaped like a control character.
    if (u >= 0x20 && u != 0x7f)
      out += c;
    else
      AppendEscapedControl(out, u);
  }
  return out;
}

std::string FileNameFromText(std::string_view text) { return Cp1250ToUtf8(text); }

bool FileExists(std::string_view path) {
  if (path.empty()) return false;
  struct stat st {};
  // The copy is needed because stat takes a NUL-terminated string, which a string_view does not
  // promise.
  return ::stat(std::string(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

PathKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return PathKind::RegularFile;
  if (S_ISDIR(mode)) return PathKind::Folder;
  return PathKind::Other;
}

}  // namespace

PathKind KindOfPath(std::string_view path) {
  if (path.empty()) return PathKind::Missing;
  struct stat st {};
  if (::stat(std::string(path).c_str(), &st) != 0) return PathKind::Missing;
  return KindOfMode(st.st_mode);
}

std::string MissingFileText(std::string_view path, const std::string& notFound) {
  struct stat st {};
  // The order matters: errno means something only once stat has failed. A path that stat does
  // reach also gets `notFound`, so the longer text is kept for failures other than ENOENT, such as
  // EACCES.
  if (path.empty() || ::stat(std::string(path).c_str(), &st) == 0 || errno == ENOENT) return notFound;
  return W("A fájl nem nyitható meg olvasásra: ") + ShownPath(path) + " (" + ReadErrorReason(errno) + ")";
}

std::string NotRegularFileText(std::string_view path, PathKind kind) {
  if (kind == PathKind::Folder) return W("A megadott útvonal egy mappát jelöl, nem fájlt: ") + ShownPath(path);
  return W("A megadott útvonal nem közönséges fájlt jelöl (hanem eszközt vagy csővezetéket), ezért nem olvasható "
           "be: ") +
         ShownPath(path);
}

std::string LineTooLongText(std::string_view path, int64_t lineNumber) {
  return W("A fájl ") + std::to_string(lineNumber) + W(". sora hosszabb ") + std::to_string(kMaxDocumentLineLength) +
         W(" bájtnál, a fájl nem olvasható be: ") + ShownPath(path);
}

// Callers ask Opened() first, then Refused(), then look at `error`: a folder is refused with
// `error` still 0, while ENXIO sets both `error` and `kind`.
OpenedForReading OpenRegularFile(const std::string& nativePath) {
  OpenedForReading result;
  // O_NONBLOCK: opening a FIFO does not wait for a writer. The kind is taken
  // from the open descriptor, so nothing can be swapped in between.
  int fd;
  do {
    // O_CLOEXEC keeps the descriptor out of programs started by exec, and O_NOCTTY keeps a
    // terminal from becoming the controlling one. A signal that interrupts the open only repeats
    // it.
    fd = ::open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    result.error = errno;
    if (result.error == ENXIO) result.kind = PathKind::Other;  // a FIFO without a writer, a socket
    return result;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // Taken before close(), which may overwrite errno.
    result.error = errno;
    ::close(fd);
    return result;
  }
  result.kind = KindOfMode(st.st_mode);
  if (result.kind != PathKind::RegularFile) {
    ::close(fd);
    return result;
  }
  // O_NONBLOCK was wanted for the open alone. The current flags are read first so that clearing
  // this one leaves the others as they were.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    result.error = errno;
    ::close(fd);
    return result;
  }
  // Set only here, after the last step that can fail: every earlier return has closed the
  // descriptor and leaves `fd` at -1, so the caller owns one only when Opened() is true.
  result.fd = fd;
  result.size = static_cast<int64_t>(st.st_size);
  return result;
}

std::string UserConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && *xdg == '/') return std::string(xdg) + "/varno";
  const char* home = std::getenv("HOME");
  // HOME counts only as an absolute path, like XDG_CONFIG_HOME; otherwise the password database is
  // asked for the user's folder.
  std::string folder = home != nullptr && *home == '/' ? home : "";
  if (folder.empty())
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) folder = pw->pw_dir;
  return folder + "/.config/varno";
}

SettingsFileRead ReadSettingsFile(const std::string& nativePath) {
  SettingsFileRead result;
  auto refuse = [&](const std::string& why) {
    result.outcome = SettingsFileRead::Outcome::Refused;
    result.note = W("A beállításfájl kimarad, az alapbeállítások érvényesek: ") + ShownPath(nativePath) + " (" + why +
                  ")";
    return result;
  };
  const OpenedForReading file = OpenRegularFile(nativePath);
  if (!file.Opened()) {
    if (file.Refused()) return refuse(W("nem közönséges fájl"));
    // No settings file is the normal case: the outcome stays Missing, without a note.
    if (file.error == ENOENT) return result;
    return refuse(ReadErrorReason(file.error));
  }
  const std::string tooBig = W("nagyobb ") + std::to_string(kMaxSettingsFileSize) + W(" bájtnál");
  // Checked before the buffer is allocated, so a huge file costs no memory.
  if (file.size > static_cast<int64_t>(kMaxSettingsFileSize)) {
    ::close(file.fd);
    return refuse(tooBig);
  }
  // One byte more than its size tells a file that grew meanwhile (past the limit too).
  std::string bytes(static_cast<size_t>(file.size) + 1, '\0');
  // A 100-byte file gets a 101-byte buffer: the first read usually brings 100 bytes, the next one
  // 0, and the loop ends. An empty file ends at once with nothing read.
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(file.fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      ::close(file.fd);
      return refuse(ReadErrorReason(e));
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
    // A full buffer means the file has grown, so 101 bytes become 202, but never more than the
    // limit plus one. Filling that last byte ends the loop and proves the file too big.
    if (got == bytes.size() && got <= kMaxSettingsFileSize) bytes.resize(std::min(2 * got, kMaxSettingsFileSize + 1));
  }
  ::close(file.fd);
  if (got > kMaxSettingsFileSize) return refuse(tooBig);
  bytes.resize(got);
  result.outcome = SettingsFileRead::Outcome::Read;
  result.bytes = std::move(bytes);
  return result;
}

// Together with ExtractFileName this splits a path without loss: "/a/b.txt" gives "/a/" and
// "b.txt", and "b.txt" gives "" and "b.txt".
std::string ExtractFilePath(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string ExtractFileName(std::string_view path) {
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool IsPlainFileName(std::string_view name) {
  // A NUL would end the name early in system calls that take C strings.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The local path of a file URI's part after "file://"; nullopt when the URI
// names another host or decodes to a NUL.
std::optional<std::string> LocalPathOfFileUri(std::string_view rest) {
  // Nine characters are "localhost" without its slash, which stays as the start of the path:
  // "localhost/tmp/a" becomes "/tmp/a".
  if (StartsWithNoCase(rest, "localhost/")) rest.remove_prefix(9);
  if (rest.empty() || rest.front() != '/') return std::nullopt;
  // The query and fragment are not part of the path.
  rest = rest.substr(0, rest.find_first_of("?#"));
  // Decoded after the cut, so that an escaped "%23" ends up as "#" in the file name instead of
  // starting a fragment.
  std::string path = PercentDecode(rest);
  if (path.find('\0') != std::string::npos) return std::nullopt;
  return path;
}

}  // namespace

std::string PathFromUserText(std::string_view text) {
  text = Trimmed(text);
  // The length test keeps a lone quote from counting as both the opening and the closing one.
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
    text = Trimmed(text.substr(1, text.size() - 2));
  if (StartsWithNoCase(text, "file://"))
    if (std::optional<std::string> path = LocalPathOfFileUri(text.substr(7))) return *path;
  return std::string(text);
}

}  // namespace varno
