#include "engine/ChangeReport.h"

#include "common/Text.h"

#include <array>

namespace tarvilo {

namespace {

constexpr int Millimetres = 4;

struct UnitNames {
    std::string_view English;
    std::string_view Russian;
};

// By $INSUNITS code, as DXF numbers them.
constexpr std::array<UnitNames, 25> Units = {{
    {"unitless", "без единиц"},
    {"inches", "дюймы"},
    {"feet", "футы"},
    {"miles", "мили"},
    {"millimetres", "миллиметры"},
    {"centimetres", "сантиметры"},
    {"metres", "метры"},
    {"kilometres", "километры"},
    {"microinches", "микродюймы"},
    {"mils", "тысячные дюйма"},
    {"yards", "ярды"},
    {"angstroms", "ангстремы"},
    {"nanometres", "нанометры"},
    {"microns", "микрометры"},
    {"decimetres", "дециметры"},
    {"decametres", "декаметры"},
    {"hectometres", "гектометры"},
    {"gigametres", "гигаметры"},
    {"astronomical units", "астрономические единицы"},
    {"light years", "световые годы"},
    {"parsecs", "парсеки"},
    {"US survey feet", "топографические футы США"},
    {"US survey inches", "топографические дюймы США"},
    {"US survey yards", "топографические ярды США"},
    {"US survey miles", "топографические мили США"},
}};

bool IsKnownUnit(int units) {
    return units >= 0 && units < static_cast<int>(Units.size());
}

// Russian writes the decimal mark as a comma, as the window's lists do.
std::string WithComma(std::string text) {
    for (char& c : text)
        if (c == '.') c = ',';
    return text;
}

// Whether `a` is a larger fraction than `b`, both as digits after "0.".
bool IsLarger(std::string_view a, std::string_view b) {
    std::size_t n = a.size() > b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        char x = i < a.size() ? a[i] : '0';
        char y = i < b.size() ? b[i] : '0';
        if (x != y) return x > y;
    }
    return false;
}

} // namespace

std::string UnitsName(int units) {
    if (units < 0) return "not declared";
    if (!IsKnownUnit(units)) return "unknown units (code " + std::to_string(units) + ")";
    return std::string(Units[static_cast<std::size_t>(units)].English);
}

std::string UnitsNameRussian(int units) {
    if (units < 0) return "не указаны";
    if (!IsKnownUnit(units)) return "неизвестные единицы (код " + std::to_string(units) + ")";
    return std::string(Units[static_cast<std::size_t>(units)].Russian);
}

bool UnitsAreNotMillimetres(const FixReport& report) {
    return report.Units > 0 && report.Units != Millimetres;
}

std::string SummaryText(const FixReport& r) {
    std::string text = r.ValuesRounded == 0
                           ? "no values rounded"
                           : CountOf(r.ValuesRounded, "value", "values") +
                                 " rounded (largest change " + r.LargestChange + ")";
    if (r.ValuesExact != 0) text += ", " + std::to_string(r.ValuesExact) + " already exact";
    text += ", " + CountOf(r.ClosedRemoved, "closed polyline", "closed polylines") + " removed";
    if (r.PolylinesWithoutFlag != 0)
        text += ", " + CountOf(r.PolylinesWithoutFlag, "polyline", "polylines") +
                " without a flag kept as open";
    if (r.ClosedKept != 0)
        text += ", " + CountOf(r.ClosedKept, "closed polyline", "closed polylines") +
                " kept, not circles";
    text += "; entities: " + std::to_string(r.Polylines) + " LWPOLYLINE, " +
            std::to_string(r.Lines) + " LINE, " + std::to_string(r.OtherEntities) + " other";
    if (r.R12Polylines != 0) text += ", " + std::to_string(r.R12Polylines) + " POLYLINE";
    if (r.BlockEntities != 0) text += ", " + std::to_string(r.BlockEntities) + " in blocks";
    if (r.JointsKept != 0)
        text += ", " + CountOf(r.JointsKept, "end", "ends") + " kept as read to keep joints closed";
    if (r.ZeroLengthDropped != 0)
        text += ", " + CountOf(r.ZeroLengthDropped, "zero-length segment", "zero-length segments") +
                " dropped";
    if (r.ReadAsPairs) text += "; group codes not right-justified, read as code/value pairs";
    if (!r.JointsChecked) text += "; joints checked in the first part of the drawing only";
    return text;
}

std::string SummaryTextRussian(const FixReport& r) {
    std::string text = "Округлено значений: " + std::to_string(r.ValuesRounded);
    if (r.ValuesRounded != 0) text += " (наибольшее изменение " + WithComma(r.LargestChange) + ")";
    text += ", уже точных: " + std::to_string(r.ValuesExact);
    text += ", удалено замкнутых полилиний: " + std::to_string(r.ClosedRemoved);
    if (r.PolylinesWithoutFlag != 0)
        text += ", полилиний без флага (оставлены открытыми): " +
                std::to_string(r.PolylinesWithoutFlag);
    if (r.ClosedKept != 0)
        text += ", оставлено замкнутых полилиний (не окружности): " + std::to_string(r.ClosedKept);
    text += ". Объекты: LWPOLYLINE " + std::to_string(r.Polylines) + ", LINE " +
            std::to_string(r.Lines) + ", прочие " + std::to_string(r.OtherEntities);
    if (r.R12Polylines != 0) text += ", POLYLINE " + std::to_string(r.R12Polylines);
    if (r.BlockEntities != 0) text += ", в блоках " + std::to_string(r.BlockEntities);
    text += ".";
    if (r.JointsKept != 0)
        text += " Концов оставлено как было, чтобы стыки не разомкнулись: " +
                std::to_string(r.JointsKept) + ".";
    if (r.ZeroLengthDropped != 0)
        text += " Удалено отрезков нулевой длины: " + std::to_string(r.ZeroLengthDropped) + ".";
    if (r.ReadAsPairs) text += " Коды групп без выравнивания: файл прочитан парами код/значение.";
    if (!r.JointsChecked) text += " Стыки проверены только в начале чертежа.";
    return text;
}

std::string PermissionsWarning(const FixReport& r) {
    if (!r.PermissionsLost) return {};
    return "the copy could not take the older copy's permissions or owner: check who may use it";
}

std::string PermissionsWarningRussian(const FixReport& r) {
    if (!r.PermissionsLost) return {};
    return "копии не удалось передать права доступа или владельца прежней копии: проверьте, кому "
           "она доступна";
}

std::string UnitsWarning(const FixReport& r) {
    if (!UnitsAreNotMillimetres(r)) return {};
    return "the drawing's units are " + UnitsName(r.Units) + " ($INSUNITS " +
           std::to_string(r.Units) + "), not millimetres: the places round " + UnitsName(r.Units);
}

std::string UnitsWarningRussian(const FixReport& r) {
    if (!UnitsAreNotMillimetres(r)) return {};
    return "Внимание: единицы чертежа — " + UnitsNameRussian(r.Units) +
           " ($INSUNITS = " + std::to_string(r.Units) +
           "), а не миллиметры: точность отсчитана в них.";
}

std::string ShapeWarning(const FixReport& r) {
    if (r.ClosedRemovedOther == 0) return {};
    std::string text = r.ClosedRemoved == 1 ? "the closed polyline removed is not a circle"
                       : r.ClosedRemovedOther == 1
                           ? "1 of " + std::to_string(r.ClosedRemoved) +
                                 " closed polylines removed is not a circle"
                           : std::to_string(r.ClosedRemovedOther) + " of " +
                                 std::to_string(r.ClosedRemoved) +
                                 " closed polylines removed are not circles";
    return text + ": part outlines may be gone (--delete-circles removes circles only)";
}

std::string ShapeWarningRussian(const FixReport& r) {
    if (r.ClosedRemovedOther == 0) return {};
    return "Внимание: удалено замкнутых полилиний, которые не окружности: " +
           std::to_string(r.ClosedRemovedOther) + " из " + std::to_string(r.ClosedRemoved) +
           " — возможно, это контуры деталей. Чтобы сохранить их, снимите «Удалить окружности».";
}

std::string JointWarning(const FixReport& r) {
    if (r.JointsOpened == 0 && r.ZeroLengthMade == 0) return {};
    std::string text;
    if (r.JointsOpened != 0)
        text = "rounding opened " + CountOf(r.JointsOpened, "joint", "joints") +
               " between entities that met (largest gap " + r.LargestGap + ")";
    if (r.ZeroLengthMade != 0) {
        text += text.empty() ? "rounding made " : " and made ";
        text += CountOf(r.ZeroLengthMade, "segment", "segments") + " of zero length";
    }
    text += ": cutting may stop there";
    if (!r.JointsChecked) text += " (checked the start of the drawing only)";
    return text;
}

std::string JointWarningRussian(const FixReport& r) {
    if (r.JointsOpened == 0 && r.ZeroLengthMade == 0) return {};
    std::string text = "Внимание: ";
    if (r.JointsOpened != 0)
        text += "округление разомкнуло стыков: " + std::to_string(r.JointsOpened) +
                " (наибольший зазор " + WithComma(r.LargestGap) + ")";
    if (r.ZeroLengthMade != 0) {
        if (r.JointsOpened != 0) text += "; ";
        text += "отрезков нулевой длины: " + std::to_string(r.ZeroLengthMade);
    }
    text += " — резка может на них остановиться.";
    if (!r.JointsChecked) text += " Проверено только начало чертежа.";
    return text;
}

void ChangeTracker::NoteExactly(std::string_view value, int places) {
    ChangeOfRounding(value, places, Scratch_);
    if (Scratch_.empty()) {
        ++Report_.ValuesExact;
        return;
    }
    ++Report_.ValuesRounded;
    Update(Scratch_);
}

void ChangeTracker::Consider(std::string_view value, int places) {
    ChangeOfRounding(value, places, Scratch_);
    Update(Scratch_);
}

void ChangeTracker::Update(const std::string& digits) {
    std::string_view largest = Report_.LargestChange;
    if (!largest.empty()) largest.remove_prefix(2); // "0."
    if (!IsLarger(digits, largest)) return;
    Report_.LargestChange = "0." + digits;
    LargestFloor_ = 0;
    for (std::size_t i = 0; i < 5; ++i)
        LargestFloor_ = LargestFloor_ * 10 + (i < digits.size() ? digits[i] - '0' : 0);
}

} // namespace tarvilo
