// The Qt backend on its own: the error box, the handler guard, check box
// clicks, the dialog's filter and settings, and the label's hint.
#include "ModalAnswerer.h"
#include "QtWidgetOf.h"

#include "common/Exception.h"
#include "widgets/Application.h"
#include "widgets/Controls.h"
#include "widgets/Form.h"
#include "widgets/OpenDialog.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLabel>
#include <QTextDocument>
#include <QToolTip>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <stdexcept>

using namespace widgets;

namespace {

// The title comes from the running program's own file.
const QString TestProgramTitle = QStringLiteral("tarvilo_window_tests");

// Shared by the tests of all three ways an error reaches the user. The checks are EXPECTs, so one
// wrong property still lets the rest be reported.
void ExpectErrorBox(const SeenMessageBox& box, const QString& text) {
    EXPECT_EQ(box.Text, text);
    EXPECT_EQ(box.Title, TestProgramTitle);
    EXPECT_EQ(box.Icon, QMessageBox::Critical);
    EXPECT_EQ(box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(box.Format, Qt::PlainText);
    EXPECT_TRUE(box.ApplicationModal);
}

// The rows fix how a message becomes the shown text: a full stop is added unless the text is empty
// or already ends with one, so "Stopped." stays as it is. Markup must survive literally. The last
// row's bytes are not valid UTF-8 (0xD2 opens a two-byte sequence that 0xE5 cannot finish), yet
// the box must still show readable Cyrillic.
TEST(ShowException, ShowsTheMessageAsPlainTextInAnErrorBox) {
    const struct {
        const char* Message;
        const char* Shown;
    } cases[] = {
        {"'2.' is not a valid integer value", "'2.' is not a valid integer value."},
        {"Нет файла", "Нет файла."},
        {"Stopped.", "Stopped."},
        {"", ""},
        {"'<b>1</b>' is not a valid integer value", "'<b>1</b>' is not a valid integer value."},
        // A value from a drawing written in Windows-1251.
        {"'\xD2\xE5\xEA\xF1\xF2' is not a valid integer value",
         "'Текст' is not a valid integer value."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Message);
        ModalAnswerer answerer;
        Application->ShowException(tarvilo::Exception(row.Message));
        // Fatal on purpose, because the next line indexes the first box.
        ASSERT_EQ(answerer.MessageBoxes.size(), 1u);
        ExpectErrorBox(answerer.MessageBoxes[0], QString::fromUtf8(row.Shown));
    }
}

// A form with one button, shown and active before each test body. Button is created with the form
// as its parent and is not deleted here.
class HandlerGuard : public testing::Test {
  protected:
    void SetUp() override {
        Form.SetClientSize(100, 40);
        Button = new TButton(&Form);
        Button->SetBounds(4, 4, 80, 25);
        Form.Show();
        // A fatal failure in SetUp keeps the test body from running, so no input is sent to a
        // window that never became active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(WidgetOf(&Form)));
    }

    TForm Form{nullptr};
    TButton* Button = nullptr;
};

// Each row makes the handler throw twice, once by mouse and once by keyboard. The second throw
// shows that the first left the window and its button usable.
TEST_F(HandlerGuard, ShowsWhatEscapesAHandlerExceptEAbortAndKeepsTheWindowWorking) {
    const struct {
        const char* Name;
        std::function<void()> Throw;
        // Boxes expected for one handler call; the check below doubles it for the two clicks.
        int Boxes;
        const char* Shown;
    } cases[] = {
        {"EAbort", [] { throw EAbort(); }, 0, ""},
        {"conversion error", [] { tarvilo::ThrowNotAnInteger("2."); }, 1,
         "'2.' is not a valid integer value."},
        {"general Exception", [] { throw tarvilo::Exception("Сбой"); }, 1, "Сбой."},
        {"standard exception", [] { throw std::runtime_error("out of memory"); }, 1,
         "out of memory."},
        {"anything else", [] { throw 42; }, 1, ""},
    };
    QWidget* window = WidgetOf(&Form);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        int calls = 0;
        // Captures this row's locals by reference, so the handler is valid only within the
        // iteration. The next row replaces it before clicking again.
        Button->OnClick = [&] {
            // Counted before the throw, which would otherwise skip it.
            ++calls;
            row.Throw();
        };
        ModalAnswerer answerer;
        // After each box the window is active again, ready for the next click.
        QTest::mouseClick(WidgetOf(Button), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(WidgetOf(Button), Qt::Key_Space);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        // Without this count the EAbort row would prove nothing: no boxes could also mean that the
        // handler never ran.
        EXPECT_EQ(calls, 2);
        ASSERT_EQ(answerer.MessageBoxes.size(), static_cast<std::size_t>(row.Boxes * 2));
        for (const SeenMessageBox& box : answerer.MessageBoxes) {
            ExpectErrorBox(box, QString::fromUtf8(row.Shown));
            EXPECT_EQ(box.Parent, window);
        }
    }
}

// Changes made by code must stay silent, while those made by the user call OnClick after the state
// has changed, since the handler reads the new value through Checked().
TEST(CheckBox, OnClickFollowsTheUsersTogglesOnly) {
    TForm form(nullptr);
    auto* box = new TCheckBox(&form);
    box->SetBounds(4, 4, 97, 17);
    box->SetCaption("LINE");
    std::vector<bool> seen;
    box->OnClick = [&] { seen.push_back(box->Checked()); };
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(&form)));

    box->SetChecked(true);
    // Leaves the box unchecked again, so the user's two toggles below must give true, then false.
    box->SetChecked(false);
    EXPECT_TRUE(seen.empty());

    QWidget* widget = WidgetOf(box);
    // Aims near the left edge, at the indicator. The default target is the widget's centre, which
    // may lie past a short caption, where a Qt check box ignores clicks.
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(6, widget->height() / 2));
    QTest::keyClick(widget, Qt::Key_Space);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

// A filter is a list of caption|mask pairs. Qt reads the masks from the parentheses, so
// "Drawings|*.dxf;*.dwg" becomes "Drawings (*.dxf *.dwg)", with spaces for semicolons. A caption
// that already ends with its mask does not get it twice.
TEST(OpenDialogFilter, BecomesOneQtNameFilterPerPair) {
    const struct {
        const char* Filter;
        QStringList Expected;
    } cases[] = {
        {"DXF-файл (*.dxf)|*.dxf", {QStringLiteral("DXF-файл (*.dxf)")}},
        {"Drawings|*.dxf;*.dwg", {QStringLiteral("Drawings (*.dxf *.dwg)")}},
        {"A|*.a|B (*.b)|*.b", {QStringLiteral("A (*.a)"), QStringLiteral("B (*.b)")}},
    };
    for (const auto& row : cases)
        EXPECT_EQ(QtNameFilters(row.Filter), row.Expected) << row.Filter;
}

// The test program's user folders are empty folders of its own (see main):
// whatever lands in them was written by the program.
TEST(OpenDialog, StoresNothingInTheUsersFolders) {
    const QDir home(QString::fromLocal8Bit(std::getenv("HOME")));
    ASSERT_TRUE(home.exists());
    TForm form(nullptr);
    auto* dialog = new TOpenDialog(&form);
    dialog->Filter = "DXF-файл (*.dxf)|*.dxf";
    form.Show();
    ModalAnswerer answerer;

    // Both outcomes are tried, a picked file and none, as settings could be saved on either. The
    // test does not create plan.dxf; it is only a name in the watched folder.
    answerer.PickFile(home.filePath(QStringLiteral("plan.dxf")));
    EXPECT_TRUE(dialog->Execute());
    answerer.PickFile(QString());
    EXPECT_FALSE(dialog->Execute());

    // Shows that both dialogs really came up; otherwise the empty folder below would be no
    // evidence.
    EXPECT_EQ(answerer.FileDialogs.size(), 2u);
    // Hidden is needed because settings folders such as .config start with a dot. The "." and ".."
    // entries are left out, as they would make the list non-empty.
    const QStringList written =
        home.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(written.join(u' ').toStdString(), "");
}

// One label goes through no hint, a short hint, a long one, hints switched off and an empty hint.
// The order matters, since each step starts from the state the last one left.
TEST(LabelHint, ShowsItsTextAsItStandsWhileShowHintIsOn) {
    TForm form(nullptr);
    form.SetClientSize(200, 60);
    auto* label = new TLabel(&form);
    label->SetBounds(4, 4, 120, 25);
    label->SetCaption("Завершено успешно");
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(&form)));
    QWidget* widget = WidgetOf(label);
    // The text of the tip the label shows when the pointer rests on it, as
    // the tip renders its markup.
    auto tipShown = [&] {
        const QPoint middle = widget->rect().center();
        // Sending the event directly avoids waiting for Qt's hover delay. It needs the same point
        // in both widget and screen coordinates.
        QHelpEvent hover(QEvent::ToolTip, middle, widget->mapToGlobal(middle));
        QApplication::sendEvent(widget, &hover);
        // A widget with no tip to show ignores the event. Visibility alone is not enough, because
        // a tip from an earlier call may still be on the screen.
        if (!hover.isAccepted() || !QToolTip::isVisible()) return QString();
        QTextDocument rendered;
        rendered.setHtml(QToolTip::text());
        return rendered.toPlainText();
    };

    EXPECT_EQ(tipShown(), QString());

    label->SetHint("Округлено: 12\n<LINE> & 3");
    // Hint() returns the text as it was set, while the tip needs the angle brackets and the
    // ampersand escaped to show them.
    EXPECT_EQ(label->Hint(), "Округлено: 12\n<LINE> & 3");
    EXPECT_TRUE(label->ShowHint());
    EXPECT_EQ(tipShown(), QStringLiteral("Округлено: 12\n<LINE> & 3"));

    // A long summary reads as a block of short lines, not one line across
    // the screen: broken at spaces, counted in letters (a Cyrillic letter is
    // two bytes), every word kept, and each count with its words, bound to
    // them by a no-break space.
    const std::string summary =
        "округлено значений:\u00A02 (наибольшее изменение\u00A00,0045), уже точных:\u00A01, "
        "удалено замкнутых полилиний:\u00A03; объекты: LWPOLYLINE\u00A04, LINE\u00A01, "
        "прочие\u00A00\n"
        "внимание: 1\u00A0из\u00A03\u00A0удалённых замкнутых полилиний — не окружность: "
        "возможно, это контур детали (чтобы не удалять замкнутые полилинии, снимите «Удалить "
        "окружности»)";
    label->SetHint(summary);
    // The line breaks belong to the tip only; the stored hint stays unwrapped.
    EXPECT_EQ(label->Hint(), summary);
    const QString shown = tipShown();
    // Qt writes each blank of a plain tip as a no-break space, which reads
    // back as a space.
    EXPECT_EQ(shown, QString::fromUtf8(
                         "округлено значений:\u00A02 (наибольшее изменение\u00A00,0045), уже\n"
                         "точных:\u00A01, удалено замкнутых полилиний:\u00A03; объекты:\n"
                         "LWPOLYLINE\u00A04, LINE\u00A01, прочие\u00A00\n"
                         "внимание: 1\u00A0из\u00A03\u00A0удалённых замкнутых полилиний — не\n"
                         "окружность: возможно, это контур детали (чтобы не удалять\n"
                         "замкнутые полилинии, снимите «Удалить окружности»)")
                         .replace(QChar::Nbsp, u' '));
    // The tip on the screen is as narrow as its lines: Qt breaks no line of
    // its own, nor draws one across.
    QWidget* tip = nullptr;
    // Qt's tip window has no public accessor, but it is a top-level window derived from QLabel,
    // which is enough to find it among the visible ones.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->inherits("QLabel") && window != WidgetOf(&form))
            tip = window;
    ASSERT_NE(tip, nullptr);
    const QFontMetrics metrics(tip->font());
    int widest = 0;
    for (const QString& line : shown.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // Measured in the tip's own font. A tip narrower than its widest line would force Qt to wrap;
    // the upper bound leaves less than four average characters for margins.
    EXPECT_GE(tip->width(), widest);
    EXPECT_LT(tip->width(), widest + 4 * metrics.averageCharWidth());
    // The expected text has six lines, so the height must hold six and stay below seven. One extra
    // wrap would break the upper bound.
    EXPECT_GE(tip->height(), 6 * metrics.lineSpacing());
    EXPECT_LT(tip->height(), 7 * metrics.lineSpacing());

    label->SetShowHint(false);
    EXPECT_EQ(tipShown(), QString());
    // Switched back on so that the empty hint is the only reason left for no tip.
    label->SetShowHint(true);
    label->SetHint("");
    EXPECT_EQ(tipShown(), QString());
}

// Start-up follows other rules than a handler does: EAbort is shown here instead of being
// swallowed, and a standard exception gives a box without its text, where a handler's box shows
// it. The exit code is zero in every row.
TEST(RunProgram, ShowsWhatEscapesStartUpAndEndsWithCodeZero) {
    const struct {
        const char* Name;
        std::function<void()> Throw;
        const char* Shown;
    } cases[] = {
        {"Exception", [] { throw tarvilo::Exception("Окно не создано"); }, "Окно не создано."},
        {"EAbort", [] { throw EAbort(); }, "Operation aborted."},
        {"standard exception", [] { throw std::runtime_error("bad"); }, ""},
        {"anything else", [] { throw 42; }, ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        ModalAnswerer answerer;
        EXPECT_EQ(RunProgram(row.Throw), 0);
        ASSERT_EQ(answerer.MessageBoxes.size(), 1u);
        ExpectErrorBox(answerer.MessageBoxes[0], QString::fromUtf8(row.Shown));
    }
}

} // namespace
