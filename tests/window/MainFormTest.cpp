// The window as the user meets it: defaults, Tab order, the enable rule, and
// presses of the Fix button that go through the real file dialog and the
// real correction pass.
#include "ModalAnswerer.h"

#include "QtWidgetOf.h"
#include "TestSupport.h"

#include "shell/MainForm.h"
#include "widgets/Application.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace widgets;

namespace {

const QColor Green(0, 128, 0);
const QColor Orange(176, 96, 0);
const QColor Red(255, 0, 0);
// The status of a pass that completed with something to warn of.
const char* const WithWarnings = "Завершено, есть замечания";

QColor StatusColour(const TForm1& form) {
    return WidgetOf(form.Label1)->palette().color(QPalette::WindowText);
}

QColor WindowText() {
    return QApplication::palette().color(QPalette::WindowText);
}

// Clicks the box where its mark is, as a user aims.
void ClickBox(TCheckBox* control) {
    QWidget* box = WidgetOf(control);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

class MainForm : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(Folder.isValid());
        Form = std::make_unique<TForm1>(nullptr);
        Form->Show();
        Window = WidgetOf(Form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window));
    }

    QString PathOf(const char* name) const { return Folder.filePath(QString::fromUtf8(name)); }

    // Presses Fix and picks `name` in the dialog ("" cancels it).
    void PressAndPick(const char* name) {
        Answerer.PickFile(*name == '\0' ? QString() : PathOf(name));
        QTest::mouseClick(WidgetOf(Form->Button1), Qt::LeftButton);
    }

    QTemporaryDir Folder;
    std::unique_ptr<TForm1> Form;
    QWidget* Window = nullptr;
    ModalAnswerer Answerer;
};

TEST_F(MainForm, OpensAtItsDefaults) {
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("ВЕЛМАР-Tarvilo"));
    EXPECT_EQ(Window->size(), QSize(255, 136));
    EXPECT_EQ(Window->minimumSize(), Window->maximumSize());
    const Qt::WindowFlags flags = Window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    const QPoint offCentre =
        Window->frameGeometry().center() - Window->screen()->availableGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 2);

    EXPECT_TRUE(Form->CheckBox2->Checked());
    EXPECT_TRUE(Form->ComboBox1->Enabled());
    EXPECT_EQ(WidgetOf<QComboBox>(Form->ComboBox1)->currentText(), QStringLiteral("0,01"));
    EXPECT_FALSE(Form->CheckBox3->Checked());
    EXPECT_FALSE(Form->ComboBox2->Enabled());
    EXPECT_EQ(WidgetOf<QComboBox>(Form->ComboBox2)->currentText(), QStringLiteral("0,001"));
    EXPECT_TRUE(Form->CheckBox1->Checked());
    EXPECT_EQ(Form->Label1->Caption(), "");
    EXPECT_EQ(Form->Label1->FontColor(), clWindowText);
    EXPECT_EQ(QApplication::focusWidget(), WidgetOf(Form->Button1));

    const QImage icon(QStringLiteral(":/MainIcon.png"));
    EXPECT_EQ(icon.size(), QSize(32, 32));
    EXPECT_TRUE(icon.hasAlphaChannel());
    EXPECT_FALSE(Window->windowIcon().isNull());
}

// A font other than the one the layout was drawn for must not cut a caption
// off or push a control out of the window.
TEST_F(MainForm, ShowsEveryCaptionWhole) {
    const QRect client = Window->rect();
    for (TCheckBox* control : {Form->CheckBox1, Form->CheckBox2, Form->CheckBox3}) {
        auto* box = WidgetOf<QCheckBox>(control);
        EXPECT_GE(box->width(), box->sizeHint().width()) << box->text().toStdString();
        EXPECT_TRUE(client.contains(box->geometry())) << box->text().toStdString();
    }
    for (TLabel* control : {Form->Label2, Form->Label3}) {
        auto* label = WidgetOf<QLabel>(control);
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
        EXPECT_GE(label->height(), label->fontMetrics().height());
        EXPECT_TRUE(client.contains(label->geometry())) << label->text().toStdString();
    }
    auto* button = WidgetOf<QPushButton>(Form->Button1);
    EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + 8);
    EXPECT_FALSE(
        WidgetOf(Form->Label2)->geometry().intersects(WidgetOf(Form->ComboBox1)->geometry()));
}

TEST_F(MainForm, TabVisitsTheControlsInOrderSkippingDisabledLists) {
    auto walk = [] {
        std::vector<QWidget*> visited{QApplication::focusWidget()};
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.push_back(QApplication::focusWidget());
        }
        return visited;
    };
    TForm1& f = *Form;
    // "Параметры…" is the fifth press from the focused "Исправить".
    EXPECT_EQ(walk(), WidgetsOf({f.Button1, f.CheckBox1, f.ComboBox1, f.CheckBox2, f.CheckBox3,
                                 f.Button2, f.Button1, f.CheckBox1}));

    ClickBox(f.CheckBox3);
    ClickBox(f.CheckBox2);
    WidgetOf(f.Button1)->setFocus();
    EXPECT_EQ(walk(), WidgetsOf({f.Button1, f.CheckBox1, f.CheckBox2, f.CheckBox3, f.ComboBox2,
                                 f.Button2, f.Button1, f.CheckBox1}));
}

TEST_F(MainForm, EachEntityBoxEnablesItsListByMouseAndByKeyboard) {
    const struct {
        TCheckBox* Box;
        TComboBox* List;
        int Selection;
    } cases[] = {{Form->CheckBox2, Form->ComboBox1, 1}, {Form->CheckBox3, Form->ComboBox2, 2}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Box->Caption());
        const bool before = row.Box->Checked();

        ClickBox(row.Box);
        EXPECT_EQ(row.Box->Checked(), !before);
        EXPECT_EQ(row.List->Enabled(), !before);

        WidgetOf(row.Box)->setFocus();
        QTest::keyClick(WidgetOf(row.Box), Qt::Key_Space);
        EXPECT_EQ(row.Box->Checked(), before);
        EXPECT_EQ(row.List->Enabled(), before);

        EXPECT_EQ(row.List->ItemIndex(), row.Selection);
        EXPECT_TRUE(Form->CheckBox1->Enabled());
    }
}

// A drawing with a fixable polyline, a closed one and a line.
const QByteArray Drawing = "  0\nSECTION\n  2\nENTITIES\n"
                           "  0\nLWPOLYLINE\n 70\n     0\n 10\n1.2345\n 20\n2.5\n"
                           "  0\nLWPOLYLINE\n 70\n     1\n 10\n3.0\n"
                           "  0\nLINE\n 10\n1.2345\n"
                           "  0\nENDSEC\n  0\nEOF\n";

// A header that declares the drawing's numbers to be inches.
const QByteArray InchesHeader = "  0\nSECTION\n  2\nHEADER\n  9\n$INSUNITS\n 70\n     1\n"
                                "  0\nENDSEC\n";

QByteArray WithCrLf(QByteArray text) {
    return text.replace("\n", "\r\n");
}

struct PressCase {
    const char* Name;
    void (*Prepare)(const QDir& folder); // lays out the files the press meets
    void (*Choose)(TForm1& form);        // the user's options before the press
    const char* Status;
    QColor Colour;
    std::optional<QByteArray> Output; // of in_fix.dxf, when it is to be checked
    const char* Hint;                 // what the pass changed, shown over the status
};

void DrawingIn(const QDir& folder) {
    WriteFile(folder.filePath("in.dxf"), Drawing);
}
void Defaults(TForm1&) {}

const PressCase PressCases[] = {
    {"completed with the defaults", DrawingIn, Defaults, WithWarnings, Orange,
     WithCrLf("  0\nSECTION\n  2\nENTITIES\n"
              "  0\nLWPOLYLINE\n 70\n     0\n 10\n1.23\n 20\n2.50\n"
              "  0\nLINE\n 10\n1.2345\n"
              "  0\nENDSEC\n  0\nEOF\n"),
     "округлено значений:\u00A01 (наибольшее изменение\u00A00,0045), уже точных:\u00A01, удалено "
     "замкнутых полилиний:\u00A01; объекты: LWPOLYLINE\u00A02, LINE\u00A01, прочие\u00A00\n"
     "внимание: удалённая замкнутая полилиния — не окружность: возможно, это контур детали "
     "(чтобы не удалять замкнутые полилинии, снимите «Удалить окружности»)"},
    {"completed with every option changed", DrawingIn,
     [](TForm1& form) {
         ClickBox(form.CheckBox1);
         QTest::keyClick(WidgetOf(form.ComboBox1), Qt::Key_End);
         ClickBox(form.CheckBox3);
         QTest::keyClick(WidgetOf(form.ComboBox2), Qt::Key_Home);
     },
     "Завершено успешно", Green,
     WithCrLf("  0\nSECTION\n  2\nENTITIES\n"
              "  0\nLWPOLYLINE\n 70\n     0\n 10\n1.235\n 20\n2.500\n"
              "  0\nLWPOLYLINE\n 70\n     1\n 10\n3.000\n"
              "  0\nLINE\n 10\n1.2\n"
              "  0\nENDSEC\n  0\nEOF\n"),
     "округлено значений:\u00A02 (наибольшее изменение\u00A00,0345), уже точных:\u00A02, удалено "
     "замкнутых полилиний:\u00A00; объекты: LWPOLYLINE\u00A02, LINE\u00A01, прочие\u00A00"},
    {"completed with polylines left alone", DrawingIn,
     [](TForm1& form) { ClickBox(form.CheckBox2); }, "Завершено успешно", Green, WithCrLf(Drawing),
     "округлено значений:\u00A00, удалено замкнутых полилиний:\u00A00; объекты: "
     "LWPOLYLINE\u00A02, LINE\u00A01, прочие\u00A00"},
    {"completed in inches",
     [](const QDir& folder) { WriteFile(folder.filePath("in.dxf"), InchesHeader + Drawing); },
     Defaults, WithWarnings, Orange, std::nullopt,
     "округлено значений:\u00A01 (наибольшее изменение\u00A00,0045), уже точных:\u00A01, удалено "
     "замкнутых полилиний:\u00A01; объекты: LWPOLYLINE\u00A02, LINE\u00A01, прочие\u00A00\n"
     "внимание: единицы чертежа — дюймы ($INSUNITS\u00A01), а не миллиметры: знаки после "
     "точки отсчитаны в них\n"
     "внимание: удалённая замкнутая полилиния — не окружность: возможно, это контур детали "
     "(чтобы не удалять замкнутые полилинии, снимите «Удалить окружности»)"},
    // Nothing is created for an input that cannot be read.
    {"typed name of a missing file", [](const QDir&) {}, Defaults,
     "Ошибка открытия файла DXF для чтения", Red, QByteArray("<unreadable>"), ""},
    {"output name taken by a folder",
     [](const QDir& folder) {
         DrawingIn(folder);
         folder.mkdir("in_fix.dxf");
     },
     Defaults, "Ошибка открытия файла DXF для записи", Red, std::nullopt, ""},
    {"no ENTITIES section",
     [](const QDir& folder) {
         WriteFile(folder.filePath("in.dxf"), "  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n  0\nEOF\n");
     },
     Defaults, "В файле нет секции ENTITIES", Red,
     WithCrLf("  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n  0\nEOF\n"),
     "округлено значений:\u00A00, удалено замкнутых полилиний:\u00A00; объекты: "
     "LWPOLYLINE\u00A00, LINE\u00A00, прочие\u00A00"},
    {"ends inside the entities",
     [](const QDir& folder) {
         WriteFile(folder.filePath("in.dxf"), "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n");
     },
     // A drawing cut short leaves no copy to be sent to a machine.
     Defaults, "Файл DXF обрывается до конца секции ENTITIES", Red, QByteArray("<unreadable>"),
     "округлено значений:\u00A00, удалено замкнутых полилиний:\u00A00; объекты: "
     "LWPOLYLINE\u00A00, LINE\u00A01, прочие\u00A00"},
    {"group code that is not a number",
     [](const QDir& folder) {
         WriteFile(folder.filePath("in.dxf"), "0\nSECTION\n2\nENTITIES\n0\nLINE\nabc\n1.5\n");
     },
     Defaults, "Неверный код группы в строке 7 файла DXF", Red, QByteArray("<unreadable>"), ""},
    {"output on a full device",
     [](const QDir& folder) {
         DrawingIn(folder);
         QFile::link("/dev/full", folder.filePath("in_fix.dxf"));
     },
     Defaults, "Ошибка записи в файл DXF", Red, std::nullopt, ""},
    {"input whose reads fail",
     [](const QDir& folder) {
         // Reading a process's memory at address 0 fails after a good open.
         QFile::link("/proc/self/mem", folder.filePath("in.dxf"));
     },
     Defaults, "Ошибка чтения файла DXF", Red, std::nullopt, ""},
    // A binary drawing replaces no older copy; the tip says what to do.
    {"binary drawing",
     [](const QDir& folder) {
         WriteFile(folder.filePath("in.dxf"),
                   QByteArray("Drawing Binary DXF\r\n\x1a\0SECTION", 29));
         WriteFile(folder.filePath("in_fix.dxf"), "older copy");
     },
     Defaults, "Двоичный файл DXF не поддерживается", Red, QByteArray("older copy"),
     "двоичный DXF: сохраните чертёж как ASCII DXF"},
};

// `shown` is `text` in lines of at most 60 characters: the same characters,
// with a line break for each space where a line ends.
void ExpectInLinesOfSixty(const QString& shown, const char* text) {
    // Qt writes each blank of a plain tip as a no-break space, which reads
    // back as a space.
    const QString original = QString::fromUtf8(text).replace(QChar::Nbsp, u' ');
    ASSERT_EQ(shown.size(), original.size()) << shown.toStdString();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown[i] == original[i]) continue;
        EXPECT_TRUE(shown[i] == u'\n' && original[i] == u' ')
            << "at " << i << " of " << shown.toStdString();
    }
    for (const QString& line : shown.split(u'\n'))
        EXPECT_LE(line.size(), 60) << line.toStdString();
}

void PrintTo(const PressCase& row, std::ostream* out) {
    *out << row.Name;
}

class Press : public MainForm, public testing::WithParamInterface<PressCase> {};

TEST_P(Press, ShowsTheOutcomeInItsColour) {
    const PressCase& row = GetParam();
    row.Prepare(QDir(Folder.path()));
    row.Choose(*Form);
    // A stale status from an earlier press, which the press must clear first.
    Form->Label1->SetFontColor(clGreen);
    Form->Label1->SetCaption("Завершено успешно");
    Form->Label1->SetHint("Округлено значений: 1");
    std::optional<std::pair<std::string, QColor>> statusWhileAsking;
    Answerer.WhileFileDialogOpen = [&] {
        statusWhileAsking.emplace(Form->Label1->Caption(), StatusColour(*Form));
    };

    PressAndPick("in.dxf");

    ASSERT_EQ(Answerer.FileDialogs.size(), 1u);
    const SeenFileDialog& dialog = Answerer.FileDialogs[0];
    EXPECT_EQ(dialog.NameFilters, QStringList{QStringLiteral("DXF-файл (*.dxf)")});
    EXPECT_EQ(dialog.Mode, QFileDialog::AnyFile);
    EXPECT_TRUE(dialog.Modal);
    EXPECT_EQ(dialog.Parent, Window);
    ASSERT_TRUE(statusWhileAsking.has_value());
    EXPECT_EQ(statusWhileAsking->first, "");
    EXPECT_EQ(statusWhileAsking->second, WindowText());

    EXPECT_TRUE(Answerer.MessageBoxes.empty());
    EXPECT_EQ(Form->Label1->Caption(), row.Status);
    EXPECT_EQ(StatusColour(*Form), row.Colour);
    if (row.Output) {
        EXPECT_EQ(ReadAll(PathOf("in_fix.dxf")), *row.Output);
    }
    EXPECT_EQ(Form->Label1->Hint(), row.Hint);
    // What the pointer shows: the tip read back as text, line breaks kept.
    ExpectInLinesOfSixty(
        QTextDocumentFragment::fromHtml(WidgetOf(Form->Label1)->toolTip()).toPlainText(), row.Hint);

    // The status is never cut: it wraps inside the label, which stays inside
    // the window.
    auto* status = WidgetOf<QLabel>(Form->Label1);
    const std::string font = "in " + Window->font().family().toStdString();
    EXPECT_GE(status->height(), status->heightForWidth(status->width())) << font;
    EXPECT_TRUE(Window->rect().contains(status->geometry())) << font;
    EXPECT_FALSE(status->geometry().intersects(WidgetOf(Form->CheckBox1)->geometry())) << font;
}

INSTANTIATE_TEST_SUITE_P(Outcomes, Press, testing::ValuesIn(PressCases),
                         [](const testing::TestParamInfo<PressCase>& info) {
                             std::string name;
                             for (const char* c = info.param.Name; *c != '\0'; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

// The window and tarvilo-cli say one thing in Russian: the tip over the
// status is the summary and the warnings that tarvilo-cli prints, each on
// its line after the drawing's name, for the same drawing at the same
// options (the command line's defaults are the window's).
TEST_F(MainForm, TellsThePassInTheWordsOfTheCommandLine) {
    // Inches, and a polyline's end rounded off the LINE it met.
    WriteFile(PathOf("in.dxf"), InchesHeader +
                                    "  0\nSECTION\n  2\nENTITIES\n"
                                    "  0\nLWPOLYLINE\n 70\n     0\n 10\n1.2345\n 20\n2.5\n"
                                    " 10\n5.0\n 20\n2.5\n"
                                    "  0\nLINE\n 10\n1.2345\n 20\n2.5\n 11\n0.0\n 21\n0.0\n"
                                    "  0\nENDSEC\n  0\nEOF\n");
    PressAndPick("in.dxf");
    ASSERT_EQ(Form->Label1->Caption(), WithWarnings);

    const std::optional<QByteArray> language = qEnvironmentVariableIsSet("TARVILO_LANG")
                                                   ? std::optional(qgetenv("TARVILO_LANG"))
                                                   : std::nullopt;
    qputenv("TARVILO_LANG", "ru");
    const std::string input = PathOf("in.dxf").toStdString();
    const tarvilo::test::ProcessResult run =
        tarvilo::test::RunCli({"-o", PathOf("cli.dxf").toStdString(), input});
    if (language)
        qputenv("TARVILO_LANG", *language);
    else
        qunsetenv("TARVILO_LANG");
    ASSERT_EQ(run.ExitStatus, 0) << run.Stderr;
    std::string told;
    for (const std::string& lines : {run.Stdout, run.Stderr}) {
        std::size_t start = 0;
        for (std::size_t end; (end = lines.find('\n', start)) != std::string::npos;
             start = end + 1) {
            const std::string line = lines.substr(start, end - start);
            ASSERT_EQ(line.rfind(input + ": ", 0), 0u) << line;
            if (line == input + ": Завершено успешно") continue; // the status is the caption
            told += (told.empty() ? "" : "\n") + line.substr(input.size() + 2);
        }
    }
    EXPECT_EQ(Form->Label1->Hint(), told);
    // Both warnings are there to compare.
    EXPECT_NE(told.find("\nвнимание: единицы чертежа"), std::string::npos) << told;
    EXPECT_NE(told.find("\nвнимание: разомкнуто стыков"), std::string::npos) << told;
}

TEST_F(MainForm, CancelledPressClearsTheStatusAndTouchesNoFile) {
    DrawingIn(QDir(Folder.path()));
    PressAndPick("in.dxf");
    ASSERT_EQ(Form->Label1->Caption(), WithWarnings);
    ASSERT_NE(Form->Label1->Hint(), "");
    ASSERT_TRUE(QFile::remove(PathOf("in_fix.dxf")));

    PressAndPick("");

    ASSERT_EQ(Answerer.FileDialogs.size(), 2u);
    EXPECT_EQ(Answerer.FileDialogs[1].SelectedFiles, QStringList{PathOf("in.dxf")});
    EXPECT_EQ(Form->Label1->Caption(), "");
    EXPECT_EQ(Form->Label1->Hint(), "");
    EXPECT_EQ(StatusColour(*Form), WindowText());
    EXPECT_FALSE(QFile::exists(PathOf("in_fix.dxf")));
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files), QStringList{"in.dxf"});
}

TEST_F(MainForm, ConversionErrorIsShownAndTheWindowCarriesOn) {
    DrawingIn(QDir(Folder.path()));
    WriteFile(PathOf("bad.dxf"), "  0\nSECTION\n  2\nENTITIES\n"
                                 "  0\nLWPOLYLINE\n 70\n     0\n 10\n1.2.3\n"
                                 "  0\nENDSEC\n  0\nEOF\n");
    PressAndPick("in.dxf");
    ASSERT_EQ(StatusColour(*Form), Orange);
    QTest::keyClick(WidgetOf(Form->ComboBox1), Qt::Key_Home); // one place: "2." is read as a number

    PressAndPick("bad.dxf");

    ASSERT_EQ(Answerer.MessageBoxes.size(), 1u);
    const SeenMessageBox& box = Answerer.MessageBoxes[0];
    EXPECT_EQ(box.Text,
              QString::fromUtf8("'2.' is not a valid integer value.\nЗначение «1.2.3» "
                                "в строке 10 файла bad.dxf — не число. Копия не записана."));
    EXPECT_EQ(box.Title, QStringLiteral("tarvilo_window_tests"));
    EXPECT_EQ(box.Icon, QMessageBox::Critical);
    EXPECT_EQ(box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(box.Parent, Window);
    EXPECT_EQ(Form->Label1->Caption(), "");
    EXPECT_EQ(Form->Label1->Hint(), ""); // the good drawing's report is gone with its status
    EXPECT_EQ(StatusColour(*Form), WindowText());
    EXPECT_TRUE(QTest::qWaitForWindowActive(Window));
    EXPECT_EQ(QApplication::focusWidget(), WidgetOf(Form->Button1));

    PressAndPick("in.dxf");
    EXPECT_EQ(Form->Label1->Caption(), WithWarnings);
    EXPECT_EQ(Answerer.MessageBoxes.size(), 1u);
}

// Every status takes at most two lines beside the button, the longest too (a
// bad group code on a line with an eight-digit number), so none rises above
// the button's top. The scaled runs of this test (see CMakeLists.txt) show the
// same at 125 and 150 %.
TEST_F(MainForm, HoldsEveryStatusOnTwoLinesBesideTheButton) {
    std::vector<std::string> statuses;
    for (const tarvilo::OutcomeFacts& facts : tarvilo::Outcomes)
        statuses.emplace_back(facts.Status);
    tarvilo::FixReport report;
    report.BadCodeLine = 12345679;
    statuses.push_back(tarvilo::StatusText(tarvilo::FixOutcome::BadGroupCode, report));
    auto* status = WidgetOf<QLabel>(Form->Label1);
    const QRect button = WidgetOf(Form->Button1)->geometry();
    for (const std::string& text : statuses) {
        Form->Label1->SetCaption(text);
        EXPECT_LT(status->height(), 3 * status->fontMetrics().lineSpacing()) << text;
        EXPECT_GE(status->geometry().top(), button.top()) << text;
        EXPECT_LE(status->geometry().bottom(), button.bottom() + 1) << text;
        EXPECT_TRUE(Window->rect().contains(status->geometry())) << text;
    }
}

TEST(Program, ShowsTheMainFormAndEndsWithCodeZeroWhenItIsClosed) {
    ModalAnswerer answerer;
    bool shown = false;
    QTimer::singleShot(0, [&] {
        shown = Form1 != nullptr && Form1->Visible();
        if (Form1 != nullptr) Form1->Close();
    });
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QApplication::exit(1); });
    giveUp.start(10000);

    const int code = RunProgram([] {
        Application->Initialize();
        Application->CreateForm(Form1);
        Application->Run();
    });

    EXPECT_EQ(code, 0);
    EXPECT_TRUE(giveUp.isActive()) << "closing the main form did not end Run";
    EXPECT_TRUE(shown);
    EXPECT_EQ(Application->MainForm(), Form1);
    EXPECT_TRUE(answerer.MessageBoxes.empty());
}

} // namespace
