#pragma once

// A diagram view of 2 x 2 pages of 1280 x 1024, shown 800 x 600, that records the page signal.
#include "diagram/ui/DiagramView.h"

#include <gtest/gtest.h>

#include <QScrollBar>

#include <memory>
#include <utility>
#include <vector>

namespace diagram::ui {

class DiagramViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pages.BuildPageFormatTable(1280, 1024, 1); // 2 x 2 pages, 2560 x 2048
        surface.create(pages.current().width, pages.current().height, Qt::gray);
        view = std::make_unique<DiagramView>(surface, pages);
        view->resize(800, 600);
        view->show();
        QObject::connect(view.get(), &DiagramView::pageShown, [this](int page, int count) {
            shown.push_back({page, count});
        });
    }
    int x() const { return view->horizontalScrollBar()->value(); }
    int y() const { return view->verticalScrollBar()->value(); }

    DiagramSurface surface;
    PageFormatTable pages;
    std::unique_ptr<DiagramView> view;
    std::vector<std::pair<int, int>> shown;
};

} // namespace diagram::ui
