// The cutting options of "Параметры…" and the status that tells a pass
// whole: the dialog as the user meets it, each choice reaching the pass as
// its option on the command line does, and the box behind the status.
#include "ModalAnswerer.h"

#include "QtWidgetOf.h"
#include "TestSupport.h"

#include "shell/MainForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace widgets;

namespace {

const QColor Green(0, 128, 0);
const QColor Orange(176, 96, 0);
const QColor Red(255, 0, 0);

// A drawing each choice changes the copy of: an R12 polyline, a polyline in
// a block, a closed square, and an open polyline whose first two vertices
// round onto one point and whose end meets a LINE the pass does not round.
const QByteArray EveryChoiceDrawing =
    "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nB\n 70\n     0\n 10\n0.0\n 20\n0.0\n"
    "  0\nLWPOLYLINE\n 70\n     0\n 10\n1.2345\n 20\n2.5\n  0\nENDBLK\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nENTITIES\n  0\nPOLYLINE\n 66\n1\n 70\n     0\n  0\nVERTEX\n"
    " 10\n1.2345\n 20\n2.5\n  0\nVERTEX\n 10\n3.0\n 20\n2.5\n  0\nSEQEND\n"
    "  0\nLWPOLYLINE\n 70\n     1\n 10\n0.0\n 20\n0.0\n 10\n10.0\n 20\n0.0\n"
    " 10\n10.0\n 20\n10.0\n 10\n0.0\n 20\n10.0\n  0\nLWPOLYLINE\n 70\n     0\n"
    " 10\n5.001\n 20\n0.0\n 10\n5.002\n 20\n0.0\n 10\n7.2345\n 20\n1.0\n  0\nLINE\n"
    " 10\n7.2345\n 20\n1.0\n 11\n9.0\n 21\n1.0\n  0\nENDSEC\n  0\nEOF\n";

QColor StatusColour(const TForm1& form) {
    return WidgetOf(form.Label1)->palette().color(QPalette::WindowText);
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void Click(TControl* control) {
    QWidget* widget = WidgetOf(control);
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(6, widget->height() / 2));
}

class Options : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(Folder.isValid());
        Form = std::make_unique<TForm1>(nullptr);
        Form->OpenPicture = [this](const std::string& path) {
            Opened.push_back(path);
            return true;
        };
        Form->Show();
        Window = WidgetOf(Form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window));
    }

    QString PathOf(const char* name) const { return Folder.filePath(QString::fromUtf8(name)); }

    // Opens "Параметры…", lets `choose` work in the dialog, then presses
    // `answer` (OK or Отмена) or, when null, Esc.
    void ChooseOptions(const std::function<void(TOptionsForm&)>& choose, TButton* answer) {
        Answerer.WhileFormOpen = [&](QWidget* dialog) {
            DialogSeen = {dialog->windowTitle(), dialog->parentWidget(), dialog->isModal()};
            choose(*Form->OptionsForm);
            if (answer != nullptr)
                QTest::mouseClick(WidgetOf(answer), Qt::LeftButton);
            else
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        };
        QTest::mouseClick(WidgetOf(Form->Button2), Qt::LeftButton);
    }

    void Press(const QString& path) {
        Answerer.PickFile(path);
        QTest::mouseClick(WidgetOf(Form->Button1), Qt::LeftButton);
    }

    // Clicks the status; the text of the box it opens.
    QString StatusBox() {
        const std::size_t before = Answerer.MessageBoxes.size();
        QTest::mouseClick(WidgetOf(Form->Label1), Qt::LeftButton);
        if (Answerer.MessageBoxes.size() != before + 1) return "<no box>";
        const SeenMessageBox& box = Answerer.MessageBoxes.back();
        EXPECT_EQ(box.Title, Window->windowTitle());
        EXPECT_EQ(box.Icon, QMessageBox::Information);
        EXPECT_EQ(box.Format, Qt::PlainText);
        EXPECT_EQ(box.Parent, Window);
        return box.Text;
    }

    struct {
        QString Title;
        QWidget* Parent = nullptr;
        bool Modal = false;
    } DialogSeen;
    QTemporaryDir Folder;
    std::unique_ptr<TForm1> Form;
    QWidget* Window = nullptr;
    ModalAnswerer Answerer;
    std::vector<std::string> Opened;
};

TEST_F(Options, DialogOpensAtTheCommandLinesDefaultsAndOnlyOkKeepsAChange) {
    const TOptionsForm& d = *Form->OptionsForm;
    auto* button = WidgetOf<QPushButton>(Form->Button2);
    EXPECT_EQ(button->text(), QStringLiteral("Параметры…"));
    // In the room right of "Удалить окружности", inside the window.
    EXPECT_TRUE(Window->rect().contains(button->geometry()));
    EXPECT_FALSE(button->geometry().intersects(WidgetOf(Form->CheckBox1)->geometry()));
    EXPECT_FALSE(button->geometry().intersects(WidgetOf(Form->Label1)->geometry()));

    bool atDefaults = false;
    bool focusFirst = false;
    ChooseOptions(
        [&](TOptionsForm& dialog) {
            atDefaults = !dialog.R12Box->Checked() && !dialog.R12List->Enabled() &&
                         WidgetOf<QComboBox>(dialog.R12List)->currentText() == "0,01" &&
                         !dialog.BlocksBox->Checked() && dialog.AllClosed->Checked() &&
                         !dialog.CirclesOnly->Checked() && !dialog.KeepJointsBox->Checked() &&
                         !dialog.DropZeroBox->Checked() && !dialog.PictureBox->Checked();
            // The dialog's own focus: the application's follows its
            // activation, which the offscreen platform tells late.
            focusFirst = QTest::qWaitForWindowActive(WidgetOf(&dialog)) &&
                         WidgetOf(&dialog)->focusWidget() == WidgetOf(dialog.R12Box);
            Click(dialog.R12Box);
            EXPECT_TRUE(dialog.R12List->Enabled());
            Click(dialog.CirclesOnly);
            EXPECT_FALSE(dialog.AllClosed->Checked());
        },
        d.CancelButton);
    EXPECT_TRUE(atDefaults);
    EXPECT_TRUE(focusFirst);
    EXPECT_EQ(DialogSeen.Title, QStringLiteral("Параметры исправления"));
    EXPECT_EQ(DialogSeen.Parent, Window);
    EXPECT_TRUE(DialogSeen.Modal);
    EXPECT_EQ(Form->Choices, TCuttingChoices{});
    EXPECT_EQ(button->text(), QStringLiteral("Параметры…"));

    // Esc is Отмена, from wherever the focus is.
    ChooseOptions([&](TOptionsForm& dialog) { Click(dialog.BlocksBox); }, nullptr);
    EXPECT_EQ(Form->Choices, TCuttingChoices{});

    // Return is OK; the choices are there when the dialog opens again.
    Answerer.WhileFormOpen = [&](QWidget*) {
        Click(Form->OptionsForm->BlocksBox);
        QTest::keyClick(WidgetOf(Form->OptionsForm->BlocksBox), Qt::Key_Return);
    };
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(Form->Choices.Blocks);
    EXPECT_EQ(button->text(), QStringLiteral("Параметры… *"));
    bool kept = false;
    ChooseOptions([&](TOptionsForm& dialog) { kept = dialog.BlocksBox->Checked(); },
                  d.CancelButton);
    EXPECT_TRUE(kept);
    EXPECT_EQ(Answerer.Forms.size(), 4u);
    EXPECT_TRUE(QTest::qWaitForWindowActive(Window));
}

// Each choice, made in the dialog, changes the copy as its option changes
// tarvilo-cli's, and the copy is tarvilo-cli's byte for byte.
struct ChoiceCase {
    const char* Name;
    void (*Choose)(TOptionsForm& dialog);
    std::vector<std::string> Arguments;
};

const ChoiceCase ChoiceCases[] = {
    {"R12 at three places",
     [](TOptionsForm& d) {
         Click(d.R12Box);
         QTest::keyClick(WidgetOf(d.R12List), Qt::Key_End);
     },
     {"--r12-polylines", "3"}},
    {"blocks", [](TOptionsForm& d) { Click(d.BlocksBox); }, {"--blocks"}},
    {"circles only", [](TOptionsForm& d) { Click(d.CirclesOnly); }, {"--delete-circles"}},
    {"keep joints", [](TOptionsForm& d) { Click(d.KeepJointsBox); }, {"--keep-joints"}},
    {"drop zero length", [](TOptionsForm& d) { Click(d.DropZeroBox); }, {"--drop-zero-length"}},
};

void PrintTo(const ChoiceCase& row, std::ostream* out) {
    *out << row.Name;
}

class Choice : public Options, public testing::WithParamInterface<ChoiceCase> {};

TEST_P(Choice, ReachesThePassAsItsCommandLineOptionDoes) {
    const ChoiceCase& row = GetParam();
    QFile drawing(PathOf("in.dxf"));
    ASSERT_TRUE(drawing.open(QIODevice::WriteOnly));
    drawing.write(EveryChoiceDrawing);
    drawing.close();
    const std::string input = PathOf("in.dxf").toStdString();
    auto cli = [&](const char* output, std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), {"-o", PathOf(output).toStdString(), input});
        EXPECT_EQ(tarvilo::test::RunCli(arguments).ExitStatus, 0);
        return ReadAll(PathOf(output));
    };
    const QByteArray plain = cli("plain.dxf", {});
    const QByteArray chosen = cli("cli.dxf", row.Arguments);
    ASSERT_NE(plain, chosen) << "the fixture does not show the choice";

    ChooseOptions(row.Choose, Form->OptionsForm->OkButton);
    Press(PathOf("in.dxf"));

    EXPECT_NE(Form->Label1->Caption(), "");
    EXPECT_EQ(ReadAll(PathOf("in_fix.dxf")), chosen);
    EXPECT_TRUE(Opened.empty()); // no picture was asked for
}

INSTANTIATE_TEST_SUITE_P(Each, Choice, testing::ValuesIn(ChoiceCases),
                         [](const testing::TestParamInfo<ChoiceCase>& info) {
                             std::string name;
                             for (const char* c = info.param.Name; *c != '\0'; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

TEST_F(Options, PictureIsWrittenBesideTheCopyAndOpenedOrToldWhenItCannotBe) {
    QFile drawing(PathOf("plan.dxf"));
    ASSERT_TRUE(drawing.open(QIODevice::WriteOnly));
    drawing.write(EveryChoiceDrawing);
    drawing.close();
    ChooseOptions([](TOptionsForm& d) { Click(d.PictureBox); }, Form->OptionsForm->OkButton);
    const QByteArray copyWithout = (Press(PathOf("plan.dxf")), ReadAll(PathOf("plan_fix.dxf")));
    ASSERT_EQ(Opened, std::vector<std::string>{PathOf("plan_fix.svg").toStdString()});
    EXPECT_TRUE(ReadAll(PathOf("plan_fix.svg")).startsWith("<?xml")) << "not a picture";

    // A folder in the picture's place: the copy is made, the picture told.
    ASSERT_TRUE(QFile::remove(PathOf("plan_fix.svg")));
    ASSERT_TRUE(QDir(Folder.path()).mkdir("plan_fix.svg"));
    Press(PathOf("plan.dxf"));
    EXPECT_EQ(Opened.size(), 1u);
    EXPECT_EQ(ReadAll(PathOf("plan_fix.dxf")), copyWithout);
    EXPECT_EQ(StatusColour(*Form), Orange);
    const QString told = QStringLiteral("рисунок не записан: не удалось ");
    EXPECT_TRUE(StatusBox().contains(told + QStringLiteral("создать ") + PathOf("plan_fix.svg")));
}

// The status a pass ends with and the box a click on it opens: the status,
// then what to do and which file for a failure, then the summary and every
// warning in the words of the command line, each on its line.
struct StatusCase {
    const char* Name;
    const char* Source;                   // copied from the sources as drawing.dxf; null for none
    bool OutputTaken;                     // a folder in the copy's place
    void (*Choose)(TOptionsForm& dialog); // null: the defaults
    const char* Status;
    QColor Colour;
    std::vector<const char*> BoxLines; // each found in the box, in this order
};

const StatusCase StatusCases[] = {
    {"R12 drawing left alone",
     "docs/examples/sheet.dxf",
     false,
     nullptr,
     "Завершено, есть замечания",
     Orange,
     {"\nвнимание: оставлено как есть полилиний R12 (POLYLINE):\u00A03; их исправляет флажок "
      "«POLYLINE (R12)» в окне «Параметры…»"}},
    {"block drawing left alone",
     "docs/examples/parts.dxf",
     false,
     nullptr,
     "Завершено, есть замечания",
     Orange,
     {"\nвнимание: оставлено как есть объектов в блоках:\u00A02; их исправляет флажок "
      "«Объекты в блоках» в окне «Параметры…»"}},
    {"R12 drawing",
     "docs/examples/sheet.dxf",
     false,
     [](TOptionsForm& d) { Click(d.R12Box); },
     "Завершено, есть замечания",
     Orange,
     {"Завершено, есть замечания\n\nокруглено значений:\u00A01", "POLYLINE\u00A03",
      "\nвнимание: 1\u00A0из\u00A02 удалённых замкнутых полилиний — не окружность"}},
    {"block drawing",
     "docs/examples/parts.dxf",
     false,
     [](TOptionsForm& d) { Click(d.BlocksBox); },
     "Завершено, есть замечания",
     Orange,
     {"в блоках\u00A02", "\nвнимание: 1\u00A0из\u00A02 удалённых замкнутых полилиний"}},
    {"drawing losing outlines",
     "tests/corpus/skymakerolof-dxf__floorplan.dxf",
     false,
     nullptr,
     "Завершено, есть замечания",
     Orange,
     {"\nвнимание: удалено замкнутых полилиний, не являющихся "
      "окружностями:\u00A050\u00A0из\u00A054",
      "\nвнимание: разомкнуто стыков при округлении:\u00A094"}},
    {"clean drawing",
     "docs/examples/slot.dxf",
     false,
     nullptr,
     "Завершено успешно",
     Green,
     {"Завершено успешно\n\nокруглено значений:\u00A00"}},
    {"missing input",
     nullptr,
     false,
     nullptr,
     "Ошибка открытия файла DXF для чтения",
     Red,
     {"Ошибка открытия файла DXF для чтения\nФайл: <folder>/drawing.dxf\n"
      "Причина: нет такого файла или папки"}},
    {"output taken by a folder",
     "docs/examples/sheet.dxf",
     true,
     nullptr,
     "Ошибка открытия файла DXF для записи",
     Red,
     {"Ошибка открытия файла DXF для записи\nФайл: <folder>/drawing_fix.dxf\n"
      "Причина: это имя папки"}},
};

void PrintTo(const StatusCase& row, std::ostream* out) {
    *out << row.Name;
}

class Status : public Options, public testing::WithParamInterface<StatusCase> {};

TEST_P(Status, IsColouredAndTellsItAllInABoxOnAClick) {
    const StatusCase& row = GetParam();
    // Read from a copy in the test's folder, where the window writes its copy.
    if (row.Source != nullptr) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(TARVILO_SOURCE_DIR "/") + row.Source,
                                PathOf("drawing.dxf")));
    }
    if (row.OutputTaken) {
        ASSERT_TRUE(QDir(Folder.path()).mkdir("drawing_fix.dxf"));
    }
    if (row.Choose != nullptr) ChooseOptions(row.Choose, Form->OptionsForm->OkButton);
    EXPECT_EQ(WidgetOf(Form->Label1)->cursor().shape(), Qt::ArrowCursor);

    Press(PathOf("drawing.dxf"));

    EXPECT_EQ(Form->Label1->Caption(), row.Status);
    EXPECT_EQ(StatusColour(*Form), row.Colour);
    EXPECT_EQ(WidgetOf(Form->Label1)->cursor().shape(), Qt::PointingHandCursor);
    const QString box = StatusBox();
    // Where a count is bound to its words is the sentences' own affair.
    const QString read = QString(box).replace(QChar::Nbsp, u' ');
    qsizetype from = 0;
    for (const char* line : row.BoxLines) {
        const QString expected =
            QString::fromUtf8(line).replace("<folder>", Folder.path()).replace(QChar::Nbsp, u' ');
        const qsizetype at = read.indexOf(expected, from);
        EXPECT_GE(at, 0) << expected.toStdString() << "\nnot in\n" << box.toStdString();
        if (at >= 0) from = at + expected.size();
    }
    // The tip stays: the summary and the warnings, which the box repeats.
    if (!Form->Label1->Hint().empty()) {
        EXPECT_TRUE(box.contains(QString::fromStdString(Form->Label1->Hint())));
    }
}

INSTANTIATE_TEST_SUITE_P(Passes, Status, testing::ValuesIn(StatusCases),
                         [](const testing::TestParamInfo<StatusCase>& info) {
                             std::string name;
                             for (const char* c = info.param.Name; *c != '\0'; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

} // namespace
