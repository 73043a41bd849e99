// One convention for a call that can fail: its value, or the kind of
// failure with a reason in plain words. Each call names its kinds in an
// enumeration of its own whose first value, None, means no failure.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace prodex {

template <class T, class P>
class Result;

// A call that gives nothing back but may fail.
template <class P>
class Result<void, P> {
 public:
  using Problem = P;

  Problem problem = Problem::None;
  std::string detail;  // UTF-8, one line, in plain words: "disk full"

  bool ok() const { return problem == Problem::None; }
  explicit operator bool() const { return ok(); }
  static Result failure(Problem p, std::string detail) { return Result{p, std::move(detail)}; }
};

template <class T, class P>
class Result {
 public:
  using Problem = P;
  using Failure = Result<void, P>;

  Result(T value) : value_(std::move(value)) {}
  Result(Failure failure) : failure_(std::move(failure)) {}
  static Result failure(Problem p, std::string detail) { return Failure::failure(p, std::move(detail)); }

  bool ok() const { return failure_.ok(); }
  explicit operator bool() const { return ok(); }
  Problem problem() const { return failure_.problem; }
  const std::string& detail() const { return failure_.detail; }
  const Failure& why() const { return failure_; }

  // The value; only when ok().
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T take() { return std::move(*value_); }

 private:
  std::optional<T> value_;
  Failure failure_;
};

}  // namespace prodex
