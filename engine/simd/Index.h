// The scanning stage: a buffer of input looked at 64 bytes at a time, once,
// before any line of it is taken. Everything after it works on the masks it
// leaves, one bit per byte, and never looks for a line feed itself.
//
// One implementation per instruction set (IndexSse2.cpp, IndexAvx2.cpp) and
// a portable one; the best the processor runs is chosen once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tarvilo::simd {

inline constexpr std::size_t BlockSize = 64;

// What one 64-byte block holds, bit i for its byte i.
struct BlockIndex {
    std::uint64_t Feeds;    // line feeds
    std::uint64_t Bare;     // line feeds with no CR before them, which gain one
    std::uint64_t ZeroEnds; // line feeds ending a line in " 0", CR or not: where "  0" may end

    bool operator==(const BlockIndex&) const = default;
};

// Where the masks of a buffer's blocks go: an array of each, so that taking
// lines, which wants the line feeds alone, reads no more than those.
struct IndexArrays {
    std::uint64_t* Feeds;
    std::uint64_t* Bare;
    std::uint64_t* ZeroEnds;

    void Put(std::size_t block, const BlockIndex& index) const {
        Feeds[block] = index.Feeds;
        Bare[block] = index.Bare;
        ZeroEnds[block] = index.ZeroEnds;
    }
    BlockIndex At(std::size_t block) const { return {Feeds[block], Bare[block], ZeroEnds[block]}; }
};

// Indexes `size` bytes from `data` into `(size + 63) / 64` blocks. Bytes past
// `size` count for nothing. Up to 63 bytes past `size`, and the 3 bytes
// before `data`, must be readable; those before are not trusted, so a line
// feed among the first 3 bytes is marked in Bare and ZeroEnds alike and must
// be looked at on its own.
void IndexBlocks(const char* data, std::size_t size, IndexArrays out);
// The line feeds alone, for a drawing whose lines are never passed by their
// marks: every line feed is marked in Bare and ZeroEnds, which is always
// safe, and costs a third of the work.
void IndexFeeds(const char* data, std::size_t size, IndexArrays out);

// One implementation of the stage, for one instruction set.
struct Scanner {
    const char* Name;
    void (*Blocks)(const char* data, std::size_t size, IndexArrays out); // as IndexBlocks
    void (*Feeds)(const char* data, std::size_t size, IndexArrays out);  // as IndexFeeds
};
// Those this build has and this processor runs, the one in use first; the
// portable one is always last.
std::span<const Scanner> Scanners();

// The line feeds in `blocks` blocks' masks. Without a call: the baseline
// instruction set has no instruction for counting bits.
inline std::uint64_t CountFeeds(const std::uint64_t* feeds, std::size_t blocks) {
    std::uint64_t count = 0;
    for (std::size_t b = 0; b < blocks; ++b) {
        std::uint64_t x = feeds[b];
        x -= (x >> 1) & 0x5555555555555555ULL;
        x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
        x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
        count += (x * 0x0101010101010101ULL) >> 56;
    }
    return count;
}

// Shared by the implementations: the bits of the last block past `size`
// cleared, and the untrusted start marked.
inline void FinishIndex(std::size_t size, IndexArrays out) {
    const std::size_t blocks = (size + BlockSize - 1) / BlockSize;
    if (blocks == 0) return;
    if (const std::size_t tail = size % BlockSize; tail != 0) {
        const std::uint64_t valid = (std::uint64_t{1} << tail) - 1;
        out.Feeds[blocks - 1] &= valid;
        out.Bare[blocks - 1] &= valid;
        out.ZeroEnds[blocks - 1] &= valid;
    }
    const std::uint64_t unsure = out.Feeds[0] & 0x7;
    out.Bare[0] |= unsure;
    out.ZeroEnds[0] |= unsure;
}

} // namespace tarvilo::simd
