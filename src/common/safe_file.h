#pragma once
// Writing a file so that it appears at its path only when it was written whole,
// through nothing that anyone else can reach or swap while it is being written.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/file_errors.h"
#include "common/fileutil.h"

namespace varno {

// The usual beginning of the text of a failed write (UTF-8).
inline constexpr const char* kSaveFailedUtf8 = "A fájl mentése nem sikerült: ";

// The text of a FileError about writing the file at the path `target`:
// "A fájl mentése nem sikerült: <target> (<reason>)", the path as ShownPath shows it.
std::string WriteErrorText(const std::string& target, const std::string& reason);
// The same with another beginning (UTF-8) instead of kSaveFailedUtf8.
std::string WriteErrorText(const char* failureUtf8, const std::string& target, const std::string& reason);
[[noreturn]] void ThrowWriteError(const std::string& target, const std::string& reason);
[[noreturn]] void ThrowWriteError(const std::string& target, int errnoValue);

// What makes a file the same file: its device and inode.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
// The identity of the file at `path` (symbolic links followed); nothing when
// there is none.
std::optional<FileIdentity> IdentityOf(const std::string& path);

// Where a write goes, and what it may do to what stands there.
struct WriteTarget {
  // A write that replaces the file at `path` (file system bytes).
  WriteTarget(std::string path) : path(std::move(path)) {}  // NOLINT: a path is a replacing target
  WriteTarget(const char* path) : path(path) {}             // NOLINT
  WriteTarget(std::string path, bool replace, std::vector<FileIdentity> inputs = {})
      : path(std::move(path)), replace(replace), inputs(std::move(inputs)) {}

  std::string path;
  // False: a file at the path is kept, also one that appears there while the
  // write runs; the write then fails with the "already exists" reason. True:
  // the new file takes its place.
  bool replace = true;
  // Files that the write must never take the place of: the documents the
  // command reads.
  std::vector<FileIdentity> inputs;
};

// The reason (Windows-1250) of a write that found a file at a target it may not
// replace: "a megadott elérési úton már létezik egy ilyen nevű fájl".
std::string TargetExistsReason();
// The question before a write replaces an existing file (Windows-1250): "A
// megadott elérési úton már létezik egy ilyen nevű fájl. Biztosan felül írja?"
std::string OverwriteQuestion();

// Throws the FileError (naming the target) that a write to `target` would meet
// before it writes anything: a folder or another kind of non-regular file, a
// symbolic link to nothing, one of the inputs, a file that may not be replaced,
// a write-protected file. A missing or unusable folder is found by the write.
void CheckWriteTarget(const WriteTarget& target, const char* failureUtf8 = kSaveFailedUtf8);

// One line for the person who runs the program, in Windows-1250, that belongs to
// no dialog: housekeeping of the write path, a settings file passed over.
using NoteSink = std::function<void(const std::string& text)>;
// Writes the note as one UTF-8 line on stderr.
void NoteOnStderr(const std::string& text);

// The private folders of writes that never ended (the program was killed) are
// removed by the next write into the same folder once they are older than this.
inline constexpr std::chrono::hours kStaleWriteFolderAge{24};

// Removes, from the folder `folder` (native), the private folders of our own
// writes (our name prefix, owned by this user, not in use by a running write)
// whose last change is more than `age` before `now`, with what they hold; a note
// per folder removed goes to `note`. Anything else is left alone, and nothing is
// followed through a symbolic link. Returns how many were removed.
int RemoveStaleWriteFolders(const std::string& folder, std::chrono::system_clock::time_point now,
                            std::chrono::seconds age, const NoteSink& note);

// A new version of a file, written where no one else can reach it and put in
// place in one step.
//
// The content goes to a file inside a private folder (mode 0700, made for this
// write) in the target's folder; the file is created new (O_EXCL, O_NOFOLLOW)
// and named shortly, so a target name of any legal length works. Commit()
// flushes it to the disk, checks that the name still holds the file written
// (same device and inode), gives it its permissions and moves it to the target
// in one step: replacing what is there when the target allows it, else only if
// the name is still free. Until then the target stays as it was; destroying the
// object without Commit() removes the private folder. So a failed write never
// leaves a partial file, never damages the file that was there and never writes
// through a link someone put in its way. A symbolic link to an existing file as
// target is followed: the file it points to is replaced and the link stays.
// A symbolic link to nothing is refused.
class ReplacingFile {
 public:
  // Throws FileError (naming the target) for what CheckWriteTarget refuses, or
  // when no private folder can be made in the target's folder (missing folder,
  // no write permission, ...). `failureUtf8` begins the text of every FileError
  // it throws.
  explicit ReplacingFile(const WriteTarget& target, const char* failureUtf8 = kSaveFailedUtf8);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  const std::string& Target() const { return target_.path; }  // as given
  // The temporary file by a name that leads into the private folder whatever
  // happens to the folder's own name (for a library that writes by name).
  const std::string& TempPath() const { return tempPath_; }
  // The private folder by such a name: for the writer's own temporary files.
  const std::string& Folder() const { return workPath_; }

  // The temporary file as a stdio stream for writing (created on the first call;
  // it owns the descriptor from then on). Write errors are checked by Commit().
  FILE* Stream();

  // Someone else writes the temporary file by its name (TempPath()), in place
  // (opened for writing, not created anew); the stream is not used.
  void WrittenByName();

  // Flushes and syncs the temporary file, checks it, gives it the permissions of
  // the old file (or those of a new file under the umask) and moves it to the
  // target. Throws FileError naming the target; the old file is then kept.
  void Commit();

  // Throws the FileError of a failed write of this file (the private folder is
  // removed when the object goes).
  [[noreturn]] void Fail(const std::string& reason) const;
  [[noreturn]] void Fail(int errnoValue) const;

 private:
  void Discard() noexcept;

  WriteTarget target_;
  const char* failureUtf8_;
  int folderFd_ = -1;     // the folder the file goes into
  std::string name_;      // its name there (the link's destination when the target is one)
  int workFd_ = -1;       // the private folder
  std::string workName_;  // its name in the folder
  std::string workPath_;
  std::string tempPath_;
  int fd_ = -1;
  FileIdentity written_;  // of the temporary file
  FILE* stream_ = nullptr;
  bool byName_ = false;
  bool done_ = false;
  bool hadOld_ = false;
  unsigned oldMode_ = 0;
  unsigned oldUid_ = 0, oldGid_ = 0;
};

}  // namespace varno
