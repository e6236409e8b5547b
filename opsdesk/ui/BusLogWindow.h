#pragma once

#include "common/LanguageTexts.h"
#include "opsdesk/BusLog.h"

#include <QAbstractTableModel>
#include <QTableView>
#include <QTimer>

#include <vector>

namespace opsdesk {

// The bus log's rows: five bytes each, newest first, their texts built only when shown.
class BusLogModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit BusLogModel(const common::LanguageTexts &texts, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Starts again with this many empty rows.
    void reset(int emptyRows);
    // New entries, oldest first: they go to the top.
    void append(const std::vector<BusLogEntry> &entries);
    const BusLogEntry &entryAt(int row) const { return m_entries[m_entries.size() - 1 - size_t(row)]; }
    size_t bytesPerRow() const { return sizeof(BusLogEntry); }

private:
    const common::LanguageTexts &m_texts;
    std::vector<BusLogEntry> m_entries;   // oldest first
};

// The bus log (window 8): every value the serial link received or sent, newest first.
class BusLogWindow final : public QTableView {
    Q_OBJECT
public:
    static constexpr int kWindowNumber = 8;

    // The window takes its rows from the feed.
    BusLogWindow(const common::LanguageTexts &texts, BusLogFeed &feed, QWidget *parent);
    BusLogModel &model() { return m_model; }
    // Entries wait in the feed: they are taken within 50 ms, together with those that
    // follow meanwhile, so that the list grows in a few large steps rather than many small.
    void entriesWaiting();
    // Takes the waiting entries now.
    void takeEntries();

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    BusLogModel m_model;
    BusLogFeed &m_feed;
    QTimer m_takeTimer;
    std::vector<BusLogEntry> m_taken;
};

} // namespace opsdesk
