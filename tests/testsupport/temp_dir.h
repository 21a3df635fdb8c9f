#pragma once
// The tests' temporary folder: a fresh folder under the system's temporary
// folder ($TMPDIR, else /tmp), removed with everything in it when it goes out of
// scope. Paths are plain strings without a trailing slash; `dir / "name"` is the
// path of a file inside.
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace varno::test {

class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "varno") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed: " + pattern);
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    // Permissions taken away by a test must not stop the cleanup: each folder
    // is opened again before it is walked (the top one first). A link to a
    // folder is not followed: what it points to is not ours.
    ::chmod(path_.c_str(), 0755);
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->symlink_status(ec).type() == std::filesystem::file_type::directory) ::chmod(it->path().c_str(), 0755);
    }
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  // Writes the bytes as they are (making the folders on the way); returns the full path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string full = *this / name;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream out(full, std::ios::binary);
    out << bytes;
    if (!out.flush()) throw std::runtime_error("could not write " + full);
    return full;
  }

 private:
  std::string path_;
};

}  // namespace varno::test
