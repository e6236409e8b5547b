#pragma once

#include "common/LanguageTexts.h"
#include "opsdesk/ClockFace.h"

#include <QImage>
#include <QLabel>
#include <QWidget>

#include <optional>

namespace opsdesk {

// The clock (window 24): an analogue face with the hour and minute hands in black and,
// once the worker sends the time, the second hand in red; the weekday and date below.
class ClockWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWindowNumber = 24;

    ClockWindow(const common::LanguageTexts &texts, QWidget *parent);

    // The hands at a time; withSeconds draws the red second hand too.
    void showTime(const ClockFace::Time &time, bool withSeconds);
    const QImage &face() const { return m_shown; }
    QLabel *dateLabel() const { return m_date; }

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void drawBlankFace();

    ClockFace m_geometry;
    QImage m_blank;
    QImage m_shown;
    QLabel *m_date = nullptr;
};

} // namespace opsdesk
