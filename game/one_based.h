// An array indexed from 1 to last(), as every walk over the game's records
// runs. Indexing outside 1..last() is a bug in the game, caught by at().
#pragma once

#include <array>
#include <cstdint>
#include <vector>

template <typename T>
class OneBased {
 public:
  std::int32_t last() const { return static_cast<std::int32_t>(items_.size()); }

  T& operator[](std::int32_t i) { return items_.at(static_cast<std::size_t>(i - 1)); }
  const T& operator[](std::int32_t i) const { return items_.at(static_cast<std::size_t>(i - 1)); }

  // Discards every element and makes indices 1..n, every field zero.
  void fresh(std::int32_t n) { items_.assign(n > 0 ? static_cast<std::size_t>(n) : 0, T{}); }

  // Keeps elements 1..n; none at all when n is 0.
  void shorten(std::int32_t n) {
    if (n >= 0 && n < last()) items_.resize(static_cast<std::size_t>(n));
  }

  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<T> items_;
};

// The same indexing over a fixed number of slots.
template <typename T, std::int32_t N>
class OneBasedFixed {
 public:
  static constexpr std::int32_t last() { return N; }

  T& operator[](std::int32_t i) { return items_.at(static_cast<std::size_t>(i - 1)); }
  const T& operator[](std::int32_t i) const { return items_.at(static_cast<std::size_t>(i - 1)); }

  void zero() { items_ = {}; }

 private:
  std::array<T, N> items_{};
};
