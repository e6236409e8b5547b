#pragma once

#include "buslink/BusLink.h"
#include "common/GeneralPreferences.h"
#include "hubmenu/MenuPreferences.h"
#include "hubmenu/ProgramLauncher.h"
#include "platform/ExitStop.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace hubmenu {

// The name of a station system format 0..15 (low four bits of address 110 on line 0);
// empty for codes without a name.
std::string systemFormatName(int code);

// What the menu's link reports to the window, from the link thread.
class MenuLinkSink {
public:
    virtual ~MenuLinkSink() = default;
    // A port's state or the station's system format changed: read portStates()/systemFormat().
    virtual void linkStateChanged() = 0;
    // The link asks for the system format to be shown anew (a register handshake gave up).
    virtual void systemFormatPosted() = 0;
};

// The menu's data and its station link: the preferences it reads and writes, the COM ports
// it holds open while it runs, and the thread that polls them.
class HubMenuCore final : public LinkControl {
public:
    HubMenuCore(platform::Clock &clock, std::string dataFolder, buslink::BusLink::PortFactory portFactory,
                common::ScreenRect screen);
    ~HubMenuCore() override;

    void setSink(MenuLinkSink *sink) { m_sink.store(sink); }

    // The start-up reading: the menu file, the general preferences, the menu file again.
    // False when there is no menu file.
    bool loadPreferences();
    // The menu file as it stands now; a failure comes back with its error text.
    common::WriteResult saveMenuPreferences() const;

    MenuPreferences &menuPrefs() { return m_menu; }
    common::GeneralPreferences &generalPrefs() { return m_general; }
    const std::string &dataFolder() const { return m_dataFolder; }
    std::string filePath(const std::string &name) const { return m_dataFolder + "/" + name; }

    // Opens and closes every port once, which resets the interfaces and tells whether a
    // command station is on the link (the panel and menu are laid out by that).
    void probeStation();
    bool stationOnLink() const { return m_stationOnLink; }
    // Which COM ports exist; the link pauses for the probe.
    std::array<bool, common::kComPortCount> probePorts();
    // The general preferences' bus lines and ports into the link (link stopped).
    void applyLinkSettings();

    // ---- LinkControl (GUI thread)
    void stopLink() override;
    void startLink() override;
    void reloadGeneralPreferences() override;
    bool linkRunning() const { return m_thread.joinable(); }

    // Asks the link thread for the station's register handshake (menu "change"); it runs only
    // when bus line 0 is on the command station's port.
    void requestHandshake() { m_handshakeRequest.store(true); }

    // ---- what the link thread last saw (any thread)
    std::array<int8_t, common::kComPortCount + 1> portStates() const;
    int systemFormat() const { return m_systemFormat.load(); }
    std::string firmwareVersion() const;

private:
    // The link's messages to the window: only the system format's concerns the menu.
    class LinkReporter final : public buslink::BusLinkReporter {
    public:
        explicit LinkReporter(HubMenuCore &core) : m_core(core) {}
        void postDeskMessage(int wParam, int lParam) override;

    private:
        HubMenuCore &m_core;
    };

    std::string comDevice(int port) const;
    void runLink();
    void noteState();

    platform::Clock &m_clock;
    std::string m_dataFolder;
    common::ScreenRect m_screen;
    MenuPreferences m_menu;
    common::GeneralPreferences m_general;
    buslink::BusLink m_link;
    LinkReporter m_reporter{*this};
    std::atomic<MenuLinkSink *> m_sink{nullptr};
    bool m_stationOnLink = false;

    std::thread m_thread;
    platform::ExitStop m_exitStop;   // exit() joins the thread first
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_stateMutex;
    std::array<int8_t, common::kComPortCount + 1> m_portStates{};
    std::atomic<int> m_systemFormat{0};
    std::atomic<bool> m_handshakeRequest{false};
    std::string m_firmware;
};

} // namespace hubmenu
