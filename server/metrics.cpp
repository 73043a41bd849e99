/*
 * Collects request outcomes and validation times under one mutex and renders them as Prometheus
 * exposition text, together with gauges the caller passes in. count and observe only update the
 * counters. text reads all of them under the same lock, so one scrape sees a consistent snapshot.
 * The gauges arrive on each call to text and are never stored.
 */
#include "server/metrics.h"

#include "report/json_text.h"

namespace prodex::server {

void Metrics::count(const std::string& outcome) {
  std::lock_guard lock(mutex_);
  ++outcomes_[outcome];
}

void Metrics::observe(double seconds) {
  std::lock_guard lock(mutex_);
  // Buckets are cumulative, as Prometheus expects: a time counts in every bucket whose bound is at
  // or above it. So 0.3 s raises the eight buckets from 0.5 to 90, and 120 s raises none and shows
  // only in the +Inf line.
  for (size_t i = 0; i < kBuckets.size(); ++i)
    if (seconds <= kBuckets[i]) ++buckets_[i];
  ++observations_;
  sum_ += seconds;
}

std::string Metrics::text(const Gauges& g) const {
  std::lock_guard lock(mutex_);
  // jsonNumber writes numbers without the locale, as Prometheus reads them.
  std::string t =
      "# HELP prodex_requests_total Validation requests by how they ended.\n"
      "# TYPE prodex_requests_total counter\n";
  // outcomes_ is a std::map, so the lines come out sorted by outcome name.
  for (const auto& [outcome, n] : outcomes_)
    t += "prodex_requests_total{outcome=\"" + outcome + "\"} " + std::to_string(n) + "\n";
  t += "# HELP prodex_validation_duration_seconds Time of a validation in an office.\n"
       "# TYPE prodex_validation_duration_seconds histogram\n";
  for (size_t i = 0; i < kBuckets.size(); ++i)
    t += "prodex_validation_duration_seconds_bucket{le=\"" + jsonNumber(kBuckets[i]) + "\"} " +
         std::to_string(buckets_[i]) + "\n";
  // The +Inf bucket holds every observation, so it always equals the count line below.
  t += "prodex_validation_duration_seconds_bucket{le=\"+Inf\"} " + std::to_string(observations_) + "\n";
  t += "prodex_validation_duration_seconds_sum " + jsonNumber(sum_) + "\n";
  t += "prodex_validation_duration_seconds_count " + std::to_string(observations_) + "\n";
  const auto gauge = [&](const char* name, const char* help, const char* type, const std::string& value) {
    t +=
        std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n" + name + " " + value + "\n";
  };
  gauge("prodex_office_restarts_total", "Offices replaced after a crash, a hang or an early death.", "counter",
        std::to_string(g.restarts));
  gauge("prodex_offices", "Offices in the pool.", "gauge", std::to_string(g.offices));
  gauge("prodex_offices_ready", "Offices running, free or busy.", "gauge", std::to_string(g.ready));
  gauge("prodex_offices_busy", "Offices serving a request.", "gauge", std::to_string(g.busy));
  gauge("prodex_queue_length", "Requests waiting for an office.", "gauge", std::to_string(g.waiting));
  gauge("prodex_results_kept", "Results kept for download.", "gauge", std::to_string(g.kept));
  return t;
}

}  // namespace prodex::server
