/*
 * Joins the four compiled-in version numbers with dots into the text that ProgramVersion hands
 * out.
 */
#include "common/version.h"

#include <cstdio>

#include "version_config.h"

namespace varno {

std::string ProgramVersionText() {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d.%d.%d.%d", VARNO_VERSION_MAJOR, VARNO_VERSION_MINOR, VARNO_VERSION_PATCH,
                VARNO_VERSION_TWEAK + 0);
  return buf;
}

}  // namespace varno
