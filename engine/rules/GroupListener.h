// What the watched walk of a pass tells: the entities of the sections it
// corrects as they go by (the block definitions too, when it corrects
// them), with their groups. Only the shape reader listens; a pass that
// needs no shapes walks unwatched and tells nothing.
#pragma once

#include <cstddef>
#include <string_view>

namespace tarvilo {

class GroupListener {
  public:
    virtual ~GroupListener() = default;

    // An entity of a corrected section starts; `type` is its type line
    // ("LWPOLYLINE", "CIRCLE", "BLOCK"). Every text handed to a listener
    // lives in the pass's buffers and is valid during the call only.
    virtual void BeginEntity(std::string_view type) = 0;

    // A group of the entity, in the drawing's order: its code, its value as
    // read and as written, the same text unless the pass rounded it. A value
    // longer than the reader's buffer may be told by its first piece only.
    // A POLYLINE held whole to judge its shape brings its VERTEXes and
    // SEQEND along: each starts with its group (0, "VERTEX") or (0, "SEQEND").
    virtual void Group(int code, std::string_view read, std::string_view written) = 0;

    // The entity ended, or the pass stopped inside it. `removed` when it is
    // not in the copy: a closed polyline, whose groups were told as read,
    // and the VERTEXes and SEQEND after a removed POLYLINE.
    virtual void EndEntity(bool removed) = 0;

    // Asked before a value the pass would round is written, with the code
    // of its group: true has it written as read instead (the keep policy).
    virtual bool KeepsValue(int /*code*/) { return false; }
    // Asked before the pass leaves out a vertex of the entity being told
    // (or a LINE: its start 0, its end 1) that rounding makes a point: true
    // when that end is to be written as read, and so kept.
    virtual bool KeepsVertex(std::size_t /*vertex*/) { return false; }

    // The vertex whose groups were told last, or (before EndEntity, which
    // says it was removed) the LINE being told, is left out of the copy:
    // rounding made it a point where its neighbours are. Its groups were
    // told as read.
    virtual void PointDropped() {}

    // Needs to be told nothing more: the pass may go on without telling it.
    virtual bool Satisfied() const { return false; }

  protected:
    GroupListener() = default;
    GroupListener(const GroupListener&) = default;
    GroupListener& operator=(const GroupListener&) = default;
};

// Two listeners told alike, as one: the shape reader and a test's.
class GroupListenerPair final : public GroupListener {
  public:
    GroupListenerPair(GroupListener& first, GroupListener& second)
        : First_(first), Second_(second) {}
    void BeginEntity(std::string_view type) override {
        First_.BeginEntity(type);
        Second_.BeginEntity(type);
    }
    void Group(int code, std::string_view read, std::string_view written) override {
        First_.Group(code, read, written);
        Second_.Group(code, read, written);
    }
    void EndEntity(bool removed) override {
        First_.EndEntity(removed);
        Second_.EndEntity(removed);
    }
    bool Satisfied() const override { return First_.Satisfied() && Second_.Satisfied(); }
    bool KeepsValue(int code) override {
        return First_.KeepsValue(code) || Second_.KeepsValue(code);
    }
    bool KeepsVertex(std::size_t vertex) override {
        return First_.KeepsVertex(vertex) || Second_.KeepsVertex(vertex);
    }
    void PointDropped() override {
        First_.PointDropped();
        Second_.PointDropped();
    }

  private:
    GroupListener& First_;
    GroupListener& Second_;
};

} // namespace tarvilo
