// Which implementation of the scanning stage runs: the processor is asked
// once. TARVILO_INDEX_SSE2 and TARVILO_INDEX_AVX2 say which files this build
// has (see engine/CMakeLists.txt).
#include "engine/simd/Index.h"

namespace tarvilo::simd {

namespace {

using IndexFunction = void (*)(const char*, std::size_t, IndexArrays);

IndexFunction Choose(IndexFunction avx2, IndexFunction sse2, IndexFunction portable) {
    if (HasAvx2()) return avx2;
    if (HasSse2()) return sse2;
    return portable;
}

const IndexFunction ChosenBlocks = Choose(IndexBlocksAvx2, IndexBlocksSse2, IndexBlocksPortable);
const IndexFunction ChosenFeeds = Choose(IndexFeedsAvx2, IndexFeedsSse2, IndexFeedsPortable);

} // namespace

bool HasSse2() {
#if defined(TARVILO_INDEX_SSE2)
    return true;
#else
    return false;
#endif
}

bool HasAvx2() {
#if defined(TARVILO_INDEX_AVX2)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

#if !defined(TARVILO_INDEX_SSE2)
void IndexBlocksSse2(const char* data, std::size_t size, IndexArrays out) {
    IndexBlocksPortable(data, size, out);
}
void IndexFeedsSse2(const char* data, std::size_t size, IndexArrays out) {
    IndexFeedsPortable(data, size, out);
}
#endif
#if !defined(TARVILO_INDEX_AVX2)
void IndexBlocksAvx2(const char* data, std::size_t size, IndexArrays out) {
    IndexBlocksPortable(data, size, out);
}
void IndexFeedsAvx2(const char* data, std::size_t size, IndexArrays out) {
    IndexFeedsPortable(data, size, out);
}
#endif

void IndexBlocks(const char* data, std::size_t size, IndexArrays out) {
    ChosenBlocks(data, size, out);
}

void IndexFeeds(const char* data, std::size_t size, IndexArrays out) {
    ChosenFeeds(data, size, out);
}

} // namespace tarvilo::simd
