#include "common/fileutil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/codepage.h"

namespace varno {

std::string ShownPath(std::string_view path) {
  std::string out;
  if (Utf8ToCp1250(path, out)) return out;
  return std::string(path);
}

std::string FileNameFromText(std::string_view text) { return Cp1250ToUtf8(text); }

bool FileExists(std::string_view path) {
  if (path.empty()) return false;
  struct stat st {};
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

OpenedForReading OpenRegularFile(const std::string& nativePath) {
  OpenedForReading result;
  // O_NONBLOCK: opening a FIFO does not wait for a writer. The kind is taken
  // from the open descriptor, so nothing can be swapped in between.
  int fd;
  do {
    fd = ::open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    result.error = errno;
    if (result.error == ENXIO) result.kind = PathKind::Other;  // a FIFO without a writer, a socket
    return result;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    result.error = errno;
    ::close(fd);
    return result;
  }
  result.kind = KindOfMode(st.st_mode);
  if (result.kind != PathKind::RegularFile) {
    ::close(fd);
    return result;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    result.error = errno;
    ::close(fd);
    return result;
  }
  result.fd = fd;
  result.size = static_cast<int64_t>(st.st_size);
  return result;
}

std::string ExtractFilePath(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string ExtractFileName(std::string_view path) {
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace varno
