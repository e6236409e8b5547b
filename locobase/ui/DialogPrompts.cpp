/*
 * Fills the controller's set of prompts with modal dialogs. The parent window is looked up when a
 * prompt is called, so a box lies over whichever window is active then; choosePrinter is left
 * unset, and the controller then shows its own print dialog.
 */
#include "DialogPrompts.h"

#include <QApplication>
#include "common/ui/FileDialog.h"
#include <QInputDialog>

namespace locobase::ui {

LocoBaseController::Prompts dialogPrompts()
{
    LocoBaseController::Prompts p;
    p.message = [](const QString &title, const QString &text) {
        QMessageBox::warning(QApplication::activeWindow(), title, text);
    };
    p.askYesNo = [](const QString &title, const QString &text) {
        // Closing the box or pressing Enter at once counts as No.
        return QMessageBox::question(QApplication::activeWindow(), title, text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    p.askSave = [](const QString &title, const QString &text) {
        return QMessageBox::question(QApplication::activeWindow(), title, text,
                                     QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    };
    p.chooseFile = [](const QString &title, const QString &start, const QString &pattern, int language) {
        return common::ui::chooseFileName(QApplication::activeWindow(), false, title, start, pattern, language);
    };
    p.askText = [](const QString &title, const QString &prompt) {
        // A cancelled box gives an empty string, the same as an empty answer.
        return QInputDialog::getText(QApplication::activeWindow(), title, prompt);
    };
    return p;
}

} // namespace locobase::ui
