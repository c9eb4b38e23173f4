#pragma once
// The default window icon, compiled in from host/icons/32x32.png by vexal-icongen.
#include <cstddef>
#include <cstdint>

namespace vexal::config {

struct EmbeddedIcon {
    int width;
    int height;
    const std::uint8_t* rgba;  // width * height * 4 bytes, R G B A, top row first
    std::size_t size;
};

EmbeddedIcon embeddedWindowIcon();

}  // namespace vexal::config
