#include "widgets/Component.h"

#include <algorithm>

namespace widgets {

TComponent::TComponent(TComponent* owner) : Owner_(owner) {
    if (Owner_ != nullptr) Owner_->Components_.push_back(this);
}

TComponent::~TComponent() {
    DestroyComponents();
    if (Owner_ != nullptr) std::erase(Owner_->Components_, this);
}

void TComponent::DestroyComponents() {
    // Each one takes itself off the list as it goes.
    while (!Components_.empty())
        delete Components_.back();
}

} // namespace widgets
