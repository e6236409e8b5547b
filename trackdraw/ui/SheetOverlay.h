#pragma once

#include <QWidget>

#include <functional>

class QPainter;

namespace trackdraw {

class TrackDrawing;

// What is drawn over the sheet without changing its image: the new track not yet given
// to a track section (in the free-track colour with a red centre line) and the rubber
// band of the segment being drawn. It lies on the sheet's canvas, at its size, and lets
// the mouse through.
class SheetOverlay : public QWidget {
    Q_OBJECT
public:
    SheetOverlay(const TrackDrawing &drawing, QWidget *canvas);

    // The track pen width and colour (RGB with red in the low byte) of the preferences.
    void setTrackPen(int width, int32_t colour);
    // The rectangle being dragged for a selection; an empty one is not drawn.
    void setSelectionRect(const QRect &rect);
    // Draws the preview of what is being moved, last.
    void setPreview(std::function<void(QPainter &)> paint) { m_preview = std::move(paint); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    const TrackDrawing &m_drawing;
    int m_width = 7;
    int32_t m_colour = 0;
    QRect m_selection;
    std::function<void(QPainter &)> m_preview;
};

} // namespace trackdraw
