/*
 * Creates the editor's commands as actions and reports each trigger as one command(id) signal, so
 * menus and buttons can share them. Actions start without wording; retranslate() fills it in from
 * the text numbers kept per id, and must run once before they are shown and again after a language
 * change.
 */
#include "RouteEditActions.h"

#include "common/ui/WindowHelpers.h"

#include <QApplication>
#include <QStyle>

namespace routeedit {

namespace {
QIcon standardIcon(QStyle::StandardPixmap pixmap)
{
    return QApplication::style()->standardIcon(pixmap);
}
} // namespace

RouteEditActions::RouteEditActions(QObject *parent) : QObject(parent)
{
    make(CmdDeleteAllRoutes, 1, 30, standardIcon(QStyle::SP_TrashIcon));
    make(CmdSave, 2, 31, standardIcon(QStyle::SP_DialogSaveButton));
    make(CmdOpenDiagram, 3, 32, standardIcon(QStyle::SP_DialogOpenButton));
    // The language ids are consecutive and their captions start at text 5, so the second language
    // takes text 6. The -1 means no tool tip text of its own.
    for (int id = CmdLanguageGerman; id <= CmdLanguageFrench; ++id)
        make(id, 5 + id - CmdLanguageGerman, -1, QIcon())->setCheckable(true);
    make(CmdQuit, 15, 15, standardIcon(QStyle::SP_DialogCloseButton));
    make(CmdOtherRoute, 17, 35, QIcon());
    make(CmdSxBit, 18, 36, QIcon());
    make(CmdPause, 19, 37, QIcon());
    make(CmdLoco, 20, 38, QIcon());
    make(CmdSound, 21, 39, QIcon());
    // F1 opens the help from the diagram's window too, and with a drop-down open.
    common::ui::setApplicationKey(make(CmdHelp, 24, 24, standardIcon(QStyle::SP_DialogHelpButton)),
                                  QKeySequence(Qt::Key_F1));
}

QAction *RouteEditActions::make(int id, int captionText, int toolTipText, const QIcon &icon)
{
    auto *action = new QAction(icon, QString(), this);
    action->setData(id);
    m_actions.insert(id, action);
    m_captionText.insert(id, captionText);
    m_toolTipText.insert(id, toolTipText);
    // The id is captured by value because the connection outlives this call.
    connect(action, &QAction::triggered, this, [this, id] { Q_EMIT command(id); });
    return action;
}

void RouteEditActions::retranslate(const TextLookup &text, int language)
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        QAction *action = it.value();
        action->setText(QString::fromStdString(text(m_captionText.value(it.key()))));
        const int tip = m_toolTipText.value(it.key());
        // The fallback reads the caption back from the action, so setText has to come first.
        action->setToolTip(tip >= 0 ? QString::fromStdString(text(tip)) : action->text());
        // Languages count from 1, with German as 1. setChecked does not emit triggered, so
        // updating the marks sends no command.
        if (it.key() >= CmdLanguageGerman && it.key() <= CmdLanguageFrench)
            action->setChecked(it.key() - CmdLanguageGerman + 1 == language);
    }
}

} // namespace routeedit
