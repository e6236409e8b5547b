/*
 * Asks which lines to copy or move, in one dialog for four cases: from a file, between sequences,
 * and moving or copying inside one sequence. startValues() turns the remembered settings into the
 * first contents, the constructor builds the fields the mode needs, and values() reads them back.
 * The OK button leads to tryAccept(), which closes the dialog only when the numbers pass the
 * check. remember() writes values back into the settings that startValues() reads.
 */
#include "CopyLinesDialog.h"

#include "common/ui/WindowHelpers.h"

#include "DigitField.h"
#include "EditorDialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace schededit {

namespace {

// A field the mode does not have counts as 0, and so does an empty one, because toInt() returns 0
// for text that is no number.
int number(const QLineEdit *edit)
{
    return edit ? edit->text().toInt() : 0;
}

} // namespace

CopyLinesDialog::CopyLinesDialog(Mode mode, const Values &start, const EditorTexts &texts, EditorDialogs &dialogs,
                                 QWidget *parent)
    : QDialog(parent), m_mode(mode), m_texts(texts), m_dialogs(dialogs)
{
    auto t = [&texts](int n) { return QString::fromStdString(texts.text(n)).trimmed(); };
    const bool fromFile = mode == Mode::FromFile;
    const bool between = mode == Mode::BetweenSequences || fromFile;
    setWindowTitle(t(fromFile ? 166 : between ? 167 : mode == Mode::MoveInside ? 287 : 288));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    if (between) {
        m_source = digitField(2, this, QString::number(start.source));
        m_destination = digitField(2, this, QString::number(start.destination));
        form->addRow(t(168), m_source);
        form->addRow(t(169), m_destination);
    }
    m_first = digitField(4, this, QString::number(start.range.first));
    m_destinationLine = digitField(4, this, QString::number(start.range.destination));
    m_last = digitField(4, this, QString::number(start.range.last));
    form->addRow(t(170), m_first);
    form->addRow(t(171), m_destinationLine);
    form->addRow(t(172), m_last);
    layout->addLayout(form);

    // The last argument is the group's first slot in m_boxes. values() reads the boxes by these
    // slots: 0 to 4 in the modes with two sequences, 0 and 1 for jumps and goto numbers otherwise.
    auto addBoxes = [&](int heading, std::initializer_list<std::pair<int, bool>> boxes, size_t from) {
        auto *group = new QGroupBox(t(heading), this);
        auto *inner = new QVBoxLayout(group);
        size_t i = from;
        for (const auto &[caption, ticked] : boxes) {
            m_boxes[i] = new QCheckBox(t(caption), group);
            m_boxes[i]->setChecked(ticked);
            inner->addWidget(m_boxes[i++]);
        }
        layout->addWidget(group);
    };
    if (between) {
        addBoxes(173, {{174, start.boxes.timers}, {175, start.boxes.counters}, {176, start.boxes.flags}}, 0);
        addBoxes(177, {{178, start.boxes.locoName}, {179, start.boxes.title}}, 3);
    } else {
        addBoxes(289, {{290, start.jumps}, {291, start.gotoNumbers}}, 0);
    }

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(t(156), QDialogButtonBox::AcceptRole);
    buttons->addButton(t(157), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    // The signal goes to tryAccept() and not straight to accept(), otherwise the dialog would
    // close with unchecked numbers.
    connect(buttons, &QDialogButtonBox::accepted, this, &CopyLinesDialog::tryAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    (fromFile ? m_source : between ? m_destination : m_first)->setFocus();
    common::ui::answerKeys(this, ok);
}

// Finds the field a failed check points at. The result can be null, so the caller has to test it.
QLineEdit *CopyLinesDialog::field(CopyField which) const
{
    switch (which) {
    case CopyField::Source: return m_source;
    case CopyField::Destination: return m_destination;
    case CopyField::First: return m_first;
    case CopyField::DestinationLine: return m_destinationLine;
    case CopyField::Last: return m_last;
    default: return nullptr;
    }
}

CopyLinesDialog::Values CopyLinesDialog::values() const
{
    Values v;
    v.source = number(m_source);
    v.destination = number(m_destination);
    // The range is filled by position: the destination line stands between the first and the last
    // line, as in the form.
    v.range = {number(m_first), number(m_destinationLine), number(m_last)};
    auto ticked = [this](size_t i) { return m_boxes[i] && m_boxes[i]->isChecked(); };
    if (m_mode == Mode::BetweenSequences || m_mode == Mode::FromFile) {
        v.boxes = {ticked(0), ticked(1), ticked(2), ticked(3), ticked(4)};
    } else {
        v.jumps = ticked(0);
        v.gotoNumbers = ticked(1);
    }
    return v;
}

void CopyLinesDialog::tryAccept()
{
    const Values v = values();
    const bool fromFile = m_mode == Mode::FromFile;
    const CopyCheck check = fromFile || m_mode == Mode::BetweenSequences
        ? checkCopyLines(m_texts, v.source, v.destination, fromFile, v.range)
        : checkMoveLines(m_texts, v.range);
    if (check.field == CopyField::None) {
        accept();
        return;
    }
    m_dialogs.message(this, QString::fromStdString(m_texts.text(189)),
                      QString::fromStdString(copyCheckText(m_texts, check)), QMessageBox::Information);
    if (QLineEdit *edit = field(check.field)) {
        // The input is cleared only when the check asks for it; otherwise it stays there to be
        // corrected.
        if (check.emptyField)
            edit->clear();
        edit->setFocus();
    }
}

// Kept numbers above 0 win over the defaults. With nothing kept and sequence 4 current, a copy
// between sequences starts with source 4 and destination 5. A copy from a file has destination 4
// whatever was kept, and the given source, or 4 if that is not above 0.
CopyLinesDialog::Values CopyLinesDialog::startValues(Mode mode, const EditorPreferences::Copy &kept, int current,
                                                     int line, int source)
{
    Values v;
    v.source = current;
    v.destination = kept.toSequence > 0 ? kept.toSequence : current + 1;
    if (mode == Mode::FromFile) {
        v.source = source > 0 ? source : current;
        v.destination = current;
    }
    const bool inside = mode == Mode::MoveInside || mode == Mode::CopyInside;
    v.range.first = kept.fromLine > 0 ? kept.fromLine : inside ? line : 1;
    v.range.destination = kept.toLine > 0 ? kept.toLine : 1;
    v.range.last = kept.lastLine > 0 ? kept.lastLine : kLastRow + 1;
    v.boxes = {kept.timer != 0, kept.counter != 0, kept.flag != 0, kept.locoName != 0, kept.title != 0};
    v.jumps = kept.jumpLines != 0;
    v.gotoNumbers = kept.gotoNumbers != 0;
    return v;
}

// The line numbers are shared by all modes, so a range used for a move comes up again in a copy
// between sequences. The source is not kept.
void CopyLinesDialog::remember(Mode mode, const Values &v, EditorPreferences::Copy &kept)
{
    kept.fromLine = v.range.first;
    kept.toLine = v.range.destination;
    kept.lastLine = v.range.last;
    // These modes have no destination sequence and values() gives 0 for it; going on would
    // overwrite the kept sequence and the boxes of the other modes.
    if (mode == Mode::MoveInside || mode == Mode::CopyInside) {
        kept.jumpLines = v.jumps;
        kept.gotoNumbers = v.gotoNumbers;
        return;
    }
    kept.toSequence = v.destination;
    kept.timer = v.boxes.timers;
    kept.counter = v.boxes.counters;
    kept.flag = v.boxes.flags;
    kept.locoName = v.boxes.locoName;
    kept.title = v.boxes.title;
}

} // namespace schededit
