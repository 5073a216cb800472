// The file-open dialog: Qt's own file dialog, shown modally over its owner.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace widgets {

// Owned by its form like any control, though never placed in it.
class TOpenDialog : public QObject {
  public:
    explicit TOpenDialog(QWidget* owner) : QObject(owner), Owner_(owner) {}

    // Pairs of "description|pattern", separated by "|"; a pattern may hold
    // several masks separated by ";".
    QString Filter;
    // The chosen file's full path; shown filled in when the dialog opens.
    QString FileName;

    // True when the user picked or typed a file name, false on cancel. The
    // name need not exist.
    bool Execute();

  private:
    QWidget* Owner_;
};

// Qt's form of a filter: one "description (masks)" entry per pair.
QStringList NameFilters(const QString& filter);

} // namespace widgets
