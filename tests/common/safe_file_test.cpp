// The safe write path: the temporary file no one else can reach or swap, the
// move that replaces only when allowed, the targets it refuses, the leftovers of
// killed writes.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/errors.h"
#include "common/safe_file.h"
#include "testsupport/temp_dir.h"

using namespace varno;
using varno::test::TempDir;

namespace {

std::string ReadAll(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  return text;
}

std::vector<std::string> ListDir(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.emplace_back(e->d_name);
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

unsigned ModeOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st.st_mode & 07777;
}

void Write(ReplacingFile& file, const std::string& text) {
  ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file.Stream()), text.size());
}

// The text of the FileError that `f` throws; empty when it throws none.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const FileError& e) {
    return e.what();
  }
  return {};
}

// The private folder of a write in `dir`: the one entry that is not in `before`.
std::string NewEntry(const std::string& dir, const std::vector<std::string>& before) {
  for (const std::string& name : ListDir(dir))
    if (std::find(before.begin(), before.end(), name) == before.end()) return name;
  return {};
}

// Runs `body` as an ordinary user in a child process; its exit code.
int AsOtherUser(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Between the write and the move, the temporary file's name is taken by a link
// to another file: the move must not happen, the other file must not change,
// and nothing stays behind.
TEST(SafeWrite, SwappedTemporaryFileIsNeverFollowed) {
  TempDir dir;
  const std::string victim = dir.Write("victim", "secret");
  ::chmod(victim.c_str(), 0600);
  const std::string target = dir.Write("out.txt", "old");
  for (const bool byName : {false, true}) {
    SCOPED_TRACE(byName ? "written by name" : "written through the stream");
    ReplacingFile file(target);
    if (byName) {
      file.WrittenByName();
      FILE* f = std::fopen(file.TempPath().c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fputs("new", f);
      std::fclose(f);
    } else {
      Write(file, "new");
    }
    // The swap: the hook between the write and the move.
    ASSERT_EQ(::unlink(file.TempPath().c_str()), 0);
    ASSERT_EQ(::symlink(victim.c_str(), file.TempPath().c_str()), 0);
    const std::string error = ErrorOf([&] { file.Commit(); });
    EXPECT_NE(error.find(W("az átmeneti fájlt időközben kicserélték")), std::string::npos) << error;
    EXPECT_NE(error.find(target), std::string::npos) << error;
    EXPECT_EQ(ReadAll(victim), "secret");
    EXPECT_EQ(ModeOf(victim), 0600u);
    EXPECT_EQ(ReadAll(target), "old");
    EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"out.txt", "victim"}));
  }
}

// In a folder everyone may write to, another user cannot enter the write's
// private folder; renaming it and putting a folder of their own with a link in
// its place does not lead the write anywhere else.
TEST(SafeWrite, AnotherUserCannotReachTheTemporaryFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  const std::string shared = dir / "shared";
  ::mkdir(shared.c_str(), 0777);
  ::chmod(shared.c_str(), 0777);  // no sticky bit: anyone may rename anything in it
  const std::string victim = dir.Write("victim", "root only");
  ::chmod(victim.c_str(), 0600);
  const std::string target = shared + "/r.xlsx";

  ReplacingFile file(target);
  const std::string work = NewEntry(shared, {});
  ASSERT_FALSE(work.empty());
  EXPECT_EQ(ModeOf(shared + "/" + work), 0700u);
  const int attack = AsOtherUser([&] {
    const std::string inside = shared + "/" + work + "/new";
    if (::unlink(inside.c_str()) == 0 || ::symlink(victim.c_str(), (inside + "2").c_str()) == 0) return 1;
    if (::rename((shared + "/" + work).c_str(), (shared + "/taken").c_str()) != 0) return 2;
    if (::mkdir((shared + "/" + work).c_str(), 0777) != 0) return 3;
    if (::symlink(victim.c_str(), inside.c_str()) != 0) return 4;
    return 0;
  });
  ASSERT_EQ(attack, 0) << "1: entered the private folder; 2-4: the attack could not be set up";
  // The report's library writes by name.
  file.WrittenByName();
  FILE* f = std::fopen(file.TempPath().c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("report", f);
  std::fclose(f);
  file.Commit();
  EXPECT_EQ(ReadAll(target), "report");
  EXPECT_EQ(ReadAll(victim), "root only");
  EXPECT_EQ(ModeOf(victim), 0600u);
  struct stat st {};
  ASSERT_EQ(::lstat(target.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_uid, 0u);
  // The other user's folder is theirs: left as it is.
  EXPECT_EQ(ListDir(shared), (std::vector<std::string>{work, "r.xlsx", "taken"}));
}

// Without leave to replace, the move keeps a file that appeared meanwhile: of two
// writers to the same new name exactly one wins, the other ends with "already
// exists". With leave, the later one replaces.
TEST(SafeWrite, NoSilentReplace) {
  TempDir dir;
  const std::string target = dir / "out.xlsx";
  {
    ReplacingFile first(WriteTarget(target, false));
    ReplacingFile second(WriteTarget(target, false));
    Write(first, "first");
    Write(second, "second");
    first.Commit();
    const std::string error = ErrorOf([&] { second.Commit(); });
    EXPECT_EQ(error, W("A fájl mentése nem sikerült: ") + target + " (" + TargetExistsReason() + ")");
  }
  EXPECT_EQ(ReadAll(target), "first");
  {
    ReplacingFile appeared(WriteTarget(dir / "late.txt", false));
    Write(appeared, "ours");
    dir.Write("late.txt", "theirs");
    EXPECT_FALSE(ErrorOf([&] { appeared.Commit(); }).empty());
    EXPECT_EQ(ReadAll(dir / "late.txt"), "theirs");
  }
  EXPECT_NE(ErrorOf([&] { ReplacingFile refused(WriteTarget(target, false)); }).find(TargetExistsReason()),
            std::string::npos)
      << "an existing file is refused before anything is written";
  {
    ReplacingFile replacing(WriteTarget(target, true));
    Write(replacing, "replaced");
    replacing.Commit();
  }
  EXPECT_EQ(ReadAll(target), "replaced");
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"late.txt", "out.xlsx"}));
}

// The temporary names never make the target's name too long: a 255-byte name is
// written, and only a name the file system refuses itself is refused.
TEST(SafeWrite, LongestFileName) {
  TempDir dir;
  const std::string name = std::string(250, 'n') + ".xlsx";
  ASSERT_EQ(name.size(), 255u);
  {
    ReplacingFile file(dir / name);
    Write(file, "x");
    file.Commit();
  }
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{name});
  const std::string error = ErrorOf([&] { ReplacingFile tooLong(dir / (name + "x")); });
  EXPECT_NE(error.find(W("túl hosszú útvonal")), std::string::npos) << error;
}

// Targets refused before anything is written, each naming the target; nothing
// is created and what stands there stays.
TEST(SafeWrite, RefusedTargets) {
  TempDir dir;
  const std::string input = dir.Write("doc.xml", "<Adatok/>");
  ::symlink((dir / "gone.xlsx").c_str(), (dir / "dangling.xlsx").c_str());
  ::symlink(input.c_str(), (dir / "to-input.xlsx").c_str());
  ::mkdir((dir / "folder.xlsx").c_str(), 0755);
  ::mkfifo((dir / "fifo.xlsx").c_str(), 0644);
  const std::vector<FileIdentity> inputs{*IdentityOf(input)};
  const struct {
    std::string target, reason;
  } cases[] = {
      {"dangling.xlsx", W("a név egy nem létező fájlra mutató szimbolikus hivatkozás: ") + dir / "gone.xlsx"},
      {"doc.xml", W("a feldolgozott dokumentumok egyike, nem írható felül")},
      {"to-input.xlsx", W("a feldolgozott dokumentumok egyike, nem írható felül")},
      {"folder.xlsx", W("az útvonal egy mappát jelöl")},
      {"folder.xlsx/", W("az útvonal egy mappát jelöl")},
      {"fifo.xlsx", W("nem közönséges fájl")},
      {"nincs/a.xlsx", W("a mappa nem létezik")},
  };
  const std::vector<std::string> before = ListDir(dir.path());
  for (const auto& c : cases) {
    const std::string target = dir / c.target;
    const std::string expected = W("A fájl mentése nem sikerült: ") + target + " (" + c.reason + ")";
    EXPECT_EQ(ErrorOf([&] { CheckWriteTarget(WriteTarget(target, true, inputs)); }),
              c.target == "nincs/a.xlsx" ? "" : expected)
        << "checked before any work";
    EXPECT_EQ(ErrorOf([&] { ReplacingFile file(WriteTarget(target, true, inputs)); }), expected);
  }
  EXPECT_EQ(ListDir(dir.path()), before);
  EXPECT_EQ(ReadAll(input), "<Adatok/>");
  char link[256] = {};
  ASSERT_GT(::readlink((dir / "dangling.xlsx").c_str(), link, sizeof link - 1), 0);
  EXPECT_EQ(std::string(link), dir / "gone.xlsx");
}

// A new file's permissions follow the umask, not the private temporary file's;
// an existing file keeps its own; a link to a file is followed and stays.
TEST(SafeWrite, Permissions) {
  TempDir dir;
  const mode_t mask = ::umask(027);
  {
    ReplacingFile file(dir / "new.txt");
    Write(file, "x");
    file.Commit();
  }
  ::umask(mask);
  EXPECT_EQ(ModeOf(dir / "new.txt"), 0640u);
  const std::string old = dir.Write("old.txt", "old");
  ::chmod(old.c_str(), 0604);
  ::symlink(old.c_str(), (dir / "link.txt").c_str());
  {
    ReplacingFile file(dir / "link.txt");
    Write(file, "new");
    file.Commit();
  }
  EXPECT_EQ(ReadAll(old), "new");
  EXPECT_EQ(ModeOf(old), 0604u);
  struct stat st {};
  ASSERT_EQ(::lstat((dir / "link.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// Sets the last change of `path` to `when`.
void Touch(const std::string& path, std::chrono::system_clock::time_point when) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// What a killed write leaves is recognisable and removed by a later write into
// the same folder once it is older than a day: only our own folders, never one
// in use, never through a link.
TEST(SafeWrite, StaleFoldersOfKilledWritesGo) {
  TempDir dir;
  TempDir elsewhere;
  const auto now = std::chrono::system_clock::now();
  const auto old = now - std::chrono::hours(49);
  const std::vector<std::string> names{".varno-write-Stale001", ".varno-write-Fresh001", ".varno-write-Locked01",
                                       ".varno-write-toolong01", ".varno-writeXStale001", ".varno-write-Linked01"};
  for (const std::string& name : names) {
    if (name == ".varno-write-Linked01") continue;
    dir.Write(name + "/new", "part of a workbook");
    Touch(dir / name, name == ".varno-write-Fresh001" ? now - std::chrono::hours(23) : old);
  }
  elsewhere.Write("keep/new", "not ours to remove");
  Touch(elsewhere / "keep", old);
  ::symlink((elsewhere / "keep").c_str(), (dir / ".varno-write-Linked01").c_str());
  const int locked = ::open((dir / ".varno-write-Locked01").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(locked, LOCK_EX), 0);  // a write that is still running
  if (::geteuid() == 0) {
    dir.Write(".varno-write-Theirs01/new", "another user's");
    ::chown((dir / ".varno-write-Theirs01").c_str(), 65534, 65534);
    Touch(dir / ".varno-write-Theirs01", old);
  }

  std::vector<std::string> notes;
  const int removed = RemoveStaleWriteFolders(dir.path(), now, kStaleWriteFolderAge,
                                              [&](const std::string& text) { notes.push_back(text); });
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(notes, std::vector<std::string>{W("Egy korábbi, be nem fejezett mentés átmeneti mappája törölve: ") +
                                            dir / ".varno-write-Stale001"});
  std::vector<std::string> kept = names;
  kept.erase(kept.begin());
  if (::geteuid() == 0) kept.push_back(".varno-write-Theirs01");
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(ListDir(dir.path()), kept);
  EXPECT_EQ(ReadAll(elsewhere / "keep/new"), "not ours to remove");

  // A write into the folder does the same, on its own clock; its note goes to stderr.
  dir.Write(".varno-write-Stale002/new", "x");
  Touch(dir / ".varno-write-Stale002", old);
  testing::internal::CaptureStderr();
  {
    ReplacingFile file(dir / "out.csv");
    Write(file, "a,b\n");
    file.Commit();
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(Cp1250ToUtf8(dir / ".varno-write-Stale002")), std::string::npos) << err;
  kept.push_back("out.csv");
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(ListDir(dir.path()), kept);
  ::close(locked);
}

}  // namespace
