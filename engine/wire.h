// The bytes a value takes between our two processes (ours and the office's).
// A value lists its fields once, in a function that takes a visitor; the
// Writer walks it to encode, the Reader to decode, so the two cannot part.
// Every number is 8 bytes, least significant first; a text is its length
// then its bytes; a list is its length then its items. The first number is
// the format: a value of another kind or version is refused.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace prodex::wire {

// The bound of every count and length we accept.
inline constexpr std::int64_t kMaxCount = std::int64_t{1} << 30;

class Writer {
 public:
  explicit Writer(std::int64_t format) { put(format); }

  template <class N>
  void number(const N& v, std::int64_t /*low*/, std::int64_t /*high*/) {
    put(static_cast<std::int64_t>(v));
  }
  template <class E>
  void choice(const E& v, E /*last*/) {
    put(static_cast<std::int64_t>(v));
  }
  void flag(const bool& v) { put(v ? 1 : 0); }
  void text(const std::string& s) {
    put(static_cast<std::int64_t>(s.size()));
    out_ += s;
  }
  // A flag, then the value's bits when there is one.
  void real(const std::optional<double>& v) {
    put(v ? 1 : 0);
    if (v) put(std::bit_cast<std::int64_t>(*v));
  }
  template <class T, class Fields>
  void list(const std::vector<T>& items, Fields fields) {
    put(static_cast<std::int64_t>(items.size()));
    for (const T& item : items) fields(*this, item);
  }

  std::string take() { return std::move(out_); }

 private:
  void put(std::int64_t v) {
    for (int i = 0; i < 8; ++i) out_.push_back(static_cast<char>((static_cast<std::uint64_t>(v) >> (8 * i)) & 0xFF));
  }
  std::string out_;
};

// Reads what a Writer wrote; a first thing out of place (a number out of its
// bounds, a length beyond the end) spoils the whole value, and done() says
// whether all was read and nothing is left over.
class Reader {
 public:
  Reader(std::string_view in, std::int64_t format) : in_(in) {
    std::int64_t f = 0;
    if (!get(&f) || f != format) ok_ = false;
  }

  template <class N>
  void number(N& v, std::int64_t low, std::int64_t high) {
    std::int64_t n = 0;
    if (get(&n) && n >= low && n <= high)
      v = static_cast<N>(n);
    else
      ok_ = false;
  }
  template <class E>
  void choice(E& v, E last) {
    std::int64_t n = 0;
    if (get(&n) && n >= 0 && n <= static_cast<std::int64_t>(last))
      v = static_cast<E>(n);
    else
      ok_ = false;
  }
  void flag(bool& v) {
    int n = 0;
    number(n, 0, 1);
    v = n == 1;
  }
  void text(std::string& s) {
    std::int64_t n = 0;
    if (!get(&n) || n < 0 || static_cast<std::uint64_t>(n) > in_.size() - pos_) {
      ok_ = false;
      return;
    }
    s.assign(in_.substr(pos_, static_cast<size_t>(n)));
    pos_ += static_cast<size_t>(n);
  }
  void real(std::optional<double>& v) {
    bool present = false;
    flag(present);
    v.reset();
    std::int64_t bits = 0;
    if (present && get(&bits)) v = std::bit_cast<double>(bits);
  }
  template <class T, class Fields>
  void list(std::vector<T>& items, Fields fields) {
    std::int64_t count = 0;
    number(count, 0, kMaxCount);
    items.clear();
    for (std::int64_t i = 0; i < count && ok_; ++i) {
      T item{};
      fields(*this, item);
      if (ok_) items.push_back(std::move(item));
    }
  }

  bool done() const { return ok_ && pos_ == in_.size(); }

 private:
  bool get(std::int64_t* v) {
    if (!ok_ || in_.size() - pos_ < 8) {
      ok_ = false;
      return false;
    }
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= static_cast<std::uint64_t>(static_cast<unsigned char>(in_[pos_ + i])) << (8 * i);
    pos_ += 8;
    *v = static_cast<std::int64_t>(u);
    return true;
  }
  std::string_view in_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// The bytes of value, whose type lists its fields in T::fields(visitor, value).
template <class T>
std::string encode(const T& value, std::int64_t format) {
  Writer w(format);
  T::fields(w, value);
  return w.take();
}

// The value, when bytes are exactly one encoded value of the format.
template <class T>
std::optional<T> decode(std::string_view bytes, std::int64_t format) {
  Reader r(bytes, format);
  T value{};
  T::fields(r, value);
  if (!r.done()) return std::nullopt;
  return value;
}

}  // namespace prodex::wire
