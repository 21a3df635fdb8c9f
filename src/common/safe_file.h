#pragma once
// Writing a file so that it appears at its path only when it was written whole.
#include <cstdio>
#include <string>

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

// A new version of a file, written beside it and put in place in one step.
//
// The content goes to a hidden temporary file in the target's folder. Commit()
// flushes it to the disk and renames it over the target; until then the target
// stays as it was. Destroying the object without Commit() removes the temporary
// file. So a failed write never leaves a partial file and never damages the file
// that was there. A symbolic link as target is followed: the file it points to is
// replaced and the link stays.
class ReplacingFile {
 public:
  // Throws FileError (naming the target) when the target is a folder
  // or another kind of non-regular file, when an existing target is write-protected,
  // or when no temporary file can be created in its folder (missing folder, no write
  // permission, ...).
  // `failureUtf8` begins the text of every FileError it throws.
  explicit ReplacingFile(const std::string& target, const char* failureUtf8 = kSaveFailedUtf8);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  const std::string& Target() const { return target_; }     // as given
  const std::string& TempPath() const { return tempPath_; }
  const std::string& Folder() const { return folder_; }     // of the final file

  // The temporary file as a stdio stream for writing (created on the first call;
  // it owns the descriptor from then on). Write errors are checked by Commit().
  FILE* Stream();

  // Someone else writes the temporary file by its name (TempPath()); our own
  // descriptor is closed so that it does not get in the way.
  void WrittenByName();

  // Flushes and syncs the temporary file, gives it the permissions of the old file
  // (or the default ones for a new file) and renames it over the target.
  // Throws FileError naming the target; the old file is then kept.
  void Commit();

  // Throws the FileError of a failed write of this file (the temporary file is
  // removed when the object goes).
  [[noreturn]] void Fail(const std::string& reason) const;
  [[noreturn]] void Fail(int errnoValue) const;

 private:
  void Discard() noexcept;

  std::string target_;
  const char* failureUtf8_;
  std::string finalPath_;  // the symbolic link's destination when the target is one
  std::string folder_;
  std::string tempPath_;
  int fd_ = -1;
  FILE* stream_ = nullptr;
  bool byName_ = false;
  bool done_ = false;
  bool hadOld_ = false;
  unsigned oldMode_ = 0;
  unsigned oldUid_ = 0, oldGid_ = 0;
};

}  // namespace varno
