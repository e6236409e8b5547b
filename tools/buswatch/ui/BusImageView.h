#pragma once

#include "buswatch/BusDisplay.h"

#include <QImage>
#include <QWidget>

namespace buswatch {

// One bus drawn as a bit grid, with the station's slot table at its right. The image is
// drawn here in the GUI thread and painted by the widget.
class BusImageView : public QWidget {
    Q_OBJECT
public:
    BusImageView(const GridGeometry &geometry, int bus, QWidget *parent = nullptr);

    int bus() const { return m_bus; }
    const QImage &image() const { return m_image; }

    // DrawBusGrid and DrawGridValues: the static grid and every value as eight zeros.
    void drawStartState(bool withSlotTable);
    void drawValue(int address, uint8_t value, bool highlighted);
    // The slot table: headers and the rows (row i at the height of grid row i).
    void drawSlotTable(const std::vector<SlotRowView> &rows);
    void clearSlotTable();

Q_SIGNALS:
    void clicked(int x, int y);
    void doubleClicked(int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void drawDigits(int x, int y, const std::string &text, const QColor &colour, int pitch);
    void fill(int x, int y, int w, int h);

    GridGeometry m_geometry;
    int m_bus;
    QImage m_image;
};

} // namespace buswatch
