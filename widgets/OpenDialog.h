// The file-open dialog, shown modally over the form that owns it.
#pragma once

#include "widgets/Component.h"

#include <string>

namespace widgets {

class TOpenDialog : public TComponent {
  public:
    // Owned by its form like any control, though never placed in it.
    explicit TOpenDialog(TComponent* owner) : TComponent(owner) {}

    // Pairs of "description|masks", separated by "|"; a pair may hold several
    // masks separated by ";".
    std::string Filter;
    // The chosen file's full path, in UTF-8; shown filled in when the dialog
    // opens.
    std::string FileName;

    // True when the user picked or typed a file name, false on cancel. The
    // name need not exist.
    bool Execute();
};

} // namespace widgets
