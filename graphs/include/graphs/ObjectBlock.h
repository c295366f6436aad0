#pragma once

#include <cstddef>
#include <memory>
#include <new>

/// Edges by the hundred thousand: side by side in blocks rather than an allocation and a control
/// block each. An edge shares its block's ownership (`Share`); a block's edges go together, in the
/// order they were made, once nothing holds any of them.
template <class E> struct EdgeBlock {
    static constexpr std::size_t kSize = 1024;
    static_assert(alignof(E) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "edges lie in byte arrays");

    EdgeBlock() : raw(new std::byte[kSize * sizeof(E)]) {}
    ~EdgeBlock() {
        for (std::size_t i = 0; i < used; ++i)
            at(i).~E();
    }
    EdgeBlock(const EdgeBlock&) = delete;
    EdgeBlock& operator=(const EdgeBlock&) = delete;

    bool Full() const { return used == kSize; }
    /// A new edge after the last one; the block must not be full.
    E& Make() {
        E* edge = new (raw.get() + used * sizeof(E)) E();
        ++used;
        return *edge;
    }
    E& at(std::size_t i) { return *std::launder(reinterpret_cast<E*>(raw.get() + i * sizeof(E))); }
    /// Edge i, sharing the ownership of its block.
    template <class As = E>
    static std::shared_ptr<As> Share(const std::shared_ptr<EdgeBlock>& block, std::size_t i) {
        return std::shared_ptr<As>(block, &block->at(i));
    }

    std::size_t used = 0;
    std::unique_ptr<std::byte[]> raw;
};
