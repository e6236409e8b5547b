#pragma once

#include "busconf/ChannelModule.h"

#include "ModulePage.h"

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace busconf::ui {

// The channel module's page: the split tables and the paired table, each on an inner page
// with three header rows, twenty channels, the further value, the version and the file
// buttons.
class ChannelPage : public ModulePage {
    Q_OBJECT
public:
    ChannelPage(const common::LanguageTexts &texts, QWidget *parent = nullptr);

    void retranslate();
    QTabWidget *variants() const { return m_variants; }
    channel_module::Variant variant() const;

    channel_module::Fields fields(channel_module::Variant variant) const;
    // Choices take the item of the text; a text no item has leaves the choice.
    void showFields(channel_module::Variant variant, const channel_module::Fields &fields);
    void showSplitView(const channel_module::SplitView &view);
    void showPairedView(const channel_module::PairedView &view);
    // A loaded file: addresses as given, a choice set only when its code names an item.
    void showLoaded(channel_module::Variant variant, const std::array<channel_module::LoadedEntry, 24> &entries);
    void clear(channel_module::Variant variant);
    void setDefaults(channel_module::Variant variant);

    // Address fields: 0..19 the channels, 20..22 the header rows.
    QLineEdit *addressField(channel_module::Variant variant, int index) const;
    QComboBox *functionChoice(channel_module::Variant variant, int index) const;
    QLineEdit *extraField(channel_module::Variant variant) const;
    QLineEdit *versionField(channel_module::Variant variant) const;
    QLineEdit *display(int i) const { return m_displays[size_t(i)]; }   // split 0, 1; paired counts 2..5
    QLabel *pairLabel(int pair) const { return m_pairLabels[size_t(pair)]; }
    QPushButton *fileButton(channel_module::Variant variant, bool load) const;

Q_SIGNALS:
    void saveRequested(channel_module::Variant variant);
    void loadRequested(channel_module::Variant variant);
    // The first header row of the paired table took the information item.
    void informationItemChosen();

private:
    struct VariantGadgets {
        QWidget *page = nullptr;
        QGroupBox *headerFrame = nullptr;
        std::array<QLabel *, 3> headerCaptions{};
        std::array<QLabel *, 4> columnCaptions{};
        std::array<QLineEdit *, 23> addresses{};
        std::array<QComboBox *, 23> functions{};
        QLineEdit *version = nullptr;
        QLineEdit *extra = nullptr;
        std::array<QLabel *, 4> captions{};   // version, file, extra (two)
        QPushButton *save = nullptr;
        QPushButton *load = nullptr;
        std::array<QGroupBox *, 2> tables{};
        std::array<QLabel *, 22> rowCaptions{};
    };
    QWidget *buildHeader(VariantGadgets &g, channel_module::Variant variant);
    void buildSplit();
    void buildPaired();
    QLineEdit *addressFieldMade(QWidget *parent, const QString &name);
    const VariantGadgets &gadgets(channel_module::Variant variant) const;
    VariantGadgets &gadgets(channel_module::Variant variant);
    int itemTextOf(channel_module::Variant variant, int index, int code) const;

    QTabWidget *m_variants = nullptr;
    VariantGadgets m_split, m_paired;
    std::array<QLineEdit *, 6> m_displays{};
    std::array<QLabel *, 10> m_pairLabels{};
    std::array<QLabel *, 4> m_countCaptions{};
};

} // namespace busconf::ui
