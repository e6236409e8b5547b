/*
 * Carries text settings between the preferences and the text tool, and puts texts into the layout.
 * AddDiagramText restyles an existing text, or first inserts a new one and then styles it in the
 * same way.
 */
#include "trackdraw/DiagramTexts.h"

namespace trackdraw {

TextToolSettings TextToolSettings::fromPreferences(const common::GeneralPreferences &prefs)
{
    TextToolSettings t;
    t.font = prefs.textFont;
    t.size = prefs.textGroesse;
    t.colour = prefs.textFarbe;
    t.style = prefs.textStyle;
    t.weight = prefs.textWeight;
    return t;
}

void TextToolSettings::storeTo(common::GeneralPreferences &prefs) const
{
    prefs.textFont = font;
    prefs.textGroesse = size;
    prefs.textFarbe = colour;
    prefs.textStyle = style;
    prefs.textWeight = weight;
}

bool diagramTextAllowed(const std::string &text)
{
    return text.find("\xC2\xA7") == std::string::npos; // "§" in UTF-8
}

int AddDiagramText(diagram::Layout &layout, int current, int x, int y, bool isNew, const TextToolSettings &tool)
{
    auto &texts = layout.texts;
    if (isNew) {
        diagram::DiagramText t;
        t.x = static_cast<int16_t>(x);
        t.y = static_cast<int16_t>(y);
        t.text = tool.text;
        const bool hasCurrent = current >= 0 && current < int(texts.size());
        // A new text goes right behind the current one: with 2 current it becomes 3. Without a
        // valid current text it goes to the end, so into a list of five as 5.
        current = hasCurrent ? current + 1 : int(texts.size());
        texts.insert(texts.begin() + current, std::move(t));
    }
    // An existing text keeps its place and wording, and an index outside the list changes nothing.
    if (current < 0 || current >= int(texts.size()))
        return -1;
    diagram::DiagramText &t = texts[size_t(current)];
    t.size = tool.size;
    t.font = tool.font;
    t.colour = tool.colour;
    t.style = tool.style;
    return current;
}

} // namespace trackdraw
