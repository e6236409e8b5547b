#pragma once

#include <QHash>
#include <QMainWindow>

#include <array>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolBar;
class QTreeWidget;

namespace routeedit {

class RouteEditActions;

// Gadget ids of the main window's buttons.
enum Button : int {
    BtnSave = 248, BtnPrint = 249, BtnDeleteElement = 250, BtnDeleteParts = 251, BtnUp = 252, BtnDown = 253,
    BtnSort = 254, BtnEnd = 257,
};

constexpr int kTriggerKeys = 16;
constexpr int kElementLimit = 64; // elements per route and set

// The main window: menus, toolbar, the route line, the two sets with their trigger rows
// and element lists, and the buttons with the time field and the flag.
class RouteEditWindow : public QMainWindow {
    Q_OBJECT
public:
    using TextLookup = std::function<std::string(int)>;

    explicit RouteEditWindow(RouteEditActions &actions, QWidget *parent = nullptr);

    // Every caption, menu and list entry anew in the current language.
    void retranslate(const TextLookup &text);

    QComboBox *routeSelector() const { return m_route; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *countField() const { return m_count; }
    // The hint under the route's line: signals its release leaves at proceed.
    QLabel *releaseHint() const { return m_releaseHint; }
    QCheckBox *centreBox() const { return m_centre; }
    QTabWidget *sets() const { return m_sets; }
    QDoubleSpinBox *timeField() const { return m_time; }
    QCheckBox *flagBox() const { return m_flag; }
    QTreeWidget *elementList(int set) const { return m_lists[size_t(set != 0)]; }
    // The combo box of key 1..16 of a set.
    QComboBox *triggerRow(int set, int key) const;
    QPushButton *button(int id) const { return m_buttons.value(id); }
    QToolBar *toolbar() const { return m_toolbar; }

    // The text a trigger row shows (its condition, or empty).
    void setTriggerRowText(int set, int key, const QString &text);
    // The trigger rows grow so that each of these texts fits, at most a little smaller.
    void fitTriggerRows(const QStringList &texts);
    QString triggerRowText(int set, int key) const;
    // Makes row `row` of a set's element list visible.
    void scrollListTo(int set, int row);

    // The selected set: 0 activation, 1 deactivation.
    int selectedSet() const;
    // The time field in tenths of a second.
    int timeTenths() const;
    void setTimeTenths(int tenths);

Q_SIGNALS:
    void buttonClicked(int id, Qt::KeyboardModifiers modifiers);
    // A trigger row's combo box chose an entry (item data: its kind text number).
    void triggerChosen(int set, int key, int kindText);
    void closeRequested();
    // A row of an element list was chosen (-1: none).
    void rowChosen(int row);
    // The element count field got the focus.
    void countFieldFocused();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildSet(int set);
    QWidget *buildButtons();
    QPushButton *makeButton(int id);
    void fitColumns(QTreeWidget *list, const TextLookup &text);
    void fitTriggerText(QComboBox *row);
    // The width a trigger row needs to show text whole, a point and a half smaller.
    int triggerRowWidthFor(const QString &text) const;

    RouteEditActions &m_actions;
    QToolBar *m_toolbar = nullptr;
    QMenu *m_fileMenu = nullptr, *m_languageMenu = nullptr, *m_elementMenu = nullptr, *m_helpMenu = nullptr;
    QGroupBox *m_routeFrame = nullptr;
    QLabel *m_routeLabel = nullptr, *m_nameLabel = nullptr, *m_limitLabel = nullptr, *m_timeLabel = nullptr;
    QLabel *m_releaseHint = nullptr;
    QComboBox *m_route = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_count = nullptr;
    QCheckBox *m_centre = nullptr;
    QTabWidget *m_sets = nullptr;
    std::array<QGroupBox *, 2> m_triggerFrames{};
    std::array<std::array<QLabel *, kTriggerKeys>, 2> m_triggerLabels{};
    std::array<std::array<QComboBox *, kTriggerKeys>, 2> m_triggerRows{};
    int m_triggerRowWidth = 0; // the rows' common width (fitTriggerRows)
    std::array<QTreeWidget *, 2> m_lists{};
    QHash<int, QPushButton *> m_buttons;
    QDoubleSpinBox *m_time = nullptr;
    QCheckBox *m_flag = nullptr;
};

} // namespace routeedit
