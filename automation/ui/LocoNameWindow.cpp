#include "LocoNameWindow.h"

#include "common/ReadProblem.h"
#include "common/ui/WindowHelpers.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace automation {

namespace {
constexpr int kLocoNameTitleText = 1191; // "Loknamen ändern", after three blanks
constexpr int kLocoNameLabelText = 1192; // "Lokname für Sequenz %1"
} // namespace

LocoNameWindow::LocoNameWindow(int sequence, const std::vector<std::string> &names, const common::LanguageTexts &texts,
                               QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_sequence(sequence)
{
    setWindowTitle(QString::fromStdString("   " + texts.uiText(kLocoNameTitleText)));
    setFixedSize(190, 110);
    auto *label = new QLabel(
        QString::fromStdString(common::fillPlaceholders(texts.uiText(kLocoNameLabelText), {std::to_string(sequence)})), this);
    label->setGeometry(10, 10, 170, 20);
    m_names = new QComboBox(this);
    // Typing selects the first matching name.
    common::ui::makeValueCombo(m_names, common::ui::ComboTyping::CompleteTyped);
    for (const std::string &name : names)
        m_names->addItem(QString::fromStdString(name));
    m_names->setGeometry(45, 30, 100, 24);
    m_ok = new QPushButton(QStringLiteral("ok"), this);
    m_ok->setGeometry(55, 70, 80, 30);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &LocoNameWindow::accept);
}

void LocoNameWindow::accept()
{
    const QString name = m_names->currentText().trimmed();
    if (name.isEmpty())
        return;
    m_accepted = true;
    Q_EMIT nameEntered(m_sequence, name);
    QDialog::accept();
}

void LocoNameWindow::withdraw()
{
    m_accepted = true;
    QDialog::reject();
}

void LocoNameWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The name offered is selected: a name typed replaces it.
    m_names->setFocus();
    if (QLineEdit *edit = m_names->lineEdit())
        edit->selectAll();
}

void LocoNameWindow::closeEvent(QCloseEvent *event)
{
    // The sequence waits for a name: only OK ends the window.
    if (!m_accepted)
        event->ignore();
}

void LocoNameWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape would reject the dialog and leave the sequence waiting with no window.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

} // namespace automation
