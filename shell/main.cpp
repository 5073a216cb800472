// The program's entry point: one window, and a last stop for errors that
// escape while it is being set up.
#include "shell/MainForm.h"
#include "widgets/Application.h"

#include <string>

using widgets::Application;

int main() {
    widgets::TApplication application;
    try {
        Application->Initialize();
        Application->CreateForm(Form1);
        Application->Run();
    } catch (const tarvilo::Exception& error) {
        Application->ShowException(error);
    } catch (...) {
        Application->ShowException(tarvilo::Exception(std::string()));
    }
    return 0;
}
