/*
 * Pairs the German words of the trace with their counterparts in the user's language.
 */
#include "buslink/ObjectWords.h"

#include "common/ReadProblem.h"

namespace buslink
{

TraceText objectKind(const std::string &kindWord, const std::function<std::string(int)> &uiText)
{
    static constexpr const TraceWord *kKinds[] = { &object_word::Block, &object_word::Turntable,
        &object_word::Route, &object_word::Led, &object_word::Loco, &object_word::Crossing, &object_word::Signal,
        &object_word::Button, &object_word::Turnout };
    // Compares with the German form exactly; a word that matches none is returned unchanged.
    for (const TraceWord *kind : kKinds)
        if (kindWord == kind->german)
            return traceWord(*kind, uiText);
    return kindWord;
}

TraceText filledWord(
    const TraceWord &word, const std::function<std::string(int)> &uiText, const std::vector<std::string> &values)
{
    // Both forms get the same values, so their placeholders must agree in meaning.
    return { common::fillPlaceholders(uiText(word.number), values), common::fillPlaceholders(word.german, values) };
}

} // namespace buslink
