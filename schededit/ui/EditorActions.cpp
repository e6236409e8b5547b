#include "EditorActions.h"

#include "common/ui/Pictures.h"
#include "common/ui/WindowHelpers.h"

#include <QActionGroup>
#include <QApplication>
#include <QStyle>

namespace schededit {

namespace {
// The style's own pictures: the same on every desktop, whatever icon theme it has.
QIcon styleIcon(QStyle::StandardPixmap picture)
{
    return QApplication::style()->standardIcon(picture);
}
} // namespace

EditorActions::EditorActions(QObject *parent) : QObject(parent)
{
    make(cmd::NewFromMenu, 2, 0);
    make(cmd::NewFromToolbar, 0, 40, styleIcon(QStyle::SP_FileIcon));
    make(cmd::Open, 3, 41, styleIcon(QStyle::SP_DirOpenIcon));
    make(cmd::LoadLayout, 4, 42, styleIcon(QStyle::SP_DirIcon));
    make(cmd::LayoutView, 43, 43, styleIcon(QStyle::SP_ComputerIcon));
    make(cmd::Save, 5, 44, styleIcon(QStyle::SP_DialogSaveButton));
    make(cmd::SaveAs, 6, 0);
    make(cmd::CopyFromFile, 7, 0);
    make(cmd::ImportOld, 8, 0);
    make(cmd::Print, 9, 0);
    make(cmd::PrintDefault, 0, 45, styleIcon(QStyle::SP_FileDialogDetailedView));
    make(cmd::Exit, 10, 51, styleIcon(QStyle::SP_DialogCloseButton));
    make(cmd::CutLine, 12, 0);
    make(cmd::CopyLine, 13, 0);
    make(cmd::PasteLine, 14, 0);
    make(cmd::InsertLine, 15, 0);
    make(cmd::ReplaceLoco, 16, 0);
    make(cmd::JumpDisplay, 17, 0)->setCheckable(true);
    make(cmd::FindCommand, 18, 49, styleIcon(QStyle::SP_FileDialogContentsView));
    make(cmd::MoveCopy, 20, 0);
    make(cmd::MoveMove, 21, 0);
    make(cmd::CopyLines, 22, 0);
    make(cmd::RenameSequence, 24, 47, styleIcon(QStyle::SP_FileDialogInfoView));
    make(cmd::Undo, 0, 48, styleIcon(QStyle::SP_ArrowBack));
    make(cmd::Help, 26, 50, styleIcon(QStyle::SP_DialogHelpButton));
    // Help, save and open answer their keys wherever the editor has the keyboard: in each of
    // its windows, in a cell being typed in and in a cell's open drop-down (a modal dialog
    // keeps them for itself).
    const std::pair<int, QKeySequence> keys[] = {{cmd::Help, QKeySequence(Qt::Key_F1)},
                                                 {cmd::Save, QKeySequence(QKeySequence::Save)},
                                                 {cmd::Open, QKeySequence(QKeySequence::Open)}};
    for (const auto &[id, key] : keys)
        common::ui::setApplicationKey(m_actions[id], key);

    auto *languages = new QActionGroup(this);
    for (int id = cmd::LanguageFirst; id <= cmd::LanguageLast; ++id) {
        QAction *a = make(id, 28 + id - cmd::LanguageFirst, 0);
        a->setCheckable(true);
        a->setIcon(common::ui::languageFlagIcon(1 + id - cmd::LanguageFirst));
        languages->addAction(a);
    }
}

const QList<int> &EditorActions::toolbarOrder()
{
    static const QList<int> order = {cmd::NewFromToolbar, cmd::Open, cmd::LoadLayout, cmd::LayoutView,
                                     cmd::Save, cmd::PrintDefault, kSeparator, cmd::RenameSequence, cmd::Undo,
                                     cmd::FindCommand, kSeparator, cmd::Help, cmd::Exit};
    return order;
}

QAction *EditorActions::make(int id, int captionText, int toolTipText, const QIcon &icon)
{
    auto *a = new QAction(icon, QString(), this);
    a->setData(id);
    a->setObjectName(QStringLiteral("command%1").arg(id));
    connect(a, &QAction::triggered, this, [this, id] { Q_EMIT command(id); });
    m_actions.insert(id, a);
    m_captionText.insert(id, captionText);
    m_toolTipText.insert(id, toolTipText);
    return a;
}

void EditorActions::retranslate(const TextLookup &menuText)
{
    for (auto it = m_actions.begin(); it != m_actions.end(); ++it) {
        const int caption = m_captionText.value(it.key());
        const int tip = m_toolTipText.value(it.key());
        const QString tipText = tip ? QString::fromStdString(menuText(tip)) : QString();
        it.value()->setText(caption ? QString::fromStdString(menuText(caption)) : tipText);
        it.value()->setToolTip(tip ? tipText : it.value()->text());
    }
}

} // namespace schededit
