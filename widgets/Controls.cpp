#include "widgets/Controls.h"

#include "widgets/Application.h"
#include "widgets/Form.h"

namespace widgets {

void TButton::Click() {
    // The result is kept from before the handler, which may change it.
    const TModalResult result = ModalResult_;
    CallHandler(OnClick);
    if (result == TModalResult::mrNone) return;
    if (auto* form = dynamic_cast<TForm*>(Owner())) form->SetModalResult(result);
}

} // namespace widgets
