// What every part of a window is: something owned by its owner, destroyed
// with it.
#pragma once

#include <vector>

namespace widgets {

class TComponent {
  public:
    // A component made with an owner is the owner's to destroy: make it with
    // `new` and never delete it by hand while its owner lives.
    explicit TComponent(TComponent* owner);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return Owner_; }
    const std::vector<TComponent*>& Components() const { return Components_; }

  protected:
    // Destroys the owned components, the last made first. A window calls it
    // before it lets go of its own window, which its controls live in.
    void DestroyComponents();

  private:
    TComponent* Owner_;
    std::vector<TComponent*> Components_;
};

} // namespace widgets
