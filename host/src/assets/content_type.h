#pragma once
// Content type of a served file: by the path's extension for ".svg", else by the bytes'
// signature, else by the path's extension.
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace vexal::assets {

// The type that the file's opening bytes announce, if any (images, fonts, audio, video,
// archives, documents, HTML).
std::optional<QString> sniffContentType(QByteArrayView bytes);

// By the text behind the last "." of `path`, compared case-sensitively; "text/html" for any
// other extension or none.
QString contentTypeByExtension(const QString& path);

// The served type for request path `path` (as requested, not the key found) and the file's bytes.
QString chooseContentType(const QString& path, QByteArrayView bytes);

}  // namespace vexal::assets
