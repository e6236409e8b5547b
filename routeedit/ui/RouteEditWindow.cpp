/*
 * Builds the editor's main window and passes input on as signals, leaving the decision on a choice
 * to whoever listens. The constructor sets up menus, toolbar, route line, two set pages and the
 * button row, mostly without words; retranslate must run before captions and trigger entries
 * appear, and can run again for another language. Trigger conditions come in through
 * setTriggerRowText and go out as a kind number through triggerChosen. The width set by
 * fitTriggerRows is shared by all trigger rows, and eventFilter fits a text again when its field
 * is resized.
 */
#include "RouteEditWindow.h"
#include "routeedit/RouteInputLimits.h"
#include "common/ui/QtStrings.h"

#include "RouteEditActions.h"
#include "common/ui/WindowHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace routeedit {

namespace {
// The trigger kinds offered by every row, in their order; the last clears the row.
constexpr int kTriggerKindTexts[] = {87, 95, 91, 92, 94, 89, 93, 90, 88, 96};
// The element list's columns (kind, number and name, state, route and position): the widths of
// the first three where their texts need no more; the last takes the rest.
constexpr int kColumnWidths[] = {130, 130, 410};
// The kind words that the element rows show in the first column, after their icon.
constexpr int kKindWordTexts[] = {230, 232, 235, 240, 243, 245, 248, 253, 256, 259, 263, 266, 269};
// Room that fitColumns adds to the longest kind word for the icon in front of it.
constexpr int kRowIconWidth = 19;
// Lower bound for a trigger row, used both when the row is built and when fitTriggerRows finds
// only short texts.
constexpr int kTriggerRowMinWidth = 150;

using common::ui::qs;

// Texts of buttons: caption, tool tip.
struct ButtonTexts {
    // The id is the key into m_buttons; caption and tip are text numbers that retranslate looks
    // up.
    int id, caption, tip;
};
// Each id here needs a button from buildButtons: retranslate uses the looked-up pointer without a
// check, and an id with no button gives a null pointer.
constexpr ButtonTexts kButtonTexts[] = {
    {BtnSave, 56, 57}, {BtnPrint, 58, 59}, {BtnDeleteElement, 60, 61}, {BtnDeleteParts, 62, 63},
    {BtnUp, 68, 69},   {BtnDown, 70, 71},  {BtnSort, 64, 65},          {BtnEnd, 66, 67},
};
} // namespace

// Menus and toolbar show the same action objects, so enabling or renaming an action shows in both
// places. Menu titles stay empty until retranslate.
RouteEditWindow::RouteEditWindow(RouteEditActions &actions, QWidget *parent)
    : QMainWindow(parent), m_actions(actions)
{
    setObjectName(QStringLiteral("routeEditWindow"));
    setProperty("kvMainWindow", true);

    m_fileMenu = menuBar()->addMenu(QString());
    m_fileMenu->addAction(actions.action(CmdDeleteAllRoutes));
    m_fileMenu->addAction(actions.action(CmdSave));
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(actions.action(CmdOpenDiagram));
    m_fileMenu->addSeparator();
    m_languageMenu = m_fileMenu->addMenu(QString());
    // Relies on the language command ids being consecutive from German to French; an id put
    // between them would also land in this menu.
    for (int id = CmdLanguageGerman; id <= CmdLanguageFrench; ++id)
        m_languageMenu->addAction(actions.action(id));
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(actions.action(CmdQuit));
    m_elementMenu = menuBar()->addMenu(QString());
    for (int id : {int(CmdOtherRoute), int(CmdSxBit), int(CmdPause), int(CmdLoco), int(CmdSound)})
        m_elementMenu->addAction(actions.action(id));
    m_helpMenu = menuBar()->addMenu(QString());
    m_helpMenu->addAction(actions.action(CmdHelp));

    m_toolbar = addToolBar(QStringLiteral("main"));
    m_toolbar->setObjectName(QStringLiteral("mainToolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly); // actions without a picture show their text
    // A 0 in the list marks a separator, so a command with the id 0 could not be placed here.
    for (int id : {int(CmdDeleteAllRoutes), int(CmdSave), int(CmdOpenDiagram), 0, int(CmdOtherRoute), int(CmdSxBit),
                   int(CmdPause), int(CmdLoco), int(CmdSound), 0, int(CmdHelp), 0, int(CmdQuit)}) {
        if (id == 0)
            m_toolbar->addSeparator();
        else
            m_toolbar->addAction(actions.action(id));
    }

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);

    m_routeFrame = new QGroupBox(central);
    auto *routeLine = new QHBoxLayout(m_routeFrame);
    m_routeLabel = new QLabel(m_routeFrame);
    m_routeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_route = new QComboBox(m_routeFrame);
    m_route->setObjectName(QStringLiteral("routeSelector"));
    common::ui::makeValueCombo(m_route, common::ui::ComboTyping::CompleteTyped);
    m_route->setMaxVisibleItems(20);
    m_route->setMinimumContentsLength(4);
    // Entry index and route number differ by one: index 0 is route 1, index 998 is route 999.
    for (int r = 1; r <= 999; ++r)
        m_route->addItem(QString::number(r));
    m_nameLabel = new QLabel(m_routeFrame);
    m_nameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_name = new QLineEdit(m_routeFrame);
    m_name->setObjectName(QStringLiteral("routeName"));
    m_name->setMaxLength(int(kNameMaxChars));
    m_name->setMinimumWidth(230);
    m_count = new QLineEdit(m_routeFrame);
    m_count->setReadOnly(true);
    m_count->setObjectName(QStringLiteral("elementCount"));
    // A read-only field still takes the focus; the filter turns that into countFieldFocused.
    m_count->installEventFilter(this);
    m_count->setFixedWidth(40);
    m_limitLabel = new QLabel(m_routeFrame);
    m_centre = new QCheckBox(m_routeFrame);
    routeLine->addWidget(m_routeLabel);
    routeLine->addWidget(m_route);
    routeLine->addWidget(m_nameLabel);
    routeLine->addWidget(m_name, 1);
    routeLine->addWidget(m_count);
    routeLine->addWidget(m_limitLabel);
    routeLine->addWidget(m_centre);
    column->addWidget(m_routeFrame);
    // While hidden, the hint takes no room in the column, so the pages below move down when it is
    // shown.
    m_releaseHint = new QLabel(central);
    m_releaseHint->setObjectName(QStringLiteral("releaseHint"));
    m_releaseHint->setStyleSheet(QStringLiteral("color: #C00000;"));
    m_releaseHint->setWordWrap(true);
    m_releaseHint->hide();
    column->addWidget(m_releaseHint);

    // The tab order defines the set numbers: tab 0 is set 0 and tab 1 is set 1, which selectedSet
    // and retranslate rely on.
    m_sets = new QTabWidget(central);
    m_sets->addTab(buildSet(0), QApplication::style()->standardIcon(QStyle::SP_ArrowRight), QString());
    m_sets->addTab(buildSet(1), QApplication::style()->standardIcon(QStyle::SP_ArrowLeft), QString());
    column->addWidget(m_sets, 1);
    column->addWidget(buildButtons());
    setCentralWidget(central);
    resize(816, 608);
}

// Builds the page of one set (0 or 1) and stores its frame, labels, rows and list under that
// index. It must have run for both sets before retranslate or fitTriggerRows, which go through
// both.
QWidget *RouteEditWindow::buildSet(int set)
{
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    m_triggerFrames[size_t(set)] = new QGroupBox(page);
    auto *grid = new QGridLayout(m_triggerFrames[size_t(set)]);
    grid->setVerticalSpacing(2);
    for (int key = 1; key <= kTriggerKeys; ++key) {
        const int line = (key - 1) / 4, cell = (key - 1) % 4;
        auto *label = new QLabel(page);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *combo = new QComboBox(page);
        combo->setObjectName(QStringLiteral("trigger%1_%2").arg(set).arg(key));
        combo->setMinimumWidth(kTriggerRowMinWidth);
        // The edit line shows the row's condition; the entries choose a kind.
        common::ui::makeValueCombo(combo, common::ui::ComboTyping::KeepTyped);
        combo->lineEdit()->setReadOnly(true);
        combo->lineEdit()->installEventFilter(this); // a click on the text opens the entries
        combo->installEventFilter(this);             // a wheel turned over the row chooses nothing
        m_triggerLabels[size_t(set)][size_t(key - 1)] = label;
        m_triggerRows[size_t(set)][size_t(key - 1)] = combo;
        grid->addWidget(label, line, cell * 2);
        grid->addWidget(combo, line, cell * 2 + 1);
        // The activated signal comes only from a choice by the user, so the index changes made by
        // retranslate and setTriggerRowText do not emit triggerChosen. What is sent is the entry's
        // text number, not its index: index 2 sends 91.
        connect(combo, &QComboBox::activated, this, [this, set, key, combo](int index) {
            Q_EMIT triggerChosen(set, key, combo->itemData(index).toInt());
        });
    }
    column->addWidget(m_triggerFrames[size_t(set)]);
    auto *list = new QTreeWidget(page);
    list->setObjectName(set == 0 ? QStringLiteral("activationList") : QStringLiteral("deactivationList"));
    list->setColumnCount(4);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    for (int c = 0; c < 3; ++c)
        list->setColumnWidth(c, kColumnWidths[c]);
    QFont listFont(QStringLiteral("DejaVu Sans"), 10);
    list->setFont(listFont);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Sends -1 when nothing is selected. Both lists use this signal and it carries no set number,
    // so a receiver that needs the set has to ask selectedSet.
    connect(list, &QTreeWidget::itemSelectionChanged, this, [this, list] {
        const QList<QTreeWidgetItem *> chosen = list->selectedItems();
        Q_EMIT rowChosen(chosen.isEmpty() ? -1 : list->indexOfTopLevelItem(chosen.front()));
    });
    m_lists[size_t(set)] = list;
    column->addWidget(list, 1);
    return page;
}

// Creates a button without a caption and registers it in m_buttons, where retranslate finds it by
// id.
QPushButton *RouteEditWindow::makeButton(int id)
{
    auto *button = new QPushButton(this);
    button->setObjectName(QStringLiteral("button%1").arg(id));
    // The clicked signal carries no modifier keys, so they are read at the moment of the click.
    connect(button, &QPushButton::clicked, this,
            [this, id] { Q_EMIT buttonClicked(id, QApplication::keyboardModifiers()); });
    m_buttons.insert(id, button);
    return button;
}

QWidget *RouteEditWindow::buildButtons()
{
    auto *row = new QWidget(this);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    for (int id : {int(BtnSave), int(BtnPrint), int(BtnDeleteElement), int(BtnDeleteParts)})
        line->addWidget(makeButton(id));
    auto *upDown = new QVBoxLayout();
    upDown->setSpacing(0);
    upDown->addWidget(makeButton(BtnUp));
    upDown->addWidget(makeButton(BtnDown));
    line->addLayout(upDown);
    line->addWidget(makeButton(BtnSort));
    line->addStretch(1);
    m_time = new QDoubleSpinBox(row);
    m_time->setObjectName(QStringLiteral("routeTime"));
    // The C locale keeps the decimal point the same whatever language is chosen.
    m_time->setLocale(QLocale::c());
    m_time->setDecimals(1);
    m_time->setSingleStep(0.1);
    // In the tenths used by timeTenths and setTimeTenths this range is 1 to 99.
    m_time->setRange(0.1, 9.9);
    m_time->setValue(0.2);
    m_timeLabel = new QLabel(row);
    m_flag = new QCheckBox(row);
    m_flag->setObjectName(QStringLiteral("routeFlag"));
    line->addWidget(m_time);
    line->addWidget(m_timeLabel);
    line->addWidget(m_flag);
    line->addStretch(1);
    line->addWidget(makeButton(BtnEnd));
    return row;
}

// Null for a key outside 1 to kTriggerKeys, so callers must check. Any set other than 0 counts as
// set 1.
QComboBox *RouteEditWindow::triggerRow(int set, int key) const
{
    if (key < 1 || key > kTriggerKeys)
        return nullptr;
    return m_triggerRows[size_t(set != 0)][size_t(key - 1)];
}

int RouteEditWindow::selectedSet() const
{
    return m_sets->currentIndex() == 1 ? 1 : 0;
}

// Rounds instead of truncating, because the product may fall just below a whole number and would
// then lose a tenth; 2.3 gives 23.
int RouteEditWindow::timeTenths() const
{
    return int(std::lround(m_time->value() * 10.0));
}

// The field limits the value to its range: 0 shows as 0.1, and timeTenths then returns 1. Reading
// back may therefore differ from what was set.
void RouteEditWindow::setTimeTenths(int tenths)
{
    m_time->setValue(tenths / 10.0);
}

// Puts every caption, tool tip and trigger entry into the language behind text. Conditions shown
// in the trigger rows are kept as they stand, so they have to be set again to appear in the new
// language.
void RouteEditWindow::retranslate(const TextLookup &text)
{
    m_fileMenu->setTitle(qs(text(0)));
    m_languageMenu->setTitle(qs(text(4)));
    m_elementMenu->setTitle(qs(text(16)));
    m_helpMenu->setTitle(qs(text(23)));
    m_routeFrame->setTitle(qs(text(50)));
    m_routeLabel->setText(qs(text(51)));
    m_nameLabel->setText(qs(text(52)));
    m_limitLabel->setText(qs(text(53)) + QString::number(kElementLimit));
    m_centre->setText(qs(text(54)));
    m_centre->setToolTip(qs(text(55)));
    m_sets->setTabText(0, qs(text(80)));
    m_sets->setTabText(1, qs(text(110)));
    for (int set = 0; set < 2; ++set) {
        m_triggerFrames[size_t(set)]->setTitle(qs(text(set == 0 ? 81 : 111)));
        for (int key = 1; key <= kTriggerKeys; ++key) {
            // Key 1 has its own label, the first key of each later line another, and the rest a
            // third: key 5 gets text 84, key 6 gets 85.
            const int labelText = key == 1 ? 83 : ((key - 1) % 4 == 0 ? 84 : 85);
            m_triggerLabels[size_t(set)][size_t(key - 1)]->setText(qs(text(labelText)));
            QComboBox *combo = m_triggerRows[size_t(set)][size_t(key - 1)];
            // Read before clear, which empties the edit line together with the entries.
            const QString shown = combo->currentText();
            combo->clear();
            for (int kind : kTriggerKindTexts)
                combo->addItem(qs(text(kind)), kind);
            // The first entry added to an empty combo can become the current one and put its word
            // in the edit line. The index is reset first, because changing it after setEditText
            // would overwrite the condition.
            combo->setCurrentIndex(-1);
            combo->setEditText(shown);
            fitTriggerText(combo);
        }
        m_lists[size_t(set)]->setHeaderLabels({qs(text(100)), qs(text(101)), qs(text(102)), qs(text(103))});
        // After the header labels, since their widths are measured here.
        fitColumns(m_lists[size_t(set)], text);
    }
    for (const ButtonTexts &b : kButtonTexts) {
        m_buttons.value(b.id)->setText(qs(text(b.caption)));
        m_buttons.value(b.id)->setToolTip(qs(text(b.tip)));
    }
    m_time->setToolTip(qs(text(73)));
    m_timeLabel->setText(qs(text(72)));
    m_flag->setText(qs(text(74)));
    m_flag->setToolTip(qs(text(75)));
}

void RouteEditWindow::fitColumns(QTreeWidget *list, const TextLookup &text)
{
    // Every heading whole, and the first column wide enough for every kind word with its icon;
    // the list (and with it the window) grows so that the last column keeps its heading too.
    QHeaderView *header = list->header();
    const QFontMetrics metrics(list->font());
    int kindWord = 0;
    for (int n : kKindWordTexts)
        kindWord = std::max(kindWord, metrics.horizontalAdvance(qs(text(n))));
    // The space item views leave beside an icon or text; it counts four times below, left and
    // right of both. With a margin of 3 and a word of 120, the first column needs 120 + 19 + 12 =
    // 151, more than its usual 130.
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    int total = 0;
    for (int c = 0; c < list->columnCount(); ++c) {
        int width = header->sectionSizeHint(c);
        if (c < 3)
            width = std::max(width, kColumnWidths[c]);
        if (c == 0)
            width = std::max(width, kindWord + kRowIconWidth + 4 * margin);
        // The last column gets no width of its own because it stretches over the rest, but its
        // heading still counts in the total.
        if (c + 1 < list->columnCount())
            list->setColumnWidth(c, width);
        total += width;
    }
    // Frame and vertical scroll bar are included, so the columns still fit when the bar appears.
    list->setMinimumWidth(total + 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width());
}

void RouteEditWindow::setTriggerRowText(int set, int key, const QString &text)
{
    if (QComboBox *row = triggerRow(set, key)) {
        // Resetting the index rewrites the edit line, so it has to come before the new text.
        row->setCurrentIndex(-1);
        row->setEditText(text);
        fitTriggerText(row);
    }
}

void RouteEditWindow::fitTriggerRows(const QStringList &texts)
{
    // Measured a point and a half smaller than the rows' font: a condition a little longer
    // than the field is drawn smaller (fitTriggerText) rather than making every row wider.
    int widest = 0;
    for (const QString &t : texts)
        widest = std::max(widest, triggerRowWidthFor(t));
    // Kept for later calls of fitTriggerText. A widest text of 210 makes all rows at least 210
    // wide; an empty list gives the minimum of 150.
    m_triggerRowWidth = std::max(kTriggerRowMinWidth, widest);
    for (auto &set : m_triggerRows)
        for (QComboBox *row : set)
            fitTriggerText(row);
}

// Lets the style add frame and arrow to the text width. The first row is measured for all of them,
// which holds only while they share one font. Its own font is used, not that of its edit line,
// which fitTriggerText may have reduced.
int RouteEditWindow::triggerRowWidthFor(const QString &text) const
{
    QComboBox *first = m_triggerRows[0][0];
    QFont font = first->font();
    // A font sized in pixels reports a point size of -1 and is measured at full size;
    // fitTriggerText does not shrink it either.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() - 1.5);
    QStyleOptionComboBox option;
    option.initFrom(first);
    option.editable = true;
    return first->style()
        ->sizeFromContents(QStyle::CT_ComboBox, &option,
                           QSize(QFontMetrics(font).horizontalAdvance(text) + 4, first->fontMetrics().height()), first)
        .width();
}

void RouteEditWindow::fitTriggerText(QComboBox *row)
{
    // A condition longer than its field ("Pulsante 001 acceso ?") is drawn smaller, never
    // cut; its tool tip holds it in full. One longer than the rows' common width (a line
    // kept as written) widens its row instead.
    QLineEdit *edit = row->lineEdit();
    const QString text = edit->text();
    // Worked out anew for each text, so a row widened for a long line returns to the common width
    // when a shorter one follows.
    const int width = std::max(m_triggerRowWidth, triggerRowWidthFor(text));
    if (row->minimumWidth() != width)
        row->setMinimumWidth(width); // fitted again when its edit line has the new width
    // Starts from the row's font, not the edit line's, so that a text reduced earlier can grow
    // again.
    QFont font = row->font();
    const int room = edit->contentsRect().width() - 4; // the line edit's own margin, 2 each side
    // Goes down in half points until the text fits or 6 points are reached.
    while (font.pointSizeF() > 6.0 && QFontMetrics(font).horizontalAdvance(text) > room)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    edit->setFont(font);
    edit->setToolTip(text);
    // Shows the beginning of the text if it is still too long at the smallest size.
    edit->setCursorPosition(0);
}

// An empty string may mean an empty row or a key out of range.
QString RouteEditWindow::triggerRowText(int set, int key) const
{
    QComboBox *row = triggerRow(set, key);
    return row ? row->currentText() : QString();
}

void RouteEditWindow::scrollListTo(int set, int row)
{
    // After the pending layout, so that a list not yet sized scrolls as it will be shown.
    QTreeWidget *list = elementList(set);
    // With the list as context, the call is dropped if the list is destroyed first. The row is
    // looked up only when the timer fires, so one that no longer exists by then is ignored.
    QTimer::singleShot(0, list, [list, row] {
        if (QTreeWidgetItem *item = list->topLevelItem(row))
            list->scrollToItem(item);
    });
}

// Watches the count field, the trigger rows and their edit lines. Focus and resize events are
// noticed and passed on; only the wheel over a row and the mouse release on its edit line are
// consumed.
bool RouteEditWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_count && event->type() == QEvent::FocusIn)
        Q_EMIT countFieldFocused();
    if (event->type() == QEvent::Resize) {
        // Comparing with lineEdit leaves out other children a combo may have.
        if (auto *combo = qobject_cast<QComboBox *>(watched->parent()); combo && combo->lineEdit() == watched)
            fitTriggerText(combo);
    }
    // A condition row changes only when an entry is chosen: a wheel turned over it would
    // step to the next kind and open its dialog.
    if (event->type() == QEvent::Wheel) {
        for (const auto &rows : m_triggerRows)
            if (std::find(rows.begin(), rows.end(), watched) != rows.end())
                return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        // The edit line of an editable combo does not open the entries by itself; only the arrow
        // would.
        if (auto *combo = qobject_cast<QComboBox *>(watched->parent()); combo && combo->lineEdit() == watched) {
            combo->showPopup();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// If the helper does not accept the close, the wish is passed on as closeRequested and the
// decision is left to the receiver.
void RouteEditWindow::closeEvent(QCloseEvent *event)
{
    // The window stays until the owner's shut-down closes it for good.
    if (!common::ui::acceptCloseFromOwner(this, event))
        Q_EMIT closeRequested();
}

} // namespace routeedit
