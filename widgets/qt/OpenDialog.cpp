#include "widgets/OpenDialog.h"

#include "widgets/Form.h"
#include "widgets/Text.h"
#include "widgets/qt/QtNative.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace widgets {

QStringList QtNameFilters(std::string_view filter) {
    QStringList entries;
    for (const TFilterEntry& entry : FilterEntries(filter)) {
        const QString description = QtText(entry.Description);
        const QString masks = QtText(entry.Masks).replace(u';', u' ');
        // Qt reads the masks from the last parentheses; a description that
        // already ends in them is shown as written.
        if (description.endsWith(u'(' + masks + u')'))
            entries << description;
        else
            entries << description + QStringLiteral(" (") + masks + u')';
    }
    return entries;
}

bool TOpenDialog::Execute() {
    auto* form = dynamic_cast<TForm*>(Owner());
    QWidget* owner = form != nullptr ? QtWidget(*form) : nullptr;
    QFileDialog dialog(owner);
    // Qt's own dialog looks and behaves the same on every desktop, accepts
    // typed names of files that do not exist, and can be driven by tests.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(QtNameFilters(Filter));
    if (!FileName.empty()) {
        const QFileInfo last(QFile::decodeName(QByteArray::fromStdString(FileName)));
        dialog.setDirectory(last.absolutePath());
        dialog.selectFile(last.fileName());
    }
    const int answer = dialog.exec();
    // Not every platform hands the activation back when a modal dialog
    // closes; the form must get its focus back.
    if (owner != nullptr && owner->isVisible()) owner->activateWindow();
    if (answer != QDialog::Accepted) return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return false;
    // The bytes the file system names the file by.
    FileName = QFile::encodeName(chosen.front()).toStdString();
    return true;
}

} // namespace widgets
