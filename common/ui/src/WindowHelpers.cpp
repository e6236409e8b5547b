#include "common/ui/WindowHelpers.h"

#include "common/LanguageTexts.h"
#include "common/ProgramVersion.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QToolTip>
#include <QWidget>

namespace common::ui {

namespace {

// The system's upper case on code page 1252 letters: a..z and U+00E0..U+00FF minus 32.
QString upperCase1252(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= 0xE0 && u <= 0xFF))
            c = QChar(static_cast<char16_t>(u - 32));
    }
    return out;
}

// The one remembered completion of the program: which box, and the text length then.
struct TypeAheadState {
    QPointer<QComboBox> combo;
    qsizetype length = 0;
    bool busy = false;
};

TypeAheadState &typeAheadState()
{
    static TypeAheadState state;
    return state;
}

} // namespace

QString BuildMainWindowTitle(const common::LanguageTexts &texts)
{
    return QString::fromStdString(common::BuildMainWindowTitle(texts.uiText(40)));
}

QWidget *ShowStartupVersionWindow(const QString &text)
{
    auto *window = new QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("startupVersionWindow"));
    window->setWindowTitle(QString::fromStdString(common::startupWindowTitle()));
    window->setFixedSize(300, 40);
    auto *label = new QLabel(text, window);
    label->setObjectName(QStringLiteral("startupText"));
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(10, 10, 280, 20);
    window->setCursor(Qt::WaitCursor);

    QScreen *screen = QGuiApplication::primaryScreen();
    if (screen) {
        QRect area = screen->geometry();
        window->move(area.center() - QPoint(150, 20));
        QCursor::setPos(screen, area.center());
    }
    window->show();
    QCoreApplication::processEvents();
    return window;
}

void SelectComboItemByTyping(QComboBox *combo)
{
    if (!combo || !combo->lineEdit())
        return;
    TypeAheadState &state = typeAheadState();
    if (state.busy)
        return;
    QLineEdit *edit = combo->lineEdit();
    const QString typed = upperCase1252(edit->text());
    const qsizetype length = typed.size();
    if (state.combo == combo && length <= state.length) {
        state.length = length;   // the user is deleting: complete nothing
        return;
    }
    if (length == 0)
        return;
    state.combo = nullptr;
    for (int i = 0; i < combo->count(); ++i) {
        const QString item = combo->itemText(i);
        if (item.size() < length || upperCase1252(item.left(length)) != typed)
            continue;
        state.busy = true;
        combo->setCurrentIndex(i);
        edit->setText(item);   // also when the item was already the current one
        edit->setSelection(static_cast<int>(length), static_cast<int>(item.size() - length));
        state.busy = false;
        state.combo = combo;
        state.length = length;
        return;
    }
}

void makeValueCombo(QComboBox *combo, ComboTyping typing)
{
    combo->setEditable(true);
    combo->setCompleter(nullptr);
    combo->setInsertPolicy(QComboBox::NoInsert);
    if (typing == ComboTyping::CompleteTyped)
        QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo,
                         [combo](const QString &) { SelectComboItemByTyping(combo); });
}

QString toolTipMarkup(const QString &text, const QString &title, int icon)
{
    QString body = text.toHtmlEscaped();
    body.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    QString html;
    if (!title.isEmpty()) {
        QString sign;
        switch (icon) {
        case ToolTipInfo:
            sign = QStringLiteral("\u2139 ");
            break;
        case ToolTipWarning:
            sign = QStringLiteral("\u26A0 ");
            break;
        case ToolTipError:
            sign = QStringLiteral("\u2716 ");
            break;
        default:
            break;
        }
        html = QStringLiteral("<b>%1%2</b><br/>").arg(sign, title.toHtmlEscaped());
    }
    html += body;
    // Wider tips wrap at the maximum width; shorter ones keep their own width.
    QFontMetrics metrics(QToolTip::font());
    if (metrics.horizontalAdvance(text) > kToolTipMaxWidth || metrics.horizontalAdvance(title) > kToolTipMaxWidth)
        return QStringLiteral("<table width=\"%1\"><tr><td>%2</td></tr></table>").arg(kToolTipMaxWidth).arg(html);
    return QStringLiteral("<qt>%1</qt>").arg(html);
}

void SetGadgetToolTip(QWidget *window, QWidget *gadget, const QString &text, const QString &title, int icon)
{
    (void)window;
    if (!gadget)
        return;
    gadget->setToolTip(toolTipMarkup(text, title, icon));
}

bool acceptCloseFromOwner(QWidget *window, QCloseEvent *event)
{
    if (window->property("kvClosing").toBool()) {
        event->accept();
        return true;
    }
    event->ignore();
    return false;
}

void closeOnEscape(QWidget *window)
{
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, window, [window] { window->close(); });
}

void setApplicationKey(QAction *action, const QKeySequence &key)
{
    action->setShortcut(key);
    action->setShortcutContext(Qt::ApplicationShortcut);
}

} // namespace common::ui
