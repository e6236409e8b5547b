/*
 * Builds a grid of eight loco sets from the records handed in and reads the same gadgets back into
 * records when Apply is clicked. The constructor fills m_rows with the gadget pointers of each
 * set, and records() and showLeftOut() then work on those pointers. Sets are indexed 1 to 8
 * throughout, so entry 0 of the rows and records stays unused. Edits stay in the gadgets until
 * applied() carries a snapshot out; showLeftOut() is the way back, emptying single boxes and
 * showing the reasons.
 */
#include "TractionWindow.h"
#include "common/ui/QtStrings.h"

#include "common/ui/WindowHelpers.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace opsdesk {

namespace {

using common::ui::qs;

// Columns: the active box, then per loco its name and, for the followers, the follow (A)
// and reverse (D) boxes, then the speed and light boxes.
constexpr int kLocoCaption[4] = {503, 504, 507, 508};

} // namespace

TractionWindow::TractionWindow(const common::LanguageTexts &texts, const std::vector<std::string> &locoNames,
                               const TractionRecords &initial, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    // The window deletes itself once a close is accepted, so a pointer kept elsewhere must be
    // dropped when closed() arrives.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(qs(texts.uiText(500)));
    resize(875, 317);
    const auto t = [&texts](int n) { return texts.uiText(n); };
    // The first entry lets the operator pick "no loco" from the list. records() does not trim, so
    // this choice arrives as one space, while a box emptied by showLeftOut() gives an empty
    // string.
    QStringList items{QStringLiteral(" ")};
    for (const std::string &name : locoNames)
        items << qs(name);

    auto *grid = new QGridLayout;
    int column = 0;
    // Each call takes the next column, 13 in all: the active box, the lead, three followers with
    // three columns each, speed and light. The rows below must add their gadgets in the same order
    // or the captions no longer stand above them.
    const auto header = [&](int text) { grid->addWidget(new QLabel(qs(t(text))), 0, column++, Qt::AlignCenter); };
    header(501);
    for (int l = 0; l < 4; ++l) {
        header(kLocoCaption[l]);
        if (l > 0) {
            header(505);
            header(506);
        }
    }
    header(509);
    header(510);

    const auto box = [](const std::string &tip, bool on) {
        auto *b = new QCheckBox;
        b->setToolTip(qs(tip));
        b->setChecked(on);
        return b;
    };
    for (int n = 1; n <= 8; ++n) {
        const DeskPreferences::TractionSet &r = initial[size_t(n)];
        const std::string set = t(513) + " " + std::to_string(n);
        Row &row = m_rows[size_t(n)];
        row.active = box(t(512) + t(513) + std::to_string(n) + t(514), r.active != 0);
        row.active->setText(qs(t(502) + " " + std::to_string(n)));
        column = 0;
        grid->addWidget(row.active, n, column++);
        for (int l = 0; l < 4; ++l) {
            auto *combo = new QComboBox;
            common::ui::makeValueCombo(combo, common::ui::ComboTyping::CompleteTyped);
            combo->addItems(items);
            combo->setMinimumWidth(115);
            combo->setToolTip(qs(t(kLocoCaption[l]) + t(517) + set + ". " + t(264)));
            // The lead has a field of its own in the record, so followers are shifted by one: l =
            // 2 reads r.loco[1], and its two boxes below use index 1 as well.
            combo->setCurrentText(qs(l == 0 ? r.loco1 : r.loco[size_t(l - 1)]));
            row.loco[size_t(l)] = combo;
            grid->addWidget(combo, n, column++);
            if (l == 0)
                continue;
            const std::string head = t(512) + t(kLocoCaption[l]) + t(517) + set;
            row.follow[size_t(l - 1)] = box(head + t(514), r.a[size_t(l - 1)] != 0);
            row.reverse[size_t(l - 1)] = box(head + t(516), r.d[size_t(l - 1)] != 0);
            grid->addWidget(row.follow[size_t(l - 1)], n, column++, Qt::AlignCenter);
            grid->addWidget(row.reverse[size_t(l - 1)], n, column++, Qt::AlignCenter);
        }
        row.speed = box(t(512) + set + t(518), r.speed != 0);
        row.light = box(t(512) + set + t(519), r.light != 0);
        grid->addWidget(row.speed, n, column++, Qt::AlignCenter);
        grid->addWidget(row.light, n, column++, Qt::AlignCenter);
    }

    m_apply = new QPushButton(qs(t(511)));
    m_close = new QPushButton(qs(t(236)));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_close);
    buttons->addStretch(1);
    m_leftOutNote = new QLabel;
    m_leftOutNote->setObjectName(QStringLiteral("tractionLeftOut"));
    m_leftOutNote->setStyleSheet(QStringLiteral("color: rgb(255,0,0);"));
    m_leftOutNote->setWordWrap(true);
    // Hidden explicitly, so showing the window does not bring up the empty note with the other
    // gadgets.
    m_leftOutNote->hide();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addWidget(m_leftOutNote);
    layout->addLayout(buttons);
    connect(m_apply, &QPushButton::clicked, this, [this] { Q_EMIT applied(records()); });
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    common::ui::answerKeys(this, m_apply);
}

TractionRecords TractionWindow::records() const
{
    // Value-initialised because the loop starts at 1 and entry 0 would otherwise be left unset.
    TractionRecords records{};
    for (int n = 1; n <= 8; ++n) {
        const Row &row = m_rows[size_t(n)];
        DeskPreferences::TractionSet &r = records[size_t(n)];
        r.active = row.active->isChecked() ? 1 : 0;
        r.loco1 = row.loco[0]->currentText().toStdString();
        for (size_t f = 0; f < 3; ++f) {
            r.loco[f] = row.loco[f + 1]->currentText().toStdString();
            r.a[f] = row.follow[f]->isChecked() ? 1 : 0;
            r.d[f] = row.reverse[f]->isChecked() ? 1 : 0;
        }
        r.speed = row.speed->isChecked() ? 1 : 0;
        r.light = row.light->isChecked() ? 1 : 0;
    }
    return records;
}

void TractionWindow::showLeftOut(const std::vector<TractionLeftOut> &leftOut, const std::vector<std::string> &lines)
{
    // Entries outside sets 1 to 8 or locos 0 to 3 are skipped, as they would index past the row
    // arrays. Set 3 with loco 2 empties m_rows[3].loco[2] and unticks follow[1] and reverse[1];
    // loco 0, the lead, has no such boxes.
    for (const TractionLeftOut &l : leftOut)
        if (l.set >= 1 && l.set <= 8 && l.loco >= 0 && l.loco <= 3) {
            Row &row = m_rows[size_t(l.set)];
            row.loco[size_t(l.loco)]->setCurrentText(QString());
            // Its "On" and "Rev." go with the loco, as the applied set has them.
            if (l.loco > 0) {
                row.follow[size_t(l.loco - 1)]->setChecked(false);
                row.reverse[size_t(l.loco - 1)]->setChecked(false);
            }
        }
    QStringList text;
    for (const std::string &line : lines)
        text << qs(line);
    // The text is replaced as a whole, so reasons from an earlier Apply do not pile up.
    m_leftOutNote->setText(text.join(QLatin1Char('\n')));
    m_leftOutNote->setVisible(!text.isEmpty());
}

void TractionWindow::closeEvent(QCloseEvent *event)
{
    // Sent while the window still exists; the deletion asked for in the constructor comes after
    // this event.
    Q_EMIT closed();
    QWidget::closeEvent(event);
}

} // namespace opsdesk
