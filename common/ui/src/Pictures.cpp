/*
 * Finds SVG pictures in the program's data folder and renders them as pixmaps or icons. The folder
 * is one shared value read at every lookup, so setPictureFolder belongs before the first request;
 * pictures made earlier are not redone. A plain pixmap is drawn once at one size, while an icon
 * keeps its renderers and draws when a size and state are asked for. If the main picture is
 * missing or unreadable, a warning is logged and the result is empty.
 */
#include "common/ui/Pictures.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <QtDebug>

#include <algorithm>
#include <memory>

namespace common::ui {

namespace {

platform::DataFolder &pictureFolder()
{
    static platform::DataFolder folder;
    return folder;
}

// Draws the picture afresh for every size asked, so nothing is scaled from another size;
// the pressed picture while the icon is on, the style's disabled look while it is disabled.
class SvgIconEngine final : public QIconEngine {
public:
    // Both renderers must be non-null, since pixmap uses them unchecked; an icon without a pressed
    // picture gets the normal one twice.
    SvgIconEngine(std::shared_ptr<QSvgRenderer> normal, std::shared_ptr<QSvgRenderer> pressed)
        : m_normal(std::move(normal)), m_pressed(std::move(pressed))
    {
    }
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        if (size.isEmpty())
            return {};
        const bool on = state == QIcon::On;
        const bool disabled = mode == QIcon::Disabled;
        // A 32 by 24 picture that is on and not disabled has the key "32x24-10". Modes other than
        // disabled share one entry, as they look the same.
        const QString cacheKey = QStringLiteral("%1x%2-%3%4").arg(size.width()).arg(size.height()).arg(on).arg(disabled);
        const auto it = m_cache.constFind(cacheKey);
        if (it != m_cache.constEnd())
            return *it;
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        const int side = std::min(size.width(), size.height());
        {
            // A square picture in the middle of the size asked.
            QPainter p(&image);
            // For 32 by 24 the side is 24 and the square starts at x 4, y 0.
            const QRectF square((size.width() - side) / 2.0, (size.height() - side) / 2.0, side, side);
            (on ? *m_pressed : *m_normal).render(&p, square);
        }
        QPixmap pm = QPixmap::fromImage(image);
        if (disabled) {
            // The style exists only with a QApplication; under another application object the
            // picture stays undimmed.
            if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
                QStyleOption option;
                option.palette = QApplication::palette();
                pm = app->style()->generatedIconPixmap(QIcon::Disabled, pm, &option);
            }
        }
        m_cache.insert(cacheKey, pm);
        return pm;
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // At ratio 2 a 16 by 16 rectangle gets 32 by 32 pixels, and setting the ratio on the
        // pixmap keeps it sharp at its logical size.
        QPixmap pm = pixmap(rect.size() * ratio, mode, state);
        pm.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, pm);
    }
    // The copy shares the renderers but starts with an empty cache.
    QIconEngine *clone() const override { return new SvgIconEngine(m_normal, m_pressed); }
    QString key() const override { return QStringLiteral("kv-picture"); }

private:
    std::shared_ptr<QSvgRenderer> m_normal, m_pressed;
    QHash<QString, QPixmap> m_cache;
};

// Sets path even when it returns null: empty if no file was found, otherwise the file that could
// not be read.
std::unique_ptr<QSvgRenderer> rendererOf(const QString &name, QString &path)
{
    path = picturePath(name);
    if (path.isEmpty()) {
        qWarning("Picture \"icons/%s.svg\" not found", qPrintable(name));
        return nullptr;
    }
    auto renderer = std::make_unique<QSvgRenderer>(path);
    if (!renderer->isValid()) {
        qWarning("Picture file \"%s\" cannot be read", qPrintable(path));
        return nullptr;
    }
    return renderer;
}

} // namespace

void setPictureFolder(const platform::DataFolder &folder)
{
    pictureFolder() = folder;
}

QString picturePath(const QString &name)
{
    return QString::fromStdString(pictureFolder().findResource("icons/" + name.toStdString() + ".svg"));
}

QPixmap picture(const QString &name, const QSize &size)
{
    QString path;
    const auto renderer = rendererOf(name, path);
    if (!renderer)
        return {};
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pm(size * ratio);
    // Set before painting starts, so that the painter works in logical units and the picture fills
    // size, not a part of the pixmap.
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    renderer->render(&p, QRectF(QPointF(), QSizeF(size)));
    return pm;
}

QIcon pictureIcon(const QString &name, const QString &pressedName)
{
    QString path;
    std::shared_ptr<QSvgRenderer> normal = rendererOf(name, path);
    if (!normal)
        return {};
    // A pressed picture that fails to load is replaced by the normal one below, so the icon still
    // works.
    std::shared_ptr<QSvgRenderer> pressed = pressedName.isEmpty() ? normal : rendererOf(pressedName, path);
    return QIcon(new SvgIconEngine(normal, pressed ? pressed : normal));
}

QIcon languageFlagIcon(int language)
{
    static const char *const kFlags[] = {"flag-german", "flag-english", "flag-italian", "flag-french"};
    // Languages count from 1, the array from 0: language 1 takes "flag-german". Numbers outside 1
    // to 4 give an empty icon.
    if (language < 1 || language > 4)
        return {};
    return pictureIcon(QLatin1String(kFlags[language - 1]));
}

} // namespace common::ui
