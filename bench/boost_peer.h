// The peer for the running cases: one Boost.Accumulators variance
// accumulator per channel (two for a complex channel: real and imaginary
// parts), fed one sample at a time, its population variance turned into the
// sample variance with divisor n - 1 for every output.
#ifndef MELQUARVENT_BENCH_BOOST_PEER_H
#define MELQUARVENT_BENCH_BOOST_PEER_H

#include <boost/accumulators/accumulators.hpp>
#include <boost/accumulators/statistics/count.hpp>
#include <boost/accumulators/statistics/stats.hpp>
#include <boost/accumulators/statistics/variance.hpp>
#include <cmath>
#include <cstddef>
#include <vector>

namespace bench {

template <class T>
class BoostPeer {
 public:
  BoostPeer(size_t channels, bool complex)
      : complex_(complex), re_(channels), im_(complex ? channels : 0) {}

  // Sample k of channel c (values: one or two per sample), its statistic.
  T add(size_t c, const T* value, bool stdDev) {
    re_[c](value[0]);
    if (complex_) im_[c](value[1]);
    namespace acc = boost::accumulators;
    const T n = static_cast<T>(acc::count(re_[c]));
    if (n < T(2)) return T(0);
    T v = acc::variance(re_[c]);
    if (complex_) v = v + acc::variance(im_[c]);
    v = v * n / (n - T(1));
    return stdDev ? std::sqrt(v) : v;
  }

 private:
  using Accumulator = boost::accumulators::accumulator_set<
      T, boost::accumulators::stats<boost::accumulators::tag::variance>>;
  bool complex_;
  std::vector<Accumulator> re_;
  std::vector<Accumulator> im_;
};

}  // namespace bench

#endif  // MELQUARVENT_BENCH_BOOST_PEER_H
