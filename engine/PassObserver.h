// What a correction pass tells a caller that watches it: the entities of the
// corrected section as they go by, and the groups of the two kinds it
// corrects. A pass run without an observer does none of this.
#pragma once

#include <string_view>

namespace tarvilo {

class PassObserver {
  public:
    virtual ~PassObserver() = default;

    // An entity of the corrected section starts; `type` is its type line
    // ("LWPOLYLINE", "CIRCLE"). Every text handed to an observer lives in
    // the pass's buffers and is valid during the call only.
    virtual void BeginEntity(std::string_view type) = 0;

    // A group of an LWPOLYLINE or LINE entity, in the drawing's order: its
    // code, its value as read and as written, the same text unless the pass
    // rounded it. The groups of other kinds are not told. A value longer
    // than the reader's buffer may be told by its first piece only.
    virtual void Group(int code, std::string_view read, std::string_view written) = 0;

    // The entity ended, or the pass stopped inside it. `removed` when it is
    // not in the copy: a closed polyline, whose groups were told as read.
    virtual void EndEntity(bool removed) = 0;

  protected:
    PassObserver() = default;
    PassObserver(const PassObserver&) = default;
    PassObserver& operator=(const PassObserver&) = default;
};

} // namespace tarvilo
