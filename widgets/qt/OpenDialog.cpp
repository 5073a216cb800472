#include "widgets/OpenDialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace widgets {

QStringList NameFilters(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QString masks = QString(parts[i + 1]).replace(u';', u' ');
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
    QFileDialog dialog(Owner_);
    // Qt's own dialog looks and behaves the same on every desktop, accepts
    // typed names of files that do not exist, and can be driven by tests.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(NameFilters(Filter));
    if (!FileName.isEmpty()) {
        const QFileInfo last(FileName);
        dialog.setDirectory(last.absolutePath());
        dialog.selectFile(last.fileName());
    }
    const int answer = dialog.exec();
    // Not every platform hands the activation back when a modal dialog
    // closes; the form must get its focus back.
    if (Owner_ != nullptr && Owner_->isVisible()) Owner_->activateWindow();
    if (answer != QDialog::Accepted) return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return false;
    FileName = chosen.front();
    return true;
}

} // namespace widgets
