#pragma once

#include "routeedit/RoutePrint.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QPaintDevice;
class QPainter;

namespace routeedit {

// The parts of a route that delete-parts removes: activation elements, deactivation
// elements, activation conditions, deactivation conditions.
using DeleteParts = std::array<bool, 4>;

// The dialog of delete-parts: four boxes, all checked at first; Delete or Cancel.
class DeletePartsDialog : public QDialog {
    Q_OBJECT
public:
    using TextLookup = std::function<QString(int)>;
    DeletePartsDialog(const TextLookup &text, QWidget *parent = nullptr);
    DeleteParts parts() const;
    static std::optional<DeleteParts> ask(const TextLookup &text, QWidget *parent);

private:
    std::array<QCheckBox *, 4> m_boxes{};
};

// The printable page of a paint device in dots.
PrintPage printPageOf(const QPaintDevice &device);
// The width of a text in the printout's font of that size on the device.
TextWidth printTextWidth(QPaintDevice &device);
// Draws a laid-out printout; a new page item calls newPage.
void renderPrint(QPainter &painter, const std::vector<PrintItem> &items, const std::function<void()> &newPage);

} // namespace routeedit
