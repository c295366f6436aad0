#include "model/StepArena.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <hugeblocks/HugeBlocks.h>
#include <new>
#include <utility>

namespace {

std::atomic<std::size_t> g_mapped{0};

} // namespace

StepArena::~StepArena() {
    for (const Block& block : blocks_) {
        if (block.mapped) {
            hugeblocks::Unmap(block.base, block.length);
            g_mapped -= block.length;
        } else {
            ::operator delete(block.base);
        }
    }
}

StepArena::StepArena(std::shared_ptr<StepArena> source, std::size_t slab)
    : source_(std::move(source)), slab_(slab) {}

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
    if (source_) {
        std::lock_guard lock(source_->lock_);
        if (bytes > slab_ / 2) return source_->allocate(bytes, alignment);
        char* slab = static_cast<char*>(source_->allocate(slab_, alignof(std::max_align_t)));
        next_ = slab;
        end_ = slab + slab_;
        char* p = aligned(next_);
        if (p > end_ || std::size_t(end_ - p) < bytes)
            throw std::bad_alloc(); // an alignment beyond the slab's
        next_ = p + bytes;
        return p;
    }
    if (alignment > hugeblocks::kBlock) throw std::bad_alloc();
    blocks_.reserve(blocks_.size() + 1); // so a failure below leaves no mapping behind
    std::size_t length = 0;
    char* block = nullptr;
    // A small workflow takes small memory: the first blocks come from the heap, each twice the last,
    // until one would be worth a huge page.
    const std::size_t small = std::max(bytes, heapBlock_);
    if (small < hugeblocks::kBlock / 2 && alignment <= alignof(std::max_align_t)) {
        block = static_cast<char*>(::operator new(small));
        length = small;
        heapBlock_ = small * 2;
        blocks_.push_back({block, length, false});
    } else {
        block = static_cast<char*>(hugeblocks::Map(bytes, &length));
        blocks_.push_back({block, length, true});
        g_mapped += length;
    }
    // A block made for one large request leaves the current block in use for the small ones.
    if (length - bytes >= std::size_t(end_ - next_)) {
        next_ = block + bytes;
        end_ = block + length;
    }
    return block;
}
