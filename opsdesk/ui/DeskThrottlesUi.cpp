/*
 * Keeps the desk's throttle windows, at most one per throttle number, and links them with the
 * worker. User actions become posted worker commands, while state comes back as throttle views
 * through the bridge, which update the window and the record of bound addresses. The desk
 * preferences hold each throttle's position and settings plus a mask of the open ones, from which
 * the next start reopens them. A throttle closed by the user loses its mask bit, while saving at
 * exit closes the windows and keeps the bits.
 */
#include "DeskThrottlesUi.h"
#include "common/ui/QtStrings.h"

#include "automation/DecoderFormats.h"
#include "common/ReadProblem.h"
#include "common/Val.h"
#include "common/ui/WindowPlacement.h"
#include "opsdesk/ThrottleGauge.h"
#include "platform/DataFolder.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>
#include <filesystem>

namespace opsdesk {

namespace {

using common::ui::qs;

// Throttle numbers run from 1 to kCount and index the arrays directly, so 0 is never a throttle;
// CreateThrottleWindow uses it for "the first free one".
bool validThrottle(int n)
{
    return n >= 1 && n <= throttle::kCount;
}

// Messages of a refused loco log-on.
constexpr int kLogOnTitleText = 764;
constexpr int kAllSlotsTakenText = 765;
constexpr int kThrottleLogOnTitleText = 766;
// Filled with three values in this order: the loco field, the decoder format's name and the
// station system's format.
constexpr int kFormatMismatchText = 767;
constexpr int kSequenceLogOnTitleText = 768;
constexpr int kSequenceFormatMismatchText = 769;
constexpr int kAllThrottlesOpenText = 181;

} // namespace

DeskThrottlesUi::DeskThrottlesUi(DeskCore &core, GuiBridge &bridge) : m_core(core)
{
    // Registered so that the signal can also carry a ThrottleView over a queued connection.
    qRegisterMetaType<opsdesk::ThrottleView>("opsdesk::ThrottleView");
    m_core.deskLocos().throttles().setSink(&m_bridge);
    connect(&m_bridge, &ThrottleBridge::changed, this, [this](const ThrottleView &view) {
        if (ThrottleWindow *w = window(view.throttle))
            w->apply(view);
        // The address is tracked even when the throttle has no window, so this check stands apart
        // from the window lookup above.
        if (!validThrottle(view.throttle))
            return;
        // An unused throttle counts as address 0. Views that leave the address as it was, such as
        // a mere speed change, do not call bindingsChanged.
        const int bound = view.used ? view.address : 0;
        if (bound != m_boundAddress[size_t(view.throttle)]) {
            m_boundAddress[size_t(view.throttle)] = bound;
            if (bindingsChanged)
                bindingsChanged();
        }
    });
    connect(&m_bridge, &ThrottleBridge::runTimes, this, &DeskThrottlesUi::showRunTimes);
    connect(&bridge, &GuiBridge::deskMessage, this, &DeskThrottlesUi::onDeskMessage);
}

// Null for a number out of range as well as for a throttle that is not open, so callers test the
// result instead of the number.
ThrottleWindow *DeskThrottlesUi::window(int n) const
{
    return validThrottle(n) ? m_windows[size_t(n)].data() : nullptr;
}

void DeskThrottlesUi::post(const WorkerCommand &c)
{
    // Without sound the log says so, but the whistle command is still posted below.
    if (c.code == cmd::ThrottleWhistle && !m_core.sound().available())
        m_core.PostLogText(m_core.texts().uiText(635));
    m_core.post(c);
}

void DeskThrottlesUi::setMaskBit(int n, bool on)
{
    // Bit n stands for throttle n and bit 0 stays unused: throttles 1 and 3 open give 2 + 8 = 10.
    // OpenThrottlesAtStart reads the mask the same way.
    int32_t &mask = m_core.deskPrefs().regMask;
    mask = on ? mask | int32_t(1u << n) : mask & ~int32_t(1u << n);
}

QString DeskThrottlesUi::pictureFile(const std::string &file) const
{
    // A path as the loco database holds it, else the same path or name in the data folder.
    std::string path = file;
    // Backslashes become slashes first, so that the split at the last '/' below finds the folder
    // part of either spelling.
    std::replace(path.begin(), path.end(), '\\', '/');
    // With an error code the file check reports a bad path as false instead of throwing.
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec))
        return qs(path);
    std::string folder = m_core.dataFolder();
    std::string name = path;
    const size_t cut = path.find_last_of('/');
    if (cut != std::string::npos) {
        // For "Pics\A.bmp" this looks for a folder "Pics" in the data folder in any letter case,
        // then for "A.bmp" in it. If there is no such folder, the bare name is looked for in the
        // data folder itself.
        const std::string sub = platform::findFolderCaseInsensitive(folder, path.substr(0, cut));
        name = path.substr(cut + 1);
        if (!sub.empty())
            folder = sub;
    }
    return qs(platform::findFileCaseInsensitive(folder, name));
}

void DeskThrottlesUi::updateLocoNames()
{
    QStringList names;
    for (const std::string &name : m_core.locos().names())
        names << qs(name);
    for (int n = 1; n <= throttle::kCount; ++n)
        if (ThrottleWindow *w = window(n))
            w->setLocoNames(names);
}

void DeskThrottlesUi::CreateThrottleWindow(int n, bool show)
{
    if (n == 0) {
        // The loop ends as soon as n is set, so the lowest free number wins. If n is still 0
        // afterwards, each slot holds a window and the raise below needs no null test.
        for (int i = 1; i <= throttle::kCount && n == 0; ++i)
            if (!window(i))
                n = i;
        if (n == 0) {
            // Every throttle is open: they come to the front, and the log says why no new one.
            for (int i = 1; i <= throttle::kCount; ++i)
                window(i)->raise();
            WorkerCommand c{cmd::WriteLog};
            c.s2 = common::fillPlaceholders(m_core.texts().uiText(kAllThrottlesOpenText), {std::to_string(throttle::kCount)});
            m_core.post(c);
            return;
        }
    }
    if (!validThrottle(n))
        return;
    openThrottle(n, m_core.deskPrefs().throttle[size_t(n)].loco);
    if (show && window(n))
        window(n)->show();
}

void DeskThrottlesUi::placeClearOfOtherThrottles(int n)
{
    ThrottleWindow *w = window(n);
    if (!w)
        return;
    const QScreen *screen = m_mainWindow ? m_mainWindow->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The window's frame once shown: a window not shown yet has no frame of its own, so the
    // other throttle's frame margins stand in for it.
    QSize frame = w->frameGeometry().size();
    // If this window measures 300 x 200 and a visible throttle has 16 x 39 of frame around its
    // contents, the place to keep free becomes 316 x 239.
    for (int other = 1; other <= throttle::kCount; ++other)
        if (ThrottleWindow *o = window(other); o && other != n && o->isVisible())
            frame = frame.expandedTo(w->size() + (o->frameGeometry().size() - o->size()));
    constexpr int kGap = 6;
    QRect place(w->pos(), frame);
    // On the screen first; then, while it would lie over another open throttle, beside it
    // (right, else below at the left edge, else at the top).
    place.moveTo(std::clamp(place.x(), area.left(), std::max(area.left(), area.right() - place.width())),
                 std::clamp(place.y(), area.top(), std::max(area.top(), area.bottom() - place.height())));
    // The last choice, the top left corner, can itself be covered and lead round in a circle. The
    // limit ends the search then, and the window stays at the last place tried even if it
    // overlaps.
    for (int tries = 0; tries < 2 * throttle::kCount; ++tries) {
        const ThrottleWindow *covered = nullptr;
        for (int other = 1; other <= throttle::kCount && !covered; ++other)
            if (ThrottleWindow *o = window(other); o && other != n && o->isVisible() && o->frameGeometry().intersects(place))
                covered = o;
        if (!covered)
            break;
        const QRect taken = covered->frameGeometry();
        // With a covering window whose right edge is 299, the new left edge is 305. A width of 316
        // then needs 621, which must not pass the right edge of the screen area.
        if (taken.right() + kGap + place.width() <= area.right())
            place.moveTo(taken.right() + kGap, place.y());
        else if (taken.bottom() + kGap + place.height() <= area.bottom())
            place.moveTo(area.left(), taken.bottom() + kGap);
        else
            place.moveTo(area.left(), area.top());
    }
    w->move(place.topLeft());
}

void DeskThrottlesUi::openThrottle(int n, const std::string &loco)
{
    if (!validThrottle(n))
        return;
    // An open throttle only comes to the front; the loco passed in is ignored and its settings
    // stay as they are.
    if (ThrottleWindow *open = window(n)) {
        open->raise();
        return;
    }
    const auto &settings = m_core.deskPrefs().throttle[size_t(n)];
    auto *w = new ThrottleWindow(
        n, [this](int number) { return m_core.texts().uiText(number); },
        [this](const std::string &file) { return pictureFile(file); }, m_mainWindow);
    w->setAttribute(Qt::WA_DeleteOnClose);
    // The slot is filled before the placing and the loco names below, since both find the window
    // through window(n).
    m_windows[size_t(n)] = w;
    w->move(settings.x, settings.y);
    common::ui::keepClearOfMenuBar(w, m_mainWindow);
    placeClearOfOtherThrottles(n);
    updateLocoNames();
    // A remembered loco that is no longer in the database is dropped: the window and the worker
    // both get an empty name.
    const bool known = m_core.locos().find(loco) != nullptr;
    w->setSettings(known ? loco : std::string(), settings.delay, settings.delayActive != 0,
                   settings.pictureShown != 0, settings.functionsShown != 0, settings.speedometerShown != 0);
    // Connected only after setSettings, so restoring the saved values cannot post commands through
    // these connections.
    connect(w, &ThrottleWindow::command, this, &DeskThrottlesUi::post);
    connect(w, &ThrottleWindow::locoChosen, this, [this, n](const QString &name) {
        if (ThrottleWindow *win = window(n))
            win->setLocoField(name);
        WorkerCommand c{cmd::AssignThrottle, n};
        c.s2 = name.toStdString();
        m_core.post(c);
    });
    connect(w, &ThrottleWindow::closing, this, [this](int t) { CloseThrottleWindow(t); });
    connect(w, &ThrottleWindow::runTimesWanted, this, [this](int, QPoint at) {
        // The menu opens with two empty, disabled lines. popup does not wait, so showRunTimes can
        // fill them in when the times arrive.
        m_runTimeMenu = new QMenu(m_mainWindow);
        m_runTimeMenu->setAttribute(Qt::WA_DeleteOnClose);
        m_runTimeMenu->addAction(QString())->setEnabled(false);
        m_runTimeMenu->addAction(QString())->setEnabled(false);
        m_runTimeMenu->popup(at);
    });
    connect(w, &ThrottleWindow::locoClicked, this, [this](const QString &name) {
        if (locoForBlockRequest)
            locoForBlockRequest(name);
    });
    // The desk's keys work in the throttle window as in the main window.
    if (bindKeys)
        bindKeys(w);
    setMaskBit(n, true);
    // One bit per visible part: picture 1, functions 2, speedometer 4. Picture and speedometer
    // together give 5.
    int shown = (settings.pictureShown ? 1 : 0) | (settings.functionsShown ? 2 : 0) | (settings.speedometerShown ? 4 : 0);
    WorkerCommand opened{cmd::ThrottleOpened, n, settings.delay, settings.delayActive, shown};
    opened.s2 = known ? loco : std::string();
    m_core.post(opened);
    w->ShowLocoPicture();
    w->show();
}

void DeskThrottlesUi::OpenThrottlesAtStart()
{
    for (int n = 1; n <= throttle::kCount; ++n)
        if ((m_core.deskPrefs().regMask >> n) & 1)
            CreateThrottleWindow(n, true);
}

void DeskThrottlesUi::ArrangeThrottleWindows(bool alt, bool shift)
{
    common::ScreenRect area = common::ui::primaryScreenRect();
    if (alt)
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect all = screen->virtualGeometry();
            area = {all.x(), all.y(), all.width(), all.height()};
        }
    const int startX = shift && window(1) ? window(1)->x() : 0;
    // The rows start below the main window's menu bar and tool bars, which stay within reach.
    const int top = std::max(0, common::ui::mainWindowBarsBottom(m_mainWindow) + 1);
    // The rows are laid out in the height left below the bars, and top is added back when moving:
    // with top 80 and a height of 1080 they get 1000, and a row at 0 lands at 80.
    const auto places = throttle::arrangedPositions(area.width, area.height - top, startX);
    for (int n = 1; n <= throttle::kCount; ++n)
        if (ThrottleWindow *w = window(n))
            w->move(places[size_t(n)].x, top + places[size_t(n)].y);
}

// Runs from the window's closing signal, while its position can still be read. Only the position
// is stored here; the other settings are written by SaveThrottleWindows.
void DeskThrottlesUi::CloseThrottleWindow(int n)
{
    ThrottleWindow *w = window(n);
    if (!w)
        return;
    auto &settings = m_core.deskPrefs().throttle[size_t(n)];
    settings.x = int16_t(w->x());
    settings.y = int16_t(w->y());
    m_windows[size_t(n)] = nullptr;
    setMaskBit(n, false);
    m_core.post(WorkerCommand{cmd::CloseThrottle, n});
    // The worker frees the address before it takes any later command.
    if (m_boundAddress[size_t(n)] != 0) {
        // Cleared at once, so a later view that reports the throttle unused finds no change and
        // does not call bindingsChanged a second time.
        m_boundAddress[size_t(n)] = 0;
        if (bindingsChanged)
            bindingsChanged();
    }
}

void DeskThrottlesUi::SaveThrottleWindows()
{
    for (int n = 1; n <= throttle::kCount; ++n) {
        ThrottleWindow *w = window(n);
        if (!w)
            continue;
        auto &settings = m_core.deskPrefs().throttle[size_t(n)];
        settings.x = int16_t(w->x());
        settings.y = int16_t(w->y());
        settings.loco = w->locoField().toStdString();
        settings.state = 1;
        settings.delay = int16_t(w->delay());
        settings.delayActive = w->delayActive() ? 1 : 0;
        settings.pictureShown = w->pictureShown() ? 1 : 0;
        settings.functionsShown = w->keysShown() ? 1 : 0;
        settings.speedometerShown = w->speedometerShown() ? 1 : 0;
        // The mask bit stays: the window opens again at the next start.
        m_windows[size_t(n)] = nullptr;
        // The emptied slot and this disconnect keep close() from running CloseThrottleWindow,
        // which would clear the mask bit and post a close command.
        disconnect(w, &ThrottleWindow::closing, this, nullptr);
        w->close();
    }
}

// Gives the loco to the lowest open throttle that is neither in use nor has a name in its field;
// false when there is none, and then nothing is posted.
bool DeskThrottlesUi::takeLoco(const QString &name)
{
    for (int n = 1; n <= throttle::kCount; ++n) {
        ThrottleWindow *w = window(n);
        if (!w || w->view().used || !w->locoField().isEmpty())
            continue;
        // The field is filled before the worker has answered, so a second call right after this
        // one passes over this throttle and takes the next.
        w->setLocoField(name);
        WorkerCommand c{cmd::AssignThrottle, n};
        c.s2 = name.toStdString();
        m_core.post(c);
        return true;
    }
    return false;
}

void DeskThrottlesUi::showRunTimes(int, const QString &runTime, const QString &thisRun)
{
    // Times that arrive after the menu has gone are dropped.
    if (!m_runTimeMenu)
        return;
    const auto actions = m_runTimeMenu->actions();
    if (actions.size() >= 2) {
        actions[0]->setText(thisRun);
        actions[1]->setText(runTime);
    }
}

QString DeskThrottlesUi::text(int number) const
{
    return throttleMessage(m_core.texts().uiText(number));
}

void DeskThrottlesUi::onDeskMessage(int value, int code)
{
    // For a refused log-on the value is the throttle number, and throttle 3 gets the title " R:
    // 03". A failed log-on takes its details from the link's list instead.
    if (code == buslink::DeskMsgLogOnRefused && validThrottle(value)) {
        if (ThrottleWindow *w = window(value))
            w->setTitleText(qs(" R: " + common::zeroPadded(value, 2)));
        QMessageBox::warning(m_mainWindow, text(kLogOnTitleText), text(kAllSlotsTakenText).arg(value));
        return;
    }
    if (code != buslink::DeskMsgLogOnFailed)
        return;
    for (const buslink::LogOnFailure &f : m_core.link().takeLogOnFailures()) {
        if (f.owner == 1 || f.owner == 2) {
            const automation::DecoderFormat *format = automation::decoderFormat(f.decoderFormat);
            // The throttle may have been closed since the failure; the message then leaves the
            // loco name empty, as it does the name of an unknown decoder format.
            ThrottleWindow *w = window(f.owner);
            const QString message = text(kFormatMismatchText)
                                        .arg(w ? w->locoField() : QString(), qs(format ? format->name : ""),
                                             qs(buslink::stationSystemFormatName(f.systemFormat)));
            QMessageBox::warning(m_mainWindow, text(kThrottleLogOnTitleText).arg(f.owner), message);
        } else {
            QMessageBox::warning(m_mainWindow, text(kSequenceLogOnTitleText), text(kSequenceFormatMismatchText));
        }
    }
}

} // namespace opsdesk
