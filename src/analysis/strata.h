#pragma once
// Strata: the items by book value band. An item's book value is the absolute
// value of its amount; the bands are given by their upper limits, ascending, and
// each holds the book values from its lower limit (inside) up to its upper limit
// (outside): [0, l1), [l1, l2), ..., [ln, above). The bands are also a filter of
// other item selections (BookValueBand::Contains).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/amount.h"
#include "analysis/ledger_view.h"

namespace varno::analysis {

// The book value of an item: |amount|.
inline Amount BookValueOf(Amount amount) { return AbsAmount(amount); }

struct BookValueBand {
  Amount from = 0;
  std::optional<Amount> to;  // none: no upper limit
  bool Contains(Amount bookValue) const { return bookValue >= from && (!to || bookValue < *to); }
};

// 100 000, 1 000 000, 10 000 000 and 100 000 000.
std::vector<Amount> DefaultBandLimits();

// The bands of ascending upper limits; one band from 0 without limit when there are none.
std::vector<BookValueBand> BandsOf(const std::vector<Amount>& limits);

// The index of the band of a book value among BandsOf(limits).
size_t BandIndex(const std::vector<Amount>& limits, Amount bookValue);

// The largest upper limit, in whole units: above what an amount cell holds exactly.
constexpr int64_t kMaxBandLimitUnits = 900000000000LL;

// Upper limits as written by the user: whole amounts parted by commas, ascending,
// each above 0 and at most kMaxBandLimitUnits ("100000,1000000"). False with the Hungarian reason (Windows-1250)
// when they are not.
bool ParseBandLimits(std::string_view text, std::vector<Amount>& limits, std::string& error);
// The limits as ParseBandLimits reads them.
std::string BandLimitsText(const std::vector<Amount>& limits);

struct StrataSettings {
  std::vector<Amount> limits = DefaultBandLimits();
};

struct Stratum {
  BookValueBand band;
  int64_t count = 0;
  Amount total = 0;  // of the book values
};

struct Strata {
  std::vector<Stratum> bands;
  int64_t count = 0;    // every item
  Amount total = 0;  // of every book value
  // A band's part of the total book value; none when the total is 0.
  std::optional<double> ShareOf(const Stratum& s) const;
};

// Counts the items into their bands, item by item.
class StrataCounter {
 public:
  explicit StrataCounter(const StrataSettings& settings);
  void Visit(const ItemContext& item) {
    const Amount v = BookValueOf(item.amount);
    Stratum& s = out_.bands[BandIndex(limits_, v)];
    ++s.count;
    s.total += v;
  }
  Strata Finish();

 private:
  std::vector<Amount> limits_;
  Strata out_;
};

}  // namespace varno::analysis
