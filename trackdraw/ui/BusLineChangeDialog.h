#pragma once

#include "trackdraw/BusLineChange.h"

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace trackdraw {

// The bus-line change of one element kind (window 58): source and target line, first and
// last number, and the button that asks for the change. It is not modal; it closes once
// the question is answered.
class BusLineChangeDialog final : public QWidget {
    Q_OBJECT
public:
    BusLineChangeDialog(std::function<QString(int)> text, QWidget *parent);

    // Shows the dialog for the kind: lines preset to `line`, numbers 1..count.
    void open(BusLineChangeKind kind, int count, int line);
    // The button: emits changeRequested when the values can be asked about. A field holding no
    // number is refused (refused, its field focused, the typed text kept); a range the change
    // cannot take does nothing.
    void applyClicked();

    BusLineChangeKind kind() const { return m_kind; }
    QComboBox *sourceBox() const { return m_source; }
    QComboBox *targetBox() const { return m_target; }
    QComboBox *firstBox() const { return m_first; }
    QComboBox *lastBox() const { return m_last; }
    QPushButton *applyButton() const { return m_apply; }

Q_SIGNALS:
    void changeRequested(trackdraw::BusLineChangeKind kind, const trackdraw::BusLineChangeRequest &request);
    // A typed value that is no number: the message to show; the dialog stays open.
    void refused(const QString &title, const QString &text);

private:
    // The number the box holds, or nothing after refusing what it holds.
    std::optional<int> valueOf(QComboBox *box, const QLabel *label);

    std::function<QString(int)> m_text;
    BusLineChangeKind m_kind = BusLineChangeKind::Blocks;
    QComboBox *m_source = nullptr;
    QComboBox *m_target = nullptr;
    QComboBox *m_first = nullptr;
    QComboBox *m_last = nullptr;
    QLabel *m_sourceLabel = nullptr;
    QLabel *m_targetLabel = nullptr;
    QLabel *m_firstLabel = nullptr;
    QLabel *m_lastLabel = nullptr;
    QPushButton *m_apply = nullptr;
};

} // namespace trackdraw
