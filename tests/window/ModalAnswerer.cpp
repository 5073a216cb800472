#include "ModalAnswerer.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>

#include <utility>

#include "widgets/qt/QtNative.h"

ModalAnswerer::ModalAnswerer() {
    QObject::connect(&Timer_, &QTimer::timeout, [this] { Answer(); });
    Timer_.start(10);
}

void ModalAnswerer::Answer() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
        FileDialogs.push_back({dialog->nameFilters(), dialog->selectedFiles(), dialog->fileMode(),
                               dialog->isModal(), dialog->parentWidget()});
        if (WhileFileDialogOpen) WhileFileDialogOpen();
        if (Pick_.isEmpty()) {
            dialog->reject();
        } else {
            // Typed over the name the dialog shows, as a user would. Typing
            // into the focused field drops the row the dialog selected from
            // the last name; the field has no focus here, so the row is
            // dropped by hand, or it would win over the typed name.
            if (auto* rows = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView")))
                rows->clearSelection();
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(Pick_);
            static_cast<QDialog*>(dialog)->accept(); // the dialog's own checks run
        }
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        MessageBoxes.push_back({box->text(), box->windowTitle(), box->icon(),
                                box->standardButtons(), box->textFormat(),
                                box->windowModality() == Qt::ApplicationModal,
                                box->parentWidget()});
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->done(QDialog::Rejected);
    } else if (auto* form = dynamic_cast<widgets::FormWindow*>(modal)) {
        Forms.push_back(form->windowTitle());
        // Taken before it runs: it answers one form, and may set the next.
        const std::function<void(QWidget*)> answer = std::exchange(WhileFormOpen, nullptr);
        if (answer)
            answer(form);
        else
            form->Form.SetModalResult(widgets::TModalResult::mrCancel);
    } else if (auto* other = qobject_cast<QDialog*>(modal)) {
        other->done(QDialog::Rejected); // never leave a test hanging
    }
}
