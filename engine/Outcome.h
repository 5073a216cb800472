// How a correction pass ended, and what each ending means to its callers.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tarvilo {

struct FixReport;

enum class FixOutcome {
    InputOpenFailed,
    OutputOpenFailed,
    NoEntitiesSection,
    Completed,
    UnexpectedEnd,     // the input ends inside the entity section
    OutputWriteFailed, // a write failed after the output was opened
    InputReadFailed,   // a read failed after the input was opened
    ValueTooLong,      // a value to round is longer than any number can sensibly be
    BadGroupCode,      // a code line of a drawing read as pairs is not an integer
    BinaryDxf,         // the drawing is saved in the binary form of DXF
    InputChanged,      // read twice (KeepJoints), the drawing was not the same the second time
};

struct OutcomeFacts {
    FixOutcome Outcome;
    std::string_view Name;   // as the code spells it, for scripts
    std::string_view Status; // what the user sees (UTF-8)
    // The output holds the copy: the pass read a whole drawing. A drawing
    // cut short is no copy to send to a machine, however much was read.
    bool OutputWritten;
    // The pass read its input to the end, so its report tells all it found.
    bool InputReadToEnd;
};

// Every outcome, in the order of the enumeration.
inline constexpr std::array<OutcomeFacts, 11> Outcomes = {{
    {FixOutcome::InputOpenFailed, "InputOpenFailed", "Ошибка открытия файла DXF для чтения", false,
     false},
    {FixOutcome::OutputOpenFailed, "OutputOpenFailed", "Ошибка открытия файла DXF для записи",
     false, false},
    {FixOutcome::NoEntitiesSection, "NoEntitiesSection", "В файле нет секции ENTITIES", true, true},
    {FixOutcome::Completed, "Completed", "Завершено успешно", true, true},
    {FixOutcome::UnexpectedEnd, "UnexpectedEnd", "Файл DXF обрывается до конца секции ENTITIES",
     false, true},
    {FixOutcome::OutputWriteFailed, "OutputWriteFailed", "Ошибка записи в файл DXF", false, false},
    {FixOutcome::InputReadFailed, "InputReadFailed", "Ошибка чтения файла DXF", false, false},
    {FixOutcome::ValueTooLong, "ValueTooLong", "Слишком длинное значение координаты в файле DXF",
     false, false},
    {FixOutcome::BadGroupCode, "BadGroupCode", "Неверный код группы в файле DXF", false, false},
    {FixOutcome::BinaryDxf, "BinaryDxf", "Двоичный файл DXF не поддерживается", false, false},
    {FixOutcome::InputChanged, "InputChanged", "Файл DXF изменился во время чтения", false, false},
}};

static_assert([] {
    for (std::size_t i = 0; i < Outcomes.size(); ++i)
        if (static_cast<std::size_t>(Outcomes[i].Outcome) != i) return false;
    return true;
}());

constexpr const OutcomeFacts& FactsOf(FixOutcome outcome) {
    return Outcomes[static_cast<std::size_t>(outcome)];
}

constexpr bool OutputWritten(FixOutcome outcome) {
    return FactsOf(outcome).OutputWritten;
}
constexpr bool InputReadToEnd(FixOutcome outcome) {
    return FactsOf(outcome).InputReadToEnd;
}
constexpr std::string_view StatusText(FixOutcome outcome) {
    return FactsOf(outcome).Status;
}
constexpr std::string_view OutcomeName(FixOutcome outcome) {
    return FactsOf(outcome).Name;
}
// Whether the pass put its copy at the output: an outcome that writes one,
// and for NoEntitiesSection only a whole drawing, read through its EOF; a
// file that is no drawing (empty, a picture) replaces no older copy.
bool CopyWritten(FixOutcome outcome, const FixReport& report);
// The status text, naming the line where the report has one (BadGroupCode).
std::string StatusText(FixOutcome outcome, const FixReport& report);

} // namespace tarvilo
