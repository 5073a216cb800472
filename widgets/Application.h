// The application object: owns the forms, runs the message loop, and is the
// one place where errors that escape a handler end up.
#pragma once

#include "common/Exception.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace widgets {

class TForm;

// Raised to end a handler quietly: the application drops it unseen.
class EAbort : public tarvilo::Exception {
  public:
    EAbort() : Exception("Operation aborted") {}
};

class TApplication {
  public:
    // Becomes the program-wide `Application` until destroyed.
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Brings up the window system. It is given nothing of the command line,
    // so nothing the user types changes how the program behaves.
    void Initialize();

    // Creates a form owned by the application; the first one created is the
    // main form, and closing it ends Run.
    template <class Form> void CreateForm(Form*& reference) {
        Initialize();
        auto form = std::make_unique<Form>(nullptr);
        reference = form.get();
        Adopt(std::move(form));
    }

    // Shows the main form and dispatches messages until it is closed.
    void Run();

    // A modal error box over the active window: the message as ErrorBoxText
    // gives it, the title as caption, the error icon and one OK button.
    void ShowException(const tarvilo::Exception& error);

    // A modal information box over the active window: `text` as it stands
    // (see DisplayText), `caption` as its title, one OK button.
    void ShowInformation(const std::string& text, const std::string& caption);

    // What becomes of an exception that left an event handler: EAbort is
    // dropped, everything else is shown by ShowException.
    void HandleException(std::exception_ptr error);

    const std::string& Title() const { return Title_; }
    TForm* MainForm() const { return Forms_.empty() ? nullptr : Forms_.front().get(); }

    // What the backend keeps of the window system; for the backend alone.
    struct Native;

  private:
    void Adopt(std::unique_ptr<TForm> form);

    std::unique_ptr<Native> Native_;
    std::vector<std::unique_ptr<TForm>> Forms_;
    std::string Title_;
};

extern TApplication* Application;

// The title a program gets from its file: the name without its folder, cut at
// its first ".", every character after the first in lower case.
std::string ApplicationTitle(const std::string& programPath);

// The message as the error box shows it: read as DisplayText reads it, with a
// full stop added where its last character comes after "." (a letter, digit,
// colon or the like).
std::u16string ErrorBoxText(std::string_view message);

// The entry point's last line of defence: runs the start-up steps and shows
// whatever escapes them, something that is not an Exception as an Exception
// with an empty message. Returns the program's exit code, always 0.
int RunProgram(const std::function<void()>& startUp);

// Runs an event handler so that nothing it throws reaches the message loop,
// which cannot carry exceptions: whatever escapes goes to HandleException.
void CallHandler(const std::function<void()>& handler);

} // namespace widgets
