/*
 * Runs an SVG through expat and boils it down to the facts the tests compare: shape counts per
 * group, path data, caption text and page geometry. ReadSvg hands one Reading to the three
 * handlers as user data, and they fill it in document order. OnStart and OnEnd keep the open
 * groups and the text flag current, which decides where a path is counted and whether characters
 * join the caption.
 */
#include "SvgReader.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>

namespace tarvilo::test {

namespace {

struct Reading {
    SvgFacts Facts;
    // Innermost last; a g without an id pushes an empty string, so OnEnd's pop stays balanced.
    std::vector<std::string> Groups; // ids of the open g elements
    bool InText = false;
};

// An attribute's value; empty when the element has none.
std::string Attribute(const XML_Char** attributes, const char* name) {
    // Expat passes names and values alternately, ended by a null name, hence the step of two.
    for (; *attributes != nullptr; attributes += 2)
        if (std::strcmp(attributes[0], name) == 0) return attributes[1];
    return {};
}

void OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    Reading& r = *static_cast<Reading*>(data);
    const std::string element = name;
    const std::string id = Attribute(attributes, "id");
    if (element == "g") r.Groups.push_back(id);
    if (element == "text") r.InText = true;
    if (element == "svg" && id == "drawing") {
        std::istringstream box(Attribute(attributes, "viewBox"));
        for (double v; box >> v;)
            r.Facts.ViewBox.push_back(v);
        std::istringstream(Attribute(attributes, "width")) >> r.Facts.DrawingWidth;
        std::istringstream(Attribute(attributes, "height")) >> r.Facts.DrawingHeight;
        r.Facts.AspectRatio = Attribute(attributes, "preserveAspectRatio");
    }
    // Only the innermost group decides: a path in an unnamed g inside "kept" is not counted.
    if (element != "path" || r.Groups.empty()) return;
    const std::string d = Attribute(attributes, "d");
    // Each absolute moveto starts a subpath, so "M0 0L1 0M5 5L6 5" counts as two shapes.
    const auto subpaths = static_cast<std::size_t>(std::count(d.begin(), d.end(), 'M'));
    const std::string& group = r.Groups.back();
    if (group == "kept") {
        r.Facts.Kept += subpaths;
        r.Facts.KeptData += d + "\n";
    } else if (group == "removed") {
        r.Facts.Removed += subpaths;
    } else if (group == "moved") {
        r.Facts.Rings += subpaths;
    } else if (group == "opened") {
        r.Facts.JointRings += subpaths;
        r.Facts.JointData += d + "\n";
    }
}

void OnEnd(void* data, const XML_Char* name) {
    Reading& r = *static_cast<Reading*>(data);
    if (std::strcmp(name, "g") == 0) r.Groups.pop_back();
    if (std::strcmp(name, "text") == 0) {
        r.InText = false;
        r.Facts.Caption += '\n';
    }
}

// Expat may deliver one text in several pieces, none null-terminated, so each is appended by its
// length.
void OnText(void* data, const XML_Char* text, int length) {
    Reading& r = *static_cast<Reading*>(data);
    if (r.InText) r.Facts.Caption.append(text, static_cast<std::size_t>(length));
}

} // namespace

SvgFacts ReadSvg(const std::string& svg) {
    std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate(nullptr),
                                                                   XML_ParserFree);
    Reading reading;
    XML_SetUserData(parser.get(), &reading);
    XML_SetElementHandler(parser.get(), OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser.get(), OnText);
    // XML_TRUE marks the input as complete, so a document cut short is an error too; facts read
    // before an error are still returned.
    if (XML_Parse(parser.get(), svg.data(), static_cast<int>(svg.size()), XML_TRUE) ==
        XML_STATUS_ERROR) {
        reading.Facts.Error = std::string(XML_ErrorString(XML_GetErrorCode(parser.get()))) +
                              " at line " + std::to_string(XML_GetCurrentLineNumber(parser.get()));
    }
    return reading.Facts;
}

} // namespace tarvilo::test
