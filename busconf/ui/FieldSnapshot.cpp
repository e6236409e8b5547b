/*
 * Copies the values of a page's input widgets so they can be put back after the page has been
 * emptied. The order of calls matters: take() copies the values, the caller then empties the page,
 * and only then watch() listens for changes. restoreUnchanged() writes back the entries whose
 * changed mark is still unset. Both it and a new take() drop the old entries and connections first
 * or last.
 */
#include "FieldSnapshot.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

namespace busconf::ui {

void FieldSnapshot::take(QWidget *page)
{
    forget();
    if (!page)
        return;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        Field f;
        f.widget = w;
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            // The line edit of an editable combo box belongs to the combo box.
            if (qobject_cast<QComboBox *>(edit->parentWidget()))
                continue;
            f.text = edit->text();
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            f.index = combo->currentIndex();
            f.text = combo->currentText();
        } else if (auto *button = qobject_cast<QAbstractButton *>(w); button && button->isCheckable()) {
            f.checked = button->isChecked();
        } else {
            continue;
        }
        m_fields.append(f);
    }
}

void FieldSnapshot::watch()
{
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        QWidget *w = m_fields[i].widget;
        // The lambda finds its entry by position, so m_fields must not grow or shrink while the
        // connections live.
        auto changed = [this, i] { m_fields[i].changed = true; };
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            m_watches.append(QObject::connect(edit, &QLineEdit::textChanged, changed));
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            m_watches.append(QObject::connect(combo, &QComboBox::currentIndexChanged, changed));
            m_watches.append(QObject::connect(combo, &QComboBox::editTextChanged, changed));
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            m_watches.append(QObject::connect(button, &QAbstractButton::toggled, changed));
        }
    }
}

// Needed when the answer equals what the emptied field already shows, since setText() with the
// same text emits no textChanged.
void FieldSnapshot::markRead(const QWidget *field)
{
    for (Field &f : m_fields)
        if (f.widget == field)
            f.changed = true;
}

void FieldSnapshot::restoreUnchanged()
{
    // The watches go first: restoring one widget can alter another, which would then count as read
    // and be skipped.
    for (QMetaObject::Connection &c : m_watches)
        QObject::disconnect(c);
    m_watches.clear();
    for (const Field &f : m_fields) {
        if (f.changed || !f.widget)
            continue;
        if (auto *edit = qobject_cast<QLineEdit *>(f.widget)) {
            edit->setText(f.text);
        } else if (auto *combo = qobject_cast<QComboBox *>(f.widget)) {
            // The index goes first, because selecting an item replaces the edit text.
            combo->setCurrentIndex(f.index);
            if (combo->isEditable())
                combo->setEditText(f.text);
        } else if (auto *button = qobject_cast<QAbstractButton *>(f.widget)) {
            // An option of a group is given back by checking the one that was checked.
            if (f.checked || !button->autoExclusive())
                button->setChecked(f.checked);
        }
    }
    forget();
}

void FieldSnapshot::forget()
{
    for (QMetaObject::Connection &c : m_watches)
        QObject::disconnect(c);
    m_watches.clear();
    m_fields.clear();
}

} // namespace busconf::ui
