#pragma once

#include "model/ModelError.h"
#include "model/StringHelpers.h"

#include <QHash>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

/// Keyed list: items in order of addition, reached by 1-based position or by an optional unique
/// text key compared without regard to case. Removing an item closes the gap. Adding under a
/// present key fails (the first entry under a key stays), so callers use `Add` for find-or-create
/// and membership tests.
template <typename T> class Collection {
  public:
    /// Appends an item without a key.
    void Add(T item) {
        items_.push_back(std::move(item));
        keys_.push_back(std::nullopt);
        serials_.push_back(nextSerial_++);
    }

    /// Appends an item under a key; false (nothing added) when the key is present already.
    bool Add(T item, const QString& key) {
        QString folded = FoldKey(key);
        if (index_.contains(folded)) return false;
        index_.insert(folded, nextSerial_);
        items_.push_back(std::move(item));
        keys_.push_back(key);
        serials_.push_back(nextSerial_++);
        return true;
    }

    int Count() const { return static_cast<int>(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }

    bool Contains(const QString& key) const { return index_.contains(FoldKey(key)); }

    /// 1-based position of a key, 0 when absent.
    int PositionOf(const QString& key) const {
        auto it = index_.constFind(FoldKey(key));
        if (it == index_.constEnd()) return 0;
        auto pos = std::lower_bound(serials_.begin(), serials_.end(), it.value());
        return static_cast<int>(pos - serials_.begin()) + 1;
    }

    /// The item under a key, or nullptr.
    T* Find(const QString& key) {
        int pos = PositionOf(key);
        return pos == 0 ? nullptr : &items_[static_cast<size_t>(pos - 1)];
    }
    const T* Find(const QString& key) const { return const_cast<Collection*>(this)->Find(key); }

    /// The item at a 1-based position; a position outside 1..Count fails.
    T& Item(int pos) {
        if (pos < 1 || pos > Count())
            throw ModelError(QStringLiteral("Keyed list: no item at position %1").arg(pos));
        return items_[static_cast<size_t>(pos - 1)];
    }
    const T& Item(int pos) const { return const_cast<Collection*>(this)->Item(pos); }

    /// The item under a key; an absent key fails.
    T& Item(const QString& key) {
        T* item = Find(key);
        if (!item) throw ModelError(QStringLiteral("Keyed list: no item under the key \"%1\"").arg(key));
        return *item;
    }
    const T& Item(const QString& key) const { return const_cast<Collection*>(this)->Item(key); }

    /// The key of the item at a 1-based position, if it has one.
    std::optional<QString> KeyAt(int pos) const {
        if (pos < 1 || pos > Count()) return std::nullopt;
        return keys_[static_cast<size_t>(pos - 1)];
    }

    /// Removes the item at a 1-based position; a position outside 1..Count fails.
    void Remove(int pos) {
        if (pos < 1 || pos > Count())
            throw ModelError(QStringLiteral("Keyed list: no item at position %1").arg(pos));
        auto i = static_cast<size_t>(pos - 1);
        if (keys_[i]) index_.remove(FoldKey(*keys_[i]));
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
        keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(i));
        serials_.erase(serials_.begin() + static_cast<std::ptrdiff_t>(i));
    }

    /// Removes the item under a key; false when the key is absent.
    bool Remove(const QString& key) {
        int pos = PositionOf(key);
        if (pos == 0) return false;
        Remove(pos);
        return true;
    }

    void Clear() {
        items_.clear();
        keys_.clear();
        serials_.clear();
        index_.clear();
    }

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

  private:
    // Each item gets a serial number that grows with every addition, so positions stay sorted by
    // serial and a key finds its position by binary search even after removals.
    std::vector<T> items_;
    std::vector<std::optional<QString>> keys_;
    std::vector<uint64_t> serials_;
    QHash<QString, uint64_t> index_;
    uint64_t nextSerial_ = 0;
};
