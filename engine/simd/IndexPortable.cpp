/*
 * Marks line feeds one byte at a time in plain C++, giving a bit per byte in each block's masks.
 * The full scan also looks back up to three bytes to sort the feeds, while the feeds-only one
 * copies the same mask into all three. Both end in FinishIndex, which trims the tail.
 */
#include "engine/simd/Index.h"

namespace tarvilo::simd {

void IndexBlocksPortable(const char* data, std::size_t size, IndexArrays out) {
    const std::size_t blocks = (size + BlockSize - 1) / BlockSize;
    for (std::size_t b = 0; b < blocks; ++b) {
        const char* p = data + b * BlockSize;
        BlockIndex index{0, 0, 0};
        for (std::size_t i = 0; i < BlockSize; ++i) {
            if (p[i] != '\n') continue;
            const bool crBefore = p[i - 1] == '\r';
            // `end` is just past the line's text: in " 0\r\n" it points at the CR, leaving '0' and
            // space behind it.
            const char* end = crBefore ? p + i - 1 : p + i;
            const std::uint64_t bit = std::uint64_t{1} << i;
            index.Feeds |= bit;
            if (!crBefore) index.Bare |= bit;
            if (end[-1] == '0' && end[-2] == ' ') index.ZeroEnds |= bit;
        }
        out.Put(b, index);
    }
    FinishIndex(size, out);
}

void IndexFeedsPortable(const char* data, std::size_t size, IndexArrays out) {
    const std::size_t blocks = (size + BlockSize - 1) / BlockSize;
    for (std::size_t b = 0; b < blocks; ++b) {
        std::uint64_t feeds = 0;
        for (std::size_t i = 0; i < BlockSize; ++i)
            feeds |= std::uint64_t{data[b * BlockSize + i] == '\n'} << i;
        out.Put(b, {feeds, feeds, feeds});
    }
    FinishIndex(size, out);
}

} // namespace tarvilo::simd
