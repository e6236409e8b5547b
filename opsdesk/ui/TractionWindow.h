#pragma once

#include "common/LanguageTexts.h"
#include "opsdesk/DeskTraction.h"

#include <QWidget>

#include <array>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace opsdesk {

// The multiple-traction window (10): the eight sets, each a lead loco and up to three locos
// that follow it. Apply hands the gadgets over as records; closing discards what was not
// applied.
class TractionWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWindowNumber = 10;

    TractionWindow(const common::LanguageTexts &texts, const std::vector<std::string> &locoNames,
                   const TractionRecords &initial, QWidget *parent = nullptr);

    // The gadgets as records.
    TractionRecords records() const;
    // Empties the boxes of locos that were left out of their sets and says why, one line
    // each (no lines: the note goes).
    void showLeftOut(const std::vector<TractionLeftOut> &leftOut, const std::vector<std::string> &lines);
    QLabel *leftOutNote() const { return m_leftOutNote; }

    // Set n = 1..8; loco 0 is the lead, 1..3 the followers (locos 2..4).
    QCheckBox *activeBox(int set) const { return m_rows[size_t(set)].active; }
    QComboBox *locoBox(int set, int loco) const { return m_rows[size_t(set)].loco[size_t(loco)]; }
    QCheckBox *followBox(int set, int follower) const { return m_rows[size_t(set)].follow[size_t(follower - 1)]; }
    QCheckBox *reverseBox(int set, int follower) const { return m_rows[size_t(set)].reverse[size_t(follower - 1)]; }
    QCheckBox *speedBox(int set) const { return m_rows[size_t(set)].speed; }
    QCheckBox *lightBox(int set) const { return m_rows[size_t(set)].light; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *closeButton() const { return m_close; }

Q_SIGNALS:
    void applied(const opsdesk::TractionRecords &records);
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct Row {
        QCheckBox *active = nullptr;
        std::array<QComboBox *, 4> loco{};
        std::array<QCheckBox *, 3> follow{}, reverse{};
        QCheckBox *speed = nullptr, *light = nullptr;
    };
    std::array<Row, 9> m_rows{};
    QPushButton *m_apply, *m_close;
    QLabel *m_leftOutNote;
};

} // namespace opsdesk
