// The component layer on its own: the application title, the error box, the
// handler guard, check box clicks and the dialog's filter.
#include "ModalAnswerer.h"

#include "engine/Exception.h"
#include "widgets/Application.h"
#include "widgets/Controls.h"
#include "widgets/Form.h"
#include "widgets/OpenDialog.h"

#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace widgets;

namespace {

TEST(ApplicationTitle, IsTheFileNameCutAtItsFirstDotWithTheRestInLowerCase) {
    const struct {
        const char* Path;
        const char* Title;
    } cases[] = {
        {"/usr/bin/tarvilo", "tarvilo"},
        {"/opt/TARVILO.EXE", "Tarvilo"},
        {"/opt/my.prog.bin", "my"},
        {"/opt/old.versions/tool", "tool"},
        {"/opt/ПРОГРАММА", "Программа"},
        {"/opt/.hidden", ""},
        {"bare", "bare"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(ApplicationTitle(QString::fromUtf8(row.Path)), QString::fromUtf8(row.Title))
            << row.Path;
}

// The title comes from the running program's own file.
const QString TestProgramTitle = QStringLiteral("tarvilo_window_tests");

void ExpectErrorBox(const SeenMessageBox& box, const QString& text) {
    EXPECT_EQ(box.Text, text);
    EXPECT_EQ(box.Title, TestProgramTitle);
    EXPECT_EQ(box.Icon, QMessageBox::Critical);
    EXPECT_EQ(box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(box.Format, Qt::PlainText);
    EXPECT_TRUE(box.ApplicationModal);
}

TEST(ShowException, AddsAFullStopAfterCharactersAboveTheFullStop) {
    const struct {
        const char* Message;
        const char* Shown;
    } cases[] = {
        {"'2.' is not a valid integer value", "'2.' is not a valid integer value."},
        {"Нет файла", "Нет файла."}, // a Cyrillic letter is two bytes, both above 0x7F
        {"Stopped at line 12", "Stopped at line 12."},
        {"Replace it?", "Replace it?."},
        {"Reason:", "Reason:."},
        {"a/", "a/."}, // 0x2F, just above
        {"Stopped.", "Stopped."},
        {"a-", "a-"}, // 0x2D, just below
        {"Stopped!", "Stopped!"},
        {"(see above)", "(see above)"},
        {"trailing blank ", "trailing blank "},
        {"", ""},
        {"'<b>1</b>' is not a valid integer value", "'<b>1</b>' is not a valid integer value."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Message);
        ModalAnswerer answerer;
        Application->ShowException(tarvilo::Exception(row.Message));
        ASSERT_EQ(answerer.MessageBoxes.size(), 1u);
        ExpectErrorBox(answerer.MessageBoxes[0], QString::fromUtf8(row.Shown));
    }
}

class HandlerGuard : public testing::Test {
  protected:
    void SetUp() override {
        Form.SetClientSize(100, 40);
        Button = new TButton(&Form);
        Button->SetBounds(4, 4, 80, 25);
        Form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
    }

    TForm Form{nullptr};
    TButton* Button = nullptr;
};

TEST_F(HandlerGuard, ShowsWhatEscapesAHandlerExceptEAbortAndKeepsTheWindowWorking) {
    const struct {
        const char* Name;
        std::function<void()> Throw;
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
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        int calls = 0;
        Button->OnClick = [&] {
            ++calls;
            row.Throw();
        };
        ModalAnswerer answerer;
        // After each box the window is active again, ready for the next click.
        QTest::mouseClick(Button, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Form));
        QTest::keyClick(Button, Qt::Key_Space);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Form));
        EXPECT_EQ(calls, 2);
        ASSERT_EQ(answerer.MessageBoxes.size(), static_cast<std::size_t>(row.Boxes * 2));
        for (const SeenMessageBox& box : answerer.MessageBoxes) {
            ExpectErrorBox(box, QString::fromUtf8(row.Shown));
            EXPECT_EQ(box.Parent, &Form);
        }
    }
}

TEST(CheckBox, OnClickFollowsTheUsersTogglesOnly) {
    TForm form(nullptr);
    auto* box = new TCheckBox(&form);
    box->SetBounds(4, 4, 97, 17);
    box->SetCaption(QStringLiteral("LINE"));
    std::vector<bool> seen;
    box->OnClick = [&] { seen.push_back(box->Checked()); };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    box->SetChecked(true);
    box->SetChecked(false);
    EXPECT_TRUE(seen.empty());

    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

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
        EXPECT_EQ(NameFilters(QString::fromUtf8(row.Filter)), row.Expected) << row.Filter;
}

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
