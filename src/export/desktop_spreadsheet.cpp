#include "export/desktop_spreadsheet.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "common/codepage.h"
#include "common/fileutil.h"
#include "common/safe_file.h"

extern char** environ;

namespace varno {

// What a launcher shares with its application objects.
struct DesktopOpeners {
  // Openers still running when we stopped waiting for them; reaped later so that
  // they do not stay behind as zombies.
  std::vector<pid_t> unreaped;
  std::function<void()> whileWaiting;
  SteadyClock clock;
};

namespace {

// One pass that never blocks: WNOHANG makes waitpid return 0 for a child still running, and that
// pid stays for the next pass. ECHILD means the child was already collected elsewhere, so its pid
// is dropped too.
void ReapFinished(DesktopOpeners& openers) {
  auto& pids = openers.unreaped;
  for (size_t i = 0; i < pids.size();) {
    int status;
    const pid_t r = ::waitpid(pids[i], &status, WNOHANG);
    if (r == pids[i] || (r < 0 && errno == ECHILD)) {
      // The next pid slides into position i, so i must not advance here.
      pids.erase(pids.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

// Starts `program` with one argument, no shell involved: the argument reaches the
// program as it is, whatever characters it holds. The child gets its own session
// (it outlives a closed terminal), no input, and default signal handling; its
// error output goes to `errorOutput` when that is a descriptor (>= 0).
pid_t Spawn(const std::string& program, const std::string& argument, int errorOutput) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (errorOutput >= 0) posix_spawn_file_actions_adddup2(&actions, errorOutput, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int s : {SIGPIPE, SIGXFSZ, SIGCHLD, SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&defaults, s);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// The read end of a pipe for an opener's error output, kept until the opener has
// been waited for: what it says when it fails is the reason the user is shown.
class ErrorPipe {
 public:
  ErrorPipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    read_ = fds[0];
    write_ = fds[1];
    ::fcntl(read_, F_SETFL, ::fcntl(read_, F_GETFL) | O_NONBLOCK);
  }
  ~ErrorPipe() {
    if (read_ >= 0) ::close(read_);
    CloseWriteEnd();
  }
  ErrorPipe(const ErrorPipe&) = delete;
  ErrorPipe& operator=(const ErrorPipe&) = delete;

  int WriteEnd() const { return write_; }
  // Ours closes once the child has its copy, so that the pipe ends with the child.
  void CloseWriteEnd() {
    if (write_ >= 0) ::close(write_);
    write_ = -1;
  }
  // Takes what has come so far; only the first few KiB are kept.
  void Drain() {
    char buffer[1024];
    while (read_ >= 0) {
      const ssize_t n = ::read(read_, buffer, sizeof buffer);
      if (n <= 0) break;
      if (text_.size() < 4096) text_.append(buffer, static_cast<size_t>(n));
    }
  }
  // The last line that says something (UTF-8 from the opener, as Windows-1250).
  std::string LastLine() const {
    size_t end = text_.size();
    while (end > 0) {
      const size_t start = text_.rfind('\n', end - 1);
      const size_t from = start == std::string::npos ? 0 : start + 1;
      std::string line = text_.substr(from, end - from);
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      if (!line.empty()) {
        std::string shown;
        return Utf8ToCp1250(line, shown) ? shown : line;
      }
      if (start == std::string::npos) break;
      end = start;
    }
    return {};
  }

 private:
  int read_ = -1, write_ = -1;
  std::string text_;
};

// Why the opener failed, for the user: what it said last, else its exit code.
std::string OpenerFailure(const std::string& program, int status, const ErrorPipe& errors) {
  std::string reason = W("a megnyitó program (") + ShownPath(program) + W(") hibát jelzett");
  if (WIFEXITED(status))
    reason += W(", kilépési kód: ") + std::to_string(WEXITSTATUS(status));
  else if (WIFSIGNALED(status))
    reason += W(", jelzés: ") + std::to_string(WTERMSIG(status));
  const std::string said = errors.LastLine();
  return said.empty() ? reason + "." : reason + ": " + said;
}

}  // namespace

std::string FindProgram(const std::string& name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
  const char* env = std::getenv("PATH");
  const std::string path = env != nullptr ? env : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  // `<=` lets the loop see an empty last entry; after the final one, start is size + 1 and the
  // loop ends. "/usr/bin::/bin" gives "/usr/bin", "" and "/bin", of which the middle one is
  // skipped.
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string dir = path.substr(start, end - start);
    // An empty entry would mean the current folder: never look there.
    if (!dir.empty() && dir.front() == '/') {
      const std::string candidate = dir + "/" + name;
      // Folders usually carry the execute bit as well, so access alone would accept a folder of
      // that name.
      if (::access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate)) return candidate;
    }
    start = end + 1;
  }
  return {};
}

class DesktopSpreadsheet : public SpreadsheetApplication {
 public:
  DesktopSpreadsheet(std::string opener, int waitMilliseconds, std::shared_ptr<DesktopOpeners> openers)
      : opener_(std::move(opener)), waitMilliseconds_(waitMilliseconds), openers_(std::move(openers)) {}

  bool Alive() const { return alive_; }

  int WorkbooksCount() override {
    Check();
    return static_cast<int>(workbooks_.size());
  }

  std::string Version() override {
    Check();
    return kDesktopSpreadsheetVersion;
  }

  void WorkbooksOpen(const std::string& fileName, int updateLinks, bool readOnly) override {
    (void)updateLinks;
    (void)readOnly;  // the desktop program decides; it opens files for editing
    Check();
    std::error_code ec;
    const std::string full = std::filesystem::absolute(fileName, ec).string();
    if (ec) throw SpreadsheetError("Cannot make the path absolute");
    ErrorPipe errors;
    const pid_t pid = Spawn(opener_, full, errors.WriteEnd());
    errors.CloseWriteEnd();
    if (pid < 0) throw SpreadsheetError(W("a megnyitó program (") + ShownPath(opener_) + W(") nem indítható el."));
    // Most openers hand the file over and end at once; some wait for the program.
    // Wait a few seconds for a failure, then let it run.
    const auto start = openers_->clock();
    for (;;) {
      int status;
      const pid_t r = ::waitpid(pid, &status, WNOHANG);
      errors.Drain();
      if (r == pid) {
        errors.Drain();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
          throw SpreadsheetError(OpenerFailure(opener_, status, errors));
        break;
      }
      if (r < 0) break;  // reaped elsewhere: nothing to learn
      if (openers_->clock() - start >= std::chrono::milliseconds(waitMilliseconds_)) {
        openers_->unreaped.push_back(pid);
        break;
      }
      if (openers_->whileWaiting) openers_->whileWaiting();
      ::usleep(10000);
    }
    workbooks_.push_back(fileName);
    active_ = static_cast<int>(workbooks_.size()) - 1;
  }

  void WorkbookActivate(const std::string& name) override {
    Check();
    const std::string wanted = UpperCase(name);
    for (size_t i = 0; i < workbooks_.size(); ++i) {
      if (UpperCase(ExtractFileName(workbooks_[i])) == wanted) {
        active_ = static_cast<int>(i);
        return;
      }
    }
    throw SpreadsheetError("No such workbook");
  }

  void ActiveWorkbookClose() override {
    Check();
    if (active_ < 0) throw SpreadsheetError("No active workbook");
    workbooks_.erase(workbooks_.begin() + active_);
    active_ = workbooks_.empty() ? -1 : static_cast<int>(workbooks_.size()) - 1;
  }

  void SetVisible(bool) override { Check(); }
  void SetDisplayAlerts(bool) override { Check(); }

  void Quit() override {
    Check();
    // The automation may still hold this object; GetActiveObject asks Alive and then reports no
    // running instance.
    alive_ = false;
    workbooks_.clear();
    active_ = -1;
  }

 private:
  void Check() {
    ReapFinished(*openers_);
    if (!alive_) throw SpreadsheetError("The application has quit");
  }

  std::string opener_;
  int waitMilliseconds_;
  std::shared_ptr<DesktopOpeners> openers_;
  bool alive_ = true;
  std::vector<std::string> workbooks_;  // paths as opened
  int active_ = -1;
};

DesktopLauncher::DesktopLauncher(std::string opener, int waitMilliseconds, std::function<void()> whileWaiting,
                                     SteadyClock clock)
    : opener_(std::move(opener)), waitMilliseconds_(waitMilliseconds), openers_(std::make_shared<DesktopOpeners>()) {
  openers_->whileWaiting = std::move(whileWaiting);
  openers_->clock = std::move(clock);
}

DesktopLauncher::~DesktopLauncher() { ReapFinished(*openers_); }

std::shared_ptr<SpreadsheetApplication> DesktopLauncher::GetActiveObject(const std::string& className) {
  if (className != "Excel.Application") throw SpreadsheetError("Invalid class string");
  if (!running_ || !running_->Alive()) throw SpreadsheetError("Operation unavailable");
  return running_;
}

std::shared_ptr<SpreadsheetApplication> DesktopLauncher::CreateObject(const std::string& className) {
  if (className != "Excel.Application") throw SpreadsheetError("Invalid class string");
  const std::string program = FindProgram(opener_);
  if (program.empty()) throw SpreadsheetError("No program to open workbooks with");
  running_ = std::make_shared<DesktopSpreadsheet>(program, waitMilliseconds_, openers_);
  return running_;
}

}  // namespace varno
