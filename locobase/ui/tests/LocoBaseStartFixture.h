#pragma once

// locobase started in a temporary folder with the demo's loco database, for the offscreen
// tests and the tests of real typing on xcb.
#include "LocoBaseController.h"
#include "FakePort.h"
#include "automation/LocoList.h"
#include "common/AtomicFile.h"
#include "common/RecoveryCopy.h"
#include "common/TextLines.h"
#include "locobase/LocoDatabase.h"
#include "kvtest/TempFolder.h"
#include "common/ui/QtTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace locobase;
using namespace locobase::ui;
namespace fs = std::filesystem;

namespace {

using common::ui::test::waitFor;

// What typing a text at the end of a field does.
void type(QLineEdit *edit, const QString &text)
{
    edit->setText(edit->text() + text);
    Q_EMIT edit->textEdited(edit->text());
}

std::string bytesOf(const fs::path &p)
{
    return common::readFileBytes(p.string()).bytes;
}

// The demo in a folder of its own, a hubmenu stub that notes its arguments, and prompts
// that answer as each test says.
class LocoBaseStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = kvtest::makeTempFolder("kv-locobase-ui");
        fs::copy_file(fs::path(KV_DEMO_DIR) / kLocoDatabaseFileName, m_dir / kLocoDatabaseFileName);
        const std::string stub = (m_dir / "hubmenu-stub").string();
        // Written aside and renamed, so a waiting test never reads a half-written file.
        const std::string args = (m_dir / "hubmenu.args").string();
        std::ofstream(stub) << "#!/bin/sh\necho \"$@\" > '" << args << ".tmp'\nmv '" << args << ".tmp' '" << args << "'\n";
        ::chmod(stub.c_str(), 0755);
        options.hubMenuPath = stub;
        options.ports = [this] { return std::make_unique<buslink::test::FakeSerialPort>(m_noPorts); };
        prompts.message = [this](const QString &title, const QString &text) { messages << title + ": " + text; };
        prompts.askYesNo = [this](const QString &, const QString &) { return yes; };
        prompts.askSave = [this](const QString &, const QString &) {
            ++saveQuestions;
            return saveAnswer;
        };
        prompts.chooseFile = [](const QString &, const QString &, const QString &, int) { return QString(); };
        prompts.askText = [](const QString &, const QString &) { return QString(); };
    }
    void TearDown() override
    {
        program.reset();
        kvtest::removeTempFolder(m_dir);
    }

    LocoBaseController &startWith(const std::string &parameter)
    {
        program.reset();
        platform::DataFolder folder(m_dir.string());
        folder.setResourcePath(KV_RESOURCE_DIR);
        program = std::make_unique<LocoBaseController>(folder, clock, options, prompts, log);
        program->start(parameter);
        return *program;
    }
    LocoEditorForm &form() { return *program->window()->form(); }

    fs::path m_dir;
    std::map<std::string, std::shared_ptr<buslink::test::FakePeer>> m_noPorts;   // every port fails to open
    platform::FakeClock clock{123456};
    common::CollectingLog log;
    LocoBaseController::Options options;
    LocoBaseController::Prompts prompts;
    std::unique_ptr<LocoBaseController> program;
    QStringList messages;
    bool yes = true;
    int saveQuestions = 0;
    QMessageBox::StandardButton saveAnswer = QMessageBox::Cancel;
};

} // namespace
