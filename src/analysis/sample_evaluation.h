#pragma once
// Evaluation of a sample from its workpaper (workpaper.h): the projected and the
// upper limits of the misstatement, and whether they stay below the materiality.
//
// Misstatement of an item = book value - audited value (an overstatement when
// positive); its tainting t = misstatement / book value. Each hit of an item
// that is not a key item counts as one tainting; the key items' misstatements
// are added as they are, not projected.
//
// mus, cell and random (J = book value / n, UEL(k) = qgamma(confidence, 1 + k, 1)):
//   upper limit     J * [UEL(0) + sum_i (UEL(i) - UEL(i-1)) * t_(i)]  over the
//                   overstatement taintings in descending order (Stringer),
//                   plus the key items' overstatements
//   understatement  the same over the understatement taintings (as magnitudes)
//   most likely     J * sum of the taintings, plus the key items' misstatements
// records (n the items sampled, k the sum of their overstatement taintings, B the
// book value outside the key items):
//   upper limit     B * the upper bound of the misstatement rate for k of n:
//                   qgamma(confidence, 1 + k, n) (poisson), qbeta(confidence,
//                   1 + k, n - k) (binomial), or the hypergeometric bound with
//                   ceil(k) over the population's items; plus the key items'
//   understatement  the same with the understatement taintings
//   most likely     B * sum of the taintings / n, plus the key items'
// When the key items hold the whole book value, nothing is projected.
#include <cstdint>
#include <string>

#include "analysis/workpaper.h"

namespace varno::analysis {

struct SampleEvaluation {
  SelectionMethod method = SelectionMethod::Mus;
  double confidence = 0;
  int64_t n = 0;                  // the points of the sample
  int64_t misstatedItems = 0;     // items whose audited value differs from the book value
  int64_t overstatedItems = 0, understatedItems = 0;
  // Forint; the most likely misstatement is signed (overstatement positive).
  double mostLikely = 0;
  double upperLimit = 0;                // of the overstatement
  double upperLimitUnderstatement = 0;
  double basicPrecision = 0;            // the upper limit without any misstatement found
  double keyOverstatement = 0, keyUnderstatement = 0;
  double materiality = 0;
  bool acceptable = false;              // both upper limits below the materiality
};

SampleEvaluation EvaluateSample(const Workpaper& workpaper);

// "elfogadható" or "nem elfogadható" (Windows-1250).
std::string ConclusionText(bool acceptable);

// The result in a sentence or two (Windows-1250), e.g. "A túlértékelés felső
// határa (12 345,67 Ft) és az alulértékelésé (...) a lényegesség (...) alatt
// marad: a sokaság elfogadható."
std::string EvaluationSummary(const SampleEvaluation& e);

// An amount of the evaluation in ten-thousandths, rounded half away from zero,
// for the JSON output.
CurrencySum EvaluationAmount(double forints);

}  // namespace varno::analysis
