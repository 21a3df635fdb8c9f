/*
 * Reads the /proc/self/exe link and cuts its target after the last slash.
 */
#include "common/program_path.h"

#include <unistd.h>

#include <climits>
#include <string>

#include "common/fileutil.h"

namespace varno {

std::string ProgramFolder() {
  std::string buffer(PATH_MAX, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  // readlink writes no terminating null; its count gives the length.
  buffer.resize(static_cast<size_t>(n));
  const size_t slash = buffer.rfind('/');
  if (slash == std::string::npos) return {};
  buffer.resize(slash + 1);
  return buffer;
}

}  // namespace varno
