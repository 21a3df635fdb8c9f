/*
 * Cuts the range of book values into bands at ascending limits and totals items band by band. The
 * limits come from the defaults or from parsed text. BandsOf lists the bands and BandIndex gives a
 * position in that same list, which is how the counter finds the row of an item. Finish adds up
 * the rows after the last item.
 */
#include "analysis/strata.h"

#include <algorithm>

#include "common/codepage.h"

namespace varno::analysis {

std::vector<Amount> DefaultBandLimits() { return {Units(100000), Units(1000000), Units(10000000), Units(100000000)}; }

std::vector<BookValueBand> BandsOf(const std::vector<Amount>& limits) {
  std::vector<BookValueBand> bands;
  Amount from = 0;
  for (Amount limit : limits) {
    bands.push_back(BookValueBand{from, limit});
    from = limit;
  }
  bands.push_back(BookValueBand{from, std::nullopt});
  return bands;
}

// A value equal to a limit belongs to the band above it: with limits 100 and 200, 100 gives 1 and
// 250 gives 2, the last, open band.
size_t BandIndex(const std::vector<Amount>& limits, Amount bookValue) {
  return static_cast<size_t>(std::upper_bound(limits.begin(), limits.end(), bookValue) - limits.begin());
}

bool ParseBandLimits(std::string_view text, std::vector<Amount>& limits, std::string& error) {
  std::vector<Amount> out;
  size_t from = 0;
  while (from <= text.size()) {
    const size_t comma = std::min(text.find(',', from), text.size());
    const std::string_view part = text.substr(from, comma - from);
    int64_t units = 0;
    // Twelve digits are enough for the largest limit and cannot overflow the number built below.
    // Empty text and a trailing comma leave an empty part, which is refused.
    bool ok = !part.empty() && part.size() <= 12;
    for (char c : part) {
      ok = ok && c >= '0' && c <= '9';
      if (ok) units = units * 10 + (c - '0');
    }
    if (!ok || units <= 0 || units > kMaxBandLimitUnits) {
      error = W("'") + std::string(part) + W("' nem pozitív egész összeg");
      return false;
    }
    if (!out.empty() && Units(units) <= out.back()) {
      error = W("a határok nem növekvő sorrendben állnak");
      return false;
    }
    out.push_back(Units(units));
    from = comma + 1;
  }
  // Reached only when every part was good; a refused text leaves the caller's limits as they were.
  limits = std::move(out);
  return true;
}

std::string BandLimitsText(const std::vector<Amount>& limits) {
  std::string text;
  for (Amount a : limits) {
    if (!text.empty()) text += ',';
    text += CurrencyText(a);  // whole units
  }
  return text;
}

std::optional<double> Strata::ShareOf(const Stratum& s) const {
  if (total == 0) return std::nullopt;
  return static_cast<double>(s.total) / static_cast<double>(total);
}

StrataCounter::StrataCounter(const StrataSettings& settings) : limits_(settings.limits) {
  for (const BookValueBand& band : BandsOf(limits_)) out_.bands.push_back(Stratum{band, 0, 0});
}

Strata StrataCounter::Finish() {
  for (const Stratum& s : out_.bands) {
    out_.count += s.count;
    out_.total += s.total;
  }
  // Moves the rows out, so the counter is finished after this call.
  return std::move(out_);
}

}  // namespace varno::analysis
