#include "hugeblocks/HugeBlocks.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <linux/futex.h>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace hugeblocks {
namespace {

// A run of `length` bytes aligned to a block; nullptr when the system has none.
void* mapAligned(std::size_t length) noexcept {
    // One block more than asked, so that an aligned run lies inside; the rest goes back.
    void* raw = ::mmap(nullptr, length + kBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto base = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t start = (base + kBlock - 1) & ~(kBlock - 1);
    if (start > base) ::munmap(raw, start - base);
    if (base + kBlock > start) ::munmap(reinterpret_cast<void*>(start + length), base + kBlock - start);
    void* run = reinterpret_cast<void*>(start);
    ::madvise(run, length, MADV_HUGEPAGE); // only a hint: without it the pages are small
    return run;
}

// Plain writes rather than a populating advice: a fault takes only the area's own lock, where the
// advice holds the process's map lock while it zeroes, and the taker's heap growth waits on it.
void touch(void* block, std::size_t length) noexcept {
    const long page = ::sysconf(_SC_PAGESIZE);
    const std::size_t step = page > 0 ? static_cast<std::size_t>(page) : 4096;
    for (std::size_t at = 0; at < length; at += step)
        static_cast<volatile char*>(block)[at] = 0;
}

// Waits while `word` holds `seen`, at most `timeout` (none: without end). False once timed out.
bool waitWhile(std::atomic<std::uint32_t>& word, std::uint32_t seen, const timespec* timeout) noexcept {
    static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
    const long rc = ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen,
                              timeout, nullptr, 0);
    return !(rc == -1 && errno == ETIMEDOUT);
}

void wakeOne(std::atomic<std::uint32_t>& word) noexcept {
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

// Blocks touched ahead. Takers never wait and never lock: they swap a block out of a slot, so a
// child forked while the helper worked still finds a consistent stock (and maps its own once the
// stock is gone, having no helper).
// Whether the stock below was made and is not yet destroyed: a user gone at exit, after it, must
// not reach it.
enum : int { kNotMade, kAlive, kGone };
std::atomic<int> g_stockState{kNotMade};

class Stock {
  public:
    Stock() { g_stockState.store(kAlive); }
    Stock(const Stock&) = delete;
    Stock& operator=(const Stock&) = delete;
    // Runs at exit, and when a library holding this code is unloaded: the helper must be gone by
    // then, as its code is.
    ~Stock() {
        closing_.store(true, std::memory_order_release);
        if (helper_.joinable()) {
            if (owner_ == ::getpid()) {
                requests_.fetch_add(1, std::memory_order_release);
                wakeOne(requests_);
                helper_.join();
            } else {
                helper_.detach(); // a forked child has the object but not the thread
            }
        }
        drain();
        g_stockState.store(kGone);
    }

    void* take() noexcept {
        if (closing_.load(std::memory_order_acquire)) return nullptr;
        std::call_once(started_, [this] {
            try {
                owner_ = ::getpid();
                helper_ = std::thread([this] { run(); });
            } catch (...) {
                // Without a helper every block is mapped by its taker, as it would be anyway.
            }
        });
        resting_.store(false, std::memory_order_release);
        void* block = nullptr;
        for (auto& slot : slots_)
            if ((block = slot.exchange(nullptr, std::memory_order_acquire))) break;
        requests_.fetch_add(1, std::memory_order_release);
        wakeOne(requests_);
        return block;
    }

    void release() noexcept {
        resting_.store(true, std::memory_order_release);
        drain();
    }

    std::size_t stocked() const noexcept {
        std::size_t n = 0;
        for (const auto& slot : slots_)
            n += slot.load(std::memory_order_relaxed) ? 1 : 0;
        return n;
    }

  private:
    void run() noexcept {
        // Named, so that the CPU it takes can be told from its taker's.
        ::pthread_setname_np(::pthread_self(), "hugeblocks");
        // Blocks an idle program holds for nothing go back after this long without a take.
        static constexpr timespec kIdle{2, 0};
        while (!closing_.load(std::memory_order_acquire)) {
            const std::uint32_t seen = requests_.load(std::memory_order_acquire);
            fill();
            if (waitWhile(requests_, seen, &kIdle) || requests_.load(std::memory_order_acquire) != seen)
                continue;
            drain();
            waitWhile(requests_, seen, nullptr);
        }
    }

    void fill() noexcept {
        for (auto& slot : slots_) {
            if (closing_.load(std::memory_order_acquire) || resting_.load(std::memory_order_acquire)) return;
            if (slot.load(std::memory_order_relaxed)) continue;
            void* block = mapAligned(kBlock);
            if (!block) return;
            touch(block, kBlock);
            void* empty = nullptr;
            if (!slot.compare_exchange_strong(empty, block, std::memory_order_release)) ::munmap(block, kBlock);
        }
    }

    void drain() noexcept {
        for (auto& slot : slots_)
            if (void* block = slot.exchange(nullptr, std::memory_order_acquire)) ::munmap(block, kBlock);
    }

    std::array<std::atomic<void*>, kStock> slots_{};
    std::atomic<std::uint32_t> requests_{0};
    std::atomic<bool> closing_{false};
    std::atomic<bool> resting_{false}; ///< released: no refill before the next take
    std::once_flag started_;
    std::thread helper_;
    pid_t owner_ = 0;
};

Stock& stock() {
    static Stock s;
    return s;
}

} // namespace

void* Map(std::size_t size, std::size_t* length) {
    if (size > SIZE_MAX - 2 * kBlock) throw std::bad_alloc();
    const std::size_t whole = Whole(size);
    void* run = whole == kBlock ? stock().take() : nullptr;
    if (!run) {
        run = mapAligned(whole);
        if (!run) throw std::bad_alloc();
        // A longer run takes stocked blocks too: their pages move into place without a copy.
        for (std::size_t at = 0; whole > kBlock && at < whole; at += kBlock) {
            void* block = stock().take();
            if (!block) break;
            void* to = static_cast<char*>(run) + at;
            if (::mremap(block, kBlock, kBlock, MREMAP_MAYMOVE | MREMAP_FIXED, to) == MAP_FAILED)
                ::munmap(block, kBlock);
        }
    }
    if (length) *length = whole;
    return run;
}

void Unmap(void* run, std::size_t length) {
    if (run) ::munmap(run, length);
}

void Release() {
    if (g_stockState.load() == kAlive) stock().release();
}

std::size_t Stocked() {
    return stock().stocked();
}

} // namespace hugeblocks
