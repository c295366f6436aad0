#pragma once

#include <cstddef>
#include <memory>
#include <new>

/// Edges and nodes by the hundred thousand: side by side in blocks rather than an allocation and a
/// control block each. An object shares its block's ownership (`Share`); a block's objects go
/// together, in the order they were made, once nothing holds any of them.
template <class E> struct ObjectBlock {
    static constexpr std::size_t kSize = 1024;
    static_assert(alignof(E) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "objects lie in byte arrays");

    ObjectBlock() : raw(new std::byte[kSize * sizeof(E)]) {}
    ~ObjectBlock() {
        for (std::size_t i = 0; i < used; ++i)
            at(i).~E();
    }
    ObjectBlock(const ObjectBlock&) = delete;
    ObjectBlock& operator=(const ObjectBlock&) = delete;

    bool Full() const { return used == kSize; }
    /// A new object after the last one; the block must not be full.
    E& Make() {
        E* made = new (raw.get() + used * sizeof(E)) E();
        ++used;
        return *made;
    }
    E& at(std::size_t i) { return *std::launder(reinterpret_cast<E*>(raw.get() + i * sizeof(E))); }
    /// Object i, sharing the ownership of its block.
    template <class As = E>
    static std::shared_ptr<As> Share(const std::shared_ptr<ObjectBlock>& block, std::size_t i) {
        return std::shared_ptr<As>(block, &block->at(i));
    }

    std::size_t used = 0;
    std::unique_ptr<std::byte[]> raw;
};
