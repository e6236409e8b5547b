#pragma once

// The one check of every program's window tests for texts a user would call cut: a label,
// button or check box narrower than its text, a list heading narrower than its section's
// contents, two texts or controls on top of each other (check boxes without text touching,
// which reads as one box), or one reaching past the window's edge.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QList>
#include <QSlider>
#include <QStringList>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>

namespace kvtest {

// The headings of a list or table that are narrower than their text needs.
inline QStringList cutHeadings(QHeaderView *header)
{
    QStringList found;
    if (!header || !header->isVisible() || !header->model())
        return found;
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        const QString heading = header->model()->headerData(c, header->orientation()).toString();
        if (!heading.trimmed().isEmpty() && header->sectionSize(c) < header->sectionSizeHint(c))
            found << QStringLiteral("cut heading: %1 (%2 of %3)")
                         .arg(heading)
                         .arg(header->sectionSize(c))
                         .arg(header->sectionSizeHint(c));
    }
    return found;
}

// Everything cut or overlapping in `window`; empty when there is none.
inline QStringList cutOrOverlapping(QWidget *window)
{
    QStringList found;
    QList<QWidget *> texts;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window))
            continue;
        QString text;
        int need = 0;
        if (auto *tree = qobject_cast<QTreeView *>(w))
            found << cutHeadings(tree->header());
        else if (auto *table = qobject_cast<QTableView *>(w))
            found << cutHeadings(table->horizontalHeader());
        if (qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QSlider *>(w)) {
            if (w->parentWidget() == window)
                texts << w; // a control takes part in the overlap check
            continue;
        }
        if (auto *tool = qobject_cast<QToolButton *>(w);
            tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
            continue; // shows its picture, not its text
        if (auto *box = qobject_cast<QCheckBox *>(w); box && box->text().isEmpty()) {
            texts << w;
            continue;
        }
        if (auto *box = qobject_cast<QCheckBox *>(w)) {
            text = box->text();
            need = box->sizeHint().width();
        } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            text = b->text();
            need = b->fontMetrics().horizontalAdvance(QString(text).remove(QLatin1Char('&'))) + 8;
        } else if (auto *l = qobject_cast<QLabel *>(w); l && !l->wordWrap() && l->pixmap().isNull()) {
            text = l->text();
            need = l->fontMetrics().horizontalAdvance(text) + l->indent();
            if (w->contentsRect().width() < need)
                found << QStringLiteral("cut: ") + text;
            if (!text.trimmed().isEmpty())
                texts << w;
            continue;
        } else {
            continue;
        }
        if (text.trimmed().isEmpty())
            continue;
        if (w->width() < need)
            found << QStringLiteral("cut: ") + text;
        texts << w;
    }
    const auto bareBox = [](QWidget *w) {
        auto *box = qobject_cast<QCheckBox *>(w);
        return box && box->text().isEmpty();
    };
    for (QWidget *w : texts)
        if (w->parentWidget() == window && !window->rect().contains(w->geometry()))
            found << QStringLiteral("beyond the edge: %1 %2,%3")
                         .arg(QLatin1String(w->metaObject()->className()))
                         .arg(w->x())
                         .arg(w->y());
    for (int i = 0; i < texts.size(); ++i)
        for (int j = i + 1; j < texts.size(); ++j)
            if (texts[i]->parentWidget() == texts[j]->parentWidget() &&
                (bareBox(texts[i]) && bareBox(texts[j])
                     ? texts[i]->geometry().adjusted(0, 0, 1, 1).intersects(texts[j]->geometry())
                     : texts[i]->geometry().intersects(texts[j]->geometry())))
                found << QStringLiteral("overlap: %1 %2 / %3 %4")
                             .arg(QLatin1String(texts[i]->metaObject()->className()))
                             .arg(texts[i]->x())
                             .arg(QLatin1String(texts[j]->metaObject()->className()))
                             .arg(texts[j]->x());
    return found;
}

} // namespace kvtest
