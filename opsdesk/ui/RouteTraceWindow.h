#pragma once

#include "buslink/RouteTrace.h"
#include "common/LanguageTexts.h"

#include <QObject>
#include <QWidget>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTreeWidget;

namespace opsdesk {

class RouteListWindow;

// The worker's side of the route trace: each call becomes a queued signal, so the windows are
// only ever touched by the GUI thread. Connect the signals to the windows' slots (connect()
// does it for the two route windows).
class RouteTraceBridge : public QObject, public buslink::RouteTraceSink {
    Q_OBJECT
public:
    using QObject::QObject;

    void insertTraceLine(const std::string &line) override { Q_EMIT traceLine(QString::fromStdString(line)); }
    void insertTraceGap() override { Q_EMIT traceLine(QString()); }
    void colourTraceTop(uint32_t colour) override { Q_EMIT traceTopColour(colour); }
    void clearConditionRows() override { Q_EMIT conditionRowsCleared(); }
    void setConditionRow(int row, const std::string &text, uint32_t colour) override
    {
        Q_EMIT conditionRow(row, QString::fromStdString(text), colour);
    }
    void setConditionStatus(const std::string &text) override { Q_EMIT conditionStatus(QString::fromStdString(text)); }

Q_SIGNALS:
    void traceLine(const QString &line);
    void traceTopColour(quint32 colour);
    void conditionRowsCleared();
    void conditionRow(int row, const QString &text, quint32 colour);
    void conditionStatus(const QString &text);
};

// The route trace window (window 2): one line per route event, newest first, filtered to one
// route or all, frozen by the hold button, copied into "FahrstrassenTrace.dat" while its check
// box is ticked. Its other check box opens the route condition window.
class RouteTraceWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWindowNumber = 2;
    static constexpr int kEmptyRows = 100;

    // traceFilePath: where "FahrstrassenTrace.dat" lies (the data folder).
    RouteTraceWindow(const common::LanguageTexts &texts, buslink::RouteTrace &trace, std::string traceFilePath,
        QWidget *parent = nullptr);
    ~RouteTraceWindow() override;

    // Connects the bridge's signals to this window and its condition window (queued).
    void connectBridge(RouteTraceBridge &bridge);
    // The choosers' items (routeChooserItems).
    void setRoutes(const std::vector<std::string> &items);

    // Opens the window (centred on the screen when centred is set), or closes it when open.
    void OpenRouteTraceWindow(bool centred = false);
    // Closes the condition window, this window and the trace file.
    void CloseRouteTraceFile();
    bool isOpen() const { return m_open; }

    QTreeWidget *list() const { return m_list; }
    QComboBox *filter() const { return m_filter; }
    QPushButton *holdButton() const { return m_hold; }
    QPushButton *clearButton() const { return m_clear; }
    QCheckBox *fileBox() const { return m_fileBox; }
    QCheckBox *conditionBox() const { return m_conditionBox; }
    RouteListWindow *conditionWindow() const { return m_condition; }

public Q_SLOTS:
    void insertLine(const QString &line);
    void colourTop(quint32 colour);
    void clearList();

Q_SIGNALS:
    // A line for the operation log.
    void logText(const QString &text);
    // Opened or closed (toolbar button 60 and the saved toolbar switch follow it).
    void openChanged(bool open);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    std::function<std::string(int)> traceTexts() const
    {
        return [this](int n) { return m_texts.uiText(n); };
    }
    void filterChanged();
    void fileBoxChanged(bool checked);
    void conditionBoxChanged(bool checked);

    const common::LanguageTexts &m_texts;
    buslink::RouteTrace &m_trace;
    std::string m_traceFilePath;
    bool m_open = false;
    QComboBox *m_filter = nullptr;
    QPushButton *m_hold = nullptr;
    QPushButton *m_clear = nullptr;
    QCheckBox *m_fileBox = nullptr;
    QCheckBox *m_conditionBox = nullptr;
    QTreeWidget *m_list = nullptr;
    RouteListWindow *m_condition = nullptr;
};

} // namespace opsdesk
