#include "common/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "common/codepage.h"
#include "common/errors.h"

namespace varno {

std::string WriteErrorText(const std::string& target, const std::string& reason) {
  return WriteErrorText(kSaveFailedUtf8, target, reason);
}

std::string WriteErrorText(const char* failureUtf8, const std::string& target, const std::string& reason) {
  return W(failureUtf8) + ShownPath(target) + " (" + reason + ")";
}

void ThrowWriteError(const std::string& target, const std::string& reason) {
  throw FileError(WriteErrorText(target, reason));
}

void ThrowWriteError(const std::string& target, int errnoValue) {
  ThrowWriteError(target, FileErrorReason(errnoValue));
}

namespace {

// The permission bits a newly created file gets: 0666 less the umask. Read from
// /proc so that the process-wide umask is not changed, not even for a moment.
unsigned DefaultFileMode() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      const unsigned long mask = std::strtoul(line.c_str() + 6, nullptr, 8);
      return 0666u & ~static_cast<unsigned>(mask);
    }
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return 0666u & ~static_cast<unsigned>(mask);
}

std::string FolderOf(const std::string& nativePath) {
  const size_t slash = nativePath.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return nativePath.substr(0, slash);
}

}  // namespace

void ReplacingFile::Fail(const std::string& reason) const {
  throw FileError(WriteErrorText(failureUtf8_, target_, reason));
}

void ReplacingFile::Fail(int errnoValue) const { Fail(FileErrorReason(errnoValue)); }

ReplacingFile::ReplacingFile(const std::string& target, const char* failureUtf8)
    : target_(target), failureUtf8_(failureUtf8) {
  const std::string& native = target;
  if (native.empty()) Fail(ENOENT);
  finalPath_ = native;
  struct stat st;
  if (::lstat(native.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(native.c_str(), resolved) != nullptr) finalPath_ = resolved;
  }
  if (::stat(finalPath_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) Fail(EISDIR);
    if (!S_ISREG(st.st_mode)) Fail(W("nem közönséges fájl"));
    // A write-protected file is not replaced behind its protection.
    if (::access(finalPath_.c_str(), W_OK) != 0) Fail(errno);
    hadOld_ = true;
    oldMode_ = st.st_mode & 07777;
    oldUid_ = st.st_uid;
    oldGid_ = st.st_gid;
  }
  folder_ = FolderOf(finalPath_);
  const std::string base = finalPath_.substr(finalPath_.find_last_of('/') + 1);
  std::string pattern = (folder_ == "/" ? "" : folder_) + "/." + base + ".XXXXXX";
  if (pattern.size() >= PATH_MAX) Fail(ENAMETOOLONG);
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) Fail(errno);
  tempPath_ = pattern;
}

ReplacingFile::~ReplacingFile() { Discard(); }

void ReplacingFile::Discard() noexcept {
  if (stream_ != nullptr) {
    std::fclose(stream_);
    stream_ = nullptr;
    fd_ = -1;
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!done_ && !tempPath_.empty()) ::unlink(tempPath_.c_str());
  done_ = true;
}

FILE* ReplacingFile::Stream() {
  if (stream_ == nullptr) {
    if (fd_ < 0) Fail(EBADF);
    stream_ = ::fdopen(fd_, "wb");
    if (stream_ == nullptr) Fail(errno);
  }
  return stream_;
}

void ReplacingFile::WrittenByName() {
  byName_ = true;
  if (stream_ != nullptr) {
    std::fclose(stream_);
    stream_ = nullptr;
  } else if (fd_ >= 0) {
    ::close(fd_);
  }
  fd_ = -1;
}

void ReplacingFile::Commit() {
  if (done_) Fail(EBADF);
  int fd = fd_;
  if (stream_ != nullptr) {
    if (std::fflush(stream_) != 0 || std::ferror(stream_)) {
      const int e = errno != 0 ? errno : EIO;
      Discard();
      Fail(e);
    }
  } else if (byName_) {
    fd = ::open(tempPath_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
      const int e = errno;
      Discard();
      Fail(e);
    }
    fd_ = fd;
  }
  // Data on the disk before the name points to it: a crash right after the rename
  // must not leave an empty or truncated file under the target's name.
  if (::fsync(fd) != 0) {
    const int e = errno;
    Discard();
    Fail(e);
  }
  if (hadOld_) {
    if (::fchown(fd, oldUid_, oldGid_) != 0) {
      // Not the owner: the file simply becomes ours, as any new file would.
    }
    ::fchmod(fd, oldMode_);
  } else {
    ::fchmod(fd, DefaultFileMode());
  }
  int closeResult;
  if (stream_ != nullptr) {
    closeResult = std::fclose(stream_);
    stream_ = nullptr;
  } else {
    closeResult = ::close(fd);
  }
  fd_ = -1;
  if (closeResult != 0) {
    const int e = errno;
    Discard();
    Fail(e);
  }
  if (::rename(tempPath_.c_str(), finalPath_.c_str()) != 0) {
    const int e = errno;
    Discard();
    Fail(e);
  }
  done_ = true;
}

}  // namespace varno
