#pragma once

#include <cstddef>
#include <memory_resource>
#include <vector>

/// Memory for the step graphs of one import, handed out from 2 MB blocks advised for huge pages
/// and given back only as a whole. A full import otherwise first-touches thousands of small pages
/// one fault at a time. Not for concurrent use; graphs keep it alive through a shared pointer.
class StepArena final : public std::pmr::memory_resource {
  public:
    StepArena() = default;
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
    };
    std::vector<Block> blocks_;
    char* next_ = nullptr;
    char* end_ = nullptr;
};
