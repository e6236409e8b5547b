// The route editor's editing commands: adding and removing elements by click and menu,
// trigger conditions, showing a route, the list commands and the printout.
#include "RouteCanvasWindow.h"
#include "common/ui/QtStrings.h"
#include "RouteDiagramDisplay.h"
#include "RouteEditController.h"
#include "RouteEditWindow.h"
#include "RouteRowIcons.h"
#include "routeedit/RouteDisplayTexts.h"
#include "routeedit/RouteEditing.h"
#include "routeedit/RoutePrint.h"

#include "common/ProgramVersion.h"
#include "common/Val.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QTreeWidget>

#include <filesystem>

namespace routeedit {

using diagram::RouteElement;

namespace {

using common::ui::qs;

// How long clicks on the diagram are ignored after addOrRemoveElement() has finished. If it ends
// at 1000 ms, the guard stands at 1500: a click at 1500 is still dropped, one at 1501 counts.
constexpr int64_t kClickGuardMs = 500;
constexpr int kElementTitle = 118, kTriggerTitle = 97, kQuestionTitle = 17, kListTitle = 119;
// The hint that a route's release leaves signals at proceed.
constexpr int kReleaseHintText = 542;

// The question before removing a clicked element, by kind.
int removalQuestion(int kind)
{
    // Kinds missing here give 0: blocks ask with text 332 in their own branch, and the kinds that
    // may repeat in a set are never removed by a click, so they need no question.
    switch (kind) {
    case diagram::KindTurnout: return 335;
    case diagram::KindSignal: return 336;
    case diagram::KindPushButton: return 338;
    case diagram::KindLed: return 340;
    case diagram::KindTurntable: return 342;
    case diagram::KindLevelCrossing: return 344;
    default: return 0;
    }
}

bool diagramKind(int kind)
{
    switch (kind) {
    case diagram::KindBlock:
    case diagram::KindTurnout:
    case diagram::KindSignal:
    case diagram::KindPushButton:
    case diagram::KindLed:
    case diagram::KindTextDisplay:
    case diagram::KindTurntable:
    case diagram::KindLevelCrossing: return true;
    default: return false;
    }
}

} // namespace

int RouteEditController::shownRoute() const
{
    return m_display ? m_display->shownRoute() : 0;
}

QString RouteEditController::refusalMessage(int messageText, const std::vector<int64_t> &args) const
{
    return messageText == 0 ? QString() : qs(refusalText(m_texts, messageText, args));
}

void RouteEditController::refused(int messageText, const std::vector<int64_t> &args)
{
    if (messageText != 0)
        m_prompts.message(text(kElementTitle), refusalMessage(messageText, args));
}

std::optional<EntryInput> RouteEditController::askEntry(int kind, int titleText, int number, const std::string &name,
                                                        std::function<QString(const EntryInput &)> check,
                                                        std::optional<EntryInput> shown)
{
    EntryRequest request{kind, text(titleText), number, qs(name), std::move(check),
                         [this](const EntryInput &in, int option) {
                             return entryOptionOffered(m_document.layout(), in, option);
                         },
                         std::move(shown)};
    std::optional<EntryInput> input = m_prompts.editEntry(request);
    if (input) {
        // The caller's kind and number win over what the dialog returns: with number 12, field1
        // becomes "12" whatever it held. With number 0 the field1 typed by the user stays, as for
        // pauses and trigger conditions.
        input->kind = kind;
        if (number > 0)
            input->field1 = std::to_string(number); // shown, not editable
    }
    return input;
}

void RouteEditController::diagramClicked(int x, int y)
{
    if (m_clock.nowMs() <= m_clickGuard)
        return; // the click that closed a dialog, or the second of a double click
    const RouteHit hit = hitTestRouteElement(m_document.layout(), m_canvas->hitGrid(), x, y);
    if (diagramKind(hit.kind))
        addOrRemoveElement(hit.kind, hit.number);
}

void RouteEditController::addOrRemoveElement(int kind, int number)
{
    // Takes the route from the selector and not from the display: a route without activation
    // elements is shown as 0, yet its first element has to be added under its own number.
    const int route = currentRoute();
    if (!isRouteNumber(route))
        return;
    diagram::Layout &layout = m_document.layout();
    const int set = m_window->selectedSet();
    auto ask = [this](int questionText, int element, int r) {
        return m_prompts.question(text(kQuestionTitle), qs(clickQuestion(m_texts, questionText, element, r)));
    };
    // An element the dialog returns, checked as the dialog checks it.
    auto entered = [&](int entryKind, int entryNumber, const std::string &name) -> std::optional<RouteElement> {
        // The check runs before askEntry() has put the fixed number into the result, so it is put
        // in here as well. Otherwise the check could judge another field1 than the conversion
        // after the dialog.
        auto check = [this, route, entryNumber](const EntryInput &in) {
            EntryInput checked = in;
            if (entryNumber > 0)
                checked.field1 = std::to_string(entryNumber);
            ElementEntry entry = elementFromEntry(checked, route, entryNumber);
            if (entry.element && !entryOptionOffered(m_document.layout(), checked, checked.option))
                entry = {std::nullopt, MsgSignalAspect, {}};
            return refusalMessage(entry.errorText, entry.errorArgs);
        };
        const std::optional<EntryInput> input = askEntry(entryKind, kElementTitle, entryNumber, name, check);
        if (!input)
            return std::nullopt;
        const ElementEntry entry = elementFromEntry(*input, route, entryNumber);
        refused(entry.errorText, entry.errorArgs);
        return entry.element;
    };
    bool changed = false;
    switch (kind) {
    case diagram::KindBlock: {
        // Track sections belong to the activation set only.
        const int row = findInRun(layout, route, kActivationSet, kind, number);
        // The search covers the activation set whichever set is selected, so a click on a block
        // already in the route offers to remove it even while the deactivation set is open.
        if (row >= 0) {
            if (ask(332, number, route)) {
                m_display->drawElementIdle(kind, number);
                changed = removeFromRun(layout, route, kActivationSet, row);
            }
            break;
        }
        // Nothing to add to a deactivation set: no questions either.
        if (set != kActivationSet || !ask(333, number, route))
            break;
        // The block and its turnouts are collected first and appended in one call, block in front.
        // A turnout that is declined, or whose dialog is cancelled, is left out without losing the
        // rest: block 12 with turnouts 5 and 7, 7 declined, appends 12 and 5.
        std::vector<RouteElement> added{{int16_t(route), uint8_t(kind), number, ""}};
        for (int t : turnoutsOnBlock(layout, number)) {
            m_display->markTurnout(t);
            if (ask(334, t, route)) {
                if (auto turnout = entered(diagram::KindTurnout, t, layout.turnouts[size_t(t)].name))
                    added.push_back(*turnout);
            }
            m_display->unmarkTurnout();
        }
        appendToRun(layout, route, kActivationSet, added);
        changed = true;
        break;
    }
    case diagram::KindTurnout:
    case diagram::KindSignal:
    case diagram::KindPushButton:
    case diagram::KindLed:
    case diagram::KindTurntable:
    case diagram::KindLevelCrossing: {
        const int row = findInRun(layout, route, set, kind, number);
        if (row >= 0) {
            if (ask(removalQuestion(kind), number, route)) {
                m_display->drawElementIdle(kind, number);
                changed = removeFromRun(layout, route, set, row);
            }
            break;
        }
        RouteElement probe{int16_t(route), uint8_t(kind), number, ""};
        const std::string name =
            kind == diagram::KindTurntable || kind == diagram::KindLevelCrossing ? "" : elementName(layout, probe);
        if (auto element = entered(kind, number, name)) {
            appendToRun(layout, route, set, {*element});
            changed = true;
        }
        break;
    }
    // A text display keeps the number that was clicked. The others pass 0 to the dialog, so
    // askEntry() leaves the field typed there as it is.
    case diagram::KindTextDisplay:
    case diagram::KindOtherRoute:
    case diagram::KindSxBit:
    case diagram::KindPause:
    case diagram::KindLoco:
    case diagram::KindSound:
        // No search: these can stand in a set more than once.
        if (auto element = entered(kind, kind == diagram::KindTextDisplay ? number : 0, "")) {
            appendToRun(layout, route, set, {*element});
            changed = true;
        }
        break;
    default:
        return;
    }
    if (changed)
        m_document.setModified();
    // Also reached after a declined question or a cancelled dialog. The guard time is read after
    // the dialogs have closed, so the time spent in them does not use it up.
    showRoute(route);
    m_clickGuard = m_clock.nowMs() + kClickGuardMs;
}

// Handles a choice in a trigger row. kindText is the text number of the chosen entry, which
// triggerKindOfEntry() turns into a condition kind, or 0 when no dialog is to open. Each way out
// sets the row's text: emptied, put back to the stored condition, or the new condition.
void RouteEditController::triggerChosen(int set, int key, int kindText)
{
    const int route = currentRoute();
    diagram::Layout &layout = m_document.layout();
    auto restoreRow = [&] {
        QString shown;
        for (const diagram::RouteTrigger &c : setTriggers(layout, set))
            if (c.route == route && c.key == key)
                shown = qs(triggerRowText(m_texts, c, set));
        m_window->setTriggerRowText(set, key, shown);
    };
    const int kind = triggerKindOfEntry(kindText);
    if (kind == 0) {
        m_window->setTriggerRowText(set, key, QString());
        // Another entry of kind 0 empties the row but keeps the stored condition. A negative
        // result means there was none to remove, and the document is not marked.
        if (kindText == kNoConditionText && removeRouteTrigger(layout, set, route, key) >= 0)
            m_document.setModified();
        return;
    }
    if (!isRouteNumber(route)) {
        restoreRow();
        return;
    }
    // The dialog shows the row's stored condition of this kind; OK with what it showed keeps
    // the condition as it was read, without checking it against the limits of typed input.
    std::optional<EntryInput> shown;
    for (const diagram::RouteTrigger &c : setTriggers(layout, set))
        if (c.route == route && c.key == key)
            shown = storedTriggerInput(c, kind);
    auto check = [this, route, key, shown](const EntryInput &in) {
        if (shown && in == *shown)
            return QString();
        const TriggerEntry entry = triggerFromEntry(m_document.layout(), m_texts, in, route, key);
        return refusalMessage(entry.errorText, entry.errorArgs);
    };
    const std::optional<EntryInput> input = askEntry(kind, kTriggerTitle, 0, "", check, shown);
    // Cancel and an unchanged OK end alike: nothing is stored or marked as modified, and the row
    // gets its old text back.
    if (!input || (shown && *input == *shown)) {
        restoreRow();
        return;
    }
    const TriggerEntry entry = triggerFromEntry(layout, m_texts, *input, route, key);
    if (!entry.trigger) {
        // Nothing entered, or refused: the row is emptied and the stored condition stays.
        m_window->setTriggerRowText(set, key, QString());
        refused(entry.errorText, entry.errorArgs);
        return;
    }
    setRouteTrigger(layout, set, *entry.trigger);
    m_document.setModified();
    m_window->setTriggerRowText(set, key, qs(entry.rowText));
}

// Brings what depends on the route up to date: diagram, trigger rows, time, flag, element list and
// release hint. The route shown may be 0 while the selector holds a route without activation
// elements; time and flag then still come from the selector's route.
void RouteEditController::showRoute(int route)
{
    if (!m_window || !m_display)
        return;
    const int set = m_window->selectedSet();
    m_display->show(route, set, m_window->centreBox()->isChecked());
    fillTriggerRows(route, set);
    // The time and flag fields report a change made by code just like one made by hand. While this
    // is true, their handlers in wire() do not write the values back to the document.
    m_showing = true;
    const int selected = currentRoute();
    if (isRouteNumber(selected)) {
        const diagram::Route &r = m_document.layout().routes[size_t(selected)];
        m_window->setTimeTenths(r.time);
        // Read back from the field instead of taken from r.time, so a value the field rounds or
        // limits counts as the shown one and is not later mistaken for an edit.
        m_shownTimeTenths = m_window->timeTenths();
        m_window->flagBox()->setChecked(r.shuntingFlag != 0);
    }
    m_showing = false;
    fillElementList(route, set);
    showReleaseHint(route);
}

void RouteEditController::showReleaseHint(int route)
{
    // The desk releases a route by its deactivation set alone: a signal it does not name
    // keeps the aspect the route gave it.
    QLabel *hint = m_window->releaseHint();
    const std::vector<int> left = signalsLeftAtProceed(m_document.layout(), route);
    if (left.empty()) {
        hint->clear();
        hint->hide();
        return;
    }
    std::string numbers;
    for (int signal : left)
        numbers += (numbers.empty() ? "" : ", ") + std::to_string(signal);
    hint->setText(qs(fillTemplate(m_texts.text(kReleaseHintText), {numbers})));
    hint->show();
}

void RouteEditController::fillTriggerRows(int route, int set)
{
    // Emptied first, because the loop below writes only rows that have a condition; the others
    // would keep the texts of the previous route.
    for (int key = 1; key <= kTriggerKeys; ++key)
        m_window->setTriggerRowText(set, key, QString());
    if (!isRouteNumber(route))
        return;
    for (const diagram::RouteTrigger &c : setTriggers(m_document.layout(), set))
        if (c.route == route && c.key >= 1 && c.key <= kTriggerKeys)
            m_window->setTriggerRowText(set, c.key, qs(triggerRowText(m_texts, c, set)));
}

// Lists the route's run of elements, followed by empty rows up to kElementLimit. Row p shows
// elements[run[p]] and carries the number p + 1. deleteSelectedElement() and moveElement() take
// the row as a position in the run, so the order here must stay that of runPositions().
void RouteEditController::fillElementList(int route, int set)
{
    QTreeWidget *list = m_window->elementList(set);
    list->clear();
    m_selectedRow = -1;
    auto addEmptyRows = [list] {
        while (list->topLevelItemCount() < kElementLimit)
            list->addTopLevelItem(new QTreeWidgetItem(list));
    };
    if (!isRouteNumber(route)) {
        m_window->countField()->clear();
        addEmptyRows();
        return;
    }
    const diagram::Layout &layout = m_document.layout();
    const auto &elements = setElements(layout, set);
    const std::vector<size_t> run = runPositions(layout, route, set);
    for (size_t p = 0; p < run.size(); ++p) {
        if (list->topLevelItemCount() >= kElementLimit) {
            m_prompts.message(text(179), qs(fillTemplate(m_texts.text(298), {std::to_string(kElementLimit)})));
            return;
        }
        const ElementRow row = elementRow(layout, m_texts, elements[run[p]], route, int(p + 1));
        auto *item = new QTreeWidgetItem(list);
        for (int c = 0; c < 4; ++c)
            item->setText(c, qs(row.columns[size_t(c)]));
        item->setIcon(0, rowIcon(row.icon));
        list->addTopLevelItem(item);
    }
    addEmptyRows();
    m_window->countField()->setText(QString::number(run.size()));
    // A one-time request from moveElement() to select the moved row again after the rebuild. It is
    // taken back first, so the next refresh scrolls to the last element as usual.
    if (m_scrollToSelected) {
        m_scrollToSelected = false;
        selectRow(m_pendingRow);
    } else if (!run.empty()) {
        m_window->scrollListTo(set, int(run.size()) - 1);
    }
}

void RouteEditController::selectRow(int row)
{
    // topLevelItem() gives null for a row outside the list; then nothing is selected and
    // m_selectedRow becomes -1. Empty filler rows count as rows here, which is why
    // deleteSelectedElement() compares with the length of the run.
    QTreeWidget *list = m_window->elementList(m_window->selectedSet());
    list->clearSelection();
    if (QTreeWidgetItem *item = list->topLevelItem(row)) {
        item->setSelected(true);
        list->scrollToItem(item);
    }
    m_selectedRow = row >= 0 && row < list->topLevelItemCount() ? row : -1;
}

void RouteEditController::redrawWholeDiagram()
{
    m_display->forget();
    m_canvas->showDiagram();
}

void RouteEditController::deleteSelectedElement()
{
    const int route = currentRoute();
    const int set = m_window->selectedSet();
    diagram::Layout &layout = m_document.layout();
    const std::vector<size_t> run = runPositions(layout, route, set);
    if (run.empty())
        return;
    if (m_selectedRow < 0) {
        m_prompts.message(text(kListTitle), text(122));
        return;
    }
    if (size_t(m_selectedRow) >= run.size())
        return; // an empty row
    // The row counts within the route's run, and the run holds positions in the whole set: with a
    // run of 40, 41 and 45, row 2 is the element at 45.
    const RouteElement e = setElements(layout, set)[run[size_t(m_selectedRow)]];
    if (!m_prompts.question(text(kListTitle), qs(deleteElementQuestion(m_texts, e, set, route))))
        return;
    m_display->drawElementIdle(e.kind, e.element);
    // m_selectedRow has to be used for the removal before showRoute() refills the list and sets it
    // back to -1.
    removeFromRun(layout, route, set, m_selectedRow);
    m_document.setModified();
    showRoute(route);
}

void RouteEditController::deleteParts()
{
    const int route = currentRoute();
    if (!isRouteNumber(route))
        return;
    diagram::Layout &layout = m_document.layout();
    // A 0 in one of these four fields means the route lacks that part. With 0 in all four there is
    // nothing to choose, and the dialog stays closed.
    const diagram::Route &r = layout.routes[size_t(route)];
    // A route with only trigger conditions can be cleared too.
    if (r.firstActivationElement == 0 && r.firstDeactivationElement == 0 && r.firstActivationTrigger == 0 &&
        r.firstDeactivationTrigger == 0)
        return;
    const std::optional<DeleteParts> parts = m_prompts.chooseDeleteParts();
    if (!parts)
        return;
    // The answers stand for activation elements, deactivation elements, activation conditions and
    // deactivation conditions, in this order. The |= still calls a removal after an earlier one
    // succeeded, which || would not.
    bool changed = false;
    if ((*parts)[0])
        changed |= removeRun(layout, route, kActivationSet);
    if ((*parts)[1])
        changed |= removeRun(layout, route, kDeactivationSet);
    if ((*parts)[2])
        changed |= removeRouteTriggers(layout, kActivationSet, route);
    if ((*parts)[3])
        changed |= removeRouteTriggers(layout, kDeactivationSet, route);
    if (!changed)
        return;
    m_document.setModified();
    redrawWholeDiagram();
    showRoute(route);
}

void RouteEditController::deleteAllRoutes()
{
    const std::string name = std::filesystem::path(m_document.diagramPath()).filename().string();
    if (!m_prompts.question(text(kListTitle), qs(fillTemplate(m_texts.text(330), {name}))))
        return;
    clearAllRoutes(m_document.layout());
    m_document.setModified();
    redrawWholeDiagram();
    m_window->nameField()->clear();
    showRoute(0);
}

void RouteEditController::sortElements()
{
    const int route = currentRoute();
    if (!sortRun(m_document.layout(), route, m_window->selectedSet()))
        return;
    m_document.setModified();
    showRoute(route);
}

void RouteEditController::moveElement(bool up)
{
    const int route = currentRoute();
    if (m_selectedRow < 0 || !isRouteNumber(route))
        return;
    const MoveResult moved = moveInRun(m_document.layout(), route, m_window->selectedSet(), m_selectedRow, up);
    if (!moved.acted)
        return;
    // A negative row means the move gave the element no new place: the document is not marked and
    // no row is selected again, but the list is still rebuilt, which drops the selection.
    if (moved.row >= 0)
        m_document.setModified();
    // Both have to be set before showRoute(), because fillElementList() uses them up while it
    // rebuilds the list.
    m_pendingRow = moved.row;
    m_scrollToSelected = moved.row >= 0;
    showRoute(route);
    m_window->elementList(m_window->selectedSet())->setFocus();
}

void RouteEditController::printRoute()
{
    const int route = currentRoute();
    if (!isRouteNumber(route)) {
        refused(MsgRouteRange);
        return;
    }
    if (!m_prompts.question(text(280), qs(fillTemplate(m_texts.text(331), {common::zeroPadded(route, 3)}))))
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(text(kPrintJobText));
    if (!m_prompts.choosePrinter(printer))
        return;
    QPainter painter;
    if (!painter.begin(&printer)) {
        m_prompts.message(text(587), text(357));
        return;
    }
    // Laid out after the printer is chosen, since page size and text widths are taken from that
    // printer.
    const std::vector<PrintItem> items =
        layoutRoutePrint(m_document.layout(), m_texts, route, common::BuildMainWindowTitle(m_texts.text(40)),
                         m_document.routeFilePath(), printPageOf(printer), printTextWidth(printer));
    renderPrint(painter, items, [&printer] { printer.newPage(); });
    painter.end();
}

} // namespace routeedit
