#pragma once

#include "EditorController.h"
#include "common/GeneralPreferences.h"
#include "kvtest/TempFolder.h"

#include "common/ui/ReadReportTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QThread>

#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/stat.h>

namespace schededit::test {

// Answers the editor's requesters from scripted queues and records what was shown.
class FakeDialogs final : public EditorDialogs {
public:
    struct Shown {
        QString title;
        QString text;
    };
    std::deque<Answer> answers; // for ask and askSave; empty: No
    std::deque<QString> fileNames; // for both file requesters; empty: cancelled
    std::vector<Shown> questions;
    std::vector<Shown> messages;
    std::vector<QString> requesterTitles;
    std::vector<QString> proposedNames; // what each file requester offered
    std::vector<QString> helpPages;

    std::vector<Answer> defaults;   // the answer Enter would give, per question of ask
    Answer ask(QWidget *, const QString &title, const QString &text, bool, QMessageBox::Icon,
               Answer defaultAnswer = Answer::Yes) override
    {
        defaults.push_back(defaultAnswer);
        return next(title, text);
    }
    Answer askSave(QWidget *, const QString &title, const QString &text) override { return next(title, text); }
    void message(QWidget *, const QString &title, const QString &text, QMessageBox::Icon) override
    {
        messages.push_back({title, text});
    }
    QString openFileName(QWidget *, const QString &title, const QString &proposed, const QString &) override
    {
        return nextFile(title, proposed);
    }
    QString saveFileName(QWidget *, const QString &title, const QString &proposed, const QString &) override
    {
        return nextFile(title, proposed);
    }
    bool helpShown = true;   // false: the system has nothing that shows a page
    bool openHelp(const QString &path) override
    {
        helpPages.push_back(path);
        return helpShown;
    }
    std::deque<QString> typed; // for askText; empty: cancelled
    QString askText(QWidget *, const QString &title, const QString &, const QString &text) override
    {
        questions.push_back({title, text});
        if (typed.empty())
            return {};
        QString answer = typed.front();
        typed.pop_front();
        return answer;
    }

private:
    Answer next(const QString &title, const QString &text)
    {
        questions.push_back({title, text});
        if (answers.empty())
            return Answer::No;
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    QString nextFile(const QString &title, const QString &proposed)
    {
        requesterTitles.push_back(title);
        proposedNames.push_back(proposed);
        if (fileNames.empty())
            return {};
        QString f = fileNames.front();
        fileNames.pop_front();
        return f;
    }
};

// A data folder with the demo timetable and general preferences that load it (or not),
// the shipped resources, and a main-menu stub that writes its arguments to "hubmenu.args".
struct EditorFixture {
    std::filesystem::path dir;
    FakeDialogs dialogs;
    common::CollectingLog log;
    std::unique_ptr<EditorController> editor;
    // Plays the user's part in the editor's own dialogs; true accepts one.
    std::function<bool(QDialog &)> runDialog;
    // Chooses from popup menus (records what they offered); -1 when unset.
    std::vector<std::vector<std::pair<int, std::string>>> popups;
    std::function<int(const std::vector<std::pair<int, std::string>> &)> choosePopup;
    // Sets up the printer; unset: the printout is cancelled.
    std::function<bool(QPrinter &, bool)> choosePrinter;

    explicit EditorFixture(bool autoLoad = true, const std::string &resources = KV_RESOURCE_DIR)
    {
        dir = kvtest::makeTempFolder("schededit-ui");
        std::filesystem::create_directories(dir / "Fahrplan");
        for (const char *name : {"DEMO.FP3", "DEMO.sna"})
            std::filesystem::copy_file(std::filesystem::path(KV_DEMO_DIR) / "Fahrplan" / name,
                                       dir / "Fahrplan" / name);
        for (const char *name : {"RorOD_V3.dat", "Demo.bws", "Demo.FS", "Demo.drm"})
            std::filesystem::copy_file(std::filesystem::path(KV_DEMO_DIR) / name, dir / name);
        common::GeneralPreferences gp;
        gp.autoLoadBWS = "Demo.bws";
        gp.autoLoadFP = autoLoad ? 1 : 0;
        gp.autoLoadFP3 = "Fahrplan/DEMO.FP3";
        common::SaveGeneralPreferences(gp, (dir / "QX_PREF_Alle_V3.pref").string(), {0, 0, 1920, 1080});
        std::ofstream(dir / "hubmenu") << "#!/bin/sh\necho \"$@\" > \"" << (dir / "hubmenu.args").string()
                                       << ".tmp\"\nmv \"" << (dir / "hubmenu.args").string() << ".tmp\" \""
                                       << (dir / "hubmenu.args").string() << "\"\n";
        ::chmod((dir / "hubmenu").c_str(), 0755);

        m_resources = resources;
        makeEditor();
    }
    // A new editor on the same data folder, as at the program's next start.
    void makeEditor()
    {
        editor.reset();
        platform::DataFolder folder(dir.string());
        folder.setResourcePath(m_resources);
        EditorController::Options options;
        options.dialogs = &dialogs;
        options.log = &log;
        options.runDialog = [this](QDialog &d) { return runDialog && runDialog(d); };
        options.popupMenu = [this](const std::vector<std::pair<int, std::string>> &entries) {
            popups.push_back(entries);
            return choosePopup ? choosePopup(entries) : -1;
        };
        options.choosePrinter = [this](QPrinter &printer, bool withDialog) {
            return choosePrinter && choosePrinter(printer, withDialog);
        };
        options.hubMenuPath = (dir / "hubmenu").string();
        editor = std::make_unique<EditorController>(folder, options);
    }
    ~EditorFixture()
    {
        editor.reset();
        std::error_code ec;
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
        std::filesystem::permissions(dir / "ro", std::filesystem::perms::owner_all, ec);
        kvtest::removeTempFolder(dir);
    }
    std::string m_resources;
    std::string file(const std::string &name) const { return (dir / name).string(); }
    bool exists(const std::string &name) const { return std::filesystem::exists(dir / name); }
    std::string bytes(const std::string &name) const
    {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

inline bool waitFor(const std::function<bool()> &condition, int ms = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QApplication::processEvents();
        QThread::msleep(10);
    }
    return true;
}

// Plays a copy or move dialog: the fields typed, then OK; true when it was accepted.
inline std::function<bool(QDialog &)> fillCopyDialog(std::vector<std::pair<CopyField, QString>> fields)
{
    return [fields](QDialog &dialog) {
        auto &d = dynamic_cast<CopyLinesDialog &>(dialog);
        for (const auto &[field, text] : fields)
            d.field(field)->setText(text);
        d.tryAccept();
        return d.result() == QDialog::Accepted;
    };
}

// The read report the editor shows, waited for: its title and text; it is closed then.
// Both empty when none is shown.
inline std::pair<QString, QString> takeReadReport()
{
    QDialog *report = nullptr;
    if (!waitFor([&] { return (report = common::ui::test::shownReadReport()) != nullptr; }))
        return {};
    const std::pair<QString, QString> shown {report->windowTitle(), common::ui::test::readReportText(report)};
    report->close();
    return shown;
}

} // namespace schededit::test
