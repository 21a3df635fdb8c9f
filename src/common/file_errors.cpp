#include "common/file_errors.h"

#include <cerrno>

#include "common/codepage.h"

namespace varno {
namespace {

// Reasons that read the same for both directions; empty when there is none.
std::string CommonReason(int e) {
  switch (e) {
    case EISDIR: return W("az útvonal egy mappát jelöl");
    case ENOTDIR: return W("az útvonal egyik tagja nem mappa");
    case ENAMETOOLONG: return W("túl hosszú útvonal");
    case ELOOP: return W("az útvonalon túl sok a szimbolikus hivatkozás");
    case EMFILE:
    case ENFILE: return W("túl sok a megnyitott fájl");
    case ENOMEM: return W("nincs elég memória");
    case EFBIG:
    case EOVERFLOW: return W("a fájl túl nagy");
    default: return {};
  }
}

std::string UnknownReason(int e) { return W("rendszerhiba, kódja: ") + std::to_string(e); }

}  // namespace

std::string FileErrorReason(int e) {
  switch (e) {
    case ENOENT: return W("a mappa nem létezik");
    case EACCES:
    case EPERM: return W("nincs írási jog");
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return W("nincs elég hely a lemezen");
    case EROFS: return W("a kötet csak olvasható");
    case EIO: return W("írási hiba");
    default: break;
  }
  std::string common = CommonReason(e);
  return common.empty() ? UnknownReason(e) : common;
}

std::string ReadErrorReason(int e) {
  switch (e) {
    case ENOENT: return W("a fájl nem létezik");
    case EACCES:
    case EPERM: return W("nincs olvasási jog");
    case EIO: return W("olvasási hiba");
    default: break;
  }
  std::string common = CommonReason(e);
  return common.empty() ? UnknownReason(e) : common;
}

}  // namespace varno
