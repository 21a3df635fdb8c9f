/*
 * Runs helper programs and handles files for the export tests. Run is the base: DumpWorkbook,
 * CheckBiff and CheckZip each start a Python script through it and turn its exit status and output
 * into a dump or a problem text. DumpWorkbook splits the reader's tab-separated lines first and
 * undoes the escapes in cell texts afterwards.
 */
#include "export_test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace varno::test {

int Run(const std::vector<std::string>& argv, std::string* out, std::string* err) {
  int outPipe[2], errPipe[2];
  // Close-on-exec keeps the original pipe ends out of the child; the copies made by dup2 as 1 and
  // 2 do not carry the flag.
  if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  std::string o, e;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  // Both pipes are drained together, since a child blocked on a full stderr would never finish its
  // stdout. End of file arrives only because the parent has closed its own write ends above.
  while (rc == 0 && open > 0) {
    if (::poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      // A closed pipe without data may report POLLHUP alone; the read then returns 0 and ends that
      // stream.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[65536];
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        // poll ignores entries with a negative descriptor.
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? o : e).append(buf, static_cast<size_t>(n));
      }
    }
  }
  ::close(outPipe[0]);
  ::close(errPipe[0]);
  if (out) *out = o;
  if (err) *err = e;
  if (rc != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal gives -1, the same as one that could not be started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

std::vector<std::string> ListDir(const std::string& path) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code given, a folder that cannot be opened yields an empty list instead of an
  // exception. The order of iteration is unspecified, hence the sort.
  for (const auto& e : std::filesystem::directory_iterator(path, ec)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

const DumpCell* WorkbookDump::Cell(int sheet, int row, int column) const {
  auto it = cells.find({sheet, row, column});
  return it == cells.end() ? nullptr : &it->second;
}

int WorkbookDump::CellCount(int sheet) const {
  int n = 0;
  for (const auto& [key, cell] : cells) n += std::get<0>(key) == sheet;
  return n;
}

namespace {

// Empty fields are kept, and even an empty line gives one field, so f[0] can be read without a
// check.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> f;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return f;
    start = tab + 1;
  }
}

// A backslash before any character other than t, n or r yields that character; a lone one at the
// end stays.
std::string Unescape(const std::string& s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char c = s[++i];
      r += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    } else {
      r += s[i];
    }
  }
  return r;
}

}  // namespace

WorkbookDump DumpWorkbook(const std::string& path) {
  WorkbookDump d;
  std::string out, err;
  const int rc = Run({"/usr/bin/python3", std::string(VARNO_SOURCE_DIR) + "/tests/export/workbook_dump.py", path},
                     &out, &err);
  // EXPECT is used because ASSERT can only leave a function that returns void.
  EXPECT_EQ(rc, 0) << "reader failed on " << path << ":\n" << err;
  if (rc != 0) return d;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    const auto f = SplitTabs(line);
    if (f[0] == "sheet") {
      d.sheets.push_back(f[2]);
    } else if (f[0] == "width") {
      d.widths[{std::stoi(f[1]), std::stoi(f[2])}] = std::stod(f[3]);
    } else if (f[0] == "cell") {
      DumpCell c;
      c.type = f[4][0];
      // Blank cells are stored too, with the default text and number, so they count in CellCount.
      if (c.type == 's') c.text = Unescape(f[5]);
      else if (c.type == 'n' || c.type == 'd') c.number = std::stod(f[5]);
      c.format = std::stoi(f[6]);
      c.bold = f[7] == "1";
      d.cells[{std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3])}] = c;
    }
  }
  return d;
}

std::string CheckBiff(const std::string& path) {
  std::string out, err;
  const int rc = Run({"/usr/bin/python3", std::string(VARNO_SOURCE_DIR) + "/tests/export/biff_check.py", path},
                     &out, &err);
  return rc == 0 ? std::string() : out + err;
}

std::string CheckZip(const std::string& path, uint64_t zip64Threshold) {
  std::string out, err;
  const int rc = Run({"/usr/bin/python3", std::string(VARNO_SOURCE_DIR) + "/tests/export/zip_check.py", path,
                      std::to_string(zip64Threshold)},
                     &out, &err);
  return rc == 0 ? std::string() : out + err;
}

}  // namespace varno::test
