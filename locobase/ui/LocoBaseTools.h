#pragma once

#include "CategoryWindow.h"
#include "LocoListWindow.h"
#include "MeasureWindow.h"
#include "locobase/LocoBook.h"
#include "locobase/MeasureSettings.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QPrinter;

namespace locobase::ui {

class LocoBaseWindow;

// The loco database's tools beside the editor: the overview list, the printouts, the
// category window and the speed measurement. The controller builds it once and attaches it
// to each main window it builds.
class LocoBaseTools : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(const QString &title, const QString &text)> message;
        std::function<bool(const QString &title, const QString &text)> askYesNo;
        // Sets up the printer of a job (the print dialog); false when the user cancels.
        std::function<bool(QPrinter &printer, const QString &jobName)> choosePrinter;
        std::function<bool()> stationAnswering;
        // Shows the loco of this name in the form as a typed name does.
        std::function<void(const QString &name)> showLoco;
        // Writes the category names to their file.
        std::function<void()> saveCategories;
    };

    LocoBaseTools(LocoBook &book, LocoTexts &texts, MeasureBus &bus, const platform::Clock &clock, Hooks hooks);
    ~LocoBaseTools() override;

    void attach(LocoBaseWindow *window, int language);
    MeasureSettings &measureSettings() { return m_settings; }

    // The print command: mode 0 from the main window, mode 1 from the overview list.
    void print(int mode);
    void openCategories();
    void openMeasure();
    // The program ends: a measurement stops at once.
    void shutdown();

    LocoListWindow *listWindow() const { return m_list; }
    CategoryWindow *categoryWindow() const { return m_categories; }
    MeasureWindow *measureWindow() const { return m_measure; }

private:
    void openList();
    void sortList(int column);
    void printDataSheet();
    void printList();
    QString t(int n) const;

    LocoBook &m_book;
    LocoTexts &m_texts;
    MeasureBus &m_bus;
    const platform::Clock &m_clock;
    Hooks m_hooks;
    MeasureSettings m_settings;
    QPointer<LocoBaseWindow> m_window;
    int m_language = 1;
    QPointer<LocoListWindow> m_list;
    QPointer<CategoryWindow> m_categories;
    QPointer<MeasureWindow> m_measure;
};

} // namespace locobase::ui
