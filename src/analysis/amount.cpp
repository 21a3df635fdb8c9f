/*
 * Adds and subtracts 128-bit amounts through the compiler's overflow builtins, so a result that
 * leaves the range ends in an Error instead of wrapping silently.
 */
#include "analysis/amount.h"

#include "common/codepage.h"
#include "common/errors.h"

namespace varno::analysis {

void AddAmount(Amount& sum, Amount value) {
  if (__builtin_add_overflow(sum, value, &sum))
    throw Error(W("Az összegek túl nagyok az elemzéshez (egy részösszeg kilép a számábrázolás tartományából)."));
}

Amount SubAmount(Amount a, Amount b) {
  Amount r;
  if (__builtin_sub_overflow(a, b, &r))
    throw Error(W("Az összegek túl nagyok az elemzéshez (egy részösszeg kilép a számábrázolás tartományából)."));
  return r;
}

}  // namespace varno::analysis
