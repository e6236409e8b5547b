#pragma once

#include "common/GeneralPreferences.h"
#include "diagram/Layout.h"

#include <string>

// Free texts on the diagram: the text tool's settings and adding a text.
namespace trackdraw {

// What the text tool places: its current text and the font, size, colour and style of
// new texts (kept in the general preferences, group "Text").
struct TextToolSettings {
    std::string text;
    std::string font = "Arial";
    float size = 10.0f;
    int32_t colour = 0;
    int32_t style = 0;
    float weight = 400.0f;

    static TextToolSettings fromPreferences(const common::GeneralPreferences &prefs);
    void storeTo(common::GeneralPreferences &prefs) const;
};

// A text's file record separates its fields with "§": a text holding it cannot be stored.
bool diagramTextAllowed(const std::string &text);

// With isNew a text with the tool's current text is put at (x, y) after the current text
// (at the end when there is none) and becomes current; in both cases the current text
// takes the tool's size, font, colour and style. Returns the current text's position.
int AddDiagramText(diagram::Layout &layout, int current, int x, int y, bool isNew, const TextToolSettings &tool);

} // namespace trackdraw
