// The colour page of the settings dialog, its previews and the line-width preview.
#include "common/ui/SettingsDialog.h"

#include "common/ui/WindowHelpers.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace common::ui {

namespace {

// Red is the lowest byte, then green, then blue, so 0x0000FF is pure red and 0xFF0000 pure blue.
// The top byte is ignored.
QColor toQColor(int32_t c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Inverse of toQColor for the low 24 bits; alpha is dropped. Red 255, green 128, blue 0 gives 255
// + 128 * 256 = 33023, which is 0x0080FF.
int32_t toColourRef(const QColor &c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

// The rows top to bottom: entry, label, the two buttons' tooltips and the preference key.
struct ColourRow {
    // entry is the index into diagramColours and m_previews, while the place in kRows sets the
    // grid row. The two differ: entry 7 stands in the fifth row.
    int entry, label, chooseTip, resetTip;
    const char *key;
};
constexpr ColourRow kRows[8] = {
    {0, 25, 27, 29, "Hintergrund"}, {1, 30, 34, 35, "BlockFrei"},    {2, 31, 36, 37, "BlockAngef"},
    {3, 32, 38, 39, "BlockBel"},    {7, 33, 40, 41, "BlockOAdr"},    {4, 42, 43, 44, "Weiche"},
    {5, 181, 46, 47, "WeicheSchalt"}, {6, 45, 46, 47, "Trenn"},
};

constexpr int kPreviewWidth = 50;
constexpr int kPreviewHeight = 30;

// A replaced chooser; without one, QColorDialog, which keeps the custom colours for the
// program's run.
ColourChooser &replacedChooser()
{
    // One chooser shared by every settings dialog. The reference lets setColourChooser replace it
    // in place.
    static ColourChooser c;
    return c;
}

QColor chooseColour(const QColor &start, QWidget *owner)
{
    if (replacedChooser())
        return replacedChooser()(start, owner);
    return QColorDialog::getColor(start, owner, QString());
}

} // namespace

void SettingsDialog::setColourChooser(ColourChooser c)
{
    // An empty chooser brings QColorDialog back, because chooseColour tests it before the call.
    replacedChooser() = std::move(c);
}

QWidget *SettingsDialog::buildColourPage()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    auto *frame = new QGroupBox(text(24));
    auto *g = new QGridLayout(frame);
    for (int r = 0; r < 8; ++r) {
        const ColourRow &row = kRows[r];
        const QString key = QLatin1String(row.key);
        g->addWidget(new QLabel(text(row.label)), r, 0);
        auto *preview = new QLabel;
        preview->setObjectName(key + QStringLiteral("Preview"));
        // The sunken frame takes one pixel on each side, so the image of 50 by 30 needs a label of
        // 52 by 32.
        preview->setFixedSize(kPreviewWidth + 2, kPreviewHeight + 2);
        preview->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        preview->setLineWidth(1);
        m_previews[size_t(row.entry)] = preview;
        g->addWidget(preview, r, 1);
        auto *choose = new QPushButton(text(26));
        choose->setObjectName(key + QStringLiteral("Choose"));
        SetGadgetToolTip(this, choose, text(row.chooseTip));
        auto *reset = new QPushButton(text(28));
        reset->setObjectName(key + QStringLiteral("Reset"));
        SetGadgetToolTip(this, reset, text(row.resetTip));
        // The handlers take the colour's entry, not the grid row r.
        const int entry = row.entry;
        connect(choose, &QPushButton::clicked, this, [this, entry] { chooseStateColour(entry); });
        connect(reset, &QPushButton::clicked, this, [this, entry] { resetStateColour(entry); });
        g->addWidget(choose, r, 2);
        g->addWidget(reset, r, 3);
    }
    g->setColumnStretch(4, 1);
    v->addWidget(frame);
    v->addStretch();
    // The constructor builds this page before the drawing page, so the width spin boxes do not
    // exist yet and lineWidths falls back to m_form.
    DrawColourPreview();
    return page;
}

// The colour goes straight into the preferences and to the host, without waiting for apply().
// Every preview is redrawn, since entries 0 and 1 also show in the pictures of other entries.
void SettingsDialog::chooseStateColour(int entry)
{
    const QColor chosen = chooseColour(toQColor(m_prefs.diagramColours[size_t(entry)]), this);
    if (!chosen.isValid())
        return; // cancelled: the entry and the previews stay
    m_prefs.diagramColours[size_t(entry)] = toColourRef(chosen);
    m_host.colourChanged(entry, m_prefs.diagramColours[size_t(entry)]);
    DrawColourPreview();
    drawLineWidthPreview();
}

// Takes the same path as chooseStateColour, with the default colour in place of a chosen one, and
// asks nothing first.
void SettingsDialog::resetStateColour(int entry)
{
    m_prefs.diagramColours[size_t(entry)] = defaultDiagramColour(entry);
    m_host.colourChanged(entry, m_prefs.diagramColours[size_t(entry)]);
    DrawColourPreview();
    drawLineWidthPreview();
}

// An entry outside 0 to 7, or one without a label, gives a null image.
QImage SettingsDialog::colourPreview(int entry) const
{
    const QLabel *label = entry >= 0 && entry < 8 ? m_previews[size_t(entry)] : nullptr;
    return label ? label->pixmap().toImage() : QImage();
}

QImage SettingsDialog::lineWidthPreview() const
{
    return m_lineWidthPreview ? m_lineWidthPreview->pixmap().toImage() : QImage();
}

// Reads the spin boxes themselves, so the previews follow a width that has not been applied yet. A
// box that is not there gives the value of m_form.
std::pair<int, int> SettingsDialog::lineWidths() const
{
    auto *dickeBox = findChild<QSpinBox *>(QStringLiteral("Dicke"));
    auto *wDickeBox = findChild<QSpinBox *>(QStringLiteral("WDicke"));
    return {dickeBox ? dickeBox->value() : m_form.dicke, wDickeBox ? wDickeBox->value() : m_form.wDicke};
}

void SettingsDialog::DrawColourPreview()
{
    const auto &c = m_prefs.diagramColours;
    const auto [dicke, wDicke] = lineWidths();
    for (int entry = 0; entry < 8; ++entry) {
        if (!m_previews[size_t(entry)])
            continue;
        QImage image(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32);
        image.fill(toQColor(c[0]));
        QPainter p(&image);
        switch (entry) {
        case 1: case 2: case 3: case 7:
            m_host.drawTrackLine(p, 0, 15, 50, 15, dicke, c[size_t(entry)]);
            break;
        case 4: case 5:
            // A straight track with a branch leaving at (25, 20), both in the colour of entry 1.
            // The turnout is laid over them: entry 4 colours the straight from 15 to 35, past the
            // branch, while entry 5 stops at 25, where the branch begins.
            m_host.drawTrackLine(p, 0, 20, 50, 20, dicke, c[1]);
            m_host.drawTrackLine(p, 25, 20, 45, 0, dicke, c[1]);
            m_host.drawTrackLine(p, 15, 20, entry == 4 ? 35 : 25, 20, wDicke, c[size_t(entry)]);
            m_host.drawTrackLine(p, 25, 20, 35, 10, wDicke, c[size_t(entry)]);
            break;
        case 6:
            m_host.drawTrackLine(p, 0, 15, 50, 15, dicke, c[1]);
            // Hint, pen and brush change after the track line is drawn, so drawTrackLine gets the
            // painter with its default state.
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(Qt::NoPen);
            p.setBrush(toQColor(c[6]));
            p.drawEllipse(QPoint(25, 15), 2, 2);
            break;
        default:
            break; // the background alone
        }
        // Painting must have ended before the image is converted to a pixmap.
        p.end();
        m_previews[size_t(entry)]->setPixmap(QPixmap::fromImage(image));
    }
}

void SettingsDialog::drawLineWidthPreview()
{
    // The label is made by buildDrawingPage; without it there is nothing to draw on.
    if (!m_lineWidthPreview)
        return;
    const auto &c = m_prefs.diagramColours;
    const auto [dicke, wDicke] = lineWidths();
    QImage image(100, 50, QImage::Format_RGB32);
    image.fill(toQColor(c[0]));
    QPainter p(&image);
    m_host.drawTrackLine(p, 0, 30, 100, 30, dicke, c[1]);
    m_host.drawTrackLine(p, 50, 30, 80, 0, dicke, c[1]);
    // The turnout lies over the tracks, so it must be drawn after them. Its colour is entry 4,
    // hence a change of colour on the other page redraws this picture too.
    m_host.drawTrackLine(p, 40, 30, 60, 30, wDicke, c[4]);
    m_host.drawTrackLine(p, 50, 30, 60, 20, wDicke, c[4]);
    p.end();
    m_lineWidthPreview->setPixmap(QPixmap::fromImage(image));
}

} // namespace common::ui
