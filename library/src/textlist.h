// A short counted list of texts: [u16 count][u16 length x count][the entries' bytes].
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace brl {

// Walks a text list of size bytes, [u16 count][u16 length x count][the entries' bytes]: hands each
// entry in order to visit, which answers false to stop. False when an entry or the length table
// would reach past the size; the entries before it have been visited.
template <class Visit> bool walkTextList(const uint8_t* data, std::size_t size, Visit&& visit) {
    const auto at16 = [data](std::size_t offset) {
        uint16_t v;
        std::memcpy(&v, data + offset, sizeof v);
        return v;
    };
    if (data == nullptr || size < 2) return false;
    const std::size_t count = at16(0);
    std::size_t at = 2 + 2 * count;
    if (at > size) return false;
    for (std::size_t n = 0; n < count; ++n) {
        const std::size_t length = at16(2 + 2 * n);
        if (length > size - at) return false;
        if (!visit(std::string_view(reinterpret_cast<const char*>(data + at), length))) return true;
        at += length;
    }
    return true;
}

class TextListBuffer {
  public:
    static constexpr uint16_t kOk = 0;

    // A new empty list; 0 or 263 (out of memory).
    uint16_t create();
    // No list and an empty list both count 0.
    uint16_t count() const;
    // 2 + 2 x count + the entries' lengths; 0 when there is no list.
    std::size_t size() const { return block_.size(); }
    // 1-based number of the first entry at or after start equal to the bytes (with regard to case); 0 if
    // none.
    uint16_t find(std::string_view entry, uint16_t start = 1) const;
    // Adds the entry at the end; without force an equal entry leaves the list as it is. 0 or 263.
    uint16_t append(std::string_view entry, bool force);
    // The same with the entry in front.
    uint16_t prepend(std::string_view entry, bool force);
    // A copy of entry n (from 1); 0, or 691 when n is 0 or beyond the count.
    uint16_t get(uint16_t n, std::string& out) const;
    // Entry n (from 1) in place; empty beyond the count.
    std::string_view entry(uint16_t n) const;
    void free();
    // Splits at the first of ";", "\n", "\r", "," that occurs; empty pieces and duplicates stay.
    bool split(std::string_view text);

  private:
    uint16_t insert(std::string_view entry, bool force, bool atFront);

    std::vector<uint8_t> block_;
};

} // namespace brl
