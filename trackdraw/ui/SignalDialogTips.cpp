#include "SignalDialogTips.h"

#include <QWidget>

namespace trackdraw {

namespace {

struct Tip {
    const char *field;
    int title; // language line, 0 for none
    int text;
};

constexpr Tip kTips[] = {
    {"number", 306, 307},   {"name", 308, 309},    {"line", 104, 310},     {"address", 104, 311},
    {"bit", 104, 312},      {"section1", 317, 318}, {"turnout", 317, 319}, {"section2", 317, 320},
    {"partner1", 0, 362},   {"partner2", 0, 363},   {"ok", 0, 314},         {"cancel", 0, 315},
    {"learn", 316, 128},
};

} // namespace

void setSignalDialogToolTips(QWidget &dialog, const std::function<QString(int)> &text)
{
    for (const Tip &t : kTips) {
        QWidget *w = dialog.findChild<QWidget *>(QLatin1String(t.field));
        if (!w)
            continue;
        const QString body = text(t.text);
        w->setToolTip(t.title ? text(t.title) + QLatin1Char('\n') + body : body);
    }
}

} // namespace trackdraw
