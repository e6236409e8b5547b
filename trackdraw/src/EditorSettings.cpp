/*
 * Checks the editor's settings form by gathering problems from the signal time rule here, the
 * shared checks and the bus line checks into one list. The list order matters, because the result
 * code is overwritten as the list is read and the last problem decides it.
 */
#include "trackdraw/EditorSettings.h"

#include "buslink/LinkSettings.h"
#include "common/TextLines.h"
#include "common/Val.h"

namespace trackdraw {

bool signalTimeAccepted(const std::string &text)
{
    // Digits and points pass, so a minus sign or an exponent is refused; "9.5" is accepted, "10"
    // is not below the limit.
    const std::string t = common::trim(text);
    for (char c : t)
        if (c != '.' && (c < '0' || c > '9'))
            return false;
    return common::ValF(t) < 10.0;
}

EditorSettingsCheck checkEditorSettings(const common::SettingsForm &form, int pageCount,
                                        const std::function<int64_t(const std::string &)> &fileSize)
{
    EditorSettingsCheck check;
    if (!signalTimeAccepted(form.sigZeit))
        check.problems.push_back({101, "SigZeit"});
    // The shared checks, without their own reading of the signal time.
    for (const common::SettingsProblem &p : common::checkSettings(form, pageCount, fileSize))
        if (p.field != "SigZeit")
            check.problems.push_back(p);
    for (common::SettingsProblem &p : buslink::busLineProblems(form))
        check.problems.push_back(std::move(p));
    for (const common::SettingsProblem &p : check.problems) {
        // The setup text is tested first, so a bus line problem is recognised whatever field it
        // names.
        if (p.setupText == buslink::kNotCarriedSetupText || p.setupText == buslink::kSharesBusSetupText)
            check.result = BadBusLines;
        else if (p.field == "SigZeit")
            check.result = BadSignalTime;
        else if (p.field == "AutoLoadBld")
            check.result = BadStartPage;
        else if (p.field == "AutoLoadBWS")
            check.result = BadDiagram;
        else
            check.result = BadTimetable;
    }
    return check;
}

} // namespace trackdraw
