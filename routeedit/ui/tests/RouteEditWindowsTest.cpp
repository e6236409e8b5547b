// The route editor's main window holds its whole texts in every language.
#include "RouteDiagramDisplay.h"
#include "RouteEditFixture.h"

#include "kvtest/CutTexts.h"

#include <QLabel>
#include <QTreeWidget>

namespace routeedit::test {
namespace {

// Route 998 of the demo holds one element of every kind, so its rows show every kind word.
const char *const kEveryKind[] = {
    "998%1234%001",      "998%1235%001%g",   "998%1236%001%Hp1", "998%1237%001%ein",  "998%1238%001%frei",
    "998%1240%0%0%Pfiff", "998%1241%012%Lok1", "998%1243%001%Text", "998%1245%033%3%1%1", "998%1247%001%05",
    "998%1248%001%ein",   "998%1249%001%zu",   "998%1255%998%2.5",
    // Conditions whose texts are long in some language.
    "998%2003%001%ein%  1", "998%2008%001%12%  2", "998%2005%012%Dampflok%  3", "998%2001%001%abbiedend%  4",
    // A condition kept as written (no push button 999): its row says so and shows the line.
    "998%2003%999%ein%  5",
};
constexpr int kElementLines = 13;

TEST_F(RouteEditStart, FixedWindowsCutNoTextInAnyLanguage)
{
    {
        std::ofstream routes(file("Demo.FS"), std::ios::binary | std::ios::app);
        for (const char *line : kEveryKind)
            routes << line << "\r\n";
    }
    RouteEditController &e = start();
    RouteEditWindow *window = e.mainWindow();
    window->show();
    QTreeWidget *list = window->elementList(0);
    const int kinds = kElementLines;
    RouteCanvasWindow *canvas = e.canvasWindow();
    const char *pages[] = {"", "Seite 1 von ", "Page 1 of ", "Pagina 1 di ", "Page 1 sur "};
    for (int language = 1; language <= 4; ++language) {
        SCOPED_TRACE(language);
        e.actions().action(CmdLanguageGerman + language - 1)->trigger();
        ASSERT_EQ(e.language(), language);
        window->routeSelector()->setEditText(QStringLiteral("998"));
        ASSERT_TRUE(waitFor([&] {
            return list->topLevelItemCount() >= kinds && !list->topLevelItem(kinds - 1)->text(0).isEmpty();
        }));
        QStringList found;
        EXPECT_TRUE(waitFor([&] { return (found = kvtest::cutOrOverlapping(window)).isEmpty(); }, 3000))
            << found.join(QLatin1Char('|')).toStdString();
        // The diagram window's page field speaks the language and is whole.
        EXPECT_TRUE(canvas->pageField()->text().startsWith(QString::fromUtf8(pages[language])))
            << canvas->pageField()->text().toStdString();
        EXPECT_TRUE(waitFor([&] { return (found = kvtest::cutOrOverlapping(canvas)).isEmpty(); }, 3000))
            << found.join(QLatin1Char('|')).toStdString();
        // The kind words, each after its icon, fit their column.
        EXPECT_LE(static_cast<QAbstractItemView *>(list)->sizeHintForColumn(0), list->columnWidth(0));
        // Each condition fits its field, in a smaller font where it must (a kept line in a
        // row of its own width), and its tool tip holds it whole.
        for (int key = 1; key <= 5; ++key) {
            QLineEdit *edit = window->triggerRow(0, key)->lineEdit();
            SCOPED_TRACE(edit->text().toStdString());
            ASSERT_FALSE(edit->text().isEmpty());
            EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->text()), edit->contentsRect().width() - 4);
            EXPECT_EQ(edit->toolTip(), edit->text());
        }
    }
}

// At the larger button sizes the turntable's box beside its go button, drawn when a route shows
// the turntable or leaves it, keeps the size the diagram draws and hits the turntable's
// buttons in: it stays clear of the "+", "-" and half-turn squares beside it.
TEST_F(RouteEditStart, TheTurntablesBoxKeepsTheTurntableButtonSize)
{
    const std::string prefs = bytesOf(file("QX_PREF_Alle_V3.pref"));
    const std::string plain = "[Taster]\r\nEin = 255\r\nAus = 12632256\r\nSize = 10\r\n";
    ASSERT_NE(prefs.find(plain), std::string::npos);
    {
        // Route 998 turns turntable 1 to position 5.
        std::ofstream routes(file("Demo.FS"), std::ios::binary | std::ios::app);
        routes << "998%1247%001%05\r\n";
    }
    for (const int size : {16, 22, 30}) {
        SCOPED_TRACE("button size " + std::to_string(size));
        std::string sized = prefs;
        sized.replace(sized.find(plain), plain.size(),
                      "[Taster]\r\nEin = 255\r\nAus = 12632256\r\nSize = " + std::to_string(size) + "\r\n");
        ASSERT_TRUE(common::writeFileAtomic(file("QX_PREF_Alle_V3.pref"), sized).ok);
        editor.reset();
        RouteEditController &e = start();
        RouteCanvasWindow *canvas = e.canvasWindow();
        diagram::Layout &layout = e.document().layout();
        const diagram::Turntable table = layout.turntables[1];
        ASSERT_GT(table.x, 0);
        const int button = diagram::turntableButton(1, 1);
        const diagram::ButtonPart part = layout.buttonParts[size_t(layout.buttons[size_t(button)].firstPart)];
        const diagram::ButtonSquare square = diagram::buttonSquare(button, part, size);
        ASSERT_LT(square.size, size);
        // Below the position box: a ground nothing draws in, then the box shown and left.
        const QRect below(table.x - 40, table.y, 80, 40);
        const QColor ground(Qt::magenta);
        for (const bool shown : {true, false}) {
            SCOPED_TRACE(shown ? "shown" : "left");
            {
                diagram::ui::DiagramSurface::Access access = canvas->surface().open();
                ASSERT_TRUE(access);
                access.painter().fillRect(below, ground);
            }
            RouteDiagramDisplay display(layout, *canvas);
            if (shown)
                display.show(998, 0, false);
            else
                display.drawElementIdle(diagram::KindTurntable, 1);
            const QImage image = canvas->surface().snapshot();
            QRect drawn;
            for (int y = below.top(); y <= below.bottom(); ++y)
                for (int x = below.left(); x <= below.right(); ++x)
                    if (image.pixel(x, y) != ground.rgb())
                        drawn |= QRect(x, y, 1, 1);
            const QRect box(square.x - 6 - square.half - 1, square.y - square.half - 1, square.size + 3,
                            square.size + 3);
            EXPECT_FALSE(drawn.isEmpty());
            EXPECT_TRUE(box.contains(drawn)) << "drawn " << drawn.x() << "," << drawn.y() << " " << drawn.width()
                                             << "x" << drawn.height() << ", the square " << box.x() << "," << box.y()
                                             << " " << box.width() << "x" << box.height();
        }
    }
}

} // namespace
} // namespace routeedit::test
