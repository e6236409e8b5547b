#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

namespace opsdesk {

// The throttle windows' pictures, drawn in code: the button pictures by number (49 forwards,
// 50 backwards, 51 light on, 52 light off, 53 horn on, 54 horn off, 55 stop, 57 whistle,
// 58 horn of a loco with an electric coupling) and the speedometer's base pictures 179..182
// (a scale of 31, 14, 28 and 126 steps).
QIcon throttleIcon(int picture);
QImage speedometerBase(int picture);

// The speedometer with its needles: the requested step thin and blue, the shown step thick,
// red above the loco's top step (maxStep above 0), the label above the hub.
struct NeedleValues {
    int shownStep = 0;
    int requestedStep = 0;
    double factor = 5.79;
    int maxStep = 0;
    QString label;
};
QImage drawSpeedometer(const QImage &base, const NeedleValues &values);

} // namespace opsdesk
