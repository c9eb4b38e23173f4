#pragma once
// Glob matching of window and web-view labels.
#include <QStringView>

namespace vexal::permissions {

// Matches the whole `text` against `pattern`, case-sensitively. "*" matches any run of
// characters (also none); every other character matches itself only.
bool globMatch(QStringView pattern, QStringView text);

}  // namespace vexal::permissions
