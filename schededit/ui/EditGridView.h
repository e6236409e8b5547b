#pragma once

#include "schededit/GridController.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

namespace schededit {

// The cell texts of a GridController as a table model.
class GridModel final : public QAbstractTableModel, public GridObserver {
    Q_OBJECT
public:
    explicit GridModel(GridController &grid, QObject *parent = nullptr);

    void setCaptions(const QStringList &captions) { m_captions = captions; }
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void gridCellChanged(int row, int column) override;
    void gridRowsChanged() override;
    void gridCurrentChanged() override;

Q_SIGNALS:
    void currentCellChanged();

private:
    GridController &m_grid;
    QStringList m_captions;
};

class EditGridView;

// Draws every cell from the callback's look and type, and makes the editor of the current cell.
class GridDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(EditGridView &view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool editorKey(QWidget *editor, QKeyEvent *key);
    // Text of the editor opened on (row, column): written while that cell is current.
    void setEditorCellText(int row, int column, const QString &text) const;

    EditGridView &m_view;
};

// The editable grid: a table whose cells the view draws itself, with an editor over the
// current cell. Keys and clicks go to the GridController, which asks its callback.
class EditGridView final : public QTableView {
    Q_OBJECT
public:
    using ImageLookup = std::function<QPixmap(int)>;

    EditGridView(GridController &grid, QWidget *parent = nullptr);

    GridController &grid() { return m_grid; }
    GridModel &gridModel() { return m_model; }
    // Column captions and widths from column 1 on (column 0 is one pixel wide).
    void setColumns(const QStringList &captions, const QList<int> &widths);
    // What an editor shows when a typed character cannot be stored (%1: the character).
    void setRefusalMessage(const QString &message) { m_refusalMessage = message; }
    const QString &refusalMessage() const { return m_refusalMessage; }
    void setImages(ImageLookup images) { m_images = std::move(images); }
    QPixmap image(int key) const { return m_images ? m_images(key) : QPixmap(); }
    // The vertical text offset of the cells.
    int textOffset(const QRect &cell) const;
    // Tab or Enter in an editor: the next cell, with its editor focused.
    void nextCellFromEditor();
    // The editor over the current cell, if it has one.
    QWidget *currentEditor() const { return m_editor; }
    void editorCreated(QWidget *editor) { m_editor = editor; }

Q_SIGNALS:
    // A function key the grid does not handle itself (F3, Esc, ...).
    void functionKey(int key);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    QString m_refusalMessage;
    void showCurrent();
    void applyWidths();
    void clickAt(const QPoint &pos, bool ctrl);

    GridController &m_grid;
    GridModel m_model;
    GridDelegate m_delegate;
    ImageLookup m_images;
    QList<int> m_widths;
    QPersistentModelIndex m_editorIndex;
    QPointer<QWidget> m_editor;
};

} // namespace schededit
