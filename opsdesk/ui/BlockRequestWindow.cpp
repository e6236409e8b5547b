/*
 * Takes a block number, short name and loco from the operator and emits them as a request or
 * release, and shows the state, requesting loco and route of the block entered. A changed number
 * clears these three fields and emits blockStateWanted; the answer comes back through
 * showBlockState, which accepts it only if the number still matches. Opening resets the fields,
 * lays the window out for the current texts and then raises m_open, which the handlers check.
 * Ticking the box, opening and closing all go through setOpen, which announces changes of the
 * occupied-block permission.
 */
#include "BlockRequestWindow.h"

#include <algorithm>

#include "common/Val.h"
#include "common/ui/WindowHelpers.h"
#include "common/ui/WindowPlacement.h"
#include "diagram/Layout.h"
#include "opsdesk/BlockInfo.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace opsdesk {

namespace {

constexpr int kBlockRequestClientWidth = 190;
constexpr int kBlockRequestClientHeight = 240;

QLabel *rightAlignedText(QWidget *parent, int x, int y, int w, int h)
{
    auto *label = new QLabel(parent);
    label->setGeometry(x, y, w, h);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLabel *sunkenText(QWidget *parent, int x, int y, int w, int h)
{
    auto *label = new QLabel(parent);
    label->setGeometry(x, y, w, h);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return label;
}

} // namespace

BlockRequestWindow::BlockRequestWindow(const common::LanguageTexts &texts, common::WindowGeometryTable &geometry,
                                       QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_texts(texts)
    , m_geometry(geometry)
{
    setFixedSize(kBlockRequestClientWidth, kBlockRequestClientHeight);

    m_numberLabel = rightAlignedText(this, 12, 12, 74, 20);
    m_number = new QLineEdit(this);
    m_number->setGeometry(100, 10, 40, 20);
    m_number->setMaxLength(3);
    // Allows digits or nothing, so up to 999 can be typed; the limit of the block count is checked
    // in numberChanged.
    m_number->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_number));

    m_shortNameLabel = rightAlignedText(this, 12, 32, 74, 20);
    m_shortName = new QLineEdit(this);
    m_shortName->setGeometry(100, 30, 40, 20);
    m_shortName->setMaxLength(3);

    m_locoLabel = rightAlignedText(this, 12, 62, 34, 20);
    m_loco = new QComboBox(this);
    // The list drops down to the gadget's full height of 200 pixels.
    m_loco->setGeometry(50, 60, 100, 22);
    // Typing selects the first matching name.
    common::ui::makeValueCombo(m_loco, common::ui::ComboTyping::CompleteTyped);
    m_loco->setMaxVisibleItems(10);

    m_occupied = new QCheckBox(this);
    m_occupied->setGeometry(25, 86, 170, 20);

    m_request = new QPushButton(this);
    m_request->setGeometry(5, 110, 60, 26);
    m_release = new QPushButton(this);
    m_release->setGeometry(65, 110, 60, 26);
    m_close = new QPushButton(this);
    m_close->setGeometry(125, 110, 60, 26);

    m_stateLabel = rightAlignedText(this, 12, 160, 50, 20);
    m_requestLocoLabel = rightAlignedText(this, 12, 180, 50, 20);
    m_routeLabel = rightAlignedText(this, 12, 200, 50, 20);
    m_state = sunkenText(this, 70, 160, 110, 20);
    m_requestLoco = sunkenText(this, 70, 180, 110, 20);
    m_route = sunkenText(this, 70, 200, 110, 20);

    connect(m_request, &QPushButton::clicked, this, [this] { HandleBlockRequestWindow(kBlockRequestButton); });
    connect(m_release, &QPushButton::clicked, this, [this] { HandleBlockRequestWindow(kBlockReleaseButton); });
    connect(m_close, &QPushButton::clicked, this, [this] { HandleBlockRequestWindow(kBlockCloseButton); });
    // The open state does not change here; passing the same value makes setOpen work out the
    // permission again.
    connect(m_occupied, &QCheckBox::toggled, this, [this] { setOpen(m_open); });
    // A number typed shows that block's state, never the one shown before.
    connect(m_number, &QLineEdit::textEdited, this, [this] { numberChanged(); });
    common::ui::answerKeys(this, m_request);
}

// Called at each opening, so changed texts take effect then. The fitting comes last because it
// measures the texts just set.
void BlockRequestWindow::applyTexts()
{
    auto text = [this](int n) { return QString::fromStdString(m_texts.uiText(n)); };
    setWindowTitle(QStringLiteral("   ") + text(230));
    m_numberLabel->setText(text(231));
    m_shortNameLabel->setText(text(232));
    m_locoLabel->setText(text(233));
    m_occupied->setText(text(237));
    m_request->setText(text(234));
    m_release->setText(text(235));
    m_close->setText(text(236));
    m_stateLabel->setText(text(690));
    m_requestLocoLabel->setText(text(691));
    m_routeLabel->setText(text(692));
    fitTexts();
}

// Texts longer than their places (another language, a wider font) push what stands right of
// them further right, and the window widens: nothing is cut.
void BlockRequestWindow::fitTexts()
{
    // The ampersand marks a shortcut key and is not drawn, so it is left out of the measured
    // width.
    const auto advance = [](QWidget *w, const QString &t) {
        return w->fontMetrics().horizontalAdvance(QString(t).remove(QLatin1Char('&')));
    };
    int right = kBlockRequestClientWidth - 6;   // the right edge as the window is made
    // The number and short-name captions, right-aligned before their fields.
    const int captions = std::max({74, advance(m_numberLabel, m_numberLabel->text()) + 4,
                                   advance(m_shortNameLabel, m_shortNameLabel->text()) + 4});
    m_numberLabel->resize(captions, 20);
    m_shortNameLabel->resize(captions, 20);
    // With the smallest caption width this gives 12 + 74 + 14 = 100, the place set in the
    // constructor.
    m_number->move(12 + captions + 14, m_number->y());
    m_shortName->move(12 + captions + 14, m_shortName->y());
    right = std::max(right, m_number->geometry().right());
    const int occupiedNeeds = m_occupied->sizeHint().width();
    // The box is at least 170 wide, but only the width it needs counts for the right edge: 25 +
    // 170 = 195 would widen the window even for a short text.
    m_occupied->resize(std::max(170, occupiedNeeds), 20);
    right = std::max(right, 25 + occupiedNeeds);
    // Each button starts where the one before ends. Three of 60 end at x = 185, so the right edge
    // is 184; if one needs 80, the edge becomes 204 and the window 210 wide.
    int x = 5;
    for (QPushButton *b : {m_request, m_release, m_close}) {
        b->setGeometry(x, 110, std::max(60, advance(b, b->text()) + 14), 26);
        x += b->width();
    }
    right = std::max(right, x - 1);
    // The three captions share the largest width so that their fields start in one column, at 12 +
    // 50 + 8 = 70 when nothing is longer.
    int labels = 50;
    for (QLabel *l : {m_stateLabel, m_requestLocoLabel, m_routeLabel})
        labels = std::max(labels, advance(l, l->text()) + 4);
    for (QLabel *l : {m_stateLabel, m_requestLocoLabel, m_routeLabel})
        l->resize(labels, 20);
    // The state field is as wide as the longest state text.
    int fieldWidth = 110;
    for (int state = 0; state <= 5; ++state)
        fieldWidth = std::max(fieldWidth, advance(m_state, QString::fromStdString(m_texts.uiText(blockStateTextNumber(state)))) +
                                              2 * m_state->frameWidth() + 4);
    for (QLabel *field : {m_state, m_requestLoco, m_route})
        field->setGeometry(12 + labels + 8, field->y(), fieldWidth, field->height());
    right = std::max(right, m_state->geometry().right());
    // Puts back the margin of 6 taken off at the start: with short texts 184 + 6 gives the
    // original 190.
    m_width = right + 6;
    setFixedSize(m_width, kBlockRequestClientHeight);
}

// Only stores the names; the list takes them over at the next opening, and an open window keeps
// those it has.
void BlockRequestWindow::setLocoNames(const QStringList &names)
{
    m_locoNames = names;
}

void BlockRequestWindow::open(bool ctrlHeld)
{
    // Every opening starts from a fresh window: empty fields, the box not ticked.
    applyTexts();
    m_number->clear();
    m_shortName->clear();
    m_loco->clear();
    m_loco->addItems(m_locoNames);
    // Filling an empty combo box selects its first entry. Without this reset a request could carry
    // a loco nobody chose.
    m_loco->setCurrentIndex(-1);
    m_loco->setEditText(QString());
    // If the box was still ticked from a closed window, this triggers setOpen with false, and no
    // permission is announced.
    m_occupied->setChecked(false);
    clearState();

    // With Ctrl held the stored place is not even read; otherwise centring happens only when none
    // could be restored.
    if (ctrlHeld || !common::ui::restoreWindowGeometry(this, m_geometry, kWindowNumber)) {
        const common::ScreenRect screen = common::ui::primaryScreenRect();
        move(screen.x + (screen.width - m_width) / 2, screen.y + (screen.height - kBlockRequestClientHeight) / 2);
    }
    // The gadgets sit at fixed places: the window keeps its size whatever was stored.
    setFixedSize(m_width, kBlockRequestClientHeight);
    show();
    activateWindow();
    // Comes before any block is filled in by toggle, since showBlockState drops answers while the
    // window counts as closed.
    setOpen(true);
}

// Closes an open window by the same path as its close button, so the geometry is stored. Otherwise
// mode 0 opens it with the given block and puts the focus on the loco, while other modes leave the
// number empty for typing.
void BlockRequestWindow::toggle(int mode, bool ctrlHeld, int block, const QString &shortName)
{
    if (m_open) {
        HandleBlockRequestWindow(kBlockCloseButton);
        return;
    }
    open(ctrlHeld);
    if (mode == 0) {
        m_number->setText(QString::number(block));
        m_shortName->setText(shortName);
        // Setting the text from code does not emit textEdited, so the state has to be asked for
        // explicitly.
        numberChanged();
        focusGadget(kBlockLocoGadget);
    } else {
        focusGadget(kBlockNumberGadget);
    }
}

// Leaves the short name as it stands, unlike showBlock, and moves the focus on to the loco.
void BlockRequestWindow::chooseBlock(int block)
{
    if (!m_open)
        return;
    m_number->setText(QString::number(block));
    numberChanged();
    focusGadget(kBlockLocoGadget);
}

void BlockRequestWindow::showBlock(int block, const QString &shortName)
{
    if (!m_open)
        return;
    m_number->setText(QString::number(block));
    m_shortName->setText(shortName);
    numberChanged();
}

void BlockRequestWindow::numberChanged()
{
    // The fields below belong to the block shown before: cleared until the new one's come.
    clearState();
    // A number outside 1 to BlockCount asks for nothing, so the state fields simply stay empty.
    const int block = blockNumber();
    if (block >= 1 && block <= diagram::BlockCount)
        Q_EMIT blockStateWanted(block);
}

void BlockRequestWindow::setLocoText(const QString &loco)
{
    // Changes only the edit text, without choosing a list entry; a request sends that text.
    if (m_open)
        m_loco->setEditText(loco);
}

int BlockRequestWindow::blockNumber() const
{
    return int(common::Val(m_number->text().toStdString()));
}

void BlockRequestWindow::clearState()
{
    m_state->clear();
    m_requestLoco->clear();
    m_route->clear();
}

void BlockRequestWindow::showBlockState(int block, int state, const QString &requestLoco, int route)
{
    if (!m_open)
        return;
    // An unusable number or a negative state empties the fields, and this is tested before the
    // block is compared, so a negative state clears them whichever block it names.
    const int shown = blockNumber();
    if (shown < 1 || shown > diagram::BlockCount || state < 0) {
        clearState();
        return;
    }
    // Drops a late answer: if 12 was typed and the reply for block 1 arrives only now, it must not
    // appear beside 12.
    if (block != shown)
        return;
    const int textNumber = blockStateTextNumber(state);
    m_state->setText(textNumber > 0 ? QString::fromStdString(m_texts.uiText(textNumber)) : QString());
    m_requestLoco->setText(requestLoco);
    m_route->setText(route > 0 ? QString::number(route) : QString());
}

void BlockRequestWindow::focusGadget(int gadget)
{
    // A value other than the short name's or the loco's puts the focus on the number field.
    QWidget *target = gadget == kBlockShortNameGadget ? static_cast<QWidget *>(m_shortName)
                      : gadget == kBlockLocoGadget    ? static_cast<QWidget *>(m_loco)
                                                      : static_cast<QWidget *>(m_number);
    target->setFocus(Qt::OtherFocusReason);
}

void BlockRequestWindow::showRefusal(const QString &title, const QString &text, int focusGadget)
{
    if (!m_open)
        return;
    // open() returns at once instead of waiting for the operator, so the box lives on the heap,
    // deletes itself on closing, and the focus is moved in the finished handler.
    auto *box = new QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this, focusGadget] {
        // The request window may have been closed in the meantime. The explicit this is needed
        // because the parameter hides the method of the same name.
        if (m_open)
            this->focusGadget(focusGadget);
    });
    box->open();
}

void BlockRequestWindow::HandleBlockRequestWindow(int mode)
{
    if (!m_open)
        return;
    switch (mode) {
    case kBlockRequestButton:
        // The fields go out as entered; neither the number's range nor an empty name is checked
        // here.
        Q_EMIT requestClicked(blockNumber(), m_shortName->text(), m_loco->currentText(), m_occupied->isChecked());
        break;
    case kBlockReleaseButton:
        Q_EMIT releaseClicked(blockNumber(), m_shortName->text());
        break;
    case kBlockCloseButton:
        // Leads to closeEvent, so the button and the title bar's close box end in the same steps.
        close();
        break;
    default:
        break;
    }
}

bool BlockRequestWindow::occupiedRequestAllowed() const
{
    // Closing withdraws the permission even though the box itself stays ticked until the next
    // opening.
    return m_open && m_occupied->isChecked();
}

void BlockRequestWindow::setOpen(bool open)
{
    m_open = open;
    const bool allowed = occupiedRequestAllowed();
    // Emits only on a change: ticking sends true and closing then sends false, but closing with
    // the box unticked sends nothing. The new value is kept before emitting, so a receiver that
    // leads back here does not cause a second signal.
    if (allowed != m_allowedShown) {
        m_allowedShown = allowed;
        Q_EMIT occupiedRequestAllowedChanged(allowed);
    }
}

void BlockRequestWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    // A repeated close event must not store the geometry or emit closed again.
    if (!m_open)
        return;
    common::ui::StoreWindowGeometry(this, m_geometry, kWindowNumber);
    // Withdraws the permission first, so its change is announced before closed().
    setOpen(false);
    Q_EMIT closed();
}

} // namespace opsdesk
