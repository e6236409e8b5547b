#pragma once

// The stored-values tests with the user's keys: a dialog or window that shows stored values is
// closed with OK every way a user does so (its OK button, Return with the focus in each of its
// fields in turn, Tab through every field and Return), with nothing edited, through the X
// server (see RealInput.h). What its fields show when it closes must be what they showed when
// it opened; the caller then saves and compares the file with the one read.
#include "common/ui/RealInput.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <vector>

namespace common::ui::test {

namespace detail {
// The field the focus widget belongs to: a combo's edit line stands for its combo.
inline QWidget *fieldOf(QWidget *w)
{
    if (w && qobject_cast<QLineEdit *>(w) && qobject_cast<QComboBox *>(w->parentWidget()))
        return w->parentWidget();
    return w;
}

// A field a value is shown in, where Return is the user's OK (a focused push button would
// take Return for itself).
inline bool isValueField(QWidget *w)
{
    if (!w || qobject_cast<QPushButton *>(w) || qobject_cast<QToolButton *>(w))
        return false;
    return qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w) ||
           qobject_cast<QAbstractButton *>(w);
}

// Selects the text of a line edit or editable combo box, as Tab leaves it.
inline void selectAsTabDoes(QWidget *field)
{
    if (auto *box = qobject_cast<QComboBox *>(field); box && box->lineEdit())
        box->lineEdit()->selectAll();
    else if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->selectAll();
}

inline QWidget *focusedField()
{
    return fieldOf(QApplication::focusWidget());
}

// A field as a fault names it: its object name, else its class.
inline QString nameOf(const QWidget *field)
{
    if (!field)
        return QStringLiteral("nothing");
    return field->objectName().isEmpty() ? QString::fromLatin1(field->metaObject()->className()) : field->objectName();
}

// Presses Tab once and waits until the focus has moved on from where it was.
inline bool tabOnce()
{
    QWidget *before = QApplication::focusWidget();
    return pressKeys(QStringLiteral("Tab")) && waitFor([before] { return QApplication::focusWidget() != before; }, 5000);
}
} // namespace detail

// What every value field under root shows, one line each (object name or class, and text).
inline QStringList shownValues(const QWidget *root)
{
    QStringList shown;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        QString value;
        if (auto *box = qobject_cast<QComboBox *>(w))
            value = box->currentText();
        else if (auto *edit = qobject_cast<QLineEdit *>(w); edit && !qobject_cast<QComboBox *>(w->parentWidget()) &&
                                                           !qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
            value = edit->text();
        else if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
            value = spin->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(w); button && button->isCheckable())
            value = button->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
        else
            continue;
        const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                       : w->objectName();
        shown << name + QStringLiteral(": ") + value;
    }
    return shown;
}

// The value fields of a window in the order Tab reaches them from where the focus is, as
// numbers of Tab presses (the field the focus started in is reached once Tab has gone round)
// with the field's name. Tab goes round once; the focus ends where it started.
struct TabStop {
    int presses = 0;
    QString name;
};
inline std::vector<TabStop> walkTabChain(QWidget *within, QStringList &faults, const QString &what)
{
    std::vector<TabStop> stops;
    QWidget *start = detail::focusedField();
    if (!start) {
        faults << what + QStringLiteral(": nothing has the focus");
        return stops;
    }
    for (int presses = 1; presses <= 80; ++presses) {
        if (!detail::tabOnce()) {
            faults << what + QStringLiteral(": Tab moves the focus nowhere");
            return stops;
        }
        QWidget *field = detail::focusedField();
        if (field && within->isAncestorOf(field) && detail::isValueField(field))
            stops.push_back({presses, detail::nameOf(field)});
        if (field == start)
            return stops;
    }
    faults << what + QStringLiteral(": Tab never comes back to the first field");
    return stops;
}

// Opens the dialog with `open` (which returns when it is closed) once for every way of
// closing it with OK: the button named okButton clicked, Return with the focus in each field
// in turn (reached with Tab, so its text is selected, as the user finds it), and Tab through
// every field back to the first and Return. Each way it must close, its fields showing what
// they showed when it opened. Returns the faults, each naming `what` and the way.
inline QStringList okEveryWay(const QString &what, const std::function<void()> &open, const QString &okButton)
{
    QStringList faults;
    std::vector<TabStop> stops;
    // Way 0: Tab through and Return, which also finds the fields; way 1: the OK button; then
    // Return in the field of each stop.
    for (size_t way = 0; way < 2 + stops.size(); ++way) {
        QString how;
        QTimer::singleShot(0, [&] {
            QPointer<QDialog> dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog) {
                faults << what + QStringLiteral(": no dialog");
                return;
            }
            if (!showFocused(*dialog)) {
                faults << what + QStringLiteral(": the dialog takes no focus");
                dialog->reject();
                return;
            }
            const QStringList before = shownValues(dialog);
            QStringList after;
            bool closedWithOk = false;
            QObject::connect(dialog, &QDialog::finished, dialog, [&after, &closedWithOk, dialog](int result) {
                after = shownValues(dialog);
                closedWithOk = result == QDialog::Accepted;
            });
            bool sent = false;
            if (way == 0) {
                how = QStringLiteral("Tab through to Return");
                stops = walkTabChain(dialog, faults, what);
                sent = pressKeys(QStringLiteral("Return"));
            } else if (way == 1) {
                how = QStringLiteral("the OK button");
                auto *ok = dialog->findChild<QPushButton *>(okButton);
                sent = ok && clickAt(ok);
            } else {
                // The dialog opens afresh each time, its focus where it was: the same presses
                // reach the same field.
                const TabStop &stop = stops[way - 2];
                how = QStringLiteral("Return in ") + stop.name + QStringLiteral(" after %1 x Tab").arg(stop.presses);
                QStringList tabs;
                for (int k = 0; k < stop.presses; ++k)
                    tabs << QStringLiteral("Tab");
                sent = pressKeys(tabs.join(QLatin1Char(' '))) && settle();
                if (sent && detail::nameOf(detail::focusedField()) != stop.name) {
                    faults << what + QStringLiteral(", ") + how + QStringLiteral(": Tab reached ") +
                                  detail::nameOf(detail::focusedField());
                }
                sent = sent && pressKeys(QStringLiteral("Return"));
            }
            if (!sent)
                faults << what + QStringLiteral(", ") + how + QStringLiteral(": input not delivered");
            if (!waitFor([&] { return !dialog || !dialog->isVisible(); }, 5000)) {
                faults << what + QStringLiteral(", ") + how + QStringLiteral(": the dialog stays open");
                dialog->reject();
                return;
            }
            if (!closedWithOk)
                faults << what + QStringLiteral(", ") + how + QStringLiteral(": not closed with OK");
            for (qsizetype i = 0; i < before.size(); ++i)
                if (i >= after.size() || after[i] != before[i])
                    faults << what + QStringLiteral(", ") + how + QStringLiteral(": showed \"") + before[i] +
                                  QStringLiteral("\", closed with \"") + after.value(i) + QStringLiteral("\"");
        });
        open();
    }
    return faults;
}

// The same for the fields a window shows (a form, a page) rather than a dialog: from `first`,
// Tab goes round the window and Return is pressed in every value field under `within` it
// reaches (its text selected, as Tab leaves it); after each the fields must still show what
// they showed. (Return and the next Tab go as one stroke of keys: the X server keeps their
// order, and the fields are compared once the focus has moved on.)
inline QStringList returnInEveryField(QWidget *within, QWidget *first, const QString &what)
{
    QStringList faults;
    first->setFocus(Qt::TabFocusReason);
    QWidget *start = detail::fieldOf(first);
    if (!waitFor([&] { return detail::focusedField() == start; }, 5000)) {
        faults << what + QStringLiteral(": the first field takes no focus");
        return faults;
    }
    const QStringList before = shownValues(within);
    // The first field has the focus as Tab gives it (its text selected): Return there first.
    QList<QWidget *> done{start};
    QString keys = QStringLiteral("Return Tab");
    QString returnIn = detail::nameOf(start); // the field Return is pressed in with the keys about to go
    for (int presses = 1; presses <= 200; ++presses) {
        QWidget *was = QApplication::focusWidget();
        if (!pressKeys(keys) || !waitFor([was] { return QApplication::focusWidget() != was; }, 5000)) {
            faults << what + QStringLiteral(": ") + keys + QStringLiteral(" moves the focus nowhere");
            return faults;
        }
        if (!returnIn.isEmpty()) {
            const QStringList after = shownValues(within);
            for (qsizetype i = 0; i < before.size(); ++i)
                if (i >= after.size() || after[i] != before[i])
                    faults << what + QStringLiteral(", Return in ") + returnIn + QStringLiteral(": showed \"") +
                                  before[i] + QStringLiteral("\", then \"") + after.value(i) + QStringLiteral("\"");
        }
        QWidget *field = detail::focusedField();
        if (field == start)
            return faults;
        returnIn.clear();
        keys = QStringLiteral("Tab");
        if (field && within->isAncestorOf(field) && detail::isValueField(field) && !done.contains(field)) {
            done << field;
            returnIn = detail::nameOf(field);
            keys = QStringLiteral("Return Tab");
        }
    }
    faults << what + QStringLiteral(": Tab never comes back to the first field");
    return faults;
}

// Return in each of the fields in turn, each given the focus as Tab gives it (its text
// selected), for fields Tab cannot go round (a tool bar beside a grid that keeps Tab for its
// cells); after each the fields under `within` must still show what they showed.
inline QStringList returnInEach(QWidget *within, const QList<QWidget *> &fields, const QString &what)
{
    QStringList faults;
    const QStringList before = shownValues(within);
    for (QWidget *field : fields) {
        const QString name = detail::nameOf(field);
        field->setFocus(Qt::TabFocusReason);
        if (!waitFor([&] { return detail::focusedField() == detail::fieldOf(field); }, 5000)) {
            faults << what + QStringLiteral(", Return in ") + name + QStringLiteral(": takes no focus");
            continue;
        }
        // A field that had the focus already keeps its cursor: select its text as Tab does.
        detail::selectAsTabDoes(field);
        if (!pressKeys(QStringLiteral("Return")) || !settle()) {
            faults << what + QStringLiteral(", Return in ") + name + QStringLiteral(": input not delivered");
            continue;
        }
        const QStringList after = shownValues(within);
        for (qsizetype i = 0; i < before.size(); ++i)
            if (i >= after.size() || after[i] != before[i])
                faults << what + QStringLiteral(", Return in ") + name + QStringLiteral(": showed \"") + before[i] +
                              QStringLiteral("\", then \"") + after.value(i) + QStringLiteral("\"");
    }
    return faults;
}

} // namespace common::ui::test
