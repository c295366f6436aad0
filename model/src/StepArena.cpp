#include "model/StepArena.h"

#include <atomic>
#include <cstdint>
#include <new>
#include <sys/mman.h>

namespace {

constexpr std::size_t kHuge = std::size_t{2} << 20;
std::atomic<std::size_t> g_mapped{0};

char* mapHuge(std::size_t length) {
    // One huge page more than asked, so that an aligned run lies inside; the rest goes back.
    void* raw = ::mmap(nullptr, length + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto base = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t start = (base + kHuge - 1) & ~(kHuge - 1);
    if (start > base) ::munmap(raw, start - base);
    if (base + kHuge > start) ::munmap(reinterpret_cast<void*>(start + length), base + kHuge - start);
    auto* block = reinterpret_cast<char*>(start);
    ::madvise(block, length, MADV_HUGEPAGE); // only a hint: without it the pages are small
    return block;
}

} // namespace

StepArena::~StepArena() {
    for (const Block& block : blocks_) {
        ::munmap(block.base, block.length);
        g_mapped -= block.length;
    }
}

std::size_t StepArena::MappedBytes() {
    return g_mapped;
}

void* StepArena::do_allocate(std::size_t bytes, std::size_t alignment) {
    if (bytes == 0) bytes = 1; // distinct pointers, and never a block of no length
    auto aligned = [&](char* p) {
        const auto at = reinterpret_cast<std::uintptr_t>(p);
        return reinterpret_cast<char*>((at + alignment - 1) & ~(std::uintptr_t(alignment) - 1));
    };
    if (next_ && aligned(next_) <= end_ && std::size_t(end_ - aligned(next_)) >= bytes) {
        char* p = aligned(next_);
        next_ = p + bytes;
        return p;
    }
    if (bytes > SIZE_MAX - 2 * kHuge || alignment > kHuge) throw std::bad_alloc();
    const std::size_t length = (bytes + kHuge - 1) / kHuge * kHuge;
    blocks_.reserve(blocks_.size() + 1); // so a failure below leaves no mapping behind
    char* block = mapHuge(length);
    blocks_.push_back({block, length});
    g_mapped += length;
    // A block made for one large request leaves the current block in use for the small ones.
    if (length - bytes >= std::size_t(end_ - next_)) {
        next_ = block + bytes;
        end_ = block + length;
    }
    return block;
}
