// Which implementation of the scanning stage runs: the processor is asked
// once. TARVILO_INDEX_SSE2 and TARVILO_INDEX_AVX2 say which files this build
// has (see engine/CMakeLists.txt).
#include "engine/simd/Index.h"

namespace tarvilo::simd {

namespace {

using IndexFunction = void (*)(const char*, std::size_t, BlockIndex*);

IndexFunction Choose() {
    if (HasAvx2()) return IndexBlocksAvx2;
    if (HasSse2()) return IndexBlocksSse2;
    return IndexBlocksPortable;
}

const IndexFunction Chosen = Choose();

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
void IndexBlocksSse2(const char* data, std::size_t size, BlockIndex* out) {
    IndexBlocksPortable(data, size, out);
}
#endif
#if !defined(TARVILO_INDEX_AVX2)
void IndexBlocksAvx2(const char* data, std::size_t size, BlockIndex* out) {
    IndexBlocksPortable(data, size, out);
}
#endif

void IndexBlocks(const char* data, std::size_t size, BlockIndex* out) {
    Chosen(data, size, out);
}

} // namespace tarvilo::simd
