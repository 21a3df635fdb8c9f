/*
 * Replaces a file as a whole: the constructor checks the target and creates a temporary file
 * beside it, the caller fills that through Stream() or, after WrittenByName(), by its path, and
 * Commit() syncs it and renames it over the target. Until the rename the old file is untouched,
 * and without a Commit() the destructor removes the temporary file. fd_ and stream_ track who has
 * to close the descriptor, and done_ marks an object that can do nothing more.
 */
#include "export/safe_file.h"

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
  return W("A fájl mentése nem sikerült: ") + ShownPath(target) + " (" + reason + ")";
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
      // Skips the six characters of the label and reads octal digits: a mask of 0022 gives 0666 &
      // ~0022 = 0644.
      const unsigned long mask = std::strtoul(line.c_str() + 6, nullptr, 8);
      return 0666u & ~static_cast<unsigned>(mask);
    }
  }
  // umask() tells the old mask only while setting a new one, so a second call puts it back.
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

ReplacingFile::ReplacingFile(const std::string& target) : target_(target) {
  const std::string& native = target;
  if (native.empty()) ThrowWriteError(target_, ENOENT);
  finalPath_ = native;
  struct stat st;
  // lstat() sees the link itself. Resolving it makes the rename replace the file behind the link
  // and leaves the link in place.
  if (::lstat(native.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(native.c_str(), resolved) != nullptr) finalPath_ = resolved;
  }
  if (::stat(finalPath_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) ThrowWriteError(target_, EISDIR);
    if (!S_ISREG(st.st_mode)) ThrowWriteError(target_, W("nem közönséges fájl"));
    // A write-protected file is not replaced behind its protection.
    if (::access(finalPath_.c_str(), W_OK) != 0) ThrowWriteError(target_, errno);
    hadOld_ = true;
    // st_mode also holds the file type; the mask keeps the mode bits, so 0100640 becomes 0640.
    oldMode_ = st.st_mode & 07777;
    oldUid_ = st.st_uid;
    oldGid_ = st.st_gid;
  }
  folder_ = FolderOf(finalPath_);
  // Without a slash npos + 1 wraps to 0, and the whole path is the base name.
  const std::string base = finalPath_.substr(finalPath_.find_last_of('/') + 1);
  // In the target's own folder, because rename() cannot cross file systems.
  std::string pattern = (folder_ == "/" ? "" : folder_) + "/." + base + ".XXXXXX";
  if (pattern.size() >= PATH_MAX) ThrowWriteError(target_, ENAMETOOLONG);
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) ThrowWriteError(target_, errno);
  tempPath_ = pattern;
}

ReplacingFile::~ReplacingFile() { Discard(); }

// Can be called repeatedly. After a successful Commit() done_ is set and nothing is unlinked;
// after any other end a later Commit() is refused with EBADF.
void ReplacingFile::Discard() noexcept {
  if (stream_ != nullptr) {
    // fclose() closes the descriptor too, so fd_ is cleared to keep the next step from closing it
    // again.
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
    if (fd_ < 0) ThrowWriteError(target_, EBADF);
    stream_ = ::fdopen(fd_, "wb");
    if (stream_ == nullptr) ThrowWriteError(target_, errno);
  }
  return stream_;
}

// Lets go of the descriptor so that another writer can open the temporary path; from here on
// Stream() throws EBADF.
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
  if (done_) ThrowWriteError(target_, EBADF);
  int fd = fd_;
  if (stream_ != nullptr) {
    if (std::fflush(stream_) != 0 || std::ferror(stream_)) {
      // errno is saved first, since the calls in Discard() may change it. ferror() can report an
      // earlier failure with errno at 0, hence EIO.
      const int e = errno != 0 ? errno : EIO;
      Discard();
      ThrowWriteError(target_, e);
    }
  } else if (byName_) {
    fd = ::open(tempPath_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
      const int e = errno;
      Discard();
      ThrowWriteError(target_, e);
    }
    // Stored so that Discard() closes the reopened descriptor if a later step fails.
    fd_ = fd;
  }
  // Data on the disk before the name points to it: a crash right after the rename
  // must not leave an empty or truncated file under the target's name.
  if (::fsync(fd) != 0) {
    const int e = errno;
    Discard();
    ThrowWriteError(target_, e);
  }
  // Owner before mode: changing the owner can clear the set-user-ID and set-group-ID bits.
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
  // Closing can still report a failed write, so the rename waits for its result.
  if (closeResult != 0) {
    const int e = errno;
    Discard();
    ThrowWriteError(target_, e);
  }
  if (::rename(tempPath_.c_str(), finalPath_.c_str()) != 0) {
    const int e = errno;
    Discard();
    ThrowWriteError(target_, e);
  }
  done_ = true;
}

}  // namespace varno
