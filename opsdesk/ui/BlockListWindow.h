#pragma once

#include "common/LanguageTexts.h"
#include "opsdesk/BlockInfo.h"

#include <QWidget>

class QTreeWidget;

namespace opsdesk {

// The block list window (window 23): the sections in which a loco was identified by
// decoder detection, with the section's bus address and the loco's name and direction.
// It keeps a fixed number of rows; the bus evaluation adds and removes them through
// UpdateBlockListRow.
class BlockListWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWindowNumber = 23;

    explicit BlockListWindow(const common::LanguageTexts &texts, QWidget *parent = nullptr);

    bool isOpen() const { return m_open; }

    // Opens the window centred on the screen with every row empty and emits opened() so
    // that the list gets filled. Does nothing when the window is already open; returns
    // whether it opened now.
    bool OpenBlockListWindow();
    // Adds (kBlockListAdd) or removes (kBlockListRemove) the row of a section; does
    // nothing while the window is closed.
    void UpdateBlockListRow(int section, const BlockListColumns &columns, int mode);

    QTreeWidget *list() const { return m_list; }
    const BlockListRows &rows() const { return m_rows; }

Q_SIGNALS:
    // The window has just opened with empty rows: fill it (FillBlockList).
    void opened();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showRow(int row);

    const common::LanguageTexts &m_texts;
    bool m_open = false;
    BlockListRows m_rows;
    QTreeWidget *m_list = nullptr;
};

} // namespace opsdesk
