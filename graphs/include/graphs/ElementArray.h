#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

/// One element array of a drawing. Element 0 is the hidden template and always exists; loading
/// element n copies the template's current properties and leaves the new element invisible.
/// `At` never hands out the template, so writing through an index can never change it.
template <typename E> class ElementArray {
  public:
    explicit ElementArray(E templ = E{}) : items_{std::move(templ)}, loaded_{1} { items_[0].Visible = false; }

    E& Template() { return items_[0]; }
    const E& Template() const { return items_[0]; }

    /// Creates element n (n >= 1) as a copy of the template; false when it exists or n < 1.
    bool Load(int32_t n) {
        if (n < 1 || Exists(n)) return false;
        auto i = static_cast<size_t>(n);
        if (i >= items_.size()) {
            items_.resize(i + 1);
            loaded_.resize(i + 1, 0);
        }
        items_[i] = items_[0];
        items_[i].Visible = false;
        items_[i].Z = 0;
        loaded_[i] = 1;
        ++count_;
        return true;
    }

    /// Removes element n; false when it does not exist. The template is never removed.
    bool Unload(int32_t n) {
        if (n < 1 || !Exists(n)) return false;
        loaded_[static_cast<size_t>(n)] = 0;
        --count_;
        return true;
    }

    bool Exists(int32_t n) const {
        return n >= 0 && static_cast<size_t>(n) < loaded_.size() && loaded_[static_cast<size_t>(n)] != 0;
    }

    /// Element n, or nullptr for the template, a negative index or a missing element.
    E* At(int32_t n) { return n >= 1 && Exists(n) ? &items_[static_cast<size_t>(n)] : nullptr; }
    const E* At(int32_t n) const { return n >= 1 && Exists(n) ? &items_[static_cast<size_t>(n)] : nullptr; }

    /// Loaded elements, the template not counted.
    int32_t Count() const { return count_; }
    /// One more than the highest index that was ever loaded.
    int32_t Bound() const { return static_cast<int32_t>(items_.size()); }

  private:
    std::vector<E> items_;
    std::vector<uint8_t> loaded_;
    int32_t count_ = 0;
};
