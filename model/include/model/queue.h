#pragma once

#include "model/ModelError.h"
#include "model/TraceToken.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

/// First-in-first-out list of objects (used to level step graphs). It holds any number of
/// objects; `DeQueue` and `Head` on an empty queue fail.
template <typename T> class queue {
  public:
    void EnQueue(T obj) { items_.push_back(std::move(obj)); }

    T DeQueue() {
        Head();
        T first = std::move(items_[head_]);
        // Taken items stay in place until the queue runs empty (or half of it is taken), so a
        // whole levelling runs in one buffer.
        if (++head_ == items_.size()) {
            items_.clear();
            head_ = 0;
        } else if (head_ >= 1024 && head_ * 2 >= items_.size()) {
            items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
            head_ = 0;
        }
        return first;
    }

    const T& Head() const {
        if (head_ == items_.size()) throw ModelError(QStringLiteral("Keyed list: no item at position 1"));
        return items_[head_];
    }

    int NumOfElements() const { return static_cast<int>(items_.size() - head_); }
    /// Makes room for this many objects at once.
    void Reserve(size_t count) { items_.reserve(count); }

  private:
    TraceToken trace_{"Queue"};
    std::vector<T> items_;
    size_t head_ = 0;
};
