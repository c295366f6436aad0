#pragma once

#include <cstdint>

/// The numbers 1..n as 16-bit values, for loops over documents, vertices or names: a loop that
/// counted in 16 bits itself would wrap after 32767 instead of ending.
class OneTo {
  public:
    explicit OneTo(int16_t n) : n_(n) {}

    class iterator {
      public:
        explicit iterator(int value) : value_(value) {}
        int16_t operator*() const { return static_cast<int16_t>(value_); }
        iterator& operator++() {
            ++value_;
            return *this;
        }
        bool operator!=(const iterator& other) const { return value_ != other.value_; }

      private:
        int value_;
    };

    iterator begin() const { return iterator(1); }
    iterator end() const { return iterator(n_ < 1 ? 1 : n_ + 1); }

  private:
    int16_t n_;
};
