/*
 * Gives each test its own copy of the demo folder and a controller that runs without user dialogs.
 * SetUp fills options and prompts, start() hands them to a new RouteEditController, and the prompt
 * callbacks answer from the fixture's fields and note there what they were asked. The callbacks
 * read those fields when called, so a test may change an answer such as saveAnswer between two
 * steps. What the start itself needs (files, resourceDir, options, a replaced prompt) has to be in
 * place before start().
 */
#pragma once

#include "RouteCanvasWindow.h"
#include "RouteEditActions.h"
#include "RouteEditController.h"
#include "RouteEditWindow.h"

#include "common/AtomicFile.h"
#include "diagram/ui/DiagramPainter.h"
#include "kvtest/TempFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPainter>
#include <QTabWidget>
#include <QThread>

#include <gtest/gtest.h>

#include <QPrinter>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace routeedit::test {

inline std::string bytesOf(const std::string &path)
{
    return common::readFileBytes(path).bytes;
}

// The condition is tested before the clock, so one that already holds succeeds even with ms at 0.
// Qt events are processed between tests, since the awaited change may depend on them.
template <typename Condition>
inline bool waitFor(Condition condition, int ms = 30000)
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

// The demo in a folder of its own, a main-menu stub that notes its arguments, and the
// prompts answered as each test says.
class RouteEditStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = kvtest::makeTempFolder("kv-routeedit-ui");
        // Tests overwrite and delete files here, so they work on a copy and leave KV_DEMO_DIR as
        // it is.
        std::filesystem::copy(KV_DEMO_DIR, m_dir, std::filesystem::copy_options::recursive);
        const std::string stub = file("hubmenu-stub");
        // Written aside and renamed, so a waiting test never reads a half-written file.
        std::ofstream(stub) << "#!/bin/sh\necho \"$@\" > '" << file("hubmenu.args") << ".tmp'\nmv '"
                            << file("hubmenu.args") << ".tmp' '" << file("hubmenu.args") << "'\n";
        ::chmod(stub.c_str(), 0755);
        options.hubMenuPath = stub;
        // Title and text become one entry, such as "Fehler: Es ist kein Gleisbild geöffnet."
        prompts.message = [this](const QString &title, const QString &text) { messages << title + ": " + text; };
        prompts.askSave = [this](const QString &) {
            ++saveQuestions;
            return saveAnswer;
        };
        prompts.askYesNo = [](const QString &) { return true; };
        prompts.chooseFile = [this](const QString &, const QString &preset, const QString &, int) {
            ++requesters;
            requesterPreset = preset;
            return chosenFile;
        };
        prompts.openHelp = [this](const QString &path) {
            helpOpened = path;
            return helpShown;
        };
        prompts.question = [this](const QString &title, const QString &text) {
            questions << title + ": " + text;
            return answerYes;
        };
        // The request is noted before an answer is looked for, so entryRequests counts a dialog
        // even when entries is empty and the dialog is left without input.
        prompts.editEntry = [this](const EntryRequest &request) -> std::optional<EntryInput> {
            entryRequests.push_back(request);
            if (entries.empty())
                return std::nullopt;
            EntryInput input = entries.front();
            entries.pop_front();
            return input;
        };
        prompts.chooseDeleteParts = [this] { return deleteParts; };
        // The job name is noted even when the dialog is refused, which an empty pdfPath does.
        // Otherwise the job goes to a PDF file and needs no printer.
        prompts.choosePrinter = [this](QPrinter &printer) {
            printJobs << printer.docName();
            if (pdfPath.isEmpty())
                return false;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdfPath);
            return true;
        };
    }
    void TearDown() override
    {
        // The controller goes first, while its folder and the fields its callbacks write to still
        // exist.
        editor.reset();
        kvtest::removeTempFolder(m_dir);
    }

    std::string file(const std::string &name) const { return (m_dir / name).string(); }

    // A second call builds the new controller before the old one is destroyed, and references from
    // the first call then dangle. finished is not cleared here.
    RouteEditController &start(bool expectRunning = true)
    {
        platform::DataFolder folder(m_dir.string());
        folder.setResourcePath(resourceDir);
        editor = std::make_unique<RouteEditController>(folder, clock, options, prompts);
        // Connected before start(), because a start that fails can already emit finished.
        QObject::connect(editor.get(), &RouteEditController::finished, [this] { finished = true; });
        EXPECT_EQ(editor->start(), expectRunning);
        return *editor;
    }

    std::filesystem::path m_dir;
    std::string resourceDir = KV_RESOURCE_DIR; // a test that changes the resources copies them first
    // The main-menu stub gets this value as its first argument.
    platform::FakeClock clock{123456};
    RouteEditController::Options options;
    RouteEditController::Prompts prompts;
    std::unique_ptr<RouteEditController> editor;
    bool helpShown = true;   // false: the system has nothing that shows a page
    QStringList messages;
    int saveQuestions = 0;
    QMessageBox::StandardButton saveAnswer = QMessageBox::Cancel;
    int requesters = 0;
    QString requesterPreset;   // what the last requester started with
    QString chosenFile;
    QString helpOpened;
    QStringList questions;
    bool answerYes = true;
    std::deque<EntryInput> entries; // the element dialog's answers, in order
    std::vector<EntryRequest> entryRequests;
    std::optional<DeleteParts> deleteParts;
    QString pdfPath;
    QStringList printJobs;   // the job names the print dialog was asked for
    bool finished = false;
};

} // namespace routeedit::test
