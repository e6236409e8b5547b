#pragma once

#include "LocoEditorForm.h"
#include "ParameterTableWindow.h"
#include "locobase/ProgrammingActions.h"
#include "platform/ExitStop.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

class QLabel;
class QProgressBar;

namespace locobase::ui {

// The progress window of a programming sequence, with its cancel button when asked for.
class ProgressDialog : public QDialog {
    Q_OBJECT
public:
    ProgressDialog(const QString &title, bool withCancel, const QString &cancelCaption, std::atomic<bool> &cancel,
                   QWidget *owner);
    void showStatus(const QString &text);
    void showProgress(int percent);
    QString statusText() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QProgressBar *m_bar = nullptr;
    QLabel *m_status = nullptr;
};

// The decoder-programming controls of the main window (the SX1 panel's buttons and the
// parameter panel), the SX2 parameter table window and the progress window. Each action runs
// to its end on a thread of its own while the controls are disabled; its dialogs and field
// changes come back to the GUI thread.
class ProgrammingPanel : public QObject, private ProgrammingView, private ProgrammingPrompts {
    Q_OBJECT
public:
    // What the panel asks of the program and of the user; tests answer in place of the dialogs.
    struct Hooks {
        std::function<bool()> throttleOpen;
        std::function<bool()> editing;
        std::function<int(int)> decoderByte;
        std::function<void(int, int)> setDecoderByte;
        std::function<void(const QString &, const QString &)> message;
        std::function<bool(const QString &, const QString &)> askYesNo;
        std::function<Answer(const QString &, const QString &)> askYesNoCancel;
        std::function<bool(const QString &, const QString &)> askOkCancel;
        std::function<std::optional<QString>(int, const ParameterDef &)> editParameter;
    };

    ProgrammingPanel(LocoEditorForm &form, const LocoTexts &ui, const ProgTexts &prog, ParameterTables &tables,
                     ProgrammingStation &station, platform::Clock &clock, Hooks hooks, QObject *parent = nullptr);
    ~ProgrammingPanel() override;

    // The controls that fit a decoder format, the parameter combo filled for it.
    void showFormat(int format);
    // A loco is shown: its format, and its decoder bytes as the SX2 table's stored values.
    // Another loco than before (otherLoco) empties the value field and the table's read values.
    void showLoco(int format, const std::array<uint8_t, kDecoderValueCount> *bytes, bool otherLoco);
    // An action of the panel or the table window; ignored while one runs.
    void runAction(int action, bool fromList = false);
    void runSx1(int mode);
    bool busy() const { return m_worker.joinable(); }
    // The program ends: a running action gives up, and the thread is joined.
    void shutDown();

    QComboBox *parameterCombo() const { return m_combo; }
    QLabel *parameterLabel() const { return m_parameterLabel; }
    QLineEdit *addressEdit() const { return m_address; }
    QLineEdit *valueEdit() const { return m_value; }
    QPushButton *button(int action) const;
    QPushButton *sx1Button(int mode) const { return m_sx1Buttons[size_t(mode)]; }
    ParameterTableWindow *tableWindow() const { return m_tableWindow; }
    FunctionMapWindow *functionMapWindow() const { return m_mapWindow; }
    ProgressDialog *progressDialog() const { return m_progress; }
    const Sx2ParameterTable &table() const { return m_table; }

Q_SIGNALS:
    // An action ended and the controls are enabled again.
    void actionFinished();

private:
    void build();
    void start(std::function<void()> work);
    void finishRun();
    void toggleTable();
    void toggleFunctionMap();
    void setControlsEnabled(bool enabled);
    void showRange();
    template <typename F>
    auto onGui(F f) -> decltype(f());

    // ProgrammingView
    int format() const override;
    std::string locoAddress() const override;
    void setLocoAddress(const std::string &text) override;
    std::string addressField() const override { return text(m_address); }
    void setAddressField(const std::string &t) override { setText(m_address, t); }
    std::string valueField() const override { return text(m_value); }
    void setValueField(const std::string &t) override { setText(m_value, t); }
    std::string selectedParameterItem() const override;
    bool throttleOpen() const override;
    bool editing() const override;
    int locoDecoderByte(int index) const override;
    void setLocoDecoderByte(int index, int value) override;
    void setControlsDisabled(bool disabled) override;
    void tableChanged() override;
    int selectedTableRow() const override;
    std::optional<std::string> editParameter(int parameter, const ParameterDef &row) override;
    void closeFunctionMap() override;
    Sx1Fields sx1Fields() const override;
    void showSx1Fields(const Sx1Fields &fields) override;
    void focusSx1Field(int field) override;
    Sx1Extended sx1Extended() const override;
    void showSx1Extended(const Sx1Extended &extended) override;
    std::string text(QLineEdit *edit) const;
    void setText(QLineEdit *edit, const std::string &text);

    // ProgrammingPrompts
    void message(const std::string &title, const std::string &text) override;
    bool askYesNo(const std::string &title, const std::string &text) override;
    Answer askYesNoCancel(const std::string &title, const std::string &text) override;
    bool askOkCancel(const std::string &title, const std::string &text) override;
    void openProgress(const std::string &title, bool withCancel) override;
    void closeProgress() override;
    bool progressOpen() const override;
    void setProgressTitle(const std::string &title) override;
    void showStatus(const std::string &text) override;
    void showProgress(int percent) override;
    bool cancelRequested() const override { return m_cancel.load(); }
    void clearCancel() override { m_cancel = false; }
    bool aborted() const override { return m_abort.load(); }

    LocoEditorForm &m_form;
    const LocoTexts &m_ui;
    const ProgTexts &m_prog;
    ParameterTables &m_tables;
    Hooks m_hooks;
    Sx2ParameterTable m_table;
    DecoderProgrammer m_programmer;
    ProgrammingActions m_actions;
    Sx1Programmer m_sx1;

    QComboBox *m_combo = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_value = nullptr;
    QLabel *m_addressLabel = nullptr;    // 746
    QLabel *m_parameterLabel = nullptr;  // 747
    QLabel *m_valueLabel = nullptr;      // 748
    QLabel *m_rangeLabel = nullptr;      // 749
    QLabel *m_rangeLow = nullptr;        // 751
    QLabel *m_rangeHigh = nullptr;       // 752
    QPushButton *m_readAddress = nullptr;
    QPushButton *m_writeAddress = nullptr;
    QPushButton *m_readParameter = nullptr;
    QPushButton *m_writeParameter = nullptr;
    QPushButton *m_tableButton = nullptr;
    std::array<QPushButton *, 4> m_sx1Buttons{};
    int m_format = 0;

    QPointer<ProgressDialog> m_progress;
    QPointer<ParameterTableWindow> m_tableWindow;
    QPointer<FunctionMapWindow> m_mapWindow;
    std::thread m_worker;
    platform::ExitStop m_exitStop;   // exit() joins the run first
    std::atomic<bool> m_abort{false};
    std::atomic<bool> m_cancel{false};
};

} // namespace locobase::ui
