// Built with AVX2 enabled for this file only; run only when the processor
// has it.
#include "engine/simd/Index.h"

#include <immintrin.h>

namespace tarvilo::simd {

namespace {

// The mask comes back as a signed int, so it goes through uint32_t first: with byte 31 set,
// widening it directly would fill bits 32 to 63 with ones. Half 1 then lands in those upper bits.
std::uint64_t Bits(__m256i mask, int half) {
    return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(mask))} << (32 * half);
}

} // namespace

void IndexBlocksAvx2(const char* data, std::size_t size, IndexArrays out) {
    const __m256i feed = _mm256_set1_epi8('\n'), cr = _mm256_set1_epi8('\r');
    const __m256i zero = _mm256_set1_epi8('0'), space = _mm256_set1_epi8(' ');
    const std::size_t blocks = (size + BlockSize - 1) / BlockSize;
    for (std::size_t b = 0; b < blocks; ++b) {
        BlockIndex index{0, 0, 0};
        for (int h = 0; h < 2; ++h) {
            const char* p = data + b * BlockSize + 32 * h;
            auto at = [p](int offset) {
                return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + offset));
            };
            // Loading from 1, 2 and 3 bytes earlier lines each byte up with those before it, so a
            // CR LF split between two halves or two blocks is still seen. In block 0 these loads
            // reach 3 bytes before `data`.
            const __m256i b0 = at(0), b1 = at(-1), b2 = at(-2), b3 = at(-3);
            const __m256i isFeed = _mm256_cmpeq_epi8(b0, feed);
            const __m256i crBefore = _mm256_cmpeq_epi8(b1, cr);
            // Two endings count: " 0" right before the feed, or " 0" and then a CR. For " 0\r\n"
            // the feed has b1 = CR, b2 = '0' and b3 = space.
            const __m256i endsInZero = _mm256_or_si256(
                _mm256_and_si256(_mm256_cmpeq_epi8(b1, zero), _mm256_cmpeq_epi8(b2, space)),
                _mm256_and_si256(crBefore, _mm256_and_si256(_mm256_cmpeq_epi8(b2, zero),
                                                            _mm256_cmpeq_epi8(b3, space))));
            index.Feeds |= Bits(isFeed, h);
            // andnot inverts its first operand, so this keeps the feeds without a CR before them.
            index.Bare |= Bits(_mm256_andnot_si256(crBefore, isFeed), h);
            index.ZeroEnds |= Bits(_mm256_and_si256(isFeed, endsInZero), h);
        }
        out.Put(b, index);
    }
    FinishIndex(size, out);
}

void IndexFeedsAvx2(const char* data, std::size_t size, IndexArrays out) {
    const __m256i feed = _mm256_set1_epi8('\n');
    const std::size_t blocks = (size + BlockSize - 1) / BlockSize;
    for (std::size_t b = 0; b < blocks; ++b) {
        std::uint64_t feeds = 0;
        for (int h = 0; h < 2; ++h) {
            const char* p = data + b * BlockSize + 32 * h;
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            feeds |= Bits(_mm256_cmpeq_epi8(bytes, feed), h);
        }
        out.Put(b, {feeds, feeds, feeds});
    }
    // The last block was read whole, so feeds found past `size` are cleared here.
    FinishIndex(size, out);
}

} // namespace tarvilo::simd
