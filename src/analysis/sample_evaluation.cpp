/*
 * Turns an audited workpaper into a verdict. One pass over the items separates the key items,
 * whose errors are added as found, from the sampled ones, whose relative errors are collected once
 * per hit. These taintings are then projected onto the book value the sample stands for, by a
 * Stringer bound for monetary-unit methods or a rate bound for records. The summary text is built
 * from the finished result alone and calculates nothing anew.
 */
#include "analysis/sample_evaluation.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "analysis/sampling_stats.h"
#include "common/codepage.h"

namespace varno::analysis {
namespace {

// The Stringer bound of one direction over `interval`: the taintings (positive)
// in descending order, each weighted by its rise of the Poisson factor.
double StringerBound(double confidence, double interval, std::vector<double> taintings) {
  // The order matters: at 95% confidence the factors are about 3.00, 4.74 and 6.30, so their rises
  // shrink and the largest tainting must meet the largest rise. Taintings 0.2 and 0.5 give 3.00 +
  // 1.75 * 0.5 + 1.55 * 0.2 = 4.18 intervals.
  std::sort(taintings.begin(), taintings.end(), std::greater<double>());
  double previous = PoissonFactor(confidence, 0);
  double bound = previous;
  for (size_t i = 0; i < taintings.size(); ++i) {
    const double factor = PoissonFactor(confidence, static_cast<int64_t>(i) + 1);
    bound += (factor - previous) * taintings[i];
    previous = factor;
  }
  return interval * bound;
}

// The upper bound of the misstatement rate for a tainting sum k in n items.
double RateBound(const Workpaper& w, double k, int64_t n) {
  const double dn = static_cast<double>(n);
  switch (w.likelihood) {
    case Likelihood::Poisson: return PoissonUpperRate(w.confidence, k, dn);
    case Likelihood::Binomial: return BinomialUpperRate(w.confidence, k, dn);
    case Likelihood::Hypergeometric: {
      const int64_t N = std::max<int64_t>(w.populationItems, n);
      // Fractional sums count as whole misstated items, 2.3 as 3, while the small allowance keeps
      // a sum that rounding left just above 2 at 2. Taintings can exceed 1 when the audited value
      // is negative, hence the cap at n below.
      const int64_t whole = static_cast<int64_t>(std::ceil(k - 1e-9));
      return static_cast<double>(HypergeometricUpperCount(w.confidence, std::min(whole, n), n, N)) /
             static_cast<double>(N);
    }
  }
  return 1;
}

std::string Forint(double v) { return CurrencyDisplay(EvaluationAmount(v)) + " Ft"; }

}  // namespace

CurrencySum EvaluationAmount(double forints) {
  const long double scaled = static_cast<long double>(forints) * kAmountScale;
  return static_cast<CurrencySum>(scaled < 0 ? scaled - 0.5L : scaled + 0.5L);
}

SampleEvaluation EvaluateSample(const Workpaper& w) {
  SampleEvaluation e;
  e.method = w.method;
  e.confidence = w.confidence;
  e.n = w.points;
  e.materiality = w.materiality;
  std::vector<double> over, under;
  double taintingSum = 0, keyNet = 0, keyValue = 0;
  int64_t sampled = 0;  // hits outside the key items
  for (const WorkpaperItem& item : w.items) {
    const double book = AmountValue(static_cast<Amount>(item.bookValue));
    const double misstatement = book - AmountValue(item.audited);
    // The stored integers are compared, not the doubles, so rounding cannot invent a difference.
    if (item.audited != static_cast<Amount>(item.bookValue)) {
      ++e.misstatedItems;
      ++(misstatement > 0 ? e.overstatedItems : e.understatedItems);
    }
    if (item.key) {
      keyValue += book;
      keyNet += misstatement;
      (misstatement > 0 ? e.keyOverstatement : e.keyUnderstatement) += std::fabs(misstatement);
      continue;
    }
    sampled += item.hits;
    // A book value of 1 000 audited at 800 gives 0.2; with three hits it enters the list three
    // times.
    const double t = misstatement / book;
    for (int32_t h = 0; h < item.hits; ++h) {
      taintingSum += t;
      if (t > 0) over.push_back(t);
      if (t < 0) under.push_back(-t);
    }
  }
  // The book value the sample stands for: none when the key items hold it all.
  const double rest = w.populationValue - keyValue;
  // Half a ten-thousandth is the threshold, so a residue of the floating-point subtraction does
  // not count as remaining book value.
  const bool projected = rest > 0.00005 && sampled > 0;
  double overLimit = 0, underLimit = 0, likely = 0;
  if (projected && SelectsMonetaryUnits(w.method)) {
    // The interval spans the whole population and all points, key items included, as in the
    // selection; the records branch scales by `rest` instead.
    const double interval = w.populationValue / static_cast<double>(w.points);
    e.basicPrecision = StringerBound(w.confidence, interval, {});
    overLimit = StringerBound(w.confidence, interval, over);
    underLimit = StringerBound(w.confidence, interval, under);
    likely = interval * taintingSum;
  } else if (projected) {
    double overSum = 0, underSum = 0;
    for (double t : over) overSum += t;
    for (double t : under) underSum += t;
    e.basicPrecision = rest * RateBound(w, 0, sampled);
    overLimit = rest * RateBound(w, overSum, sampled);
    underLimit = rest * RateBound(w, underSum, sampled);
    likely = rest * taintingSum / static_cast<double>(sampled);
  }
  e.upperLimit = overLimit + e.keyOverstatement;
  e.upperLimitUnderstatement = underLimit + e.keyUnderstatement;
  e.mostLikely = likely + keyNet;
  // Strictly below: a limit equal to the materiality is not acceptable.
  e.acceptable = e.upperLimit < e.materiality && e.upperLimitUnderstatement < e.materiality;
  return e;
}

std::string ConclusionText(bool acceptable) { return acceptable ? W("elfogadható") : W("nem elfogadható"); }

std::string EvaluationSummary(const SampleEvaluation& e) {
  std::string text = W("A legvalószínűbb hiba ") + Forint(e.mostLikely) + W(", a túlértékelés felső határa ") +
                     Forint(e.upperLimit) + W(", az alulértékelésé ") + Forint(e.upperLimitUnderstatement) +
                     W("; a lényegesség ") + Forint(e.materiality) + ". ";
  if (e.acceptable)
    text += W("A felső határok a lényegesség alatt maradnak: a sokaság elfogadható.");
  else
    text += W("A felső határ eléri a lényegességet: a sokaság nem elfogadható.");
  return text;
}

}  // namespace varno::analysis
