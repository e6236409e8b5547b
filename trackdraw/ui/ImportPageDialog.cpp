/*
 * Shows the six values of an ImportSettings for editing. The constructor copies them into the
 * fields, and only store() writes them back, which OK calls before accept(), so they are in place
 * when the dialog ends. The settings are held by reference and must outlive the dialog.
 */
#include "ImportPageDialog.h"

#include "common/ui/WindowHelpers.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>

namespace trackdraw {

ImportPageDialog::ImportPageDialog(ImportSettings &settings, const std::function<QString(int)> &text, QWidget *parent)
    : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("importPageDialog"));
    setWindowTitle(text(43));
    auto *form = new QFormLayout;
    auto number = [this](int value) {
        auto *edit = new QLineEdit(QString::number(value), this);
        // The validator still lets an unfinished entry such as an empty field stand, which is why
        // store() tests the sizes again.
        edit->setValidator(new QIntValidator(1, 9999, edit));
        return edit;
    };
    m_width = number(settings.pageWidth);
    m_height = number(settings.pageHeight);
    form->addRow(text(731), m_width);
    form->addRow(text(732), m_height);
    // This order also fixes the labels, texts 733 to 736, and the positions store() reads; change
    // all of them together.
    const std::array<int, 4> buses = {settings.blockBus, settings.turnoutBus, settings.signalBus, settings.buttonBus};
    for (size_t i = 0; i < m_buses.size(); ++i) {
        m_buses[i] = new QComboBox(this);
        for (int line = 0; line <= 8; ++line)
            m_buses[i]->addItem(QString::number(line));
        // The entries run from 0, so the index is the bus line itself. A stored line of 12 shows
        // as 8, and OK then stores 8.
        m_buses[i]->setCurrentIndex(std::clamp(buses[i], 0, 8));
        form->addRow(text(733 + int(i)), m_buses[i]);
    }
    auto *box = new QDialogButtonBox(this);
    QPushButton *ok = box->addButton(text(121), QDialogButtonBox::AcceptRole);
    box->addButton(text(124), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, [this] {
        store();
        accept();
    });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(box);
    setLayout(form);
    common::ui::answerKeys(this, ok);
}

void ImportPageDialog::store()
{
    // Empty or unreadable text converts to 0 and leaves the old size.
    if (const int w = m_width->text().toInt(); w > 0)
        m_settings.pageWidth = w;
    if (const int h = m_height->text().toInt(); h > 0)
        m_settings.pageHeight = h;
    m_settings.blockBus = m_buses[0]->currentIndex();
    m_settings.turnoutBus = m_buses[1]->currentIndex();
    m_settings.signalBus = m_buses[2]->currentIndex();
    m_settings.buttonBus = m_buses[3]->currentIndex();
}

} // namespace trackdraw
