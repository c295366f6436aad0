#pragma once

#include <QStringView>
#include <cstdint>
#include <string>
#include <vector>

/// Texts exactly as read, each with its number: the import looks up every name of every step here
/// before any folding. Open addressing over one text pool, so a look-up is a hash of the text, a
/// probe or two and one comparison, without a node or a string per entry.
class TextNumbers {
  public:
    /// The number of the text, or 0 when it was never added.
    int16_t Find(QStringView text) const { return find(text, Hash(text)); }
    /// The same with the text's `Hash`, taken beforehand.
    int16_t Find(QStringView text, uint64_t hash) const { return find(text, hash); }
    /// Adds a text not yet present; `number` must not be 0.
    void Add(QStringView text, int16_t number);
    void Clear();
    int Count() const { return static_cast<int>(entries_.size()); }

    static uint64_t Hash(QStringView text) noexcept;

  private:
    struct Entry {
        uint64_t hash;
        uint32_t offset; // into pool_
        uint32_t length;
        int16_t number;
    };
    int16_t find(QStringView text, uint64_t hash) const;
    void grow();

    std::u16string pool_;
    std::vector<Entry> entries_;
    std::vector<uint32_t> slots_; // entry index + 1, 0 for a free slot; a power of two long
};
