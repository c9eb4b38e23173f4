#pragma once
// Brotli (RFC 7932) decoding of asset bytes.
#include <QByteArray>

#include <cstddef>
#include <optional>

namespace vexal::assets {

// Decodes one complete Brotli stream. The output buffer starts at the compressed size and
// doubles as needed. nullopt for a corrupt or truncated stream, or bytes after its end.
std::optional<QByteArray> brotliDecode(const unsigned char* data, std::size_t size);

}  // namespace vexal::assets
