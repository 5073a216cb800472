#include "widgets/Application.h"

#include "widgets/Form.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QTranslator>

#include <filesystem>
#include <system_error>

namespace widgets {

TApplication* Application = nullptr;

namespace {

// Where the program's own icon lives when the program embeds one.
constexpr const char* MainIconResource = ":/MainIcon.png";

std::string ReadProgramPath() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

// The window the box is modal over. Right after another modal window has
// closed, some platforms have no active window yet; the box then belongs to
// the form the user is working in.
QWidget* ErrorBoxOwner(TForm* mainForm) {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    if (mainForm != nullptr && mainForm->isVisible()) return mainForm;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (dynamic_cast<TForm*>(window) != nullptr && window->isVisible()) return window;
    return nullptr;
}

} // namespace

QString ApplicationTitle(const QString& programPath) {
    QString name = programPath.mid(programPath.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0) name.truncate(dot);
    return name.left(1) + name.mid(1).toLower();
}

QString ErrorBoxText(const QString& message) {
    // Compared as a character, not a byte: a Cyrillic letter is two bytes in
    // UTF-8 and must still get its full stop.
    if (!message.isEmpty() && message.back().unicode() > u'.') return message + u'.';
    return message;
}

TApplication::TApplication() : ProgramPath_(ReadProgramPath()) {
    Argv_[0] = ProgramPath_.data();
    Title_ = ApplicationTitle(QString::fromLocal8Bit(ProgramPath_));
    Application = this;
}

TApplication::~TApplication() {
    Forms_.clear();
    Qt_.reset();
    if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
    if (Qt_ != nullptr) return;
    Qt_ = std::make_unique<QApplication>(Argc_, Argv_);
    // Lets the desktop match the window to the program's .desktop entry.
    QGuiApplication::setDesktopFileName(QFileInfo(QString::fromLocal8Bit(ProgramPath_)).fileName());
    // Qt's own dialogs and buttons speak the desktop's language, as the
    // system's own dialogs would.
    auto* translator = new QTranslator(Qt_.get());
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    if (QFile::exists(QString::fromLatin1(MainIconResource)))
        QApplication::setWindowIcon(QIcon(QString::fromLatin1(MainIconResource)));
}

void TApplication::Adopt(std::unique_ptr<TForm> form) {
    Forms_.push_back(std::move(form));
}

void TApplication::Run() {
    Initialize();
    TForm* mainForm = MainForm();
    if (mainForm == nullptr) return;
    mainForm->show();
    QApplication::exec();
}

void TApplication::ShowException(const tarvilo::Exception& error) {
    Initialize();
    const QPointer<QWidget> owner = ErrorBoxOwner(MainForm());
    QMessageBox box(QMessageBox::Critical, Title_,
                    ErrorBoxText(QString::fromStdString(error.Message)), QMessageBox::Ok, owner);
    // A message quotes file content, which must never be read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
    // Not every platform hands the activation back when a modal box closes;
    // the window the user was working in must get its focus back.
    if (owner != nullptr && owner->isVisible()) owner->activateWindow();
}

void TApplication::HandleException(std::exception_ptr error) {
    try {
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
