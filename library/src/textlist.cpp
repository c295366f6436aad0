/*
 * Keeps a text list as one contiguous byte block that is rebuilt whole on each insertion.
 * Additions from append, prepend and split end in insert, which builds the new block aside and
 * swaps it in, so running out of memory there leaves the old list intact. Reading goes through
 * entry, which walks the block from its start, and find compares entry by entry on top of it. A
 * list without a block reads as empty and can still be added to.
 */
#include "textlist.h"

#include "notesrt/notesrt.h"

#include <cstring>
#include <new>

namespace brl {
namespace {

constexpr uint16_t kOutOfMemory = NRT_LIB_OUT_OF_MEMORY;
constexpr uint16_t kBadIndex = NRT_LIB_BAD_LIST_INDEX;

// Copies the bytes out because nothing aligns the block for a direct 16-bit read; the caller makes
// sure that two bytes exist at the offset.
uint16_t read16(const std::vector<uint8_t>& block, std::size_t at) {
    uint16_t v;
    std::memcpy(&v, block.data() + at, sizeof v);
    return v;
}

void append16(std::vector<uint8_t>& block, uint16_t v) {
    uint8_t bytes[2];
    std::memcpy(bytes, &v, sizeof v);
    block.insert(block.end(), bytes, bytes + 2);
}

} // namespace

uint16_t TextListBuffer::create() {
    try {
        std::vector<uint8_t> fresh(2, 0);
        block_.swap(fresh);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    return kOk;
}

uint16_t TextListBuffer::count() const {
    return block_.size() >= 2 ? read16(block_, 0) : 0;
}

// The view points into the block, so it goes stale once the list is changed, recreated or freed.
std::string_view TextListBuffer::entry(uint16_t n) const {
    if (n == 0 || n > count()) return {};
    std::string_view found;
    uint16_t seen = 0;
    walkTextList(block_.data(), block_.size(), [&](std::string_view e) {
        found = e;
        return ++seen < n;
    });
    return found;
}

uint16_t TextListBuffer::find(std::string_view wanted, uint16_t start) const {
    const uint16_t total = count();
    // With 65535 entries the increment wraps to 0 after the last one; the test for 0 ends the loop
    // there.
    for (uint16_t i = start == 0 ? 1 : start; i <= total && i != 0; ++i) {
        if (entry(i) == wanted) return i;
    }
    return 0;
}

uint16_t TextListBuffer::insert(std::string_view text, bool force, bool atFront) {
    if (!force && find(text) != 0) return kOk;
    const uint16_t total = count();
    // Counts and lengths are 16-bit: a list that would not fit them is refused whole.
    if (total == 0xFFFF || text.size() > 0xFFFF) return kOutOfMemory;
    try {
        const auto* old = block_.data();
        const std::size_t oldLengths = 2 * std::size_t{total};
        // Without a block there are no old bytes, so the first insertion builds a one-entry list
        // even if create was never called.
        const std::size_t oldBytes = block_.size() >= 2 ? block_.size() - 2 - oldLengths : 0;
        const auto* entry = reinterpret_cast<const uint8_t*>(text.data());
        std::vector<uint8_t> fresh;
        fresh.reserve(2 + oldLengths + 2 + oldBytes + text.size());
        // The new length goes on the same side as the new bytes, or lengths and entries would no
        // longer pair up. With "ab" in the list, appending "c" gives count 2, lengths 2 and 1,
        // bytes "abc"; prepending it gives lengths 1 and 2, bytes "cab".
        append16(fresh, static_cast<uint16_t>(total + 1));
        if (atFront) append16(fresh, static_cast<uint16_t>(text.size()));
        if (oldLengths > 0) fresh.insert(fresh.end(), old + 2, old + 2 + oldLengths);
        if (!atFront) append16(fresh, static_cast<uint16_t>(text.size()));
        if (atFront) fresh.insert(fresh.end(), entry, entry + text.size());
        if (oldBytes > 0) fresh.insert(fresh.end(), old + 2 + oldLengths, old + 2 + oldLengths + oldBytes);
        if (!atFront) fresh.insert(fresh.end(), entry, entry + text.size());
        // The old block lives until after the copy, so the text may itself be a view of an entry
        // of this list.
        block_.swap(fresh);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    return kOk;
}

uint16_t TextListBuffer::append(std::string_view text, bool force) {
    return insert(text, force, false);
}

uint16_t TextListBuffer::prepend(std::string_view text, bool force) {
    return insert(text, force, true);
}

uint16_t TextListBuffer::get(uint16_t n, std::string& out) const {
    if (n == 0 || n > count()) return kBadIndex;
    try {
        out.assign(entry(n));
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    return kOk;
}

void TextListBuffer::free() {
    // Swapping with an empty vector gives the memory back, which clear would not have to do.
    std::vector<uint8_t> none;
    block_.swap(none);
}

bool TextListBuffer::split(std::string_view text) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    char separator = '\0';
    for (const char candidate : {';', '\n', '\r', ','}) {
        if (text.find(candidate) != std::string_view::npos) {
            separator = candidate;
            break;
        }
    }
    if (create() != kOk) return false;
    if (separator == '\0') return append(text, true) == kOk;
    // One trailing separator adds no empty entry: "a;b;" gives two entries, while "a;;b" gives
    // three with an empty one in the middle.
    if (text.back() == separator) text.remove_suffix(1);
    uint16_t status = kOk;
    std::size_t from = 0;
    for (std::size_t at = text.find(separator); at != std::string_view::npos;
         at = text.find(separator, from)) {
        status = append(text.substr(from, at - from), true);
        from = at + 1;
    }
    status = append(text.substr(from), true);
    return status == kOk;
}

} // namespace brl
