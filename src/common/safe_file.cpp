#include "common/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string_view>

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

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

std::string TargetExistsReason() { return W("a megadott elérési úton már létezik egy ilyen nevű fájl"); }

std::string OverwriteQuestion() {
  return W("A megadott elérési úton már létezik egy ilyen nevű fájl. Biztosan felül írja?");
}

void NoteOnStderr(const std::string& text) { std::fprintf(stderr, "%s\n", Cp1250ToUtf8(text).c_str()); }

namespace {

// The private folders of the writes: the prefix, then random letters and digits.
constexpr std::string_view kWorkPrefix = ".varno-write-";
constexpr size_t kWorkRandomLength = 8;
// The temporary file inside its private folder.
constexpr const char* kTempName = "new";

FileIdentity IdentityOfStat(const struct stat& st) {
  return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

std::string InputReason() { return W("a feldolgozott dokumentumok egyike, nem írható felül"); }

std::string SwappedReason() { return W("az átmeneti fájlt időközben kicserélték"); }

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

// "a/b" -> "a" and "b"; "b" -> "." and "b"; "/b" -> "/" and "b"; "a/" -> "a" and "".
void SplitPath(const std::string& path, std::string& folder, std::string& name) {
  const size_t slash = path.find_last_of('/');
  // (Built whole: GCC 12 warns falsely about assigning a literal here.)
  folder = slash == std::string::npos ? std::string(1, '.') : slash == 0 ? std::string(1, '/') : path.substr(0, slash);
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

bool IsWorkFolderName(std::string_view name) {
  if (name.size() != kWorkPrefix.size() + kWorkRandomLength || name.substr(0, kWorkPrefix.size()) != kWorkPrefix)
    return false;
  for (char c : name.substr(kWorkPrefix.size()))
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

std::string RandomWorkFolderName() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[kWorkRandomLength];
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    std::random_device device;
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(device());
  }
  std::string name(kWorkPrefix);
  for (unsigned char b : bytes) name += kLetters[b % (sizeof kLetters - 1)];
  return name;
}

// Removes the files and links that the folder open at `dirFd` holds (a folder
// inside is left: ours never hold one). True when it is empty afterwards.
bool EmptyFolder(int dirFd) {
  const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return false;
  DIR* dir = ::fdopendir(listFd);
  if (dir == nullptr) {
    ::close(listFd);
    return false;
  }
  bool empty = true;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    if (::unlinkat(dirFd, entry->d_name, 0) != 0) empty = false;
  }
  ::closedir(dir);
  return empty;
}

// Removes the private folder `name` of the folder `parentFd` when it is still
// the one open at `workFd` and holds nothing else than what it was given.
bool RemoveWorkFolder(int parentFd, const std::string& name, int workFd) {
  if (!EmptyFolder(workFd)) return false;
  struct stat named {}, open {};
  if (::fstatat(parentFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || ::fstat(workFd, &open) != 0 ||
      IdentityOfStat(named) != IdentityOfStat(open))
    return false;
  return ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0;
}

int RemoveStaleWriteFoldersAt(int folderFd, const std::string& folder, std::chrono::system_clock::time_point now,
                              std::chrono::seconds age, const NoteSink& note) {
  const int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return 0;  // a folder we may write to but not list: nothing to look at
  DIR* dir = ::fdopendir(listFd);
  if (dir == nullptr) {
    ::close(listFd);
    return 0;
  }
  std::vector<std::string> candidates;
  while (const dirent* entry = ::readdir(dir))
    if (IsWorkFolderName(entry->d_name)) candidates.emplace_back(entry->d_name);
  ::closedir(dir);

  int removed = 0;
  for (const std::string& name : candidates) {
    // O_NOFOLLOW: a link with our name leads nowhere.
    const int fd = ::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    const bool ours = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid();
    const auto changed = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(st.st_mtim.tv_sec) +
                                                                        std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
    // A running write holds the lock of its folder, however long it takes.
    if (ours && now - changed > age && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && RemoveWorkFolder(folderFd, name, fd)) {
      ++removed;
      if (note)
        note(W("Egy korábbi, be nem fejezett mentés átmeneti mappája törölve: ") + ShownPath(JoinPath(folder, name)));
    }
    ::close(fd);
  }
  return removed;
}

// Where a write to `target` goes, as far as it can be told before writing.
struct ResolvedTarget {
  std::string folder, name;  // the link's destination when the target is a link
  bool exists = false;
  struct stat st {};         // of the existing file
};

ResolvedTarget Resolve(const WriteTarget& target, const char* failureUtf8) {
  auto fail = [&](const std::string& reason) { throw FileError(WriteErrorText(failureUtf8, target.path, reason)); };
  auto failErrno = [&](int e) { fail(FileErrorReason(e)); };
  const std::string& path = target.path;
  if (path.empty()) failErrno(ENOENT);
  std::string final = path;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      if (::stat(path.c_str(), &st) != 0) {
        const int e = errno;
        if (e != ENOENT) failErrno(e);
        // Neither written through nor replaced: the link stays, and so does
        // whatever it was meant to name.
        std::string destination(4096, '\0');
        const ssize_t n = ::readlink(path.c_str(), destination.data(), destination.size());
        destination.resize(n > 0 ? static_cast<size_t>(n) : 0);
        fail(W("a név egy nem létező fájlra mutató szimbolikus hivatkozás: ") + ShownPath(destination));
      }
      char* real = ::realpath(path.c_str(), nullptr);
      if (real == nullptr) failErrno(errno);
      final = real;
      std::free(real);
    }
  } else if (errno != ENOENT) {
    failErrno(errno);
  }
  ResolvedTarget r;
  SplitPath(final, r.folder, r.name);
  if (r.name.empty() || r.name == "." || r.name == "..") failErrno(EISDIR);
  if (::stat(final.c_str(), &r.st) == 0) {
    r.exists = true;
    if (S_ISDIR(r.st.st_mode)) failErrno(EISDIR);
    if (!S_ISREG(r.st.st_mode)) fail(W("nem közönséges fájl"));
    for (const FileIdentity& input : target.inputs)
      if (input == IdentityOfStat(r.st)) fail(InputReason());
    if (!target.replace) fail(TargetExistsReason());
    // A write-protected file is not replaced behind its protection.
    if (::access(final.c_str(), W_OK) != 0) failErrno(errno);
  }
  return r;
}

// Moves the file `from` of the folder `fromDir` to `to` of `toDir`: in place of
// what is there when `replace`, else only while the name is free (EEXIST).
// Returns 0 or the errno.
int MoveFile(int fromDir, const char* from, int toDir, const char* to, bool replace) {
  if (replace) return ::renameat(fromDir, from, toDir, to) == 0 ? 0 : errno;
  if (::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system that cannot rename without replacing: a new link cannot
  // replace either.
  if (::linkat(fromDir, from, toDir, to, 0) == 0) {
    ::unlinkat(fromDir, from, 0);
    return 0;
  }
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return errno;
  // Nor links (FAT): the last look before the rename is all there is.
  struct stat st {};
  if (::fstatat(toDir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  return ::renameat(fromDir, from, toDir, to) == 0 ? 0 : errno;
}

// A name of the folder open at `fd` that leads to it whatever becomes of its own
// name; empty when the system has none.
std::string PinnedPath(int fd) {
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  struct stat viaPath {}, open {};
  if (::stat(path.c_str(), &viaPath) != 0 || ::fstat(fd, &open) != 0 || IdentityOfStat(viaPath) != IdentityOfStat(open))
    return {};
  return path;
}

}  // namespace

void CheckWriteTarget(const WriteTarget& target, const char* failureUtf8) { Resolve(target, failureUtf8); }

int RemoveStaleWriteFolders(const std::string& folder, std::chrono::system_clock::time_point now,
                            std::chrono::seconds age, const NoteSink& note) {
  const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  const int removed = RemoveStaleWriteFoldersAt(fd, folder, now, age, note);
  ::close(fd);
  return removed;
}

void ReplacingFile::Fail(const std::string& reason) const {
  throw FileError(WriteErrorText(failureUtf8_, target_.path, reason));
}

void ReplacingFile::Fail(int errnoValue) const { Fail(FileErrorReason(errnoValue)); }

ReplacingFile::ReplacingFile(const WriteTarget& target, const char* failureUtf8)
    : target_(target), failureUtf8_(failureUtf8) {
  const ResolvedTarget r = Resolve(target_, failureUtf8_);
  name_ = r.name;
  if (r.exists) {
    hadOld_ = true;
    oldMode_ = r.st.st_mode & 07777;
    oldUid_ = r.st.st_uid;
    oldGid_ = r.st.st_gid;
  }
  try {
    folderFd_ = ::open(r.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ < 0) Fail(errno);
    RemoveStaleWriteFoldersAt(folderFd_, r.folder, std::chrono::system_clock::now(), kStaleWriteFolderAge,
                              NoteOnStderr);
    // Only we can enter the private folder; everything below goes through its
    // descriptor, so renaming the folder or putting another in its place
    // changes nothing for this write.
    for (int attempt = 0;; ++attempt) {
      std::string name = RandomWorkFolderName();
      if (::mkdirat(folderFd_, name.c_str(), 0700) == 0) {
        workName_ = std::move(name);
        break;
      }
      if (errno != EEXIST || attempt == 100) Fail(errno);
    }
    const int fd = ::openat(folderFd_, workName_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
      const int e = fd < 0 ? errno : 0;
      if (fd >= 0) ::close(fd);
      workName_.clear();  // not the folder made: left alone
      if (e != 0) Fail(e);
      Fail(SwappedReason());
    }
    workFd_ = fd;
    ::fchmod(workFd_, 0700);  // whatever the umask made of it
    // Held while the write runs, so that no other write takes the folder for a stale one.
    ::flock(workFd_, LOCK_EX | LOCK_NB);
    fd_ = ::openat(workFd_, kTempName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) Fail(errno);
    written_ = IdentityOfStat(st);
    workPath_ = PinnedPath(workFd_);
    if (workPath_.empty()) workPath_ = JoinPath(r.folder, workName_);
    tempPath_ = workPath_ + "/" + kTempName;
  } catch (...) {
    Discard();
    throw;
  }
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
  if (workFd_ >= 0) {
    RemoveWorkFolder(folderFd_, workName_, workFd_);
    ::close(workFd_);
    workFd_ = -1;
  }
  if (folderFd_ >= 0) {
    ::close(folderFd_);
    folderFd_ = -1;
  }
  done_ = true;
}

FILE* ReplacingFile::Stream() {
  if (stream_ == nullptr) {
    if (fd_ < 0 || byName_) Fail(EBADF);
    stream_ = ::fdopen(fd_, "wb");
    if (stream_ == nullptr) Fail(errno);
  }
  return stream_;
}

void ReplacingFile::WrittenByName() {
  // Our descriptor stays open: it is how Commit() knows the file written by
  // name is the one made here.
  byName_ = true;
}

void ReplacingFile::Commit() {
  if (done_) Fail(EBADF);
  auto failWith = [this](const std::string& reason) {
    Discard();
    Fail(reason);
  };
  auto failErrno = [&](int e) { failWith(FileErrorReason(e)); };
  const int fd = stream_ != nullptr ? ::fileno(stream_) : fd_;
  if (stream_ != nullptr && (std::fflush(stream_) != 0 || std::ferror(stream_))) failErrno(errno != 0 ? errno : EIO);
  // Data on the disk before the name points to it: a crash right after the move
  // must not leave an empty or truncated file under the target's name.
  if (::fsync(fd) != 0) failErrno(errno);
  // Still the file written: nothing was put in its place.
  struct stat st {};
  if (::fstatat(workFd_, kTempName, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
      IdentityOfStat(st) != written_)
    failWith(SwappedReason());
  if (hadOld_) {
    if (::fchown(fd, oldUid_, oldGid_) != 0) {
      // Not the owner: the file simply becomes ours, as any new file would.
    }
    ::fchmod(fd, oldMode_);
  } else {
    ::fchmod(fd, DefaultFileMode());
  }
  // An input that came to stand at the target meanwhile is not replaced either.
  if (target_.replace && ::fstatat(folderFd_, name_.c_str(), &st, 0) == 0)
    for (const FileIdentity& input : target_.inputs)
      if (input == IdentityOfStat(st)) failWith(InputReason());
  int closeResult;
  if (stream_ != nullptr) {
    closeResult = std::fclose(stream_);
    stream_ = nullptr;
  } else {
    closeResult = ::close(fd_);
  }
  fd_ = -1;
  if (closeResult != 0) failErrno(errno);
  if (const int e = MoveFile(workFd_, kTempName, folderFd_, name_.c_str(), target_.replace); e != 0)
    failWith(e == EEXIST && !target_.replace ? TargetExistsReason() : FileErrorReason(e));
  Discard();  // the empty private folder goes
}

}  // namespace varno
