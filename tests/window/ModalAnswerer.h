// Answers the modal dialogs that open while a test clicks, from inside their
// own event loops, and records what each one showed.
#pragma once

#include <QFileDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <vector>

struct SeenFileDialog {
    QStringList NameFilters;
    QStringList SelectedFiles; // what the dialog showed filled in
    QFileDialog::FileMode Mode;
    bool Modal;
    QWidget* Parent;
};

struct SeenMessageBox {
    QString Text;
    QString Title;
    QMessageBox::Icon Icon;
    QMessageBox::StandardButtons Buttons;
    Qt::TextFormat Format;
    bool ApplicationModal;
    QWidget* Parent;
};

class ModalAnswerer {
  public:
    ModalAnswerer();

    // Picks `path` in the next file dialogs; an empty path cancels them.
    void PickFile(const QString& path) { Pick_ = path; }

    // Runs while a file dialog is open, before it is answered.
    std::function<void()> WhileFileDialogOpen;

    // Runs once, while the next modal form of the program's is open, and
    // must answer it; a form met without it is cancelled.
    std::function<void(QWidget* form)> WhileFormOpen;

    std::vector<SeenFileDialog> FileDialogs;
    std::vector<QString> Forms;               // the title of each modal form met
    std::vector<SeenMessageBox> MessageBoxes; // each answered with OK

  private:
    void Answer();

    QTimer Timer_;
    QString Pick_;
};
