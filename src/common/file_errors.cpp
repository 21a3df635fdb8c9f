/*
 * Turns an errno value into a Hungarian reason in Windows-1250. FileErrorReason and
 * ReadErrorReason first try the codes whose wording depends on the direction, then CommonReason,
 * then UnknownReason, which falls back from the system's Hungarian text to the bare number. An
 * empty string from one stage sends the search on to the next.
 */
#include "common/file_errors.h"

#include <cerrno>
#include <cstring>
#include <locale.h>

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

// The system's own text of an error in Hungarian, when the system has a Hungarian
// locale with its messages; empty otherwise (an English text is never taken).
std::string SystemHungarianText(int e) {
  // A separate locale object leaves the locale of the process as it is; both objects must be freed
  // here.
  const locale_t hungarian = newlocale(LC_MESSAGES_MASK, "hu_HU.UTF-8", locale_t{});
  if (hungarian == locale_t{}) return {};
  const locale_t plain = newlocale(LC_MESSAGES_MASK, "C", locale_t{});
  std::string reason;
  if (plain != locale_t{}) {
    // Copied at once, because the next strerror_l call may reuse the buffer.
    const std::string text = strerror_l(e, hungarian);
    // A locale without translated messages gives the same text as "C", which is how an English
    // text is recognised and dropped.
    if (!text.empty() && text != strerror_l(e, plain)) reason = Utf8ToCp1250(text);
    freelocale(plain);
  }
  freelocale(hungarian);
  // Lowercased after the conversion, when an accented first letter is a single byte; in UTF-8 it
  // would take two.
  if (!reason.empty()) reason[0] = static_cast<char>(Cp1250Lower(static_cast<unsigned char>(reason[0])));
  return reason;
}

std::string UnknownReason(int e) {
  std::string system = SystemHungarianText(e);
  return system.empty() ? W("rendszerhiba, kódja: ") + std::to_string(e) : system;
}

}  // namespace

std::string FileErrorReason(int e) {
  switch (e) {
    // Writing creates the file itself, so ENOENT here points to a missing folder on the way.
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
