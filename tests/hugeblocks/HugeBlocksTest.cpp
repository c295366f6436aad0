#include <hugeblocks/HugeBlocks.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

bool allZero(const void* run, std::size_t length) {
    const auto* p = static_cast<const unsigned char*>(run);
    for (std::size_t i = 0; i < length; i += 512)
        if (p[i] != 0) return false;
    return p[length - 1] == 0;
}

// The helper refills in the background: wait for it, within reason.
bool stockFullWithin(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (hugeblocks::Stocked() < hugeblocks::kStock) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(HugeBlocks, RunsAreWholeAlignedBlocksOfZeros) {
    struct Case {
        std::size_t asked, length;
    } cases[] = {
        {0, hugeblocks::kBlock},
        {1, hugeblocks::kBlock},
        {hugeblocks::kBlock, hugeblocks::kBlock},
        {hugeblocks::kBlock + 1, 2 * hugeblocks::kBlock},
        {5 * hugeblocks::kBlock - 7, 5 * hugeblocks::kBlock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        std::size_t length = 0;
        void* run = hugeblocks::Map(c.asked, &length);
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(hugeblocks::Whole(c.asked), c.length);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(run) % hugeblocks::kBlock, 0u);
        EXPECT_TRUE(allZero(run, length));
        static_cast<char*>(run)[length - 1] = 1; // the whole run is ours to write
        hugeblocks::Unmap(run, length);
    }
    std::size_t length = 0;
    EXPECT_THROW(hugeblocks::Map(SIZE_MAX - 1, &length), std::bad_alloc);
}

TEST(HugeBlocks, TheStockRefillsAfterTakesWithDistinctZeroedBlocks) {
    // Takes more than the stock holds: some come from it, the rest are mapped by the taker.
    std::vector<void*> taken;
    for (std::size_t i = 0; i < 2 * hugeblocks::kStock + 1; ++i) {
        taken.push_back(hugeblocks::Map(hugeblocks::kBlock, nullptr));
        EXPECT_TRUE(allZero(taken.back(), hugeblocks::kBlock));
        std::memset(taken.back(), 0x7f, hugeblocks::kBlock);
    }
    ASSERT_TRUE(stockFullWithin(std::chrono::seconds(10)));
    for (std::size_t i = 0; i < hugeblocks::kStock; ++i) {
        void* block = hugeblocks::Map(1, nullptr);
        EXPECT_TRUE(allZero(block, hugeblocks::kBlock)); // never one handed out before
        for (void* other : taken)
            EXPECT_NE(block, other);
        taken.push_back(block);
    }
    for (void* block : taken)
        hugeblocks::Unmap(block, hugeblocks::kBlock);
    ASSERT_TRUE(stockFullWithin(std::chrono::seconds(10)));

    // A longer run is made of stocked blocks moved into place where there are some, fresh pages
    // for the rest: zeros throughout either way, and all of it writable.
    const std::size_t length = (hugeblocks::kStock + 2) * hugeblocks::kBlock;
    void* run = hugeblocks::Map(length - 5, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(run) % hugeblocks::kBlock, 0u);
    EXPECT_TRUE(allZero(run, length));
    std::memset(run, 0x33, length);
    hugeblocks::Unmap(run, length);
    EXPECT_TRUE(stockFullWithin(std::chrono::seconds(10)));
}

TEST(HugeBlocks, AReleasedStockStaysEmptyUntilTheNextTake) {
    hugeblocks::Unmap(hugeblocks::Map(1, nullptr), hugeblocks::kBlock);
    ASSERT_TRUE(stockFullWithin(std::chrono::seconds(10)));
    hugeblocks::Release();
    EXPECT_EQ(hugeblocks::Stocked(), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(hugeblocks::Stocked(), 0u);
    void* block = hugeblocks::Map(1, nullptr);
    EXPECT_TRUE(allZero(block, hugeblocks::kBlock));
    hugeblocks::Unmap(block, hugeblocks::kBlock);
    EXPECT_TRUE(stockFullWithin(std::chrono::seconds(10)));
}

TEST(HugeBlocks, AllocatorKeepsContentsAcrossHeapAndBlocks) {
    struct Row {
        std::uint64_t a, b, c;
    };
    std::vector<Row, hugeblocks::Allocator<Row>> rows;
    // From a few rows on the heap past several blocks, through every growth.
    const std::size_t n = 3 * hugeblocks::kBlock / sizeof(Row);
    for (std::size_t i = 0; i < n; ++i)
        rows.push_back({i, ~i, i * 3});
    ASSERT_EQ(rows.size(), n);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(rows.data()) % hugeblocks::kBlock, 0u);
    for (std::size_t i = 0; i < n; i += 997)
        ASSERT_EQ(rows[i].b, ~i);
    rows.resize(3);
    rows.shrink_to_fit();
    EXPECT_EQ(rows[2].c, 6u);
    EXPECT_THROW(rows.reserve(SIZE_MAX / sizeof(Row)), std::length_error);
}

TEST(HugeBlocks, ALibraryUsingTheStockCanBeUnloaded) {
    // Its helper thread runs the library's own code: after the unload, nothing of it may run.
    for (int round = 0; round < 3; ++round) {
        void* module = dlopen(HUGEBLOCKS_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        auto take = reinterpret_cast<int (*)(int)>(dlsym(module, "take_blocks"));
        ASSERT_NE(take, nullptr);
        EXPECT_EQ(take(static_cast<int>(hugeblocks::kStock) + 2), static_cast<int>(hugeblocks::kStock) + 2);
        EXPECT_EQ(dlclose(module), 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    SUCCEED();
}

TEST(HugeBlocks, AForkedChildTakesBlocksAndEndsCleanly) {
    hugeblocks::Unmap(hugeblocks::Map(1, nullptr), hugeblocks::kBlock); // the helper runs
    ASSERT_TRUE(stockFullWithin(std::chrono::seconds(10)));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // No helper here: the stock's blocks first, then blocks of its own; exit runs the destructors.
        int ok = 0;
        for (std::size_t i = 0; i < 2 * hugeblocks::kStock; ++i) {
            void* block = hugeblocks::Map(1, nullptr);
            static_cast<char*>(block)[0] = 1;
            ok += reinterpret_cast<std::uintptr_t>(block) % hugeblocks::kBlock == 0 ? 1 : 0;
        }
        std::exit(ok == static_cast<int>(2 * hugeblocks::kStock) ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
