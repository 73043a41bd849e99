// What /metrics tells, in the Prometheus text format.
#pragma once

#include <array>
#include <map>
#include <mutex>
#include <string>

namespace prodex::server {

class Metrics {
 public:
  // A request ended so ("ready", "errors", "too_large", "busy", ...).
  void count(const std::string& outcome);
  // A validation's time in an office, in seconds.
  void observe(double seconds);

  struct Gauges {
    unsigned offices = 0, ready = 0, busy = 0, waiting = 0;
    long restarts = 0;
    size_t kept = 0;
  };
  std::string text(const Gauges& gauges) const;

 private:
  static constexpr std::array<double, 10> kBuckets = {0.1, 0.25, 0.5, 1, 2, 5, 10, 20, 45, 90};
  mutable std::mutex mutex_;
  std::map<std::string, long> outcomes_;
  std::array<long, kBuckets.size()> buckets_{};
  long observations_ = 0;
  double sum_ = 0;
};

}  // namespace prodex::server
