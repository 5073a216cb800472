// The program's entry point: one window, and a last stop for errors that
// escape while it is being set up.
#include "shell/MainForm.h"
#include "widgets/Application.h"

using widgets::Application;

int main() {
    widgets::TApplication application;
    return widgets::RunProgram([] {
        Application->Initialize();
        Application->CreateForm(Form1);
        Application->Run();
    });
}
