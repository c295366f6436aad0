#pragma once

#include "model/ModelError.h"
#include "model/StringHelpers.h"

#include <QHash>
#include <QString>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

/// Keyed list: items in order of addition, reached by 1-based position or by an optional unique
/// text key compared without regard to case. Removing an item closes the gap. Adding under a
/// present key fails (the first entry under a key stays), so callers use `Add` for find-or-create
/// and membership tests.
template <typename T> class Collection {
  public:
    Collection() = default;
    Collection(const Collection& other) : items_(other.items_), keyed_(copyOf(other.keyed_)) {}
    Collection& operator=(const Collection& other) {
        if (this != &other) {
            items_ = other.items_;
            keyed_ = copyOf(other.keyed_);
        }
        return *this;
    }
    Collection(Collection&&) noexcept = default;
    Collection& operator=(Collection&&) noexcept = default;

    /// Appends an item without a key.
    void Add(T item) { append(std::move(item), kNoKey); }

    /// Appends an item under a key; false (nothing added) when the key is present already.
    bool Add(T item, const QString& key) {
        if (std::optional<int64_t> number = PlainNumber(key)) return AddUnderNumber(std::move(item), *number);
        if (std::optional<int64_t> code = PairCode(key)) return addUnderCode(std::move(item), *code);
        QString folded = FoldKey(key);
        Keys& k = keys();
        if (k.index.contains(folded)) return false;
        k.index.insert(folded, k.nextSerial);
        append(std::move(item), kTextKey);
        // Texts are kept beside the items only once a list has a text key at all.
        k.texts.resize(items_.size());
        k.texts.back() = key;
        return true;
    }

    /// The same as `Add(item, QString::number(key))`, without making the text.
    bool AddUnderNumber(T item, int64_t key) {
        if (!InNumberRange(key)) return Add(std::move(item), QString::number(key));
        return addUnderCode(std::move(item), key);
    }

    /// The same as `AddUnderNumber` for a key the caller knows to be absent (each neighbour of a node
    /// once, say): filed without looking, and taken into the index when a key is next looked up or
    /// added. A list that is never asked for its keys then never builds their index.
    void AddUnderNewNumber(T item, int64_t key) {
        if (!InNumberRange(key)) {
            AddUnderNumber(std::move(item), key);
            return;
        }
        Keys& k = keys();
        if (k.unindexedFrom == kAllIndexed) k.unindexedFrom = items_.size();
        append(std::move(item), key);
    }

    /// The same as `Add(item, QString::number(a) + '|' + QString::number(b))`, without the text.
    bool AddUnderPair(T item, int32_t a, int32_t b) {
        if (!InPairRange(a) || !InPairRange(b))
            return Add(std::move(item), QString::number(a) + u'|' + QString::number(b));
        return addUnderCode(std::move(item), pairCode(a, b));
    }

    /// Room for `count` items in all, so that adding up to there moves nothing.
    void Reserve(int count) {
        const auto n = static_cast<size_t>(std::max(count, 0));
        items_.reserve(n);
        if (!keyed_) return;
        if (!keyed_->keys.empty()) keyed_->keys.reserve(n);
        if (!keyed_->serials.empty()) keyed_->serials.reserve(n);
        if (!keyed_->texts.empty()) keyed_->texts.reserve(n);
    }

    /// The same for items that will all be added under numbers (`AddUnderNumber`, `AddUnderPair`).
    void ReserveNumbered(int count) {
        Reserve(count);
        const auto n = static_cast<size_t>(std::max(count, 0));
        Keys& k = keys();
        k.keys.reserve(n);
        k.numbers.Reserve(n);
    }

    /// The same for items that will all be added by `AddUnderNewNumber`.
    void ReserveNewNumbers(int count) {
        Reserve(count);
        keys().keys.reserve(static_cast<size_t>(std::max(count, 0)));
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
        if (key == kTextKey) return keyed_->texts[i];
        if (key >= kPairBase) {
            const auto [a, b] = pairOf(key);
            return QString::number(a) + u'|' + QString::number(b);
        }
        return QString::number(key);
    }

    /// Removes the item at a 1-based position; a position outside 1..Count fails.
    void Remove(int pos) {
        if (pos < 1 || pos > Count())
            throw ModelError(QStringLiteral("Keyed list: no item at position %1").arg(pos));
        indexPending();
        auto i = static_cast<size_t>(pos - 1);
        const auto at = static_cast<std::ptrdiff_t>(i);
        items_.erase(items_.begin() + at);
        // Without keys, item k is still serial k: nothing refers to more.
        if (!keyed_) return;
        Keys& k = *keyed_;
        const int64_t key = k.keys.empty() ? kNoKey : k.keys[i];
        if (key == kTextKey)
            k.index.remove(FoldKey(k.texts[i]));
        else if (key != kNoKey)
            k.numbers.Erase(key);
        // Keys found by serial need the serials of the items behind the gap as they are.
        if (k.serials.empty() && !k.keys.empty() && i < items_.size()) {
            k.serials.resize(items_.size() + 1);
            for (size_t s = 0; s < k.serials.size(); ++s)
                k.serials[s] = s;
        }
        if (!k.keys.empty()) k.keys.erase(k.keys.begin() + at);
        if (!k.serials.empty()) k.serials.erase(k.serials.begin() + at);
        if (!k.texts.empty()) k.texts.erase(k.texts.begin() + at);
        // Without the serials, or without the last item, item k is still serial k.
        if (k.serials.empty()) k.nextSerial = items_.size();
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
        keyed_.reset();
    }

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

  private:
    // Keys that are plain decimal numbers (edge and item numbers, mostly), or two of them joined by
    // a bar (a node at a step level), are kept as numbers in a table of their own: no text is made,
    // hashed or stored for them. No other text folds to such a key, since case folding never yields
    // digits, a minus sign or a bar, so the two indexes never hold the same key.
    static bool InNumberRange(int64_t n) { return n > -kNumberLimit && n < kNumberLimit; }
    static bool InPairRange(int64_t n) { return n > -kPairHalf && n < kPairHalf; }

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

    /// The code of a key that is the texts of two numbers in the pair range joined by one bar.
    static std::optional<int64_t> PairCode(QStringView key) {
        const qsizetype bar = key.indexOf(u'|');
        if (bar < 0) return std::nullopt;
        const std::optional<int64_t> a = PlainNumber(key.first(bar));
        if (!a || !InPairRange(*a)) return std::nullopt;
        const std::optional<int64_t> b = PlainNumber(key.sliced(bar + 1));
        if (!b || !InPairRange(*b)) return std::nullopt;
        return pairCode(*a, *b);
    }
    static int64_t pairCode(int64_t a, int64_t b) {
        return kPairBase + ((a + kPairHalf) << kPairBits) + (b + kPairHalf);
    }
    static std::pair<int64_t, int64_t> pairOf(int64_t code) {
        const int64_t c = code - kPairBase;
        return {(c >> kPairBits) - kPairHalf, (c & ((int64_t{1} << kPairBits) - 1)) - kPairHalf};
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
    // Pair codes lie above the number keys: two fields of 31 bits, each number offset by half.
    static constexpr int kPairBits = 31;
    static constexpr int64_t kPairHalf = int64_t{1} << (kPairBits - 1);
    static constexpr int64_t kPairBase = kNumberLimit;
    // What the keys hold for an item without key and for one under a text; both lie outside the
    // range of number and pair keys.
    static constexpr int64_t kNoKey = INT64_MIN;
    static constexpr int64_t kTextKey = INT64_MIN + 1;

    static constexpr size_t kAllIndexed = SIZE_MAX;

    // Each item gets a serial number that grows with every addition, so positions stay sorted by
    // serial and a key finds its position by binary search even after removals. Lists of
    // hundreds of thousands of items without a key (a node's edge numbers) carry neither keys nor
    // serials: the keys are kept once one item has a key, the serials once an item before the last
    // of a list with keys is removed. Until then item k has serial k.
    struct Keys {
        std::vector<int64_t> keys;     ///< a number or pair code, kNoKey or kTextKey; empty while none
        std::vector<QString> texts;    ///< text keys as first added; empty while there are none
        std::vector<uint64_t> serials; ///< empty while item k has serial k
        QHash<QString, uint64_t> index;
        NumberIndex numbers;
        uint64_t nextSerial = 0;
        size_t unindexedFrom = kAllIndexed; ///< items from here on may have numbers not in `numbers`
    };

    /// Files the numbers added without looking (`AddUnderNewNumber`) in the index.
    void indexPending() const {
        if (!keyed_ || keyed_->unindexedFrom == kAllIndexed) return;
        Keys& k = *keyed_;
        k.numbers.Reserve(k.keys.size());
        for (size_t i = k.unindexedFrom; i < k.keys.size(); ++i)
            if (const int64_t key = k.keys[i]; key != kNoKey && key != kTextKey)
                k.numbers.Insert(key, k.serials.empty() ? i : k.serials[i]);
        k.unindexedFrom = kAllIndexed;
    }

    static std::unique_ptr<Keys> copyOf(const std::unique_ptr<Keys>& keys) {
        return keys ? std::make_unique<Keys>(*keys) : nullptr;
    }

    /// The keys, made when the first one comes: graphs hold lists by the hundred thousand, most of
    /// them without any key.
    Keys& keys() {
        if (!keyed_) {
            keyed_ = std::make_unique<Keys>();
            keyed_->nextSerial = items_.size();
        }
        return *keyed_;
    }

    bool addUnderCode(T item, int64_t code) {
        Keys& k = keys();
        indexPending();
        if (!k.numbers.Insert(code, k.nextSerial)) return false;
        append(std::move(item), code);
        return true;
    }

    std::optional<uint64_t> serialOf(const QString& key) const {
        if (!keyed_) return std::nullopt;
        std::optional<int64_t> code = PlainNumber(key);
        if (!code) code = PairCode(key);
        if (code) {
            indexPending();
            const uint64_t* serial = keyed_->numbers.Find(*code);
            return serial ? std::optional<uint64_t>(*serial) : std::nullopt;
        }
        auto it = keyed_->index.constFind(FoldKey(key));
        return it == keyed_->index.constEnd() ? std::nullopt : std::optional<uint64_t>(it.value());
    }

    int64_t keyOf(size_t i) const { return !keyed_ || keyed_->keys.empty() ? kNoKey : keyed_->keys[i]; }

    int positionOfSerial(uint64_t serial) const {
        if (!keyed_ || keyed_->serials.empty()) return static_cast<int>(serial) + 1;
        const std::vector<uint64_t>& serials = keyed_->serials;
        auto pos = std::lower_bound(serials.begin(), serials.end(), serial);
        return static_cast<int>(pos - serials.begin()) + 1;
    }

    void append(T item, int64_t key) {
        items_.push_back(std::move(item));
        if (key == kNoKey && !keyed_) return;
        Keys& k = keys();
        if (key != kNoKey || !k.keys.empty()) {
            k.keys.resize(items_.size() - 1, kNoKey);
            k.keys.push_back(key);
        }
        if (!k.serials.empty()) k.serials.push_back(k.nextSerial);
        ++k.nextSerial;
        if (!k.texts.empty()) k.texts.emplace_back();
    }

    std::vector<T> items_;
    std::unique_ptr<Keys> keyed_;
};
