#include "ModulePanel.h"

#include "common/LanguageTexts.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace busconf::ui {

namespace {

// Text numbers of the type pages (their captions) and of the address module page.
constexpr int kAddressModuleCaption = 480;
constexpr int kAddressModuleNote = 481;
constexpr int kAddressModuleFirstStep = 482;
constexpr int kAddressModuleField = 487;

// Every input field has this background.
const char *const kInputStyle = "background-color: #FFFFE8;";

} // namespace

ModulePanel::ModulePanel(const common::LanguageTexts &texts, QWidget *parent) : QWidget(parent), m_texts(texts)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("TypePanel"));
    m_tabs->setUsesScrollButtons(false);
    v->addWidget(m_tabs);
    const int index = m_tabs->addTab(buildAddressModulePage(), QString());
    m_tabs->tabBar()->setTabData(index, int(AddressModule));
    retranslate();
}

QWidget *ModulePanel::buildAddressModulePage()
{
    auto *page = new QWidget(this);
    auto *g = new QGridLayout(page);
    m_addressCaption = new QLabel(page);
    g->addWidget(m_addressCaption, 0, 0);
    m_address = new QLineEdit(page);
    m_address->setObjectName(QStringLiteral("AddressModuleAddress"));
    m_address->setMaxLength(3);
    m_address->setMaximumWidth(50);
    m_address->setStyleSheet(QLatin1String(kInputStyle));
    m_address->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), m_address));
    connect(m_address, &QLineEdit::textEdited, this, [this] { Q_EMIT addressFieldEdited(m_address); });
    g->addWidget(m_address, 0, 1, Qt::AlignLeft);
    m_addressNote = new QLabel(page);
    m_addressNote->setStyleSheet(QStringLiteral("color: #FF0000;"));
    g->addWidget(m_addressNote, 1, 0, 1, 3);
    for (size_t i = 0; i < m_addressSteps.size(); ++i) {
        m_addressSteps[i] = new QLabel(page);
        g->addWidget(m_addressSteps[i], 2 + int(i), 0, 1, 3);
    }
    g->setColumnStretch(2, 1);
    g->setRowStretch(7, 1);
    return page;
}

void ModulePanel::retranslate()
{
    auto t = [this](int n) { return QString::fromStdString(m_texts.uiText(n)); };
    m_tabs->setTabText(m_tabs->indexOf(m_address->parentWidget()), t(kAddressModuleCaption));
    m_addressCaption->setText(t(kAddressModuleField));
    m_addressNote->setText(t(kAddressModuleNote));
    for (size_t i = 0; i < m_addressSteps.size(); ++i)
        m_addressSteps[i]->setText(t(kAddressModuleFirstStep + int(i)));
}

ModuleType ModulePanel::currentType() const
{
    return ModuleType(m_tabs->tabBar()->tabData(m_tabs->currentIndex()).toInt());
}

void ModulePanel::clearPage(ModuleType type)
{
    if (type == AddressModule)
        m_address->clear();
}

} // namespace busconf::ui
