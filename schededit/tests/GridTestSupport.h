/*
 * Supplies the fixture for tests of TimetableGrid: a grid, an empty document and a view that
 * records calls where a real one would draw. TimetableGrid sits between them as the grid's
 * callback and reports to FakeView, whose fields a test reads afterwards or sets beforehand to
 * choose the answers.
 */
#pragma once

#include "schededit/TimetableGrid.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace schededit::test {

// Records what the grid's guidance shows.
struct FakeView : TimetableGridView {
    // Also used for questions, where error stays false.
    struct Message {
        std::string title, text;
        bool error;
    };
    std::vector<Message> messages;
    std::string face; // "group", "command X" or "prompt"
    // The lines of the last prompt. They stay when another panel is shown, so check face first.
    std::array<std::string, 4> prompt;
    int lineNumber = 0;
    std::string loco;
    bool skipComment = false;
    int movesOn = 0;
    std::vector<std::pair<int, std::string>> menu;
    // The answer given to each popup menu; a test sets it before the call that opens the menu.
    int menuChoice = -1;
    std::vector<std::string> status;

    void showMessage(const std::string &title, const std::string &text, bool error) override
    {
        messages.push_back({title, text, error});
    }
    std::vector<Message> questions;
    // Questions are answered with no unless a test sets this.
    bool answerYes = false;
    bool askYesNo(const std::string &title, const std::string &text) override
    {
        questions.push_back({title, text, false});
        return answerYes;
    }
    void showStatus(const std::string &text) override { status.push_back(text); }
    void showGroupPanel() override { face = "group"; }
    void showCommandPanel(char group) override { face = std::string("command ") + group; }
    void showPromptLines(const std::array<std::string, 4> &lines) override
    {
        face = "prompt";
        prompt = lines;
    }
    void showLineNumber(int line) override { lineNumber = line; }
    void showLocoName(const std::string &name) override { loco = name; }
    void showCell(int, int) override {}
    int popupMenu(const std::vector<std::pair<int, std::string>> &entries) override
    {
        // Holds the entries of the latest menu only, whereas messages, questions and status texts
        // pile up.
        menu = entries;
        return menuChoice;
    }
    void moveOnLater() override { ++movesOn; }
    bool skipCommentTicked() const override { return skipComment; }
    bool routeList = false;
    bool routeListTicked() const override { return routeList; }
    int replaceAsked = 0;
    void askReplaceLoco() override { ++replaceAsked; }
    void askFindCommand() override {}
    std::vector<std::string> report; // the places and entries of the jump report
    void reportJumps(int place, const std::vector<std::string> &entries) override
    {
        // Each report adds "@" and its place before its entries, so several reports can be told
        // apart in one list: "@3" opens the one for place 3.
        report.push_back("@" + std::to_string(place));
        report.insert(report.end(), entries.begin(), entries.end());
    }
};

// The timetable grid with its callback over an empty document, the built-in catalogue and
// the German texts.
struct GridFixture : ::testing::Test {
    // Members are initialised in the order they are declared. The callback takes references to all
    // the others and therefore comes last.
    GridController grid {col::Count};
    TimetableDocument doc;
    CommandCatalogue catalogue;
    EditorTexts texts;
    ValueLists lists;
    FakeView view;
    TimetableGrid callback {grid, doc, catalogue, texts, lists, view};

    void SetUp() override
    {
        catalogue.BuildCommandCatalogue();
        // The texts must be in place before lists.build, which takes its words from them; a
        // missing text would leave an empty item.
        texts.storeLanguageBytes(readBytes(std::string(KV_RESOURCE_DIR) + "/" + EditorTexts::languageFileName(1)));
        lists.build({}, texts);
        grid.setCallback(&callback);
        // Comes last, when catalogue, texts and lists are filled and the grid has its callback.
        callback.fillGrid();
    }
};

} // namespace schededit::test
