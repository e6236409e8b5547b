#pragma once

#include "EditorActions.h"
#include "EditorController.h"
#include "EditorWindow.h"
#include "SheetTool.h"

#include "common/AtomicFile.h"
#include "common/ui/QtTestSupport.h"
#include "trackdraw/EditorMenus.h"
#include "kvtest/TempFolder.h"

#include <QAction>
#include <QImage>
#include <QPainter>
#include <QMenuBar>
#include <QPrinter>
#include <QToolBar>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <unistd.h>

// The demo in a fresh data folder with fake prompts, for the editor's window tests.
namespace trackdraw::test {

namespace fs = std::filesystem;

inline std::string bytesOf(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The top-left sheet point of what the tool's preview paints within 200 px of `around`,
// (-10000, -10000) when it paints nothing there.
inline QPoint previewNear(const SheetTool &tool, QPoint around)
{
    QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QPoint origin = around - QPoint(200, 200);
    {
        QPainter p(&image);
        p.translate(-origin);
        tool.paintPreview(p);
    }
    QRect painted;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                painted |= QRect(x, y, 1, 1);
    return painted.isNull() ? QPoint(-10000, -10000) : painted.topLeft() + origin;
}

// The demo in a fresh data folder, with a main-menu stub that notes its arguments.
// Section 700 forking up and to the right at cell (300, 250), away from the demo's track: the
// turnout detection proposes a turnout there.
inline void addForkAtCell300x250(diagram::Layout &layout)
{
    layout.blocks[700].firstSegment = int32_t(layout.segments.size());
    layout.blocks[700].segmentCount = 2;
    layout.segments.push_back({1450, 1250, 1550, 1250});
    layout.segments.push_back({1500, 1250, 1525, 1225});
}

class Editor : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = kvtest::makeTempFolder("kv-trackdraw");
        fs::copy(KV_DEMO_DIR, m_dir, fs::copy_options::recursive);
        // Written aside and renamed, so the test never reads the file half-written.
        std::ofstream(file("hubmenu-stub"))
            << "#!/bin/sh\nd=\"$(dirname \"$0\")\"\necho \"$@\" > \"$d/hubmenu-args\" && mv \"$d/hubmenu-args\" "
               "\"$d/hubmenu-started\"\n";
        fs::permissions(file("hubmenu-stub"), fs::perms::owner_all);

        prompts.message = [this](const QString &title, const QString &text) { messages << title + ": " + text; };
        prompts.information = [this](const QString &title, const QString &text) { messages << title + ": " + text; };
        prompts.askYesNo = [this](const QString &, const QString &text) {
            questions << text;
            return yes;
        };
        prompts.askOverwrite = [this](const QString &, const QString &text, bool yesIsDefault) {
            questions << text;
            overwriteYesDefault << yesIsDefault;
            return yes;
        };
        prompts.askSave = [this](const QString &text) {
            questions << text;
            return saveAnswer;
        };
        prompts.chooseOpenFile = [this](const QString &, const QString &, const QString &, int) {
            ++openRequests;
            return openAnswer;
        };
        prompts.chooseSaveFile = [this](const QString &, const QString &, const QString &, int) { return saveAsAnswer; };
        prompts.openHelp = [this](const QString &path) {
            helpOpened = path;
            return helpShown;
        };
        prompts.choosePrinter = [this](QPrinter &printer) {
            printJobs << printer.docName();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(file("picture.pdf")));
            return true;
        };
        prompts.ctrlHeld = [this] { return ctrl; };
        prompts.askText = [this](const QString &, const QString &, const QString &,
                                 const QString &) -> std::optional<QString> {
            if (textAnswers.isEmpty())
                return std::nullopt;
            return textAnswers.takeFirst();
        };
        prompts.chooseFont = [this](const QFont &) { return fontAnswer; };
        prompts.chooseColour = [this](const QColor &) { return colourAnswer; };
        prompts.chooseDeleteOptions = [this](const std::function<QString(int)> &) { return deleteAnswer; };
    }
    void TearDown() override
    {
        m_editor.reset();
        kvtest::removeTempFolder(m_dir);
    }

    std::string file(const std::string &name) const { return (m_dir / name).string(); }

    EditorController &start(bool expectStarted = true)
    {
        platform::DataFolder folder(m_dir.string());
        folder.setResourcePath(resourceDir.empty() ? std::string(KV_RESOURCE_DIR) : resourceDir);
        EditorController::Options options;
        options.hubMenuPath = file("hubmenu-stub");
        options.screenSize = QSize(400, 300);
        m_editor = std::make_unique<EditorController>(folder, platform::SystemClock::instance(), options, prompts);
        EXPECT_EQ(m_editor->start(), expectStarted);
        return *m_editor;
    }

    EditorController::Prompts prompts;
    std::string resourceDir;   // empty: the shipped resources
    bool helpShown = true;   // false: the system has nothing that shows a page
    QStringList messages, questions;
    QStringList printJobs;   // the job names the print dialog was asked for
    QList<bool> overwriteYesDefault;   // the default answer of each overwrite question
    bool yes = true;
    bool ctrl = false;
    QMessageBox::StandardButton saveAnswer = QMessageBox::Cancel;
    QString openAnswer, saveAsAnswer, helpOpened;
    QStringList textAnswers;
    std::optional<QFont> fontAnswer;
    QColor colourAnswer;
    std::optional<BlockDeleteOptions> deleteAnswer;
    int openRequests = 0;

private:
    fs::path m_dir;
    std::unique_ptr<EditorController> m_editor;
};

} // namespace trackdraw::test
