// Which implementation of the scanning stage runs: the processor is asked
// once. TARVILO_INDEX_SSE2 and TARVILO_INDEX_AVX2 say which files this build
// has (see engine/CMakeLists.txt).
#include "engine/simd/Index.h"

#include <vector>

namespace tarvilo::simd {

void IndexBlocksPortable(const char* data, std::size_t size, IndexArrays out);
void IndexFeedsPortable(const char* data, std::size_t size, IndexArrays out);
void IndexBlocksSse2(const char* data, std::size_t size, IndexArrays out);
void IndexFeedsSse2(const char* data, std::size_t size, IndexArrays out);
void IndexBlocksAvx2(const char* data, std::size_t size, IndexArrays out);
void IndexFeedsAvx2(const char* data, std::size_t size, IndexArrays out);

namespace {

// Best first, since IndexBlocks and IndexFeeds take the front. The portable entry is added
// unconditionally, so the list is never empty.
std::vector<Scanner> Available() {
    std::vector<Scanner> scanners;
#if defined(TARVILO_INDEX_AVX2)
    // Being built in is not enough for AVX2: the processor must report it too, or its instructions
    // would fault. SSE2 is added on the build's word alone.
    if (__builtin_cpu_supports("avx2"))
        scanners.push_back({"AVX2", IndexBlocksAvx2, IndexFeedsAvx2});
#endif
#if defined(TARVILO_INDEX_SSE2)
    scanners.push_back({"SSE2", IndexBlocksSse2, IndexFeedsSse2});
#endif
    scanners.push_back({"portable", IndexBlocksPortable, IndexFeedsPortable});
    return scanners;
}

} // namespace

std::span<const Scanner> Scanners() {
    // Filled on the first call, which the language makes safe between threads, and not changed
    // afterwards, so the returned span stays valid.
    static const std::vector<Scanner> found = Available();
    return found;
}

void IndexBlocks(const char* data, std::size_t size, IndexArrays out) {
    Scanners().front().Blocks(data, size, out);
}

void IndexFeeds(const char* data, std::size_t size, IndexArrays out) {
    Scanners().front().Feeds(data, size, out);
}

} // namespace tarvilo::simd
