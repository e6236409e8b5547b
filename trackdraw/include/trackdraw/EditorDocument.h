#pragma once

#include "buslink/AddressIndex.h"
#include "common/AtomicFile.h"
#include "common/Log.h"
#include "diagram/Layout.h"
#include "diagram/LayoutFiles.h"

#include <functional>
#include <optional>
#include <string>

// The diagram the editor works on: its tables and lists, its path and its state, and the
// commands that replace or store it whole.
namespace trackdraw {

// In the diagram folder (diagram::kDiagramFolderName), where the route editor looks first.
inline constexpr const char *kStartDiagramPath = "Stellwerk/Noname.bws";
inline constexpr const char *kNewDiagramPath = "Noname.bws";

// What the first line of a file says before it is opened.
enum class HeaderCheck {
    Ok,           // "KVA-GB-V3"
    Other,        // another first line: the user is asked
    CannotOpen,   // no such file or not readable: opened unasked (an empty document results)
};

// The path a save writes to: the name kept when its file name holds ".bws" (any case)
// after its first character, ".BWS" appended when the file name holds no dot after its
// first character; nothing (refused) for another extension. Only the file name counts,
// so a folder with a dot is fine.
std::optional<std::string> savePathFor(const std::string &path);

class EditorDocument {
public:
    enum class SaveOutcome {
        Saved,
        NoPath,     // no path yet: nothing written
        Refused,    // the name rule refused the path
        Declined,   // the user kept the existing file
        Failed,     // a file could not be written; error says why
    };
    struct SaveResult {
        SaveOutcome outcome = SaveOutcome::Saved;
        std::string error;
        common::WriteResult write; // a failed write: what failed, for the user's message
    };

    EditorDocument();

    diagram::Layout &layout() { return m_layout; }
    const diagram::Layout &layout() const { return m_layout; }
    const std::string &path() const { return m_path; }
    void setPath(std::string path) { m_path = std::move(path); }
    bool modified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }
    bool loaded() const { return m_layout.diagramLoaded != 0; }
    // Which elements use which bus bits; rebuilt whenever a diagram is read.
    buslink::AddressIndex &addressIndex() { return m_addressIndex; }
    const buslink::AddressIndex &addressIndex() const { return m_addressIndex; }
    // Enters the diagram's bindings and detector reservations anew.
    void rebuildAddressIndex();

    static HeaderCheck checkHeader(const std::string &path);

    // Empties the document and reads the file (whatever its first line says) with its
    // detector flags; without a flag file the flags are cleared. The path becomes the
    // document's path even when the file is missing (an empty document under that name).
    // The fresh document is unmodified.
    diagram::ReadResult open(const std::string &path, common::LogSink &log);
    // An empty, unmodified document named "Noname.bws", detector flags cleared.
    void newDiagram();

    // Writes the diagram and its flag file to the path (its folder made when missing).
    // confirmOverwrite is asked when another file than the document's own exists there
    // (the document's own: the file it was read from, when its first line was the version
    // line, or last written to). Both files are
    // replaced or neither; the modified state is cleared only when both were written.
    SaveResult save(const std::function<bool()> &confirmOverwrite);
    // Whether path names the file the document was read from or last written to.
    bool isOwnFile(const std::string &path) const;

    // Unsaved work kept aside when the program is ended with nobody to ask: the diagram
    // and its flag file under the recovery name beside the document (common::recoveryCopyPath);
    // the document itself is not touched. The copy's path, or the write's failure.
    common::WriteResult keepRecoveryCopy(std::string &copyPath) const;
    // Takes a kept copy back: reads it and makes it the modified document of documentPath,
    // whose file (when there is one) it may be saved over unasked.
    diagram::ReadResult takeRecoveryCopy(const std::string &copyPath, const std::string &documentPath,
                                         common::LogSink &log);

private:
    diagram::Layout m_layout;
    std::string m_path = kStartDiagramPath;
    std::string m_ownFile;   // the file read or written last; empty after New
    bool m_modified = false;
    buslink::AddressIndex m_addressIndex;
};

} // namespace trackdraw
