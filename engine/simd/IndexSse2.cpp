/*
 * Builds the masks of each 64-byte block from four 16-byte SSE2 compares, joined into one 64-bit
 * word per mask. The full scan compares each byte with the three before it to tell bare feeds and
 * " 0" endings apart, while the feeds-only scan needs one load per quarter. Both leave the tail
 * and the first three bytes to FinishIndex.
 */
#include "engine/simd/Index.h"

#include <emmintrin.h>

namespace tarvilo::simd {

namespace {

// Sixteen bits for a quarter, moved to its place: byte 5 of quarter 2 becomes bit 37.
std::uint64_t Bits(__m128i mask, int quarter) {
    return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(mask))} << (16 * quarter);
}

} // namespace

void IndexBlocksSse2(const char* data, std::size_t size, IndexArrays out) {
    const __m128i feed = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    const __m128i zero = _mm_set1_epi8('0'), space = _mm_set1_epi8(' ');
    const std::size_t blocks = (size + BlockSize - 1) / BlockSize;
    for (std::size_t b = 0; b < blocks; ++b) {
        BlockIndex index{0, 0, 0};
        for (int q = 0; q < 4; ++q) {
            const char* p = data + b * BlockSize + 16 * q;
            auto at = [p](int offset) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + offset));
            };
            // The shifted loads overlap the previous quarter or block, so no state is carried
            // between steps.
            const __m128i b0 = at(0), b1 = at(-1), b2 = at(-2), b3 = at(-3);
            const __m128i isFeed = _mm_cmpeq_epi8(b0, feed);
            const __m128i crBefore = _mm_cmpeq_epi8(b1, cr);
            // Without a CR the '0' and the space are 1 and 2 bytes back; with one they are 2 and 3
            // back.
            const __m128i endsInZero =
                _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(b1, zero), _mm_cmpeq_epi8(b2, space)),
                             _mm_and_si128(crBefore, _mm_and_si128(_mm_cmpeq_epi8(b2, zero),
                                                                   _mm_cmpeq_epi8(b3, space))));
            index.Feeds |= Bits(isFeed, q);
            index.Bare |= Bits(_mm_andnot_si128(crBefore, isFeed), q);
            index.ZeroEnds |= Bits(_mm_and_si128(isFeed, endsInZero), q);
        }
        out.Put(b, index);
    }
    FinishIndex(size, out);
}

void IndexFeedsSse2(const char* data, std::size_t size, IndexArrays out) {
    const __m128i feed = _mm_set1_epi8('\n');
    const std::size_t blocks = (size + BlockSize - 1) / BlockSize;
    for (std::size_t b = 0; b < blocks; ++b) {
        std::uint64_t feeds = 0;
        for (int q = 0; q < 4; ++q) {
            const char* p = data + b * BlockSize + 16 * q;
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            feeds |= Bits(_mm_cmpeq_epi8(bytes, feed), q);
        }
        // Marking every feed in all three masks claims nothing about the line endings, which were
        // not looked at.
        out.Put(b, {feeds, feeds, feeds});
    }
    FinishIndex(size, out);
}

} // namespace tarvilo::simd
