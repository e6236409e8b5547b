#pragma once

#include "buslink/RouteTrace.h"
#include "common/LanguageTexts.h"

#include <QWidget>

#include <array>
#include <string>
#include <vector>

class QComboBox;
class QLabel;

namespace opsdesk {

// The route condition window (window 18): the activation and deactivation conditions of the
// route chosen in its chooser, one row per condition key, green when the condition holds and
// red when not. The worker fills the rows through the route trace's sink while the automatic
// route triggers run; the window only tells the trace which route it shows.
class RouteListWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWindowNumber = 18;

    RouteListWindow(const common::LanguageTexts &texts, buslink::RouteTrace &trace, QWidget *parent = nullptr);

    // The chooser's items (routeChooserItems); shows the first route's number.
    void setRoutes(const std::vector<std::string> &items);

    QComboBox *chooser() const { return m_chooser; }
    QLabel *row(int row) const { return row >= 0 && row < buslink::kConditionRows ? m_rows[size_t(row)] : nullptr; }
    QLabel *statusLine() const { return m_status; }

public Q_SLOTS:
    void clearRows();
    void setRow(int row, const QString &text, quint32 colour);
    void setStatus(const QString &text);

Q_SIGNALS:
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void chooserChanged();

    const common::LanguageTexts &m_texts;
    buslink::RouteTrace &m_trace;
    QComboBox *m_chooser = nullptr;
    std::array<QLabel *, buslink::kConditionRows> m_rows {};
    QLabel *m_status = nullptr;
};

// A colour of the desk's tables (red in the low byte) as Qt takes it.
QColor deskColour(quint32 colour);

} // namespace opsdesk
