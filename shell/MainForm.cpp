#include "shell/MainForm.h"

#include "preview/Svg.h"
#include "widgets/Application.h"
#include "widgets/Desktop.h"
#include "words/Preview.h"
#include "words/Report.h"

#include <iterator>
#include <optional>
#include <string>
#include <vector>

using namespace widgets;
using tarvilo::FixOutcome;
using tarvilo::words::Language;

TForm1* Form1 = nullptr;

namespace {

// The lists offer places 1, 2 and 3 in millimetres, written the Russian way.
const std::vector<std::string> PrecisionItems = {"0,1", "0,01", "0,001"};

} // namespace

TForm1::TForm1(TComponent* owner) : TForm(owner) {
    SetCaption("ВЕЛМАР-Tarvilo");
    SetClientSize(255, 136);
    SetBorderStyle(TBorderStyle::bsSingle);
    SetBorderIcons({.Minimize = true, .Maximize = false});
    SetPosition(TPosition::poScreenCenter);
    SetColor(clBtnFace);
    SetFont("MS Sans Serif", 11);

    CreateKindControls();
    CreatePlacesControls();

    Button1 = new TButton(this);
    Button1->SetBounds(8, 104, 75, 25);
    Button1->SetCaption("Исправить");
    Button1->OnClick = [this] { Button1Click(); };

    // Wide enough for the longest status, a bad group code on a line with an
    // eight-digit number, to take two lines beside the button, and no more,
    // whatever the scale: a scaled font rounds up and runs a little wider.
    Label1 = new TLabel(this);
    Label1->SetBounds(88, 104, 161, 25);

    // In the room right of "Удалить окружности", under the lists it lines
    // up with; a mark on its caption says a choice in it is on.
    Button2 = new TButton(this);
    Button2->SetBounds(160, 76, 89, 23);
    Button2->SetCaption("Параметры…");
    Button2->OnClick = [this] { Button2Click(); };

    Label1->OnClick = [this] { Label1Click(); };

    OpenDialog1 = new TOpenDialog(this);
    OptionsForm = new TOptionsForm(this);
    OpenPicture = widgets::OpenDocument;

    SetTabOrder({Button1, CheckBox1, ComboBox1, CheckBox2, CheckBox3, ComboBox2, Button2});

    Label1->SetFontColor(clWindowText);
    Label1->SetCaption("");
    ComboBox1->SetEnabled(true);
    ComboBox2->SetEnabled(false);
}

void TForm1::CreateKindControls() {
    Label3 = new TLabel(this);
    Label3->SetBounds(16, 4, 86, 13);
    Label3->SetAutoSize(true);
    Label3->SetCaption("Корректировать:");

    CheckBox2 = new TCheckBox(this);
    CheckBox2->SetBounds(8, 26, 97, 17);
    CheckBox2->SetCaption("LWPOLYLINE");
    CheckBox2->SetChecked(true);
    CheckBox2->OnClick = [this] { CheckBox2Click(); };

    CheckBox3 = new TCheckBox(this);
    CheckBox3->SetBounds(8, 48, 97, 17);
    CheckBox3->SetCaption("LINE");
    CheckBox3->SetChecked(false);
    CheckBox3->OnClick = [this] { CheckBox3Click(); };

    CheckBox1 = new TCheckBox(this);
    CheckBox1->SetBounds(8, 80, 129, 17);
    CheckBox1->SetCaption("Удалить окружности");
    CheckBox1->SetChecked(true);
}

void TForm1::CreatePlacesControls() {
    Label2 = new TLabel(this);
    Label2->SetBounds(176, 4, 72, 13);
    Label2->SetAutoSize(true);
    Label2->SetCaption("Точность, мм:");

    ComboBox1 = new TComboBox(this);
    ComboBox1->SetBounds(176, 24, 73, 21);
    ComboBox1->SetItems(PrecisionItems);
    ComboBox1->SetItemIndex(1);

    ComboBox2 = new TComboBox(this);
    ComboBox2->SetBounds(176, 46, 73, 21);
    ComboBox2->SetItems(PrecisionItems);
    ComboBox2->SetItemIndex(2);
}

void TForm1::CheckBox2Click() {
    ComboBox1->SetEnabled(CheckBox2->Checked());
}

void TForm1::CheckBox3Click() {
    ComboBox2->SetEnabled(CheckBox3->Checked());
}

void TForm1::Button1Click() {
    Label1->SetFontColor(clWindowText);
    Label1->SetCaption("");
    Label1->SetHint("");
    Label1->SetCursor(TCursor::crDefault);
    StatusDetails_.clear();
    OpenDialog1->Filter = "DXF-файл (*.dxf)|*.dxf";
    if (!OpenDialog1->Execute()) return;

    const std::string& inputPath = OpenDialog1->FileName;
    const std::string outputPath = tarvilo::MakeOutputFileName(inputPath);
    const tarvilo::FixOptions options = OptionsFromControls();
    // The shapes are kept only for a picture; without one the pass is the
    // plain one. The copy is the same either way.
    std::optional<tarvilo::preview::Geometry> shapes;
    if (Choices.Picture) shapes.emplace(options);
    tarvilo::FixReport report;
    FixOutcome outcome{};
    try {
        outcome =
            tarvilo::RunCorrectionPass(tarvilo::PassFile(inputPath), tarvilo::PassFile(outputPath),
                                       options, report, shapes ? &*shapes : nullptr);
    } catch (const tarvilo::EConvertError& error) {
        // The error box shows the engine's line, then which value of which
        // line of the drawing, in Russian.
        throw tarvilo::Exception(tarvilo::words::ConversionErrorBox(error));
    }
    std::vector<std::string> warnings;
    if (tarvilo::InputReadToEnd(outcome))
        warnings =
            tarvilo::words::WarningLines(report, Language::Russian, tarvilo::words::Front::Window);
    // The picture is made only of a copy that was written.
    if (shapes && tarvilo::CopyWritten(outcome, report)) {
        const std::string picture = PictureFileName(inputPath);
        const std::string title =
            inputPath + " → " + outputPath + ": " + tarvilo::StatusText(outcome, report);
        const auto written = tarvilo::preview::WriteSvgFile(picture, *shapes, report, title);
        if (written == tarvilo::words::PreviewOutcome::Written)
            OpenPicture(picture);
        else
            warnings.push_back(
                tarvilo::words::PreviewErrorText(written, picture, Language::Russian));
    }
    ShowStatus(outcome, report, inputPath, std::move(warnings));
}

void TForm1::Button2Click() {
    if (!OptionsForm->Edit(Choices)) return;
    Button2->SetCaption(Choices.AnyOn() ? "Параметры… *" : "Параметры…");
}

void TForm1::Label1Click() {
    if (!StatusDetails_.empty()) Application->ShowInformation(StatusDetails_, Caption());
}

tarvilo::FixOptions TForm1::OptionsFromControls() const {
    tarvilo::FixOptions options;
    options.DeleteClosed = CheckBox1->Checked();
    options.PolylinePlaces = ComboBox1->ItemIndex() + 1;
    options.LinePlaces = ComboBox2->ItemIndex() + 1;
    options.FixPolylines = CheckBox2->Checked();
    options.FixLines = CheckBox3->Checked();
    Choices.PutInto(options);
    return options;
}

void TForm1::ShowStatus(FixOutcome outcome, const tarvilo::FixReport& report,
                        const std::string& inputPath, std::vector<std::string> warnings) {
    // Green only for a copy that is ready to cut from and nothing to warn
    // of; orange for one to look at first, red for none. The status is the
    // engine's text but for the orange one, which is the window's.
    const bool completed = outcome == FixOutcome::Completed;
    const bool warned = completed && !warnings.empty();
    const std::string status =
        warned ? tarvilo::words::Say(Language::Russian,
                                     tarvilo::words::Msg::WindowCompletedWithWarnings)
               : tarvilo::StatusText(outcome, report);
    Label1->SetFontColor(warned ? clDarkOrange : completed ? clGreen : clRed);
    Label1->SetCaption(status);
    Label1->SetCursor(TCursor::crHandPoint);
    StatusDetails_ = StatusBoxText(outcome, report, status, warnings, inputPath);
    // What the pass changed goes in the hint as well, in the lines
    // tarvilo-cli prints in Russian; a pass that stopped early has nothing to
    // tell but what to do about it, when there is something to do.
    const std::string_view reason = tarvilo::words::OutcomeReason(outcome, Language::Russian);
    if (!reason.empty()) Label1->SetHint(std::string(reason));
    if (!tarvilo::InputReadToEnd(outcome)) return;
    std::string hint = tarvilo::words::SummaryText(report, Language::Russian);
    for (const std::string& warning : warnings)
        hint += "\n" + warning;
    Label1->SetHint(hint);
}

std::string StatusBoxText(FixOutcome outcome, const tarvilo::FixReport& report,
                          const std::string& status, const std::vector<std::string>& warnings,
                          const std::string& inputPath) {
    using tarvilo::words::Msg;
    std::string text = status;
    if (outcome != FixOutcome::Completed) {
        const std::string_view reason = tarvilo::words::OutcomeReason(outcome, Language::Russian);
        if (!reason.empty()) text += "\n" + std::string(reason);
        // The file that failed and the system's reason, when the system gave
        // one; else the drawing, or the copy when writing it failed.
        std::vector<std::string> lines = tarvilo::words::FailureLines(
            report, inputPath, tarvilo::MakeOutputFileName(inputPath), Language::Russian);
        if (lines.empty()) {
            const bool output =
                outcome == FixOutcome::OutputOpenFailed || outcome == FixOutcome::OutputWriteFailed;
            lines.push_back(
                tarvilo::words::Say(Language::Russian, Msg::FailedFileLine,
                                    {output ? tarvilo::MakeOutputFileName(inputPath) : inputPath}));
        }
        for (const std::string& line : lines)
            text += "\n" + line;
    }
    if (!tarvilo::InputReadToEnd(outcome)) return text;
    text += "\n\n" + tarvilo::words::SummaryText(report, Language::Russian);
    for (const std::string& warning : warnings)
        text += "\n" + warning;
    return text;
}

std::string PictureFileName(const std::string& inputPath) {
    std::string name = tarvilo::MakeOutputFileName(inputPath);
    return name.replace(name.size() - 4, 4, ".svg");
}
