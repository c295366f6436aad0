#pragma once

#include "model/ModelError.h"
#include "model/TraceToken.h"

#include <cstdint>
#include <deque>
#include <utility>

/// First-in-first-out list of objects (used to level step graphs). It holds any number of
/// objects; `DeQueue` and `Head` on an empty queue fail.
template <typename T> class queue {
  public:
    void EnQueue(T obj) { items_.push_back(std::move(obj)); }

    T DeQueue() {
        T first = Head();
        items_.pop_front();
        return first;
    }

    const T& Head() const {
        if (items_.empty()) throw ModelError(QStringLiteral("Keyed list: no item at position 1"));
        return items_.front();
    }

    int NumOfElements() const { return static_cast<int>(items_.size()); }

  private:
    TraceToken trace_{"Queue"};
    std::deque<T> items_;
};
