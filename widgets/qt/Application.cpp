#include "widgets/Application.h"

#include "widgets/Form.h"
#include "widgets/qt/QtNative.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QSettings>
#include <QTranslator>

#include <filesystem>
#include <system_error>

namespace widgets {

struct TApplication::Native {
    std::string ProgramPath;
    int Argc = 1;
    char* Argv[2] = {nullptr, nullptr};
    std::unique_ptr<QApplication> Qt;
};

namespace {

// Where the program's own icon lives when the program embeds one.
constexpr const char* MainIconResource = ":/MainIcon.png";

std::string ReadProgramPath() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

// Qt's own dialogs keep their history and view in the user's settings after
// every use. The program stores nothing: the settings are sent to a place
// where no file can ever be made, so nothing is read at start either.
void KeepNoSettings() {
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
}

// The window the box is modal over. Right after another modal window has
// closed, some platforms have no active window yet; the box then belongs to
// the form the user is working in.
QWidget* ErrorBoxOwner(TForm* mainForm) {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    if (mainForm != nullptr && mainForm->Visible()) return QtWidget(*mainForm);
    for (QWidget* window : QApplication::topLevelWidgets())
        if (dynamic_cast<FormWindow*>(window) != nullptr && window->isVisible()) return window;
    return nullptr;
}

} // namespace

std::string ApplicationTitle(const std::string& programPath) {
    const QString path = QString::fromStdString(programPath);
    QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0) name.truncate(dot);
    return (name.left(1) + name.mid(1).toLower()).toStdString();
}

TApplication::TApplication() : Native_(std::make_unique<Native>()) {
    Native_->ProgramPath = ReadProgramPath();
    Native_->Argv[0] = Native_->ProgramPath.data();
    Title_ = ApplicationTitle(Native_->ProgramPath);
    Application = this;
}

TApplication::~TApplication() {
    Forms_.clear();
    Native_->Qt.reset();
    if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
    if (Native_->Qt != nullptr) return;
    KeepNoSettings();
    Native_->Qt = std::make_unique<QApplication>(Native_->Argc, Native_->Argv);
    // Lets the desktop match the window to the program's .desktop entry.
    QGuiApplication::setDesktopFileName(
        QFileInfo(QString::fromLocal8Bit(Native_->ProgramPath)).fileName());
    // Qt's own dialogs and buttons speak the desktop's language, as the
    // system's own dialogs would.
    auto* translator = new QTranslator(Native_->Qt.get());
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    if (QFile::exists(QString::fromLatin1(MainIconResource)))
        QApplication::setWindowIcon(QIcon(QString::fromLatin1(MainIconResource)));
}

void TApplication::Run() {
    Initialize();
    TForm* mainForm = MainForm();
    if (mainForm == nullptr) return;
    mainForm->Show();
    QApplication::exec();
}

void TApplication::ShowException(const tarvilo::Exception& error) {
    Initialize();
    const QPointer<QWidget> owner = ErrorBoxOwner(MainForm());
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(Title_),
                    QString::fromStdU16String(ErrorBoxText(error.Message)), QMessageBox::Ok, owner);
    // A message quotes file content, which must never be read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
    // Not every platform hands the activation back when a modal box closes;
    // the window the user was working in must get its focus back.
    if (owner != nullptr && owner->isVisible()) owner->activateWindow();
}

void TApplication::ShowInformation(const std::string& text, const std::string& caption) {
    Initialize();
    const QPointer<QWidget> owner = ErrorBoxOwner(MainForm());
    QMessageBox box(QMessageBox::Information, QtText(caption), QtText(text), QMessageBox::Ok,
                    owner);
    // The text quotes paths and the drawing's own words: never markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
    if (owner != nullptr && owner->isVisible()) owner->activateWindow();
}

} // namespace widgets
