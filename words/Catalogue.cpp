/*
 * Holds the programs' sentences as a constant table of English and Russian texts and puts their
 * arguments in on request. A message's number is its index in the table, which is checked while
 * compiling, so finding a text is one array access and no search. Say and Message::In both end in
 * Format, which picks the wording, through TextOf or as the English singular, and replaces the
 * numbered marks. Nothing here changes after the program starts and no call leaves anything
 * behind, so the functions need no order among themselves.
 */
#include "words/Catalogue.h"

#include <array>
#include <cassert>

namespace tarvilo::words {

namespace {

// Reached like the other messages, through the first row of Entries, with no arguments. It carries
// its own line breaks, the last one included, while the messages written out in Entries end
// without one. Descriptions start in column 22; an option that leaves no gap before it, such as
// --drop-zero-length, has its description on the next line. The defaults named are only words
// here, so a default changed where options are read must be changed in both help texts too.
constexpr std::string_view HelpEnglish =
    "Usage: tarvilo-cli [OPTIONS] INPUT...\n"
    "Write a corrected copy of each DXF drawing INPUT beside it: plan.dxf ->\n"
    "plan_fix.dxf. Coordinates are rounded on their decimal text; the input is\n"
    "never changed.\n"
    "\n"
    "Options:\n"
    "  --polylines N      round LWPOLYLINE coordinates to N places, N = 1, 2 or 3\n"
    "                     (default: 2)\n"
    "  --no-polylines     leave LWPOLYLINE entities as they are\n"
    "  --lines N          round LINE coordinates to N places, N = 1, 2 or 3\n"
    "  --no-lines         leave LINE entities as they are (default)\n"
    "  --delete-closed    remove closed polylines: LWPOLYLINEs whose flag line is\n"
    "                     \"     1\", part outlines too (default)\n"
    "  --delete-circles   remove only the closed polylines that are circles\n"
    "  --keep-closed      keep closed polylines\n"
    "  --r12-polylines N  round POLYLINE/VERTEX coordinates to N places and remove\n"
    "                     closed POLYLINEs as above, N = 1, 2 or 3\n"
    "  --no-r12-polylines\n"
    "                     leave POLYLINE entities as they are (default)\n"
    "  --blocks           correct the entities of block definitions as well\n"
    "  --keep-joints      write the ends that meet an entity left unrounded as\n"
    "                     read, so those joints stay closed; reads each INPUT twice\n"
    "  --drop-zero-length\n"
    "                     drop the LINEs and polyline vertices that rounding makes\n"
    "                     a point\n"
    "  -o, --output PATH  write to PATH instead (only with exactly one INPUT);\n"
    "                     \"-\" writes to standard output\n"
    "  -q, --quiet        print the status line only, not the summary of changes\n"
    "  --report json      print one JSON object per input instead of the lines\n"
    "  --preview PATH     also draw what the copy changed as an SVG picture: PATH\n"
    "                     is the picture's file, or a folder that takes NAME_fix.svg\n"
    "                     for each input (a folder with several inputs)\n"
    "  -h, --help         show this help and exit\n"
    "      --version      show the version and exit\n"
    "\n"
    "An INPUT of \"-\" is read from standard input and written to standard output.\n"
    "Each input gets a status line, \"<input>: <status>\", and a summary of what\n"
    "was changed: on standard output when the copy is complete, on standard error\n"
    "otherwise, and always on standard error when the drawing goes to standard\n"
    "output. A drawing whose units are not millimetres gets a warning on standard\n"
    "error.\n"
    "Exit status: 0 all inputs completed, 1 any did not, 2 usage error.\n"
    "Language: Russian on a Russian system, else English; TARVILO_LANG=ru|en forces.\n";

// Follows HelpEnglish option by option in the same order. A change to one needs its counterpart in
// the other by hand: the check under Entries compares message numbers, not texts. Option names,
// json and the DXF entity names stay in Latin letters, since the user types them or finds them so
// in the drawing; placeholders such as PATH and INPUT are translated. Line up the columns by
// characters, not bytes, as a Cyrillic letter takes two bytes in UTF-8.
constexpr std::string_view HelpRussian =
    "Использование: tarvilo-cli [ПАРАМЕТРЫ] ЧЕРТЁЖ...\n"
    "Записывает исправленную копию каждого чертежа DXF рядом с ним: plan.dxf ->\n"
    "plan_fix.dxf. Координаты округляются по их десятичной записи; сам чертёж\n"
    "не меняется.\n"
    "\n"
    "Параметры:\n"
    "  --polylines N      округлять координаты LWPOLYLINE до N знаков, N = 1, 2\n"
    "                     или 3 (по умолчанию: 2)\n"
    "  --no-polylines     оставить LWPOLYLINE как есть\n"
    "  --lines N          округлять координаты LINE до N знаков, N = 1, 2 или 3\n"
    "  --no-lines         оставить LINE как есть (по умолчанию)\n"
    "  --delete-closed    удалять замкнутые полилинии: LWPOLYLINE со строкой флага\n"
    "                     «     1», контуры деталей тоже (по умолчанию)\n"
    "  --delete-circles   удалять из замкнутых полилиний только окружности\n"
    "  --keep-closed      оставлять замкнутые полилинии\n"
    "  --r12-polylines N  округлять координаты POLYLINE/VERTEX до N знаков и\n"
    "                     удалять замкнутые POLYLINE, как сказано выше; N = 1, 2\n"
    "                     или 3\n"
    "  --no-r12-polylines\n"
    "                     оставить POLYLINE как есть (по умолчанию)\n"
    "  --blocks           исправлять и объекты в определениях блоков\n"
    "  --keep-joints      концы, которые сходятся с неокругляемым объектом,\n"
    "                     записывать как есть, чтобы стыки не разомкнулись\n"
    "                     (каждый ЧЕРТЁЖ читается дважды)\n"
    "  --drop-zero-length\n"
    "                     удалять отрезки LINE и вершины полилиний, которые\n"
    "                     округление стягивает в точку\n"
    "  -o, --output ПУТЬ  записать копию в ПУТЬ (только при одном ЧЕРТЕЖЕ);\n"
    "                     «-» — на стандартный вывод\n"
    "  -q, --quiet        выводить только строку состояния, без сводки изменений\n"
    "  --report json      выводить на каждый чертёж объект JSON, а не строки\n"
    "  --preview ПУТЬ     также сохранить рисунок SVG с изменениями в копии:\n"
    "                     ПУТЬ — файл рисунка или папка, куда для каждого чертежа\n"
    "                     пишется ИМЯ_fix.svg (папка — при нескольких чертежах)\n"
    "  -h, --help         показать эту справку и выйти\n"
    "      --version      показать версию и выйти\n"
    "\n"
    "ЧЕРТЁЖ «-» читается со стандартного ввода, а копия пишется на стандартный\n"
    "вывод. Для каждого чертежа выводится строка состояния «<чертёж>: <состояние>»\n"
    "и сводка изменений: на стандартный вывод, если копия записана полностью,\n"
    "иначе в поток ошибок, и всегда в поток ошибок, если сам чертёж идёт на\n"
    "стандартный вывод. Если единицы чертежа не миллиметры, в поток ошибок\n"
    "выводится предупреждение.\n"
    "Код выхода: 0 — все чертежи исправлены, 1 — не все, 2 — ошибка в параметрах.\n"
    "Язык: русский в русской системе, иначе английский; задать: TARVILO_LANG=ru|en.\n";

constexpr std::array<CatalogueEntry, MessageCount> Entries = {{
    {Msg::Help, 0, HelpEnglish, HelpRussian},
    {Msg::UsageHint, 0, "Try 'tarvilo-cli --help' for more information.",
     "Подробности: «tarvilo-cli --help»."},

    {Msg::NoInput, 0, "no input file", "не указан чертёж"},
    {Msg::UnknownOption, 1, "unknown option '{1}'", "неизвестный параметр «{1}»"},
    {Msg::TakesNoValue, 1, "option '{1}' takes no value", "параметр «{1}» не принимает значения"},
    {Msg::NeedsPlaces, 1, "{1} needs a number of places", "{1}: нужно число знаков после точки"},
    {Msg::PlacesOutOfRange, 2, "{1} takes 1, 2 or 3, not '{2}'",
     "{1}: нужно 1, 2 или 3, а не «{2}»"},
    {Msg::OutputNeedsPath, 0, "-o needs a path", "-o: нужен путь"},
    {Msg::OutputWithOneInput, 0, "-o can be used with exactly one input",
     "-o можно указать только при одном чертеже"},
    {Msg::PreviewNeedsPath, 0, "--preview needs a file or a folder",
     "--preview: нужен файл или папка"},
    {Msg::PreviewNotStandardOutput, 0, "--preview takes a file or a folder, not standard output",
     "--preview: нужен файл или папка, а не стандартный вывод"},
    {Msg::PreviewNeedsFolder, 1, "--preview with several inputs needs a folder; '{1}' is none",
     "--preview при нескольких чертежах нужна папка, а «{1}» — не папка"},
    {Msg::ReportNeedsForm, 0, "--report needs a form: json", "--report: нужен вид отчёта: json"},
    {Msg::ReportFormUnknown, 1, "--report takes json, not '{1}'",
     "--report: возможен только json, а не «{1}»"},
    {Msg::KeepJointsNeedsFile, 0,
     "--keep-joints reads a drawing twice, which standard input cannot give: name a file",
     "--keep-joints читает чертёж дважды, а стандартный ввод так не прочитать: укажите файл"},

    {Msg::Skipped, 1, "skipped: it is the corrected copy of {1}",
     "пропущен: это исправленная копия {1}"},
    {Msg::RefusedOutputTaken, 2, "not corrected: its output {1} is already that of {2}",
     "не исправлен: его копия {1} — уже копия {2}"},
    {Msg::RefusedOutputIsInput, 2, "not corrected: its output {1} is the input {2}",
     "не исправлен: его копия {1} — это исходный чертёж {2}"},
    {Msg::RefusedPreviewIsInput, 1, "not corrected: its preview {1} is the drawing itself",
     "не исправлен: его рисунок {1} — сам этот чертёж"},
    {Msg::RefusedPreviewIsOtherInput, 2, "not corrected: its preview {1} is the drawing {2}",
     "не исправлен: его рисунок {1} — чертёж {2}"},
    {Msg::RefusedPreviewIsOutput, 1, "not corrected: its preview {1} is its corrected copy",
     "не исправлен: его рисунок {1} — его же исправленная копия"},
    {Msg::RefusedPreviewIsOtherOutput, 2,
     "not corrected: its preview {1} is the corrected copy of {2}",
     "не исправлен: его рисунок {1} — исправленная копия {2}"},
    {Msg::RefusedPreviewTaken, 2, "not corrected: its preview {1} is already that of {2}",
     "не исправлен: его рисунок {1} — уже рисунок {2}"},
    {Msg::InternalError, 1, "internal error: {1}", "внутренняя ошибка: {1}"},
    {Msg::InternalErrorUnknown, 0, "internal error", "внутренняя ошибка"},

    {Msg::NotANumber, 3,
     "The value \"{1}\" on line {2} of {3} is not a number. No copy was written.",
     "Значение «{1}» в строке {2} файла {3} — не число. Копия не записана."},
    {Msg::ReasonBinaryDxf, 0, "binary DXF: save the drawing as ASCII DXF",
     "двоичный DXF: сохраните чертёж как ASCII DXF"},
    {Msg::ReasonInputChanged, 0,
     "the drawing changed while it was read: no copy was written; correct it again once it is "
     "saved",
     "чертёж изменился во время чтения: копия не записана; исправьте его снова, когда он будет "
     "сохранён"},

    {Msg::NoValuesRounded, 0, "no values rounded", "округлено значений:\u00A00"},
    {Msg::ValuesRounded, 2, "{1} values rounded (largest change {2})",
     "округлено значений:\u00A0{1} (наибольшее изменение\u00A0{2})",
     "{1} value rounded (largest change {2})"},
    {Msg::ValuesExact, 1, "{1} already exact", "уже точных:\u00A0{1}"},
    {Msg::ClosedRemoved, 1, "{1} closed polylines removed", "удалено замкнутых полилиний:\u00A0{1}",
     "{1} closed polyline removed"},
    {Msg::PolylinesWithoutFlag, 1, "{1} polylines without a flag kept as open",
     "полилиний без флага (оставлены открытыми):\u00A0{1}",
     "{1} polyline without a flag kept as open"},
    {Msg::ClosedKept, 1, "{1} closed polylines kept, not circles",
     "оставлено замкнутых полилиний, не окружностей:\u00A0{1}",
     "{1} closed polyline kept, not circles"},
    {Msg::Entities, 3, "entities: {1} LWPOLYLINE, {2} LINE, {3} other",
     "объекты: LWPOLYLINE\u00A0{1}, LINE\u00A0{2}, прочие\u00A0{3}"},
    {Msg::EntitiesR12Polylines, 1, "{1} POLYLINE", "POLYLINE\u00A0{1}"},
    {Msg::EntitiesInBlocks, 1, "{1} in blocks", "в блоках\u00A0{1}"},
    {Msg::EndsKept, 1, "{1} ends kept as read to keep joints closed",
     "концов записано как было, чтобы стыки не разомкнулись:\u00A0{1}",
     "{1} end kept as read to keep joints closed"},
    {Msg::ZeroLengthDropped, 1, "{1} zero-length segments dropped",
     "удалено отрезков нулевой длины:\u00A0{1}", "{1} zero-length segment dropped"},
    {Msg::ReadAsPairs, 0, "group codes not right-justified, read as code/value pairs",
     "коды групп без выравнивания: чертёж прочитан парами код/значение"},
    {Msg::JointsCheckedInPart, 0, "joints checked in the first part of the drawing only",
     "стыки проверены только в начале чертежа"},

    {Msg::UnitsNotDeclared, 0, "not declared", "не указаны"},
    {Msg::UnitsUnknown, 1, "unknown units (code {1})", "неизвестные единицы (код\u00A0{1})"},

    {Msg::Warning, 1, "warning: {1}", "внимание: {1}"},
    {Msg::UnitsNotMillimetres, 2,
     "the drawing's units are {1} ($INSUNITS {2}), not millimetres: the places round {1}",
     "единицы чертежа — {1} ($INSUNITS\u00A0{2}), а не миллиметры: знаки после точки отсчитаны "
     "в них"},
    {Msg::ShapeTheOne, 1,
     "the closed polyline removed is not a circle: part outlines may be gone ({1})",
     "удалённая замкнутая полилиния — не окружность: возможно, это контур детали ({1})"},
    {Msg::ShapeOneOf, 2,
     "1 of {1} closed polylines removed is not a circle: part outlines may be gone ({2})",
     "1\u00A0из\u00A0{1}\u00A0удалённых замкнутых полилиний — не окружность: возможно, это "
     "контур детали ({2})"},
    {Msg::ShapeSomeOf, 3,
     "{1} of {2} closed polylines removed are not circles: part outlines may be gone ({3})",
     "удалено замкнутых полилиний, не являющихся окружностями:\u00A0{1}\u00A0из\u00A0{2}; "
     "возможно, это контуры деталей ({3})"},
    {Msg::KeepOutlinesByOption, 0, "--delete-circles removes circles only",
     "--delete-circles удаляет только окружности"},
    {Msg::KeepOutlinesByBox, 0, "to keep closed polylines, clear \"Удалить окружности\"",
     "чтобы не удалять замкнутые полилинии, снимите «Удалить окружности»"},
    {Msg::JointsOpened, 2, "rounding opened {1} joints between entities that met (largest gap {2})",
     "разомкнуто стыков при округлении:\u00A0{1} (наибольший зазор\u00A0{2})",
     "rounding opened {1} joint between entities that met (largest gap {2})"},
    {Msg::ZeroLengthMade, 1, "rounding made {1} segments of zero length",
     "округление дало отрезков нулевой длины:\u00A0{1}",
     "rounding made {1} segment of zero length"},
    {Msg::AndZeroLengthMade, 1, "and made {1} segments of zero length",
     "отрезков нулевой длины:\u00A0{1}", "and made {1} segment of zero length"},
    {Msg::JointsAndZeroLength, 2, "{1} {2}", "{1}; {2}"},
    {Msg::CuttingMayStop, 1, "{1}: cutting may stop there",
     "{1} — резка может на них остановиться"},
    {Msg::CheckedStartOnly, 0, "(checked the start of the drawing only)",
     "(проверено только начало чертежа)"},
    {Msg::PermissionsLost, 0,
     "the copy could not take the older copy's permissions or owner: check who may use it",
     "копии не удалось передать права доступа или владельца прежней копии: проверьте, кому "
     "она доступна"},
    {Msg::LeftR12Polylines, 2, "{1} R12 polylines (POLYLINE) were left as they are: {2}",
     "оставлено как есть полилиний R12 (POLYLINE):\u00A0{1}; {2}",
     "{1} R12 polyline (POLYLINE) was left as it is: {2}"},
    {Msg::LeftBlockEntities, 2, "{1} entities in blocks were left as they are: {2}",
     "оставлено как есть объектов в блоках:\u00A0{1}; {2}",
     "{1} entity in blocks was left as it is: {2}"},
    {Msg::LeftBoth, 3,
     "{1} R12 polylines (POLYLINE) and {2} entities in blocks were left as they are: {3}",
     "оставлено как есть полилиний R12 (POLYLINE):\u00A0{1} и объектов в блоках:\u00A0{2}; {3}",
     "{1} R12 polyline (POLYLINE) and {2} entities in blocks were left as they are: {3}"},
    {Msg::CorrectedByOption, 1, "{1} corrects them", "их исправляет параметр {1}"},
    {Msg::CorrectedByOptions, 2, "{1} and {2} correct them", "их исправляют параметры {1} и {2}"},
    {Msg::CorrectedByBox, 1, "the box {1} under \"Параметры…\" corrects them",
     "их исправляет флажок {1} в окне «Параметры…»"},
    {Msg::CorrectedByBoxes, 2, "the boxes {1} and {2} under \"Параметры…\" correct them",
     "их исправляют флажки {1} и {2} в окне «Параметры…»"},
    {Msg::BoxR12Polylines, 0, "\"POLYLINE (R12)\"", "«POLYLINE (R12)»"},
    {Msg::BoxBlocks, 0, "\"Объекты в блоках\"", "«Объекты в блоках»"},

    {Msg::FailedFileLine, 1, "File: {1}", "Файл: {1}"},
    {Msg::FailureReasonLine, 1, "Reason: {1}", "Причина: {1}"},
    {Msg::FaultReadOnly, 0, "read-only", "только для чтения"},
    {Msg::FaultNotFound, 0, "no such file or folder", "нет такого файла или папки"},
    {Msg::FaultInUse, 0, "the file is in use by another program", "файл занят другой программой"},
    {Msg::FaultDiskFull, 0, "the disk is full", "диск заполнен"},
    {Msg::FaultIsFolder, 0, "a folder has that name", "это имя папки"},
    {Msg::FaultOther, 1, "system error {1}", "системная ошибка {1}"},

    {Msg::PreviewLine, 4, "preview {1}: {2} kept, {3} removed, {4}",
     "рисунок {1}: оставлено фигур:\u00A0{2}, удалено:\u00A0{3}, {4}"},
    {Msg::VerticesMoved, 1, "{1} vertices moved", "сдвинуто вершин:\u00A0{1}", "{1} vertex moved"},
    {Msg::PreviewFirstPartOnly, 0, "only the first part is drawn",
     "нарисована только первая часть"},
    {Msg::PreviewNotWritten, 1, "preview not written: {1}", "рисунок не записан: {1}"},
    {Msg::PreviewCannotCreate, 1, "cannot create {1}", "не удалось создать {1}"},
    {Msg::PreviewCannotWrite, 1, "cannot write {1}", "не удалось записать {1}"},

    {Msg::WindowCompletedWithWarnings, 0, "Completed, with warnings", "Завершено, есть замечания"},
}};

// Proves while compiling that each row stands at the index of its own Id, which is what lets
// Format and TextOf index without a search. Were two rows swapped, a request for either would give
// the other's sentence; here the build stops instead. Msg and Entries must therefore be changed
// together and in the same order.
static_assert([] {
    // Rows left out are caught as well. A gap in the middle shifts the rows after it, and a gap at
    // the end leaves zeroed rows, whose Id is Msg::Help, number 0, which fits index 0 alone. A row
    // too many does not compile in the first place, as MessageCount fixes the array's size.
    for (std::size_t i = 0; i < Entries.size(); ++i)
        if (static_cast<std::size_t>(Entries[i].Id) != i) return false;
    // Reached when the numbers run 0, 1, 2 and on without a break. The argument counts and the
    // marks in the texts are not looked at.
    return true;
}());

// The text with its arguments put in for "{1}" to "{9}".
std::string Format(Language language, Msg id, std::span<const std::string_view> arguments) {
    // The id has to be a real message: Msg::Count is one past the last row.
    const CatalogueEntry& entry = Entries[static_cast<std::size_t>(id)];
    // The caller passes exactly as many arguments as the row declares. The test of arguments[0]
    // below leans on this: each row with an EnglishOne declares at least one argument, so there is
    // a first one to read.
    assert(arguments.size() == entry.Arguments);
    // English puts a count's noun in the singular for one alone.
    const bool one = !entry.EnglishOne.empty() && arguments[0] == "1";
    // The singular hangs on the first argument being exactly the text "1", so a message whose noun
    // has to agree must carry that count as {1}. For ClosedRemoved, "1" gives "1 closed polyline
    // removed", while "0" and "21" take the plural. In Russian the flag has no effect, and TextOf
    // gives the one wording there is.
    const std::string_view text =
        language == Language::English && one ? entry.EnglishOne : TextOf(language, id);
    // The result is built apart from the text, and what is put in is not scanned again. A file
    // name that itself contains "{2}" therefore comes out as it is, even when the message has a
    // second argument.
    std::string out;
    // The 32 bytes on top are room for the arguments, to spare most short messages a second
    // allocation. It is no limit: longer arguments make the string grow.
    out.reserve(text.size() + 32);
    // Going byte by byte does not harm the Russian texts: in UTF-8 the bytes of a character
    // outside ASCII are all 0x80 or above, so none of them can be mistaken for a brace.
    for (std::size_t i = 0; i < text.size(); ++i) {
        // n is the index of the argument to put in, or arguments.size() for "no mark here". "{2}"
        // gives '2' - '1' = 1, the second argument. A character below '1' gives a negative
        // difference, which the cast turns into a huge number, so "{0}" needs no test of its own.
        // The bound is written i + 2 < size because size - 2 would wrap round for a text shorter
        // than two bytes.
        const std::size_t n = i + 2 < text.size() && text[i] == '{' && text[i + 2] == '}'
                                  ? static_cast<std::size_t>(text[i + 1] - '1')
                                  : arguments.size();
        // One comparison settles three cases: no mark, something other than a digit between
        // braces, and a number beyond the arguments given. With two arguments, "{3}" has n = 2 and
        // is copied as it stands.
        if (n < arguments.size()) {
            out += arguments[n];
            // A mark is three bytes long: two are passed over here and the third by the loop's own
            // step.
            i += 2;
        } else {
            // Just one byte is copied, so the next one is looked at afresh. In "{{1}" the first
            // brace is copied and the mark behind it is still filled.
            out += text[i];
        }
    }
    // For PlacesOutOfRange with "--lines" and "5" the English result is "--lines takes 1, 2 or 3,
    // not '5'".
    return out;
}

} // namespace

// Gives a view of the table itself, not a copy. The table lives as long as the program, so the
// span and the texts in it may be kept. The texts still have their marks unfilled.
std::span<const CatalogueEntry> Catalogue() {
    return Entries;
}

// The raw text, with its marks unfilled and in the plural, which makes it fit for showing only
// where a message has no arguments; OutcomeReason uses it so. The view is of a string literal and
// can be kept without copying.
std::string_view TextOf(Language language, Msg id) {
    const CatalogueEntry& entry = Entries[static_cast<std::size_t>(id)];
    // Whatever is not Russian reads the English column, so a third language in the enum would
    // speak English until it was handled here.
    return language == Language::Russian ? entry.Russian : entry.English;
}

// For a message wanted at once. The arguments may be temporaries made in the call itself, since
// they live until the whole expression ends and the result is a string of its own. Leaving the
// list out suits only messages declared with 0 arguments.
std::string Say(Language language, Msg id, std::initializer_list<std::string_view> arguments) {
    // The span borrows the list's array for the length of the call; an empty list becomes a span
    // of length 0.
    return Format(language, id, std::span(arguments.begin(), arguments.size()));
}

// For a message told later. A Message owns its arguments as strings, so it does not depend on the
// texts they were taken from, and as this changes nothing in it, the same one can be asked for
// English and then for Russian.
std::string Message::In(Language language) const {
    // Format wants a contiguous row of views, which a vector of strings is not, so the views are
    // made first. They point into Arguments and are needed only until Format has copied the text
    // out.
    const std::vector<std::string_view> arguments(Arguments.begin(), Arguments.end());
    return Format(language, Id, arguments);
}

// Works on a number already written as text, so no digit is rounded or lost on the way. The result
// goes into a message as an argument, as the largest change and the largest gap do.
std::string Decimal(Language language, std::string_view number) {
    std::string text(number);
    // Each point in the text is changed: "12.5" becomes "12,5", while "3" and an empty text stay
    // as they are. Pass a bare number, then, not a sentence or a file name, whose points would
    // turn into commas too.
    if (language == Language::Russian)
        for (char& c : text)
            if (c == '.') c = ',';
    return text;
}

} // namespace tarvilo::words
