// Copying or dropping lines up to an entity's end: where a large drawing's
// time goes when little of it is corrected.
#include "engine/io/LineReader.h"

namespace tarvilo {

bool LineReader::CopyThroughMarkedLine(LineWriter& writer, std::string_view stop) {
    return PassMarkedLine<true>(&writer, stop);
}

bool LineReader::SkipThroughMarkedLine(std::string_view stop) {
    return PassMarkedLine<false>(nullptr, stop);
}

template <bool Copy> bool LineReader::PassMarkedLine(LineWriter* copyTo, std::string_view stop) {
    LineWriter* const to = Copy ? copyTo : nullptr;
    const char* run = At_.Pos; // lines read, already in output form, not yet written
    bool failed = false;
    // Takes the line ending at `nl`, giving a bare line feed its CR; true
    // when it was the one sought.
    auto take = [&](const char* nl) {
        const bool crLf = LinePosition::EndsInCrLf(At_.Pos, nl);
        const std::string_view line = At_.TakeLine(nl);
        if (!crLf) {
            if constexpr (Copy) {
                const auto size = static_cast<std::size_t>(nl - run);
                failed = !to->WriteFromReader(run, size) || !to->WriteCrLf();
            }
            run = At_.Pos;
        }
        return line == stop;
    };
    auto flushRun = [&] {
        return !Copy || to->WriteBytes(run, static_cast<std::size_t>(At_.Pos - run));
    };
    for (;;) {
        const simd::IndexArrays marks = IndexOf(Current_); // this buffer's, until it is refilled
        // The line feeds not taken yet of the block under way, then the
        // blocks after it; of each, only those marked are looked at.
        for (;;) {
            if (At_.Mask == 0) {
                if (At_.Next == At_.Blocks) break;
                At_.Block = At_.Data + At_.Next * simd::BlockSize;
                At_.Mask = At_.Feeds[At_.Next++];
            }
            const std::size_t block = At_.Next - 1;
            const std::uint64_t feeds = At_.Mask;
            std::uint64_t marked = (marks.ZeroEnds[block] | (Copy ? marks.Bare[block] : 0)) & feeds;
            while (marked != 0) {
                const unsigned at = static_cast<unsigned>(std::countr_zero(marked));
                marked &= marked - 1;
                const std::uint64_t earlier = feeds & ((std::uint64_t{1} << at) - 1);
                if (earlier != 0) At_.Pos = At_.Block + (63 - std::countl_zero(earlier)) + 1;
                At_.Mask = feeds & ~((std::uint64_t{2} << at) - 1);
                if (take(At_.Block + at)) return !failed && flushRun();
                if (failed) return false;
            }
            if (feeds != 0) At_.Pos = At_.Block + (63 - std::countl_zero(feeds)) + 1;
            At_.Mask = 0;
        }
        // No whole line is left: write the run, and take the line that
        // straddles the refill the ordinary way.
        if (!flushRun()) return false;
        std::string_view line;
        if (!TakeStraddlingLine(to, line)) return false;
        const bool found = !LineIsCut() && line == stop;
        if (!FinishLine(to)) return false;
        if (found) return true;
        run = At_.Pos;
    }
}

} // namespace tarvilo
