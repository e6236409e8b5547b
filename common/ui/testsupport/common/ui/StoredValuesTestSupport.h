#pragma once

// The editors' stored-values tests: every dialog or field that shows a stored value is gone
// through with nothing edited and closed with OK, and the file saved afterwards must be the
// file read, byte for byte.
#include "kvtest/TreeFiles.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <string>
#include <vector>

namespace common::ui::test {

// Closes the next dialog that opens with its OK button (the button named okButton); a dialog
// that does not open, or stays open after OK, is noted in `faults`.
inline void okWhenOpen(QStringList &faults, const QString &what, const QString &okButton)
{
    QTimer::singleShot(0, [&faults, what, okButton] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            faults << what + QStringLiteral(": no dialog");
            return;
        }
        auto *ok = dialog->findChild<QPushButton *>(okButton);
        if (!ok) {
            faults << what + QStringLiteral(": no OK button");
            dialog->reject();
            return;
        }
        ok->click();
        if (dialog->isVisible()) {
            faults << what + QStringLiteral(": OK refused");
            dialog->reject();
        }
    });
}

// The files the test goes through: the demo's document, and the fixture in the tests' data
// folder whose names and numbers stand at their limits (fixture: its path from the top of the
// source tree).
inline std::vector<std::string> storedValuesSources(const std::string &demoDir, const std::string &demoFile,
                                                    const std::string &fixture)
{
    return {demoDir + "/" + demoFile, (kvtest::sourceRoot(demoDir) / fixture).string()};
}

} // namespace common::ui::test
