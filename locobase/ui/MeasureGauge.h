#pragma once

#include <QImage>
#include <QWidget>

namespace locobase::ui {

// The picture of the measuring track: a circle whose two sections turn red while their
// sensor reports the loco. It is drawn anew only when a sensor's state changes.
class MeasureGauge : public QWidget {
    Q_OBJECT
public:
    explicit MeasureGauge(const QString &radiusLabel, QWidget *parent = nullptr);

    void setSensors(bool sensor1, bool sensor2);
    bool sensor1() const { return m_sensor1; }
    bool sensor2() const { return m_sensor2; }
    const QImage &image() const { return m_image; }
    QSize sizeHint() const override { return m_image.size(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void draw();

    QString m_radiusLabel;
    QImage m_image;
    bool m_sensor1 = false;
    bool m_sensor2 = false;
};

} // namespace locobase::ui
