#include "analysis/sampling_stats.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <boost/math/special_functions/beta.hpp>
#include <boost/math/special_functions/gamma.hpp>

namespace varno::analysis {
namespace {

// log C(a, b) for 0 <= b <= a.
double LogChoose(int64_t a, int64_t b) {
  return std::lgamma(static_cast<double>(a) + 1) - std::lgamma(static_cast<double>(b) + 1) -
         std::lgamma(static_cast<double>(a - b) + 1);
}

// P(X <= k) from log P(X = j0), j0 the smallest value X takes, summing the
// terms upwards (p(j + 1) / p(j) = (K - j)(n - j) / ((j + 1)(N - K - n + j + 1)))
// in logarithms, so that nothing underflows on the way.
double CdfFrom(double logFirst, int64_t j0, int64_t k, int64_t n, int64_t K, int64_t N) {
  std::vector<double> logs;
  logs.reserve(static_cast<size_t>(k - j0 + 1));
  double lp = logFirst;
  logs.push_back(lp);
  for (int64_t j = j0; j < k; ++j) {
    lp += std::log(static_cast<double>(K - j)) + std::log(static_cast<double>(n - j)) -
          std::log(static_cast<double>(j + 1)) - std::log(static_cast<double>(N - K - n + j + 1));
    logs.push_back(lp);
  }
  const double top = *std::max_element(logs.begin(), logs.end());
  if (!std::isfinite(top)) return 0;
  double sum = 0;
  for (double l : logs) sum += std::exp(l - top);
  return std::clamp(std::exp(top) * sum, 0.0, 1.0);
}

}  // namespace

double PoissonUpperRate(double confidence, double k, double n) {
  return boost::math::gamma_p_inv(1 + k, confidence) / n;
}

double BinomialUpperRate(double confidence, double k, double n) {
  if (k >= n) return 1;
  return boost::math::ibeta_inv(1 + k, n - k, confidence);
}

bool PoissonRateBelow(double confidence, double k, double n, double fraction) {
  return boost::math::gamma_p(1 + k, n * fraction) > confidence;
}

bool BinomialRateBelow(double confidence, double k, double n, double fraction) {
  return k < n && boost::math::ibeta(1 + k, n - k, fraction) > confidence;
}

double HypergeometricCdf(int64_t k, int64_t n, int64_t K, int64_t N) {
  const int64_t lo = std::max<int64_t>(0, n - (N - K)), hi = std::min(n, K);
  if (k < lo) return 0;
  if (k >= hi) return 1;
  double logFirst = 0;
  if (lo == 0) {
    // log C(N - K, n) - log C(N, n) as a sum: exact enough for a population of
    // 10^12 units, where differences of lgamma values would lose the digits.
    for (int64_t i = 0; i < n; ++i) logFirst += std::log1p(-static_cast<double>(K) / static_cast<double>(N - i));
  } else {
    logFirst = LogChoose(K, lo) + LogChoose(N - K, n - lo) - LogChoose(N, n);
  }
  return CdfFrom(logFirst, lo, k, n, K, N);
}

double HypergeometricWalk::Next(int64_t k) {
  if (n_ < N_ - K_) logZero_ += std::log1p(-static_cast<double>(K_) / static_cast<double>(N_ - n_));
  ++n_;
  if (n_ > N_ - K_) return HypergeometricCdf(k, n_, K_, N_);
  if (k >= std::min(n_, K_)) return 1;
  return CdfFrom(logZero_, 0, k, n_, K_, N_);
}

int64_t HypergeometricUpperCount(double confidence, int64_t k, int64_t n, int64_t N) {
  const double alpha = 1 - confidence;
  // P(X <= k) falls as K grows and is 1 for every K <= k.
  int64_t lo = std::min(k, N), hi = N + 1;
  while (hi - lo > 1) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (HypergeometricCdf(k, n, mid, N) > alpha)
      lo = mid;
    else
      hi = mid;
  }
  return lo;
}

double PoissonFactor(double confidence, int64_t k) {
  return boost::math::gamma_p_inv(1 + static_cast<double>(k), confidence);
}

}  // namespace varno::analysis
