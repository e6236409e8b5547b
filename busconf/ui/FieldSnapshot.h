#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace busconf::ui {

// The fields of a page as they stood before a read cleared them. A read that stops before its
// end gives every field it did not read its value back, so a register that was never read
// shows what it showed before, not an empty field; a field whose register answered keeps
// what the answer put there, also when that is the empty field the read began with.
class FieldSnapshot {
public:
    ~FieldSnapshot() { forget(); }
    // Records every field of the page (line edits, combo boxes, check and option gadgets).
    void take(QWidget *page);
    // From now on a change of a field marks it as read.
    void watch();
    // The field's register answered: it is read, whatever it shows.
    void markRead(const QWidget *field);
    // Every field not changed since watch() gets its recorded value back; then forget().
    void restoreUnchanged();
    void forget();

private:
    struct Field {
        QPointer<QWidget> widget;
        QString text;
        int index = -1;
        bool checked = false;
        bool changed = false;
    };
    QList<Field> m_fields;
    QList<QMetaObject::Connection> m_watches;
};

} // namespace busconf::ui
