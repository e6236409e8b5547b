#pragma once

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

} // namespace opsdesk
