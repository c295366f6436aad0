#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

/// Memory for structures that fill tens of megabytes at once. A fresh page costs its zeroing at the
/// first touch, which on a virtual machine is dearer than the writes that follow; blocks of one
/// huge page are therefore touched ahead by a helper thread and handed out already in place.
namespace hugeblocks {

constexpr std::size_t kBlock = std::size_t{2} << 20;

/// The length of the run `Map` hands out for `size` bytes: whole blocks, at least one.
constexpr std::size_t Whole(std::size_t size) {
    return size == 0 ? kBlock : (size + kBlock - 1) / kBlock * kBlock;
}

/// A run of at least `size` bytes (rounded up to whole blocks), aligned to a block and advised for
/// huge pages; a single block comes from the stock when one is ready. Throws std::bad_alloc.
void* Map(std::size_t size, std::size_t* length);
/// Gives back a run `Map` returned, with the length it reported.
void Unmap(void* run, std::size_t length);

/// Blocks waiting in the stock now, and the stock's bound. The helper refills the stock after each
/// take and gives it back after a few seconds without one. Two keep up with an import: each block
/// more only adds memory zeroed for nothing when the import is over.
std::size_t Stocked();
constexpr std::size_t kStock = 2;

/// Gives back the blocks in stock now, for a user whose large structures are all gone: the stock
/// fills again only after the next take.
void Release();

/// For one large array that is filled at once (a vector reserved ahead): from half a block on, its
/// memory is a run of blocks; anything smaller comes from the heap.
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > SIZE_MAX / 2 / sizeof(T)) throw std::bad_array_new_length();
        if (!large(n)) return std::allocator<T>().allocate(n);
        return static_cast<T*>(Map(n * sizeof(T), nullptr));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (!large(n)) return std::allocator<T>().deallocate(p, n);
        Unmap(p, Whole(n * sizeof(T)));
    }
    friend bool operator==(const Allocator&, const Allocator&) { return true; }

  private:
    static bool large(std::size_t n) { return n * sizeof(T) >= kBlock / 2; }
};

} // namespace hugeblocks
