#pragma once
// The distributions of audit sampling: the upper bounds of a misstatement rate
// under the Poisson, binomial and hypergeometric likelihoods, and the Poisson
// factors of the Stringer bound.
//
// The gamma and beta quantiles come from Boost.Math (gamma_p_inv, ibeta_inv).
// The hypergeometric bound is our own: Boost's hypergeometric distribution counts
// the population in 32 bits, and a population of monetary units (whole forints)
// is often larger.
#include <cstdint>

namespace varno::analysis {

// The Poisson bound: the `confidence` quantile of the gamma distribution of shape
// 1 + k and rate n, qgamma(confidence, 1 + k, n). k may be fractional.
double PoissonUpperRate(double confidence, double k, double n);

// The binomial bound: the `confidence` quantile of the beta distribution
// qbeta(confidence, 1 + k, n - k); 1 when k >= n.
double BinomialUpperRate(double confidence, double k, double n);

// Whether each bound stays below `fraction`, as planning asks for every n it
// tries: a quantile lies below `fraction` exactly when the distribution function
// at `fraction` exceeds the confidence, which is several times cheaper to compute.
bool PoissonRateBelow(double confidence, double k, double n, double fraction);
bool BinomialRateBelow(double confidence, double k, double n, double fraction);

// P(X <= k) for X hypergeometric: n drawn without replacement from a population
// of N units of which K are misstated (0 <= K <= N, 0 <= n <= N).
double HypergeometricCdf(int64_t k, int64_t n, int64_t K, int64_t N);

// P(X <= k) for n = 1, 2, 3, ... draws in turn, for a walk over the sample size:
// each step adds one draw to log P(X = 0) instead of summing it again.
class HypergeometricWalk {
 public:
  HypergeometricWalk(int64_t K, int64_t N) : K_(K), N_(N) {}
  // One draw more (at most N in all); P(X <= k) for the draws made so far.
  double Next(int64_t k);
  int64_t Draws() const { return n_; }

 private:
  int64_t K_, N_, n_ = 0;
  double logZero_ = 0;  // log P(X = 0) while n_ <= N_ - K_
};

// The hypergeometric bound as a count: the largest K for which
// P(X <= k) > 1 - confidence; k itself when no K above it qualifies.
int64_t HypergeometricUpperCount(double confidence, int64_t k, int64_t n, int64_t N);

// The Poisson factor of the Stringer bound: qgamma(confidence, 1 + k, 1)
// (at 95 %: 3.00, 4.74, 6.30, 7.75, ...).
double PoissonFactor(double confidence, int64_t k);

}  // namespace varno::analysis
