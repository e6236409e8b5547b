#pragma once

#include "buslink/BusLink.h"
#include "buslink/BusTables.h"
#include "diagram/DiagramState.h"

namespace opsdesk {

// The bus image as the diagram reads it (the image's bytes are atomic).
class LinkBusValues final : public diagram::BusValues {
public:
    explicit LinkBusValues(const buslink::BusImage &image) : m_image(image) {}
    int busValue(int line, int address) const override { return m_image.get(line, address); }

private:
    const buslink::BusImage &m_image;
};

// The bus as the objects of the layout show it (BusLink::objectsShown): what records taken
// from it must show, so that the writes still waiting evaluate what they change from there.
class ObjectsShownValues final : public diagram::BusValues {
public:
    explicit ObjectsShownValues(const buslink::BusLink &link) : m_link(link) {}
    int busValue(int line, int address) const override { return m_link.objectsShown(line, address); }

private:
    const buslink::BusLink &m_link;
};

} // namespace opsdesk
