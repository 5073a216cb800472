// What a walk tells a listener about the groups it passes.
#pragma once

#include "engine/rules/EntityContext.h"

#include <type_traits>

namespace tarvilo {

// A walk nobody watches tells nothing: every call is empty and inlined
// away, so its loops are the code they would be without it.
struct Unwatched {
    Unwatched() = default;
    explicit Unwatched(const EntityContext&) {}
    void Line(std::string_view, int) {}
    void Rounded(std::string_view, std::string_view) {}
    void Head(const EntityContext&) {}
    void Tell(std::string_view) {}
    static constexpr bool Keeps() { return false; }
    static constexpr bool KeepsVertex(std::size_t) { return false; }
    void PointDropped() {}
    std::size_t Told() const { return 0; }
};

// Pairs the lines a rule passes into groups for the listener: a line with a
// code makes the next line without one its value. In the line reading a
// value that looks like a code is taken for one, as the rules take it.
template <class Reading> class Watched {
  public:
    // Made as the rule starts, with the entity's type line last in the
    // head: the lines held after it are the ones Head tells.
    explicit Watched(const EntityContext& context)
        : Listener_(*context.Walking.Listener), Told_(context.Head.Lines.size()) {}

    // A line passed on as read; `code` is NotACode for a value line.
    void Line(std::string_view line, int code) {
        if constexpr (!Reading::Pairs) {
            if (code == NotACode && Pending_ == NotACode) code = WideCode(line);
        }
        if (code != NotACode) {
            Pending_ = code;
            return;
        }
        Rounded(line, line);
    }
    // A value line written as `written`.
    void Rounded(std::string_view read, std::string_view written) {
        if (Pending_ == NotACode) return;
        Listener_.Group(Pending_, read, written);
        Pending_ = NotACode;
    }
    // Whether the value about to be written is to stay as read.
    bool Keeps() const { return Pending_ != NotACode && Listener_.KeepsValue(Pending_); }
    bool KeepsVertex(std::size_t vertex) const { return Listener_.KeepsVertex(vertex); }
    void PointDropped() { Listener_.PointDropped(); }
    // The held lines after the type are written, dropped or spilled without
    // passing a copy loop: told once, when it is decided what becomes of
    // them, or held on.
    void Head(const EntityContext& context) {
        std::string_view held = std::string_view(context.Head.Lines).substr(Told_);
        Told_ = context.Head.Lines.size();
        CodeClock<Reading> clock;
        while (!held.empty()) {
            const std::string_view line = TakeHeldLine(held);
            Line(line, clock.CodeOf(line));
        }
    }
    // Held lines, from a code line on, told as read.
    void Tell(std::string_view held) {
        CodeClock<Reading> clock;
        while (!held.empty()) {
            const std::string_view line = TakeHeldLine(held);
            Line(line, clock.CodeOf(line));
        }
    }

    // The held lines before this have been told.
    std::size_t Told() const { return Told_; }

  private:
    // The line reading knows codes of up to two digits, all its rules need;
    // where a code is due, "210" or "1071" is one too, for the listener.
    static int WideCode(std::string_view line) {
        if (line.size() < 3 || line.size() > 4 || line[0] == '0') return NotACode;
        int code = 0;
        for (char c : line) {
            if (c < '0' || c > '9') return NotACode;
            code = code * 10 + (c - '0');
        }
        return code;
    }

    GroupListener& Listener_;
    std::size_t Told_;
    int Pending_ = NotACode;
};

template <class Walk>
using WatchOf = std::conditional_t<Walk::Watched, Watched<typename Walk::Reading>, Unwatched>;

} // namespace tarvilo
