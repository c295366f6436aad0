#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <new>
#include <vector>

/// Memory for the step graphs of one import, handed out from 2 MB blocks advised for huge pages
/// and given back only as a whole. A full import otherwise first-touches thousands of small pages
/// one fault at a time. Not for concurrent use; graphs keep it alive through a shared pointer.
class StepArena final : public std::pmr::memory_resource {
  public:
    StepArena() = default;
    /// An arena that takes its memory from `source` in slabs of `slab` bytes (a large request
    /// whole), for one of several threads that fill structures side by side: each wastes at most
    /// the rest of a slab instead of a block. Such arenas may take from one source at once; the
    /// source serves them alone.
    StepArena(std::shared_ptr<StepArena> source, std::size_t slab);
    StepArena(const StepArena&) = delete;
    StepArena& operator=(const StepArena&) = delete;
    ~StepArena() override;

    /// Bytes all live arenas of the process have mapped: memory the heap's counts do not see.
    static std::size_t MappedBytes();

  private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    // Freed pieces stay taken until the arena goes; the graphs seldom give any back.
    void do_deallocate(void*, std::size_t, std::size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
        return this == &other;
    }

    struct Block {
        char* base;
        std::size_t length;
        bool mapped; ///< a huge-page mapping, else a heap block
    };
    std::vector<Block> blocks_;
    char* next_ = nullptr;
    char* end_ = nullptr;
    std::shared_ptr<StepArena> source_; ///< where the slabs come from; none for an arena of blocks
    std::size_t slab_ = 0;
    std::size_t heapBlock_ = 64 * 1024; ///< the next heap block's size, while blocks are small
    std::mutex lock_; ///< held while a slab arena takes from this one
};

/// Takes memory from an arena it keeps alive, and gives none back. Made for `std::allocate_shared`:
/// the shared object and its control block then lie in the arena, and the allocator copy that
/// releases the block, the last thing ever done with it, holds the arena until then.
template <class T>
class SharingArenaAllocator {
  public:
    using value_type = T;
    explicit SharingArenaAllocator(std::shared_ptr<StepArena> arena) : arena_(std::move(arena)) {}
    template <class U>
    SharingArenaAllocator(const SharingArenaAllocator<U>& other) noexcept : arena_(other.arena()) {}

    T* allocate(std::size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(arena_->allocate(n * sizeof(T), alignof(T)));
    }
    void deallocate(T*, std::size_t) noexcept {}
    const std::shared_ptr<StepArena>& arena() const noexcept { return arena_; }
    template <class U>
    bool operator==(const SharingArenaAllocator<U>& other) const noexcept {
        return arena_ == other.arena();
    }

  private:
    std::shared_ptr<StepArena> arena_;
};
