#include "shell/MainForm.h"

#include "words/Report.h"

#include <iterator>
#include <string>
#include <vector>

using namespace widgets;
using tarvilo::FixOutcome;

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

    OpenDialog1 = new TOpenDialog(this);

    SetTabOrder({Button1, CheckBox1, ComboBox1, CheckBox2, CheckBox3, ComboBox2});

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
    OpenDialog1->Filter = "DXF-файл (*.dxf)|*.dxf";
    if (!OpenDialog1->Execute()) return;

    const std::string& inputPath = OpenDialog1->FileName;
    const std::string outputPath = tarvilo::MakeOutputFileName(inputPath);
    tarvilo::FixReport report;
    FixOutcome outcome{};
    try {
        outcome = tarvilo::RunCorrectionPass(inputPath, outputPath, OptionsFromControls(), report);
    } catch (const tarvilo::EConvertError& error) {
        // The error box shows the engine's line, then which value of which
        // line of the drawing, in Russian.
        throw tarvilo::Exception(tarvilo::words::ConversionErrorBox(error));
    }
    ShowStatus(outcome, report);
}

tarvilo::FixOptions TForm1::OptionsFromControls() const {
    tarvilo::FixOptions options;
    options.DeleteClosed = CheckBox1->Checked();
    options.PolylinePlaces = ComboBox1->ItemIndex() + 1;
    options.LinePlaces = ComboBox2->ItemIndex() + 1;
    options.FixPolylines = CheckBox2->Checked();
    options.FixLines = CheckBox3->Checked();
    return options;
}

void TForm1::ShowStatus(FixOutcome outcome, const tarvilo::FixReport& report) {
    using tarvilo::words::Language;
    // Green only for a copy that is ready to cut from; the texts are the engine's.
    Label1->SetFontColor(outcome == FixOutcome::Completed ? clGreen : clRed);
    Label1->SetCaption(tarvilo::StatusText(outcome, report));
    // What the pass changed goes in the hint, in the lines tarvilo-cli
    // prints in Russian, so the status itself stays the short text the user
    // knows; a pass that stopped early has nothing to tell but what to do
    // about it, when there is something to do.
    const std::string_view reason = tarvilo::words::OutcomeReason(outcome, Language::Russian);
    if (!reason.empty()) Label1->SetHint(std::string(reason));
    if (!tarvilo::InputReadToEnd(outcome)) return;
    std::string hint = tarvilo::words::SummaryText(report, Language::Russian);
    for (const std::string& warning :
         tarvilo::words::WarningLines(report, Language::Russian, tarvilo::words::Front::Window))
        hint += "\n" + warning;
    Label1->SetHint(hint);
}
