#pragma once
// Validation of the store file names that pages pass to the settings store, and the one name
// under which each store is kept.
#include <QString>

namespace vexal::plugins {

// Empty when `name` is a plain file name that may name a store file inside the store folder;
// otherwise the reason it is refused. Refused: empty names, anything with a path separator
// ("/", "\\"), a drive or stream colon (":"), NUL or other control characters, and names that
// begin with "." (".", "..", and hidden files such as the HTTP client's ".cookies", which
// shares the folder on systems where the roaming and local data folders are one).
// Refused as well, on every system, the names that Windows reads as another name, so that no
// name opens a second store over a file already open under another: names ending in "." or
// " " (Windows drops them: "settings.bin." is "settings.bin"), device names (CON, PRN, AUX,
// NUL, COM0 to COM9, LPT0 to LPT9, also with the superscript digits, CONIN$, CONOUT$) with or
// without an extension, short-name forms ("SETTIN~1.BIN"), and the characters Windows does not
// allow in a name (< > " | ? *).
QString storeFileNameError(const QString& name);

// The name the store of `name` is kept under, as a file and in the registry: letter case
// folded the way Windows compares names, so "SETTINGS.BIN" is the store of "settings.bin".
// Names already in lower case ("settings.bin") are kept as they are. Only for names that
// storeFileNameError() accepts.
QString storeFileKey(const QString& name);

}  // namespace vexal::plugins
