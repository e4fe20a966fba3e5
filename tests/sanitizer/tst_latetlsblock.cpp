// The leak check at the end of a process whose module loaded at run time got its thread-local
// block 16 bytes past a page boundary, where the runtimes once took it for an old glibc's block
// and crashed. Run with the sanitizer options of the tests; exits 0 when the check passes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace {

constexpr std::uintptr_t kPage = 4096;
constexpr std::uintptr_t kFaultOffset = 16;
constexpr int kMaxBlocks = 4096;
// Kept in static storage, so the leak check reaches them and nothing here counts as a leak.
void *g_blocks[kMaxBlocks];

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s MODULE\n", argv[0]);
        return 2;
    }
    void *module = dlopen(argv[1], RTLD_NOW);
    if (!module) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    auto counter = reinterpret_cast<long *(*)()>(dlsym(module, "kelvaro_tls_counter"));
    if (!counter) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    // Blocks of the thread-local block's size, one after the other, until the allocator's next one
    // starts 16 bytes past a page boundary: the thread-local block is that next one.
    const std::uintptr_t stride = 32;
    int n = 0;
    while (n < kMaxBlocks) {
        g_blocks[n] = std::malloc(sizeof(long));
        const auto at = reinterpret_cast<std::uintptr_t>(g_blocks[n++]);
        if ((at + stride) % kPage == kFaultOffset)
            break;
    }
    const auto block = reinterpret_cast<std::uintptr_t>(counter());
    if (block % kPage != kFaultOffset) {
        std::fprintf(stderr, "the thread-local block is at %#zx, not 16 bytes past a page: this allocator "
                     "places it otherwise, and this program no longer shows what it is for\n", size_t(block));
        return 1;
    }
    std::printf("thread-local block at %#zx after %d blocks\n", size_t(block), n);
    return 0;
}
