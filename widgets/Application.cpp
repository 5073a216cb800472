/*
 * Routes escaped exceptions to the error box and prepares its text. CallHandler passes what a
 * handler throws to HandleException, which sorts it by type; RunProgram goes straight to
 * ShowException, so an EAbort during start-up is shown. Both reach the box through the global
 * Application, which must be set before anything they run can throw.
 */
#include "widgets/Application.h"

#include "common/Text.h"
#include "widgets/Form.h"
#include "widgets/Text.h"

namespace widgets {

TApplication* Application = nullptr;

std::u16string ErrorBoxText(std::string_view message) {
    // The rule looks at the last byte, which comes after "." whenever the
    // last character does, read as UTF-8 or as Windows-1251.
    return DisplayText(tarvilo::WithFullStop(std::string(message)));
}

void TApplication::Adopt(std::unique_ptr<TForm> form) {
    Forms_.push_back(std::move(form));
}

void TApplication::HandleException(std::exception_ptr error) {
    try {
        // Throwing again is how the type is found. EAbort must be caught before its base
        // tarvilo::Exception, or it would be shown.
        std::rethrow_exception(error);
    } catch (const EAbort&) {
    } catch (const tarvilo::Exception& shown) {
        ShowException(shown);
    } catch (const std::exception& other) {
        ShowException(tarvilo::Exception(other.what()));
    } catch (...) {
        ShowException(tarvilo::Exception(std::string()));
    }
}

int RunProgram(const std::function<void()>& startUp) {
    try {
        startUp();
    } catch (const tarvilo::Exception& error) {
        Application->ShowException(error);
    } catch (...) {
        Application->ShowException(tarvilo::Exception(std::string()));
    }
    return 0;
}

void CallHandler(const std::function<void()>& handler) {
    if (!handler) return;
    try {
        handler();
    } catch (...) {
        Application->HandleException(std::current_exception());
    }
}

} // namespace widgets
