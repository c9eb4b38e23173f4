#pragma once
// Validation of the store file names that pages pass to the settings store.
#include <QString>

namespace vexal::plugins {

// Empty when `name` is a plain file name that may name a store file inside the store folder;
// otherwise the reason it is refused. Refused: empty names, anything with a path separator
// ("/", "\\"), a drive or stream colon (":"), NUL or other control characters, and names that
// begin with "." (".", "..", and hidden files such as the HTTP client's ".cookies", which
// shares the folder on systems where the roaming and local data folders are one).
QString storeFileNameError(const QString& name);

}  // namespace vexal::plugins
