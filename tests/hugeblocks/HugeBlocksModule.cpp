#include <hugeblocks/HugeBlocks.h>

#include <cstddef>
#include <cstring>

// Takes `count` single blocks, writes each and gives it back; answers how many were aligned.
extern "C" __attribute__((visibility("default"))) int take_blocks(int count) {
    int aligned = 0;
    for (int i = 0; i < count; ++i) {
        std::size_t length = 0;
        void* block = hugeblocks::Map(1, &length);
        std::memset(block, 0x5a, length);
        aligned += reinterpret_cast<std::size_t>(block) % hugeblocks::kBlock == 0 ? 1 : 0;
        hugeblocks::Unmap(block, length);
    }
    return aligned;
}
