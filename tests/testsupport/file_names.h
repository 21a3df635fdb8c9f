#pragma once
// The names of the files in a folder as the file system holds them, for tests of
// the names the programs propose: each must be well-formed UTF-8 on disk.
#include <dirent.h>

#include <string>
#include <vector>

#include "common/codepage.h"

namespace varno::test {

// The entries of `folder` ("." and ".." left out), as raw bytes.
inline std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
  }
  return names;
}

// True when every byte of `name` belongs to a well-formed UTF-8 sequence.
inline bool IsUtf8(const std::string& name) {
  for (size_t pos = 0; pos < name.size();) {
    char32_t cp;
    const size_t n = DecodeUtf8(name, pos, cp);
    if (n == 0 || cp == 0xFFFD) return false;  // U+FFFD: a character lost before the name was made
    pos += n;
  }
  return true;
}

}  // namespace varno::test
