#pragma once

#include "model/ModelError.h"
#include "model/StringHelpers.h"

#include <QHash>
#include <QString>
#include <algorithm>
#include <bit>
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
    void Add(T item) { append(std::move(item), kNoKey); }

    /// Appends an item under a key; false (nothing added) when the key is present already.
    bool Add(T item, const QString& key) {
        if (std::optional<int64_t> number = PlainNumber(key)) return AddUnderNumber(std::move(item), *number);
        QString folded = FoldKey(key);
        if (index_.contains(folded)) return false;
        index_.insert(folded, nextSerial_);
        append(std::move(item), kTextKey);
        // Texts are kept beside the items only once a list has a text key at all.
        texts_.resize(items_.size());
        texts_.back() = key;
        return true;
    }

    /// The same as `Add(item, QString::number(key))`, without making the text.
    bool AddUnderNumber(T item, int64_t key) {
        if (!InNumberRange(key)) return Add(std::move(item), QString::number(key));
        if (!numbers_.Insert(key, nextSerial_)) return false;
        append(std::move(item), key);
        return true;
    }

    /// Room for `count` items in all, so that adding up to there moves nothing.
    void Reserve(int count) {
        const auto n = static_cast<size_t>(std::max(count, 0));
        items_.reserve(n);
        if (!keys_.empty()) keys_.reserve(n);
        if (!serials_.empty()) serials_.reserve(n);
        if (!texts_.empty()) texts_.reserve(n);
    }

    /// The same for items that will all be added under numbers (`AddUnderNumber`).
    void ReserveNumbered(int count) {
        Reserve(count);
        const auto n = static_cast<size_t>(std::max(count, 0));
        keys_.reserve(n);
        numbers_.Reserve(n);
    }

    int Count() const { return static_cast<int>(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }

    bool Contains(const QString& key) const { return serialOf(key).has_value(); }

    /// 1-based position of a key, 0 when absent.
    int PositionOf(const QString& key) const {
        std::optional<uint64_t> serial = serialOf(key);
        return serial ? positionOfSerial(*serial) : 0;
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
        const auto i = static_cast<size_t>(pos - 1);
        const int64_t key = keyOf(i);
        if (key == kNoKey) return std::nullopt;
        if (key == kTextKey) return texts_[i];
        return QString::number(key);
    }

    /// Removes the item at a 1-based position; a position outside 1..Count fails.
    void Remove(int pos) {
        if (pos < 1 || pos > Count())
            throw ModelError(QStringLiteral("Keyed list: no item at position %1").arg(pos));
        auto i = static_cast<size_t>(pos - 1);
        const int64_t key = keyOf(i);
        if (key == kTextKey)
            index_.remove(FoldKey(texts_[i]));
        else if (key != kNoKey)
            numbers_.Erase(key);
        // Keys found by serial need the serials of the items behind the gap as they are.
        if (serials_.empty() && !keys_.empty() && i + 1 < items_.size()) {
            serials_.resize(items_.size());
            for (size_t k = 0; k < serials_.size(); ++k)
                serials_[k] = k;
        }
        const auto at = static_cast<std::ptrdiff_t>(i);
        items_.erase(items_.begin() + at);
        if (!keys_.empty()) keys_.erase(keys_.begin() + at);
        if (!serials_.empty()) serials_.erase(serials_.begin() + at);
        if (!texts_.empty()) texts_.erase(texts_.begin() + at);
        // Without a key, or without the last item, item k is still serial k: no key refers to more.
        if (serials_.empty()) nextSerial_ = items_.size();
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
        texts_.clear();
        index_.clear();
        numbers_.Clear();
        nextSerial_ = 0;
    }

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

  private:
    // Keys that are plain decimal numbers (edge and item numbers, mostly) are kept as numbers in a
    // table of their own: no text is made, hashed or stored for them. No other text folds to such
    // a key, since case folding never yields digits or a minus sign, so the two indexes never
    // hold the same key.
    static bool InNumberRange(int64_t n) { return n > -kNumberLimit && n < kNumberLimit; }

    /// The number whose `QString::number` text the key is; nothing for any other text.
    static std::optional<int64_t> PlainNumber(QStringView key) {
        qsizetype i = 0;
        const bool negative = !key.isEmpty() && key[0] == u'-';
        if (negative) ++i;
        const qsizetype digits = key.size() - i;
        if (digits < 1 || digits > kNumberDigits) return std::nullopt;
        // No leading zeros, and no "-0".
        if (key[i] == u'0' && (digits > 1 || negative)) return std::nullopt;
        int64_t value = 0;
        for (; i < key.size(); ++i) {
            const char16_t c = key[i].unicode();
            if (c < u'0' || c > u'9') return std::nullopt;
            value = value * 10 + (c - u'0');
        }
        return negative ? -value : value;
    }

    std::optional<uint64_t> serialOf(const QString& key) const {
        if (std::optional<int64_t> number = PlainNumber(key)) {
            const uint64_t* serial = numbers_.Find(*number);
            return serial ? std::optional<uint64_t>(*serial) : std::nullopt;
        }
        auto it = index_.constFind(FoldKey(key));
        return it == index_.constEnd() ? std::nullopt : std::optional<uint64_t>(it.value());
    }

    int64_t keyOf(size_t i) const { return keys_.empty() ? kNoKey : keys_[i]; }

    int positionOfSerial(uint64_t serial) const {
        if (serials_.empty()) return static_cast<int>(serial) + 1;
        auto pos = std::lower_bound(serials_.begin(), serials_.end(), serial);
        return static_cast<int>(pos - serials_.begin()) + 1;
    }

    void append(T item, int64_t key) {
        items_.push_back(std::move(item));
        if (key != kNoKey || !keys_.empty()) {
            keys_.resize(items_.size() - 1, kNoKey);
            keys_.push_back(key);
        }
        if (!serials_.empty()) serials_.push_back(nextSerial_);
        ++nextSerial_;
        if (!texts_.empty()) texts_.emplace_back();
    }

    /// Number -> serial, open addressing with linear probing; a removal shifts the entries behind
    /// it back, so no marks of removed entries build up.
    class NumberIndex {
      public:
        const uint64_t* Find(int64_t number) const {
            if (slots_.empty()) return nullptr;
            for (size_t i = home(number);; i = (i + 1) & mask()) {
                const Slot& s = slots_[i];
                if (s.serial == kFree) return nullptr;
                if (s.number == number) return &s.serial;
            }
        }
        /// False (nothing changed) when the number is present.
        bool Insert(int64_t number, uint64_t serial) {
            // At most three quarters full, so that probe runs stay short.
            if ((count_ + 1) * 4 > slots_.size() * 3) grow();
            size_t i = home(number);
            for (; slots_[i].serial != kFree; i = (i + 1) & mask())
                if (slots_[i].number == number) return false;
            slots_[i] = {number, serial};
            ++count_;
            return true;
        }
        void Erase(int64_t number) {
            if (slots_.empty()) return;
            size_t i = home(number);
            for (;; i = (i + 1) & mask()) {
                if (slots_[i].serial == kFree) return;
                if (slots_[i].number == number) break;
            }
            // Move back every entry that is not at its home and would become unreachable.
            for (size_t j = (i + 1) & mask(); slots_[j].serial != kFree; j = (j + 1) & mask()) {
                const size_t h = home(slots_[j].number);
                if (((j - h) & mask()) >= ((j - i) & mask())) {
                    slots_[i] = slots_[j];
                    i = j;
                }
            }
            slots_[i].serial = kFree;
            --count_;
        }
        void Clear() {
            slots_.clear();
            count_ = 0;
        }
        /// Room for `count` entries without growing.
        void Reserve(size_t count) {
            size_t size = slots_.empty() ? 8 : slots_.size();
            while (count * 4 > size * 3)
                size *= 2;
            if (size > slots_.size()) rehash(size);
        }

      private:
        static constexpr uint64_t kFree = UINT64_MAX;
        struct Slot {
            int64_t number = 0;
            uint64_t serial = kFree;
        };

        size_t mask() const { return slots_.size() - 1; }
        size_t home(int64_t number) const {
            // Fibonacci hashing spreads runs of consecutive numbers over the table.
            return static_cast<size_t>((static_cast<uint64_t>(number) * 0x9E3779B97F4A7C15ull) >> shift_);
        }
        void grow() { rehash(slots_.empty() ? 8 : slots_.size() * 2); }
        void rehash(size_t size) {
            std::vector<Slot> old = std::move(slots_);
            slots_.assign(size, Slot{});
            shift_ = 64 - static_cast<int>(std::countr_zero(size));
            count_ = 0;
            for (const Slot& s : old)
                if (s.serial != kFree) Insert(s.number, s.serial);
        }

        std::vector<Slot> slots_;
        size_t count_ = 0;
        int shift_ = 64;
    };

    static constexpr int64_t kNumberLimit = 1'000'000'000'000'000'000; // 10^18: 18 digits at most
    static constexpr qsizetype kNumberDigits = 18;
    // What `keys_` holds for an item without key and for one under a text; both lie outside the
    // range of number keys.
    static constexpr int64_t kNoKey = INT64_MIN;
    static constexpr int64_t kTextKey = INT64_MIN + 1;

    // Each item gets a serial number that grows with every addition, so positions stay sorted by
    // serial and a key finds its position by binary search even after removals. Lists of
    // hundreds of thousands of items without a key (a node's edge numbers) carry neither keys nor
    // serials: the keys are kept once one item has a key, the serials once an item before the last
    // of a list with keys is removed. Until then item k has serial k.
    std::vector<T> items_;
    std::vector<int64_t> keys_;     ///< the number key, or kNoKey or kTextKey; empty while there are none
    std::vector<QString> texts_;    ///< text keys as first added; empty while there are none
    std::vector<uint64_t> serials_; ///< empty while item k has serial k
    QHash<QString, uint64_t> index_;
    NumberIndex numbers_;
    uint64_t nextSerial_ = 0;
};
