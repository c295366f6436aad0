#include "model/TextNumbers.h"

#include "model/StringHelpers.h"

#include <cstring>
#include <stdexcept>

namespace {
uint64_t Load8(const unsigned char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}
} // namespace

uint64_t TextNumbers::Hash(QStringView text) noexcept {
    // Sixteen bytes a step in two independent lanes: names share long prefixes ("CN=... /OU=..."),
    // so every byte must count, and a byte-wise hash would cost more than the look-up it serves.
    // Each step is a bijection of its lane, so texts of one length that differ in one word never
    // collide; the table compares the texts anyway.
    constexpr uint64_t kMul1 = 0x9E3779B97F4A7C15ull;
    constexpr uint64_t kMul2 = 0xC2B2AE3D27D4EB4Full;
    const auto* p = reinterpret_cast<const unsigned char*>(text.utf16());
    const size_t bytes = static_cast<size_t>(text.size()) * 2;
    uint64_t h1 = bytes * kMul1, h2 = kMul2;
    if (bytes >= 16) {
        size_t n = bytes;
        for (; n > 16; n -= 16, p += 16) {
            h1 = (h1 ^ Load8(p)) * kMul1;
            h2 = (h2 ^ Load8(p + 8)) * kMul2;
        }
        // The last sixteen bytes, overlapping the ones before where the length is uneven.
        p += n - 16;
        h1 = (h1 ^ Load8(p)) * kMul1;
        h2 = (h2 ^ Load8(p + 8)) * kMul2;
    } else if (bytes > 0) { // never for an empty text, whose characters may be a null pointer
        unsigned char tail[16] = {};
        std::memcpy(tail, p, bytes);
        h1 = (h1 ^ Load8(tail)) * kMul1;
        h2 = (h2 ^ Load8(tail + 8)) * kMul2;
    }
    uint64_t h = h1 ^ (h2 >> 31 | h2 << 33);
    h ^= h >> 32;
    h *= kMul1;
    return h ^ (h >> 29);
}

int16_t TextNumbers::find(QStringView text, uint64_t hash) const {
    if (slots_.empty()) return 0;
    const size_t mask = slots_.size() - 1;
    const auto length = static_cast<uint32_t>(text.size());
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const uint32_t slot = slots_[i];
        if (slot == 0) return 0;
        const Entry& e = entries_[slot - 1];
        if (e.hash == hash && e.length == length &&
            SameCharacters(pool_.data() + e.offset, text.utf16(), length))
            return e.number;
    }
}

void TextNumbers::Add(QStringView text, int16_t number) {
    if (text.size() > UINT32_MAX || pool_.size() > UINT32_MAX - static_cast<size_t>(text.size()))
        throw std::length_error("names too long to keep");
    // At most half full, so a miss ends after a probe or two.
    if ((entries_.size() + 1) * 2 > slots_.size()) grow();
    const uint64_t hash = Hash(text);
    entries_.push_back(
        {hash, static_cast<uint32_t>(pool_.size()), static_cast<uint32_t>(text.size()), number});
    if (!text.isEmpty())
        pool_.append(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
    const size_t mask = slots_.size() - 1;
    size_t i = hash & mask;
    while (slots_[i] != 0)
        i = (i + 1) & mask;
    slots_[i] = static_cast<uint32_t>(entries_.size());
}

void TextNumbers::grow() {
    slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, 0);
    const size_t mask = slots_.size() - 1;
    for (size_t k = 0; k < entries_.size(); ++k) {
        size_t i = entries_[k].hash & mask;
        while (slots_[i] != 0)
            i = (i + 1) & mask;
        slots_[i] = static_cast<uint32_t>(k + 1);
    }
}

void TextNumbers::Clear() {
    pool_.clear();
    entries_.clear();
    slots_.clear();
}
