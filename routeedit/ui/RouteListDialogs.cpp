/*
 * Lets the user choose which parts of a route to delete, and puts a laid-out printout on a paint
 * device. For printing, the page size and a text measuring function describe the device in its own
 * dots, and renderPrint() then draws the finished items. Measuring and drawing take their font
 * from the same helper, so widths used in a layout match the drawn text as long as both use the
 * same device.
 */
#include "RouteListDialogs.h"

#include "common/ui/WindowHelpers.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace routeedit {

namespace {
// Binding the font to the device makes its point size resolve with that device's resolution; a
// null device leaves the plain font.
QFont printFont(int pointSize, QPaintDevice *device)
{
    QFont font(QStringLiteral("Verdana"), pointSize);
    return device ? QFont(font, device) : font;
}
} // namespace

DeletePartsDialog::DeletePartsDialog(const TextLookup &text, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("deletePartsDialog"));
    setWindowTitle(text(62));
    auto *column = new QVBoxLayout(this);
    for (int i = 0; i < 4; ++i) {
        // The box index is also the index into DeleteParts, so the texts 291 to 294 must stay in
        // the order of that array.
        m_boxes[size_t(i)] = new QCheckBox(text(291 + i), this);
        m_boxes[size_t(i)]->setObjectName(QStringLiteral("deletePart%1").arg(i));
        m_boxes[size_t(i)]->setChecked(true);
        column->addWidget(m_boxes[size_t(i)]);
    }
    auto *buttons = new QHBoxLayout();
    auto *remove = new QPushButton(text(295), this);
    remove->setObjectName(QStringLiteral("deletePartsOk"));
    auto *cancel = new QPushButton(text(296), this);
    buttons->addWidget(remove);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    connect(remove, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(220);
    // Return deletes the ticked parts, but not from a focused Cancel: deleting is not undone,
    // so there Return cancels. Esc deletes nothing.
    common::ui::answerKeys(this, remove);
    common::ui::returnPresses(cancel, cancel);
}

DeleteParts DeletePartsDialog::parts() const
{
    DeleteParts parts{};
    for (size_t i = 0; i < parts.size(); ++i)
        parts[i] = m_boxes[i]->isChecked();
    return parts;
}

std::optional<DeleteParts> DeletePartsDialog::ask(const TextLookup &text, QWidget *parent)
{
    DeletePartsDialog dialog(text, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.parts();
}

PrintPage printPageOf(const QPaintDevice &device)
{
    return PrintPage{device.width(), device.height()};
}

// The returned function keeps a reference to the device, which therefore has to outlive it.
TextWidth printTextWidth(QPaintDevice &device)
{
    return [&device](int pointSize, const std::string &text) {
        return QFontMetrics(printFont(pointSize, &device), &device)
            .horizontalAdvance(QString::fromStdString(text));
    };
}

void renderPrint(QPainter &painter, const std::vector<PrintItem> &items, const std::function<void()> &newPage)
{
    // The integer division scales rules with the resolution: 600 dpi gives 4 dots, while 96 dpi
    // gives 0 and is raised to 1.
    const int lineWidth = std::max(1, painter.device()->logicalDpiX() / 150);
    for (const PrintItem &item : items) {
        switch (item.kind) {
        case PrintItem::NewPage:
            // The callback is called without a test, so it must be set whenever the items contain
            // a page break.
            newPage();
            break;
        case PrintItem::Rule:
            painter.setPen(QPen(Qt::black, lineWidth));
            painter.drawLine(item.x, item.y, item.x2, item.y);
            break;
        case PrintItem::Text: {
            const QFont font = printFont(item.pointSize, painter.device());
            painter.setFont(font);
            // Set again for each text, as a rule before it leaves its own pen behind.
            painter.setPen(Qt::black);
            // The position is the text's top-left corner.
            painter.drawText(item.x, item.y + QFontMetrics(font, painter.device()).ascent(),
                             QString::fromStdString(item.text));
            break;
        }
        }
    }
}

} // namespace routeedit
