/*
 * Builds one sentence from a failed WriteResult: what could not be done to which file and, when
 * there is a system error number, the reason after a colon. Phrases come from the caller's lookup,
 * with the English table behind it. The LanguageTexts overload is just such a lookup, adding a
 * base to the phrase number.
 */
#include "common/SaveFailure.h"

#include "common/LanguageTexts.h"
#include "common/ReadProblem.h"

#include <array>
#include <cerrno>
#include <string_view>

namespace common {

namespace {

// Indexed by the SaveText value, so entries must stand in the order of that enum. Too few entries
// would still compile and leave empty texts at the end.
constexpr std::array<std::string_view, kSaveTextCount> kEnglish{
    "%1 cannot be written",
    "%1 cannot replace the old file",
    "%1 cannot be kept while the others are replaced",
    "%1 cannot be saved",
    "no permission to write there",
    "the disk is full",
    "the disk is read-only",
    "a folder of that name is in the way",
    "the folder does not exist",
    "the name is too long",
    "the disk reports an error",
    "system error %1",
};

SaveText reasonOf(int errorNumber)
{
    switch (errorNumber) {
    case EACCES:
    case EPERM:
        return SaveText::NoPermission;
    case ENOSPC:
    case EDQUOT:
        return SaveText::DiskFull;
    case EROFS:
        return SaveText::ReadOnly;
    case EISDIR:
        return SaveText::FolderInTheWay;
    case ENOENT:
    case ENOTDIR:
        return SaveText::NoFolder;
    case ENAMETOOLONG:
        return SaveText::NameTooLong;
    case EIO:
        return SaveText::DiskError;
    default:
        return SaveText::SystemError;
    }
}

} // namespace

std::string saveTextEnglish(SaveText text)
{
    // A value outside the table gives an empty string instead of an index past its end.
    return int(text) >= 0 && int(text) < kSaveTextCount ? std::string(kEnglish[size_t(text)]) : std::string();
}

std::string saveFailureText(const WriteResult &result, const SaveTextLookup &text, const std::string &path)
{
    const auto say = [&text](SaveText which, const std::vector<std::string> &values) {
        // Both a missing lookup function and an empty translation fall back to English.
        std::string t = text ? text(int(which)) : std::string();
        if (t.empty())
            t = saveTextEnglish(which);
        return fillPlaceholders(t, values);
    };
    SaveText what = SaveText::NotSaved;
    switch (result.failure) {
    case WriteFailure::Write: what = SaveText::NotWritten; break;
    case WriteFailure::Replace: what = SaveText::NotReplaced; break;
    case WriteFailure::ReadOld: what = SaveText::OldNotKept; break;
    case WriteFailure::None: break;
    }
    // The path in the result goes first, as the step that failed may have concerned another file
    // than the one the caller named.
    std::string sentence = say(what, {result.path.empty() ? path : result.path});
    if (result.errorNumber != 0) {
        const SaveText why = reasonOf(result.errorNumber);
        // The number is handed over with each reason, though in English only "system error %1"
        // shows it. ENOSPC on a.txt gives "a.txt cannot be written: the disk is full".
        sentence += ": " + say(why, {std::to_string(result.errorNumber)});
    }
    return sentence;
}

std::string saveFailureText(const WriteResult &result, const LanguageTexts &texts, int base, const std::string &path)
{
    return saveFailureText(result, [&texts, base](int offset) { return texts.uiText(base + offset); }, path);
}

} // namespace common
