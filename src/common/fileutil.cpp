#include "common/fileutil.h"

#include <sys/stat.h>

#include "common/codepage.h"

namespace varno {

std::string NativePath(std::string_view path) { return Cp1250ToUtf8(path); }

std::string PathFromNative(std::string_view nativePath) {
  std::string out;
  if (Utf8ToCp1250(nativePath, out)) return out;
  return std::string(nativePath);
}

bool FileExists(std::string_view path) {
  if (path.empty()) return false;
  struct stat st {};
  return ::stat(NativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ExtractFilePath(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string ExtractFileName(std::string_view path) {
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace varno
