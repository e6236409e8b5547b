#pragma once

#include "common/LanguageTexts.h"
#include "common/WindowGeometry.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace opsdesk {

// The block request window (window 6): the operator names a block by number or short
// name, picks a loco and requests or releases the block. The window only collects what
// the operator entered; the buttons' signals carry it to the layout's owner, which
// answers with showBlockState and, for a refusal, showRefusal.
class BlockRequestWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWindowNumber = 6;

    BlockRequestWindow(const common::LanguageTexts &texts, common::WindowGeometryTable &geometry,
                       QWidget *parent = nullptr);

    bool isOpen() const { return m_open; }

    // The menu item / toolbar button (mode 1) and a block chosen on the diagram (mode 0):
    // closes an open window; otherwise opens it, empty with the cursor in the block number
    // (mode 1) or filled with the block and its short name with the cursor in the loco
    // field (mode 0). With Ctrl held it opens centred on the screen instead of at its
    // remembered place.
    void toggle(int mode, bool ctrlHeld, int block = 0, const QString &shortName = QString());
    // A block chosen on the diagram while the window is open: its number, cursor to the loco.
    void chooseBlock(int block);
    // A block clicked on the diagram (its information line): number and short name.
    void showBlock(int block, const QString &shortName);
    // The loco field takes a throttle's loco.
    void setLocoText(const QString &loco);
    // The names of the loco list, in list order, for the loco field's list.
    void setLocoNames(const QStringList &names);

    // The block number field read as a decimal number; 0 when it holds none.
    int blockNumber() const;
    // Shows a block's state, requesting loco and route when block is the one in the
    // number field. A number field naming no block, or a state below 0, empties them.
    void showBlockState(int block, int state, const QString &requestLoco, int route);
    // A refused request or release: a message box, then the cursor in the named field.
    void showRefusal(const QString &title, const QString &text, int focusGadget);

    // The buttons: 1 request, 2 release, 3 close (also the close box).
    void HandleBlockRequestWindow(int mode);
    // Whether an occupied block may be requested too (window open and its box ticked).
    bool occupiedRequestAllowed() const;

    // Gadgets by their numbers, for the controller and tests.
    QLineEdit *numberField() const { return m_number; }
    QLineEdit *shortNameField() const { return m_shortName; }
    QComboBox *locoField() const { return m_loco; }
    QCheckBox *occupiedBox() const { return m_occupied; }
    QPushButton *requestButton() const { return m_request; }
    QPushButton *releaseButton() const { return m_release; }
    QPushButton *closeButton() const { return m_close; }
    QLabel *stateText() const { return m_state; }
    QLabel *requestLocoText() const { return m_requestLoco; }
    QLabel *routeText() const { return m_route; }

Q_SIGNALS:
    // Button 312 and 313 with the fields' contents.
    void requestClicked(int number, const QString &shortName, const QString &loco, bool occupiedAllowed);
    void releaseClicked(int number, const QString &shortName);
    // The window wants the state of this block shown (answer with showBlockState).
    void blockStateWanted(int block);
    void occupiedRequestAllowedChanged(bool allowed);
    // The window was closed (toolbar button 75 is released).
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void open(bool ctrlHeld);
    void applyTexts();
    void fitTexts();
    // The number field holds another block: its state is asked for, the old one cleared.
    void numberChanged();
    void clearState();
    void focusGadget(int gadget);
    void setOpen(bool open);

    const common::LanguageTexts &m_texts;
    common::WindowGeometryTable &m_geometry;
    bool m_open = false;
    bool m_allowedShown = false;
    QStringList m_locoNames;

    QLabel *m_numberLabel = nullptr;
    QLabel *m_shortNameLabel = nullptr;
    QLabel *m_locoLabel = nullptr;
    QLabel *m_stateLabel = nullptr;
    QLabel *m_requestLocoLabel = nullptr;
    QLabel *m_routeLabel = nullptr;
    QLineEdit *m_number = nullptr;
    QLineEdit *m_shortName = nullptr;
    QComboBox *m_loco = nullptr;
    QCheckBox *m_occupied = nullptr;
    QPushButton *m_request = nullptr;
    QPushButton *m_release = nullptr;
    QPushButton *m_close = nullptr;
    QLabel *m_state = nullptr;
    QLabel *m_requestLoco = nullptr;
    QLabel *m_route = nullptr;
    int m_width = 190;   // the window's width, wider when its texts need it
};

} // namespace opsdesk
