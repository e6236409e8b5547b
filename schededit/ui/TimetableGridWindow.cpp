/*
 * Joins the grid of the current sequence to the widgets around it: tool bar fields, the panels
 * below, status fields and the jump report. The document holds the current sequence and line;
 * switchSequence and goToCell change them there first and then bring the widgets into line. The
 * grid's callback is given this object and the sources when it is constructed. The constructor
 * builds the widgets largely without words, so retranslate has to run before captions and command
 * buttons exist, and showSequence before the grid has content.
 */
#include "TimetableGridWindow.h"
#include "common/ui/QtStrings.h"

#include "common/ui/Cp1252Guard.h"
#include "common/ui/WindowHelpers.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>

#include "EditorDialogs.h"
#include "EditorMainWindow.h"
#include "JumpReportWindow.h"
#include "ReplaceLocoDialog.h"
#include "schededit/SequenceTools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace schededit {

namespace {

using common::ui::qs;

// The faces of the panel below the grid.
enum Face { GroupFace = 0, CommandFace = 1, PromptFace = 2 };

// The picture of a group letter as column 2 shows it.
QPixmap letterPicture(int key)
{
    QPixmap picture(19, 18);
    picture.fill(Qt::transparent);
    // Any key but a capital letter gets an empty picture of the same size.
    if (key < 'A' || key > 'Z')
        return picture;
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(30, 60, 140));
    p.setBrush(QColor(200, 215, 245));
    // The half-pixel offset centres the one-pixel outline on the pixels and keeps it sharp: from
    // 0.5 to 18.5 it covers columns 0 to 18 of the 19.
    p.drawRoundedRect(QRectF(0.5, 0.5, 18, 17), 3, 3);
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.drawText(picture.rect(), Qt::AlignCenter, QString(QChar(key)));
    return picture;
}

// A command's caption: the key letter in brackets, the whole name shown.
QString commandCaption(const std::string &name, int64_t key)
{
    return qs(paletteCaption(name, key));
}

} // namespace

TimetableGridWindow::TimetableGridWindow(EditorMainWindow &window, Sources sources)
    : QObject(&window), m_window(window), m_sources(sources),
      m_callback(m_grid, sources.doc, sources.catalogue, sources.texts, sources.lists, *this)
{
    m_grid.setCallback(&m_callback);
    auto *area = window.centralWidget();
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    m_view = new EditGridView(m_grid, area);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(10);
    m_view->setFont(font);
    m_view->verticalHeader()->setDefaultSectionSize(18);
    m_view->setImages(letterPicture);
    layout->addWidget(m_view, 1);
    connect(m_view, &EditGridView::functionKey, this, [this](int key) {
        if (key == Qt::Key_F3)
            Q_EMIT findCommandAsked();
        else
            m_callback.showRouteMenuAgain();
    });

    QFont small = area->font();
    small.setPointSize(8);
    m_panels = new QStackedWidget(area);
    m_panels->setObjectName(QStringLiteral("promptPanels"));
    m_panels->setFixedHeight(80);
    m_panels->addWidget(window.groupPanel());
    window.groupPanel()->setFont(small);
    m_commandPanels = new QStackedWidget(m_panels);
    m_commandPanels->setObjectName(QStringLiteral("commandPanels"));
    m_commandPanels->setFont(small);
    m_panels->addWidget(m_commandPanels);
    auto *prompts = new QWidget(m_panels);
    prompts->setObjectName(QStringLiteral("promptLines"));
    auto *promptLayout = new QVBoxLayout(prompts);
    promptLayout->setContentsMargins(20, 2, 40, 2);
    promptLayout->setSpacing(0);
    for (QLabel *&line : m_prompt) {
        line = new QLabel(prompts);
        line->setFixedHeight(20);
        promptLayout->addWidget(line);
    }
    m_panels->addWidget(prompts);
    layout->addWidget(m_panels);

    buildToolBarFields();
    QStatusBar *bar = window.statusBar();
    for (size_t i = 0; i < m_status.size(); ++i) {
        m_status[i] = new QLabel(bar);
        m_status[i]->setObjectName(QStringLiteral("statusField%1").arg(i + 1));
        // The first three fields have fixed widths; the fourth takes the remaining width and is
        // the one showStatus writes to.
        if (i < 3)
            m_status[i]->setFixedWidth(std::array {90, 100, 130}[i]);
        bar->addWidget(m_status[i], i == 3 ? 1 : 0);
    }
}

// Builds the fields from left to right. The four labels stay empty until retranslate sets their
// texts by index.
void TimetableGridWindow::buildToolBarFields()
{
    QToolBar *bar = m_window.fieldToolBar();
    auto label = [&](size_t i) {
        m_labels[i] = new QLabel(bar);
        return m_labels[i];
    };
    bar->addWidget(label(0));
    m_sequence = new QSpinBox(bar);
    m_sequence->setObjectName(QStringLiteral("sequenceNumber"));
    m_sequence->setRange(1, kSequenceCount);
    m_sequence->setFixedWidth(44);
    bar->addWidget(m_sequence);
    // Connected after setRange, which lifts the box's initial 0 to 1 and would otherwise switch
    // the sequence during construction.
    connect(m_sequence, &QSpinBox::valueChanged, this, [this](int value) { switchSequence(value); });
    m_titles = new QComboBox(bar);
    m_titles->setObjectName(QStringLiteral("sequenceTitles"));
    common::ui::makeValueCombo(m_titles, common::ui::ComboTyping::CompleteTyped);
    m_titles->setFixedWidth(200);
    // activated comes only from a choice by the user, so refilling the list in FillSequenceList
    // does not switch anything. Index 0 is sequence 1, and false opens the sequence at its first
    // line.
    connect(m_titles, &QComboBox::activated, this, [this](int index) { switchSequence(index + 1, false); });
    bar->addWidget(m_titles);
    bar->addWidget(label(1));
    m_line = new QLabel(bar);
    m_line->setObjectName(QStringLiteral("lineNumber"));
    m_line->setFrameShape(QFrame::Panel);
    m_line->setFrameShadow(QFrame::Sunken);
    m_line->setAlignment(Qt::AlignCenter);
    m_line->setFixedSize(36, 20);
    bar->addWidget(m_line);
    auto *locoCaption = new QWidget(bar);
    auto *captionLines = new QVBoxLayout(locoCaption);
    captionLines->setContentsMargins(4, 0, 4, 0);
    captionLines->setSpacing(0);
    captionLines->addWidget(label(2));
    captionLines->addWidget(label(3));
    // These two captions stand one above the other beside a single field, hence the smaller font.
    for (size_t i = 2; i < 4; ++i) {
        QFont small = m_labels[i]->font();
        small.setPointSize(7);
        m_labels[i]->setFont(small);
    }
    bar->addWidget(locoCaption);
    m_loco = new QComboBox(bar);
    m_loco->setObjectName(QStringLiteral("locoName"));
    completeWhileTyping(m_loco);
    m_loco->setFixedWidth(130);
    // The box itself has the focus (its edit field only stands in for it): leaving the
    // field is the box's focus-out.
    m_loco->installEventFilter(this);
    bar->addWidget(m_loco);
    m_routeList = new QCheckBox(bar);
    m_routeList->setObjectName(QStringLiteral("routeListBox"));
    bar->addWidget(m_routeList);
    m_skipComment = new QCheckBox(bar);
    m_skipComment->setObjectName(QStringLiteral("skipCommentBox"));
    bar->addWidget(m_skipComment);
}

void TimetableGridWindow::retranslate()
{
    // Titles and widths belong together by position, thirteen of each; a column added to one list
    // needs its entry in the other.
    m_view->setColumns({text(101), QString(), text(102), text(103), QString(), text(104), QString(), text(105),
                        QString(), text(106), text(107), text(108), text(109)},
                       {48, 30, 100, 270, 45, 70, 45, 130, 45, 45, 60, 60, 500});
    // Text fields refuse a character the timetable file cannot hold, as it is typed.
    for (QComboBox *box : {m_titles, m_loco})
        common::ui::guardCp1252Field(box->lineEdit(), 0, common::ui::showRefusalAtField(box->lineEdit(), text(708)));
    m_view->setRefusalMessage(text(708));
    m_labels[0]->setText(text(240));
    m_labels[1]->setText(text(101));
    m_labels[2]->setText(text(241));
    m_labels[3]->setText(text(242));
    m_skipComment->setText(text(293));
    m_skipComment->setToolTip(QStringLiteral("<b>%1</b><br>%2").arg(text(293), text(294)));
    m_routeList->setText(text(295));
    m_routeList->setToolTip(QStringLiteral("<b>%1</b><br>%2").arg(text(295), text(296)));
    // Captions and tool tips are fixed when the buttons are made, so the panels are built anew for
    // the current language.
    buildCommandPanels();
}

void TimetableGridWindow::buildCommandPanels()
{
    // removeWidget only takes a page off the stack without deleting it, so each old panel is
    // deleted here, and its actions go with it.
    while (m_commandPanels->count() > 0) {
        QWidget *w = m_commandPanels->widget(0);
        m_commandPanels->removeWidget(w);
        delete w;
    }
    const CommandCatalogue &catalogue = m_sources.catalogue;
    for (char group = 'A'; group <= 'Z'; ++group) {
        auto *panel = new QWidget(m_commandPanels);
        panel->setObjectName(QStringLiteral("commands%1").arg(QChar(group)));
        auto *grid = new QGridLayout(panel);
        grid->setContentsMargins(2, 2, 2, 2);
        grid->setSpacing(2);
        const int perRow = group == 'B' ? 4 : 6;
        // Every button is at least the group's width; a column of buttons is as wide as its
        // longest caption in the language shown needs, so every caption shows whole.
        const int width = group == 'B' ? 220 : group == 'I' ? 190 : 170;
        int k = 0;
        // The range also covers the characters between 9 and A; commandExists drops whatever the
        // catalogue does not have.
        for (char c = '0'; c <= 'Z'; ++c) {
            if (!catalogue.commandExists(group, c))
                continue;
            // Only existing commands are counted, so the third one of a group gets 678 whatever
            // its key character is. The count starts again in each group, so an id identifies a
            // command only together with its group.
            const int id = 676 + k;
            auto *action = new QAction(commandCaption(catalogue.cell(group, c, CommandCatalogue::Name),
                                                      catalogue.number(group, c, CommandCatalogue::Key)),
                                       panel);
            action->setToolTip(qs(catalogue.cell(group, c, CommandCatalogue::ToolTip)));
            action->setObjectName(QStringLiteral("command%1").arg(id));
            // A command that exists but is not offered stays visible as a disabled button and
            // keeps its id and place.
            action->setEnabled(catalogue.commandOffered(group, c));
            connect(action, &QAction::triggered, this, [this, id] { m_callback.PickCommandFromPanel(id); });
            auto *button = new QToolButton(panel);
            button->setDefaultAction(action);
            // A click must not take the keyboard focus away from the cell being edited.
            button->setFocusPolicy(Qt::NoFocus);
            // With six buttons to a row, k = 7 lands in row 1, column 1; in group B, with four, it
            // lands in row 1, column 3.
            grid->addWidget(button, k / perRow, k % perRow);
            button->setMinimumWidth(std::max(width, button->sizeHint().width()));
            ++k;
        }
        // The empty column and row behind the buttons take up the spare space and keep the buttons
        // together at the top left.
        grid->setColumnStretch(perRow, 1);
        grid->setRowStretch(grid->rowCount(), 1);
        // The page index is stored by letter, A at 0, for showCommandPanel to look up.
        m_commandPanelOf[size_t(group - 'A')] = m_commandPanels->addWidget(panel);
    }
}

// Brings the fields, the grid and the panel into line with the document's current sequence and
// line. It is also the way to undo a rejected choice in the number or title field.
void TimetableGridWindow::showSequence()
{
    TimetableDocument &doc = m_sources.doc;
    // Without the block, setting the number would count as a change by the user and call
    // switchSequence again.
    m_sequence->blockSignals(true);
    m_sequence->setValue(doc.currentSequence);
    m_sequence->blockSignals(false);
    FillSequenceList();
    m_loco->clear();
    for (const std::string &name : GridController::splitItems(m_sources.lists.list(ValueListKind::Locomotive)))
        m_loco->addItem(qs(name));
    // Clearing and filling the list changes the text of the field, so the name is set last. It
    // comes from the document and need not be in the list.
    m_loco->setEditText(qs(doc.currentLocoName));
    m_callback.fillGrid();
    // Rows count from 0 and shown lines from 1. A stored row past the end is pulled back to
    // kLastRow and shown as kLastRow + 1.
    const int row = std::clamp(doc.currentLine, 0, kLastRow);
    doc.currentLine = row;
    m_grid.SetGridCell(row, col::Group);
    showLineNumber(row + 1);
    showGroupPanel();
}

void TimetableGridWindow::switchSequence(int sequence, bool toLastLine)
{
    TimetableDocument &doc = m_sources.doc;
    // A number out of range, or the sequence already shown, leaves the document as it is; the
    // fields are only set back to its state.
    if (sequence < 1 || sequence > kSequenceCount || sequence == doc.currentSequence) {
        showSequence();
        return;
    }
    // What is typed in the current cell belongs to the sequence being left.
    m_grid.CommitGridCell();
    m_grid.DropGridEdit();
    // The row is saved under the old number, so this must come before currentSequence changes. The
    // array is indexed by the sequence number itself, without subtracting 1.
    doc.lastLines[size_t(doc.currentSequence)] = doc.currentLine;
    doc.currentSequence = sequence;
    // The remembered row is limited to the grid before use; without toLastLine the sequence opens
    // at row 0.
    doc.currentLine = toLastLine ? std::clamp(int(doc.lastLines[size_t(sequence)]), 0, kLastRow) : 0;
    doc.currentLocoName = doc.sequence(sequence).locoName;
    doc.rebuild = true;
    showSequence();
}

bool TimetableGridWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && m_loco && watched == m_loco) {
        // The field's own list or completer opening, or another window taking the focus,
        // does not leave the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            // What the leaving starts (the replace-loco dialog) runs once the focus has moved.
            const QString text = m_loco->currentText();
            QTimer::singleShot(0, this, [this, text] { Q_EMIT locoFieldLeft(text); });
        }
    }
    // The event is only observed, so the box still handles its loss of focus itself.
    return QObject::eventFilter(watched, event);
}

void TimetableGridWindow::goToLine(int line)
{
    goToCell(line, col::Group);
}

void TimetableGridWindow::goToCell(int line, int column)
{
    if (line < 1 || line > kLastRow + 1)
        return;
    m_sources.doc.currentLine = line - 1;
    m_grid.SetGridCell(line - 1, column);
    showCell(line - 1, column);
    showLineNumber(line);
}

void TimetableGridWindow::FillSequenceList()
{
    m_titles->clear();
    // Sequence n must stand at index n - 1, because the handler of the list gets the number back
    // as index + 1.
    for (int n = 1; n <= kSequenceCount; ++n)
        m_titles->addItem(qs(sequenceListEntry(m_sources.doc, n)));
    m_titles->setCurrentIndex(m_sources.doc.currentSequence - 1);
}

bool TimetableGridWindow::skipComment() const
{
    return m_skipComment->isChecked();
}

bool TimetableGridWindow::routeList() const
{
    return m_routeList->isChecked();
}

void TimetableGridWindow::setCheckBoxes(bool skipComment, bool routeList)
{
    m_skipComment->setChecked(skipComment);
    m_routeList->setChecked(routeList);
}

void TimetableGridWindow::showMessage(const std::string &title, const std::string &text, bool error)
{
    m_sources.dialogs.message(&m_window, qs(title), qs(text), error ? QMessageBox::Critical : QMessageBox::Information);
}

bool TimetableGridWindow::askYesNo(const std::string &title, const std::string &text)
{
    QString question = qs(text);
    // Carriage returns in the text become line feeds, which the message box shows as line breaks.
    question.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Every answer other than Yes counts as no.
    return m_sources.dialogs.ask(&m_window, qs(title), question, false, QMessageBox::Question) ==
           EditorDialogs::Answer::Yes;
}

void TimetableGridWindow::showStatus(const std::string &text)
{
    m_status[3]->setText(qs(text));
}

void TimetableGridWindow::showGroupPanel()
{
    m_panels->setCurrentIndex(GroupFace);
}

void TimetableGridWindow::showCommandPanel(char group)
{
    // The check keeps the array index within the 26 letters: C gives 2. For any other character
    // the command panel shown last stays in place.
    if (group >= 'A' && group <= 'Z')
        m_commandPanels->setCurrentIndex(m_commandPanelOf[size_t(group - 'A')]);
    m_panels->setCurrentIndex(CommandFace);
}

void TimetableGridWindow::showPromptLines(const std::array<std::string, 4> &lines)
{
    for (size_t i = 0; i < lines.size(); ++i)
        m_prompt[i]->setText(qs(lines[i]));
    m_panels->setCurrentIndex(PromptFace);
}

void TimetableGridWindow::showLineNumber(int line)
{
    m_line->setText(QString::number(line));
}

void TimetableGridWindow::showLocoName(const std::string &name)
{
    m_loco->setEditText(qs(name));
}

void TimetableGridWindow::showCell(int row, int column)
{
    m_view->scrollTo(m_view->model()->index(row, column));
}

int TimetableGridWindow::popupMenu(const std::vector<std::pair<int, std::string>> &entries)
{
    QMenu menu(m_view);
    for (const auto &[id, caption] : entries)
        menu.addAction(qs(caption))->setData(id);
    // exec waits until the menu closes and returns null when nothing was chosen. That case is
    // reported as -1, so no entry may use -1 as its id.
    const QAction *chosen = menu.exec(QCursor::pos());
    return chosen ? chosen->data().toInt() : -1;
}

void TimetableGridWindow::moveOnLater()
{
    // The zero timer fires once control is back in the event loop, so the move to the next cell
    // happens after the current handling of the grid has finished. With this object as context,
    // the call is dropped if the object is destroyed first.
    QTimer::singleShot(0, this, [this] { m_grid.NextGridCell(); });
}

void TimetableGridWindow::reportJumps(int place, const std::vector<std::string> &entries)
{
    // The window is made at the first report and then reused, since closing only hides it. The
    // signals are therefore connected once, and a place the user moved it to is not reset by later
    // reports.
    if (!m_jumpReport) {
        m_jumpReport = new JumpReportWindow(m_sources.texts, &m_window);
        m_jumpReport->move(m_window.pos() + QPoint(20, 20));
        connect(m_jumpReport, &JumpReportWindow::cellChosen, this, &TimetableGridWindow::goToCell);
        connect(m_jumpReport, &JumpReportWindow::closedWith, this, [this](bool stop) {
            if (stop) {
                // The flag is cleared before the signal, so receivers already find the new state
                // in the document.
                m_sources.doc.jumpDisplay = false;
                Q_EMIT jumpReportStopped();
            }
        });
    }
    m_jumpReport->report(place, entries);
}

} // namespace schededit
