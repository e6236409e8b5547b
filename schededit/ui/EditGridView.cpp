#include "EditGridView.h"

#include "common/ui/Cp1252Guard.h"

#include "common/Cp1252.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace schededit {

namespace {

QColor colour(const GridColour &c)
{
    return QColor(c.r, c.g, c.b);
}

std::string utf8(const QString &s)
{
    return s.toStdString();
}

Qt::Alignment alignmentOf(int alignment)
{
    switch (alignment) {
    case 1: return Qt::AlignHCenter;
    case 2: return Qt::AlignRight;
    default: return Qt::AlignLeft;
    }
}

// The character code a key sends: Ctrl+letter 1..26, Ctrl+Backspace 127, else its text.
int characterOf(const QKeyEvent *key)
{
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    if (ctrl && key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z)
        return key->key() - Qt::Key_A + 1;
    if (ctrl && key->key() == Qt::Key_Backspace)
        return 127;
    const QString text = key->text();
    if (text.isEmpty() || text.at(0).unicode() < 32 || text.at(0).unicode() == 127)
        return -1;
    const std::string bytes = common::utf8ToCp1252(utf8(text.left(1)));
    return bytes.empty() ? -1 : int(static_cast<unsigned char>(bytes[0]));
}

QString fromCode(int ch)
{
    return QString::fromStdString(common::cp1252ToUtf8(std::string(1, char(ch))));
}

} // namespace

GridModel::GridModel(GridController &grid, QObject *parent) : QAbstractTableModel(parent), m_grid(grid)
{
    grid.setObserver(this);
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_grid.rowCount();
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_grid.columnCount();
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return QString::fromStdString(m_grid.text(index.row(), index.column()));
    return {};
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section > 0 && section <= m_captions.size())
        return m_captions.at(section - 1);
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsEditable : Qt::NoItemFlags;
}

void GridModel::gridCellChanged(int row, int column)
{
    const QModelIndex i = index(row, column);
    Q_EMIT dataChanged(i, i);
}

void GridModel::gridRowsChanged()
{
    beginResetModel();
    endResetModel();
}

void GridModel::gridCurrentChanged()
{
    Q_EMIT currentCellChanged();
}

GridDelegate::GridDelegate(EditGridView &view) : QStyledItemDelegate(&view), m_view(view) {}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    GridController &grid = m_view.grid();
    const int row = index.row();
    const int column = index.column();
    const GridEvent look = grid.cellLookOf(row, column);
    const GridEvent type = column == 0 ? GridEvent {} : grid.cellTypeOf(row, column);
    const QRect d = option.rect;
    const int v = m_view.textOffset(d);
    painter->save();
    painter->fillRect(d, colour(look.background));
    painter->setFont(m_view.font());
    switch (type.type) {
    case GridCellType::CheckBox:
    case GridCellType::ReadOnlyCheckBox: {
        const CheckBoxShape shape = gridCheckBox(d.width(), d.height(), v);
        if (!shape.drawn)
            break;
        const QPoint at = d.topLeft();
        const CellRect &b = shape.box;
        painter->setPen(Qt::black);
        painter->setBrush(Qt::white);
        painter->drawRect(QRect(at + QPoint(b.left, b.top), at + QPoint(b.right - 1, b.bottom - 1)));
        if (grid.text(row, column) == GridController::onOffValues(type.text).first) {
            const CellRect &x = shape.cross;
            painter->setPen(QPen(colour(look.textColour), 2));
            painter->drawLine(at + QPoint(x.left, x.top), at + QPoint(x.right, x.bottom));
            painter->drawLine(at + QPoint(x.right, x.top), at + QPoint(x.left, x.bottom));
        }
        break;
    }
    case GridCellType::Image: {
        const QPixmap picture = m_view.image(type.key);
        if (picture.isNull() || picture.width() > d.width())
            break;
        painter->drawPixmap(d.left() + (d.width() - picture.width()) / 2,
                            d.top() + (d.height() - picture.height()) / 2, picture);
        break;
    }
    default: {
        const bool list = type.type == GridCellType::DropDown || type.type == GridCellType::EditableDropDown;
        const int alignment = list ? 0 : look.alignment;
        QRect r = d.adjusted(5, v, alignment == 2 ? -6 : -5, 0);
        painter->setPen(colour(look.textColour));
        // A list cell shows its value as the list does (a compared word with its meaning).
        const QString shown = list ? QString::fromStdString(grid.shownText(row, column)) : index.data().toString();
        const QString text = painter->fontMetrics().elidedText(shown, Qt::ElideRight, r.width());
        painter->drawText(r, int(alignmentOf(alignment) | Qt::AlignTop), text);
        break;
    }
    }
    // The frame of a current cell that no editor covers.
    if (row == grid.currentRow() && column == grid.currentColumn() && !m_view.currentEditor()) {
        painter->setPen(Qt::black);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(d.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    GridController &grid = m_view.grid();
    const GridEvent look = grid.cellLookOf(index.row(), index.column());
    const int row = index.row(), column = index.column();
    switch (grid.cellType()) {
    case GridCellType::Text: {
        auto *edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("gridTextEditor"));
        edit->setFrame(false);
        edit->setTextMargins(5, 0, 5, 0);
        edit->setAlignment(alignmentOf(look.alignment) | Qt::AlignVCenter);
        QPalette p = edit->palette();
        p.setColor(QPalette::Base, colour(look.background));
        p.setColor(QPalette::Text, colour(look.textColour));
        edit->setPalette(p);
        edit->installEventFilter(const_cast<GridDelegate *>(this));
        common::ui::guardCp1252Field(edit, 0, common::ui::showRefusalAtField(edit, m_view.refusalMessage()));
        connect(edit, &QLineEdit::textEdited, this,
                [this, row, column](const QString &t) { setEditorCellText(row, column, t); });
        m_view.editorCreated(edit);
        return edit;
    }
    case GridCellType::DropDown:
    case GridCellType::EditableDropDown: {
        const bool editable = grid.cellType() == GridCellType::EditableDropDown;
        auto *box = new QComboBox(parent);
        box->setObjectName(editable ? QStringLiteral("gridEditableDropDown") : QStringLiteral("gridDropDown"));
        // The cell's field keeps Qt's inline completion: Return, Enter and Tab never reach it
        // (editorKey takes them to go to the next cell), so the completion cannot replace what
        // the field shows on Return.
        box->setEditable(editable);
        box->setInsertPolicy(QComboBox::NoInsert);
        // An item is the value the cell stores, with what the list shows for it after a tab
        // where that differs (a word the desk compares, with its meaning).
        for (const std::string &item : GridController::splitItems(grid.cellValues())) {
            const size_t tab = item.find('\t');
            const QString value = QString::fromStdString(item.substr(0, tab));
            box->addItem(tab == std::string::npos ? value : QString::fromStdString(item.substr(tab + 1)), value);
        }
        // An item chosen (or matched by the typed text when the editor is left) belongs
        // to the editor's own cell, never to the cell the grid has moved on to.
        connect(box, &QComboBox::activated, this,
                [this, box, row, column](int i) { setEditorCellText(row, column, box->itemData(i).toString()); });
        box->installEventFilter(const_cast<GridDelegate *>(this));
        if (editable) {
            box->lineEdit()->installEventFilter(const_cast<GridDelegate *>(this));
            common::ui::guardCp1252Field(box->lineEdit(), 0,
                                         common::ui::showRefusalAtField(box->lineEdit(), m_view.refusalMessage()));
            // Also the text the completion fills in is the cell's: what the field shows is
            // what is stored.
            connect(box->lineEdit(), &QLineEdit::textChanged, this,
                    [this, row, column](const QString &t) { setEditorCellText(row, column, t); });
        }
        m_view.editorCreated(box);
        return box;
    }
    default: return nullptr;
    }
}

void GridDelegate::setEditorCellText(int row, int column, const QString &text) const
{
    GridController &grid = m_view.grid();
    if (grid.currentRow() == row && grid.currentColumn() == column)
        grid.setCurrentText(utf8(text));
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = index.data().toString();
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        if (edit->text() != text)
            edit->setText(text);
    } else if (auto *box = qobject_cast<QComboBox *>(editor)) {
        if (box->isEditable()) {
            if (box->currentText() != text)
                box->setEditText(text);
        } else if (box->currentData().toString() != text) {
            box->setCurrentIndex(box->findData(text));
        }
    }
}

void GridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    if (qobject_cast<QComboBox *>(editor))
        editor->setGeometry(option.rect.adjusted(0, -3, 0, 3));
    else
        editor->setGeometry(option.rect.adjusted(0, 0, 0, -1));
}

bool GridDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress)
        if (auto *editor = qobject_cast<QWidget *>(watched))
            return editorKey(editor, static_cast<QKeyEvent *>(event));
    return QStyledItemDelegate::eventFilter(watched, event);
}

bool GridDelegate::editorKey(QWidget *editor, QKeyEvent *key)
{
    GridController &grid = m_view.grid();
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        m_view.nextCellFromEditor();
        return true;
    case Qt::Key_Backtab: return true;
    case Qt::Key_Escape:
    case Qt::Key_F1:
    case Qt::Key_F3: return false;
    default: break;
    }
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit) // the drop-down list keeps its own keys
        return false;
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    if (!ctrl && (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)) {
        const bool back = key->key() == Qt::Key_Backspace;
        const QString text = edit->text().left(1023);
        const int caret = edit->cursorPosition();
        QString removed = edit->selectedText();
        if (removed.isEmpty())
            removed = back ? (caret > 0 ? text.mid(caret - 1, 1) : QString()) : text.mid(caret, 1);
        return !grid.editorDelete(utf8(removed), back ? 8 : 0);
    }
    int ch = characterOf(key);
    if (ch < 0)
        return false;
    const int typed = ch;
    if (!grid.editorChar(ch))
        return true;
    if (ch == typed)
        return false; // the editor takes it as usual
    edit->insert(fromCode(ch));
    grid.setCurrentText(utf8(edit->text()));
    return true;
}

EditGridView::EditGridView(GridController &grid, QWidget *parent)
    : QTableView(parent), m_grid(grid), m_model(grid, this), m_delegate(*this)
{
    setObjectName(QStringLiteral("editGrid"));
    setModel(&m_model);
    setItemDelegate(&m_delegate);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setShowGrid(true);
    setWordWrap(false);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(1); // column 0 is one pixel wide
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setFixedHeight(20);
    connect(&m_model, &GridModel::currentCellChanged, this, &EditGridView::showCurrent);
    // A reset of the rows gives the header its default widths again.
    connect(&m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_editor = nullptr;
        applyWidths();
    });
}

void EditGridView::setColumns(const QStringList &captions, const QList<int> &widths)
{
    m_model.setCaptions(captions);
    m_widths = widths;
    applyWidths();
    m_model.headerDataChanged(Qt::Horizontal, 0, m_model.columnCount() - 1);
}

void EditGridView::applyWidths()
{
    setColumnWidth(0, 1);
    for (int c = 0; c < m_widths.size(); ++c)
        setColumnWidth(c + 1, m_widths[c]);
}

int EditGridView::textOffset(const QRect &cell) const
{
    return gridTextOffset(cell.top(), cell.bottom() + 1, fontMetrics().height());
}

namespace {

// A cell entered with a value in it (a proposed one: the timer or counter of the sequence,
// the last address, the sequence's loco; or one stored before) shows it selected, so that
// what is typed replaces it instead of being appended; an arrow key keeps it for changing.
void selectForReplacing(QWidget *editor)
{
    QLineEdit *edit = qobject_cast<QLineEdit *>(editor);
    if (auto *box = qobject_cast<QComboBox *>(editor))
        edit = box->isEditable() ? box->lineEdit() : nullptr;
    if (edit)
        edit->selectAll();
}

} // namespace

void EditGridView::showCurrent()
{
    if (m_editorIndex.isValid())
        closePersistentEditor(m_editorIndex);
    m_editorIndex = QPersistentModelIndex();
    m_editor = nullptr;
    const int row = m_grid.currentRow();
    if (row < 0) {
        viewport()->update();
        return;
    }
    const QModelIndex index = m_model.index(row, m_grid.currentColumn());
    // The first column (the line number) stays in view while the current cell leaves
    // room for it.
    scrollTo(m_model.index(row, 1));
    scrollTo(index);
    const GridCellType type = m_grid.cellType();
    if (type == GridCellType::Text || type == GridCellType::DropDown || type == GridCellType::EditableDropDown) {
        m_editorIndex = index;
        openPersistentEditor(index); // the delegate reports the editor it made
    }
    if (m_editor) {
        m_editor->setFocus();
        selectForReplacing(m_editor);
    } else {
        setFocus();
    }
    viewport()->update();
}

void EditGridView::nextCellFromEditor()
{
    m_grid.NextGridCell(QApplication::keyboardModifiers() & Qt::ControlModifier);
}

void EditGridView::keyPressEvent(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int page = std::max(1, viewport()->height() / std::max(1, rowHeight(0)) - 1);
    switch (event->key()) {
    case Qt::Key_Left: m_grid.listKey(GridKey::Left, ctrl); return;
    case Qt::Key_Right: m_grid.listKey(GridKey::Right, ctrl); return;
    case Qt::Key_Up: m_grid.listKey(GridKey::Up, ctrl); return;
    case Qt::Key_Down: m_grid.listKey(GridKey::Down, ctrl); return;
    case Qt::Key_PageDown: m_grid.listKey(GridKey::PageDown, ctrl, page); return;
    case Qt::Key_PageUp: m_grid.listKey(GridKey::PageUp, ctrl, page); return;
    case Qt::Key_Home: m_grid.listKey(GridKey::Home, ctrl); return;
    case Qt::Key_End: m_grid.listKey(GridKey::End, ctrl); return;
    case Qt::Key_Delete: m_grid.listKey(GridKey::Delete, ctrl); return;
    case Qt::Key_Tab: m_grid.NextGridCell(ctrl); return;
    case Qt::Key_Backtab: return;
    case Qt::Key_Escape:
    case Qt::Key_F3: Q_EMIT functionKey(event->key()); return;
    default: break;
    }
    const int ch = characterOf(event);
    if (ch >= 0)
        m_grid.gridChar(ch, ctrl);
}

void EditGridView::clickAt(const QPoint &pos, bool ctrl)
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return;
    const QRect r = visualRect(index);
    const bool inside = gridCheckBoxHit({r.left(), r.top(), r.right() + 1, r.bottom() + 1}, textOffset(r), pos.x(),
                                        pos.y());
    m_grid.click(index.row(), index.column(), inside, ctrl);
    if (!m_editor)
        setFocus();
    viewport()->update();
}

void EditGridView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        clickAt(event->position().toPoint(), event->modifiers() & Qt::ControlModifier);
}

void EditGridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_grid.cellType() == GridCellType::CheckBox)
        clickAt(event->position().toPoint(), event->modifiers() & Qt::ControlModifier);
}

} // namespace schededit
