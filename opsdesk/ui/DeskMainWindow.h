#pragma once

#include <QMainWindow>

namespace opsdesk {

// The operating desk's main window.
class DeskMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit DeskMainWindow(QWidget *parent = nullptr);
};

} // namespace opsdesk
