#pragma once

// The menu in a fresh data folder whose programs are stand-ins, for the window's tests.
#include "HubMenuController.h"
#include "HubMenuTestSupport.h"

#include <QObject>
#include <QUrl>

#include <memory>
#include <string>
#include <vector>

namespace hubmenu::test {

struct Message {
    QString title, text;
};

// A menu in a fresh data folder whose programs are stand-ins in that folder.
struct MenuFixture {
    TempFolder dir;
    platform::FakeClock clock{777};
    std::vector<Message> messages;
    std::vector<QUrl> urls;
    bool pageShown = true;   // false: the system has nothing that opens a page
    std::unique_ptr<HubMenuController> menu;
    std::string resources;   // the shipped files; empty: the source tree's

    HubMenuController &make()
    {
        platform::DataFolder folder(dir.path.string());
        folder.setResourcePath(resources.empty() ? std::string(KV_RESOURCES_DIR) : resources);
        HubMenuController::Options o;
        o.pathOf = [this](platform::Program p) { return dir.file(platform::programExecutableName(p)); };
        o.message = [this](const QString &t, const QString &x, bool) { messages.push_back({t, x}); };
        o.openUrl = [this](const QUrl &u) {
            urls.push_back(u);
            return pageShown;
        };
        menu = std::make_unique<HubMenuController>(folder, clock, o);
        return *menu;
    }
    bool startAndShow()
    {
        if (!make().start())
            return false;
        QObject::connect(menu.get(), &HubMenuController::finished, [this] { ++finished; });
        return true;
    }
    int finished = 0;
    std::string args(const std::string &program) { return readBytes(dir.file(program + ".args")); }
};

} // namespace hubmenu::test
