// The window's file dialog is Qt's own widget dialog, so it speaks whatever
// language Qt's catalogue for the desktop's locale gives it: the program
// loads that catalogue at start, and the Debian package depends on the one
// holding Russian. Run once in a Russian and once in an English locale
// (TARVILO_EXPECTED_DIALOG_LANGUAGE), so that neither a catalogue left
// unloaded nor one loaded whatever the locale passes.
#include "widgets/Application.h"

#include <QFile>
#include <QFileDialog>
#include <QLibraryInfo>

#include <gtest/gtest.h>

namespace {

bool HasCyrillic(const QString& text) {
    for (QChar c : text)
        if (c.script() == QChar::Script_Cyrillic) return true;
    return false;
}

TEST(QtTranslation, FileDialogSpeaksTheDesktopsLanguage) {
    const QString language = qEnvironmentVariable("TARVILO_EXPECTED_DIALOG_LANGUAGE");
    ASSERT_TRUE(language == u"ru" || language == u"en") << "set TARVILO_EXPECTED_DIALOG_LANGUAGE";
    const QString catalogue =
        QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm");
    if (language == u"ru" && !QFile::exists(catalogue))
        GTEST_SKIP() << catalogue.toStdString() << " is missing: install qt6-translations-l10n";

    widgets::TApplication application;
    application.Initialize();
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    for (QFileDialog::DialogLabel label :
         {QFileDialog::LookIn, QFileDialog::FileName, QFileDialog::FileType, QFileDialog::Accept,
          QFileDialog::Reject}) {
        const QString text = dialog.labelText(label);
        EXPECT_FALSE(text.isEmpty()) << "label " << label;
        EXPECT_EQ(HasCyrillic(text), language == u"ru") << text.toStdString();
    }
}

} // namespace
