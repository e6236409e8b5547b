#include "common/ui/Pictures.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>
#include <QtDebug>

#include <memory>

namespace common::ui {

namespace {

platform::DataFolder &pictureFolder()
{
    static platform::DataFolder folder;
    return folder;
}

// Draws the SVG file at whatever size the icon is asked for.
class SvgIconEngine final : public QIconEngine {
public:
    explicit SvgIconEngine(const QString &path) : m_path(path), m_renderer(std::make_shared<QSvgRenderer>(path)) {}
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.4);
        m_renderer->render(painter, rect);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(), size), mode, state);
        return pm;
    }
    QIconEngine *clone() const override { return new SvgIconEngine(*this); }
    QString key() const override { return QStringLiteral("kvsvg"); }

private:
    QString m_path;
    std::shared_ptr<QSvgRenderer> m_renderer;
};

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
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    renderer->render(&p, QRectF(QPointF(), QSizeF(size)));
    return pm;
}

QIcon pictureIcon(const QString &name)
{
    QString path;
    if (!rendererOf(name, path))
        return {};
    return QIcon(new SvgIconEngine(path));
}

} // namespace common::ui
