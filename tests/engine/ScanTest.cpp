#include "engine/simd/Index.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tarvilo::simd {
namespace {

// The buffer as the reader keeps it: readable bytes before the data, and a
// block of slack after it.
struct Buffer {
    explicit Buffer(const std::string& data) : Bytes("jjj" + data + std::string(BlockSize, 'j')) {}
    const char* Data() const { return Bytes.data() + 3; }
    std::string Bytes;
};

std::vector<BlockIndex> Index(void (*index)(const char*, std::size_t, IndexArrays),
                              const std::string& data) {
    Buffer buffer(data);
    const std::size_t blocks = (data.size() + BlockSize - 1) / BlockSize;
    std::vector<std::uint64_t> masks(3 * blocks);
    const IndexArrays arrays{masks.data(), masks.data() + blocks, masks.data() + 2 * blocks};
    index(buffer.Data(), data.size(), arrays);
    std::vector<BlockIndex> out;
    for (std::size_t b = 0; b < blocks; ++b)
        out.push_back(arrays.At(b));
    return out;
}

TEST(ScanTest, MarksWhereAnEntityMayEndAndWhereALineFeedLacksItsCr) {
    struct Case {
        const char* Name;
        std::string Data;
        std::vector<int> Feeds, Bare, ZeroEnds; // byte positions
    } cases[] = {
        // The first three bytes' look back is not trusted: marked anyway.
        {"untrusted start", "\nab\r\n", {0, 4}, {0}, {0}},
        {"entity end, CR LF", "xyz\r\n  0\r\n", {4, 9}, {}, {9}},
        {"entity end, LF", "xyz\r\n  0\n", {4, 8}, {8}, {8}},
        {"one blank before the 0 is enough to look", "xyz\r\n 0\r\n", {4, 8}, {}, {8}},
        {"no blank before the 0", "xyz\r\nA0\r\n10\n", {4, 8, 11}, {11}, {}},
        {"a lone CR is data", "xyz\r\nab\rc\n", {4, 9}, {9}, {}},
    };
    auto bits = [](const std::vector<int>& positions) {
        std::uint64_t mask = 0;
        for (int p : positions)
            mask |= std::uint64_t{1} << p;
        return mask;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<BlockIndex> index = Index(IndexBlocks, c.Data);
        ASSERT_EQ(index.size(), 1u);
        EXPECT_EQ(index[0].Feeds, bits(c.Feeds));
        EXPECT_EQ(index[0].Bare, bits(c.Bare));
        EXPECT_EQ(index[0].ZeroEnds, bits(c.ZeroEnds));
    }
}

TEST(ScanTest, EveryInstructionSetAgreesWithThePortableScan) {
    // Few kinds of byte, so that " 0", CR LF and line feeds at block edges
    // all come up often; every length up to a few blocks, bytes past the
    // end different from those inside.
    std::mt19937 rng(16);
    const char alphabet[] = {'\n', '\r', ' ', '0', '1', 'x'};
    for (int round = 0; round < 2000; ++round) {
        std::string data(rng() % 300, ' ');
        for (char& c : data)
            c = alphabet[rng() % sizeof alphabet];
        const Scanner& portable = Scanners().back();
        const std::vector<BlockIndex> expected = Index(portable.Blocks, data);
        // Scanned for line feeds alone, every one of them is marked.
        std::vector<BlockIndex> feeds = expected;
        for (BlockIndex& block : feeds)
            block.Bare = block.ZeroEnds = block.Feeds;
        ASSERT_EQ(Index(portable.Feeds, data), feeds) << data;
        for (const Scanner& scanner : Scanners()) {
            ASSERT_EQ(Index(scanner.Blocks, data), expected) << scanner.Name << ": " << data;
            ASSERT_EQ(Index(scanner.Feeds, data), feeds) << scanner.Name << ": " << data;
        }
        ASSERT_EQ(Index(IndexBlocks, data), expected) << data;
        ASSERT_EQ(Index(IndexFeeds, data), feeds) << data;
    }
}

} // namespace
} // namespace tarvilo::simd
