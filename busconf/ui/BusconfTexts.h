/*
 * Plain int numbers, unscoped within their namespace, so that a name can go straight into a lookup
 * that takes an int and can be counted through in a loop. The window code reads its captions
 * through them.
 */
#pragma once

// busconf's texts by their number in its language file: 1..99 the menus, n + 100 what the
// windows call text n.
namespace busconf::ui::text {

enum : int {
    WaitTitle = 1,
    LanguageGerman = 2,
    LanguageEnglish = 3,
    LanguageItalian = 4,
    Quit = 5,
    ProgramMenu = 6,
    Settings = 7,
    LanguageFrench = 8,
    ToolsMenu = 16,
    ManualWindowItem = 17,
    HelpMenu = 21,
    HelpItem = 22,

    ProgramName = 100,
    SettingsButton = 109,
    SettingsButtonTip = 110,
    QuitButton = 111,
    QuitButtonTip = 112,
    BusLineFrame = 115,
    BusLineZero = 116,
    BusLinePrefix = 117,
    BusLineTipPort = 118,
    AddressRange = 492,
    AddressHint = 493,
    AddressTitle = 494,
    ProgrammingModeTitle = 500,
    NotInProgrammingMode = 501,
    QuitTitle = 504,
    QuitQuestion = 505,
    // Both ends are included: 590 to 594 gives the port popup five entries.
    PortPopupFirst = 590,
    PortPopupLast = 594,
    PortOpenFailed = 596,
    LinkOpenFailed = 597,
    PortNoAnswer = 598,
    LinkNoAnswer = 599,
    PortOpen = 600,
    PortAnswering = 601,
    ModeOn = 605,
    ModeOff = 607,
    PowerOn = 608,
    PowerOff = 609,
    LanguageWait = 620,
    ManualAddress = 631,
    ManualFollow = 632,
    ManualTitle = 633,
    ManualRefused = 634,
};

} // namespace busconf::ui::text
