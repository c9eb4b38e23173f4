#pragma once
// Where a window's page may go, and what a drop on a window gives the pages.
//
// A window shows the application's own pages only: neither its main frame nor any frame inside a
// page leaves the host's page origin, whatever asks for it (a link, a script, a form, a redirect,
// a drop). What a page loads besides is decided by the request policy (request_policy.h).
//
// A drop of files is not opened as a page: the window reports the files to its listeners (the
// host's "window:file-drop" notification). Anything else dropped (text, links) is the page's to
// handle and never navigates.
#include "config/page_origin.h"

#include <QJsonObject>
#include <QList>
#include <QPoint>
#include <QUrl>

#include <optional>

namespace vexal::shell {

bool mayNavigate(const config::PageOrigin& origin, const QUrl& url);

// The notification's payload for a drop of `urls` at `physicalPosition` (device pixels from the
// window's top-left): {paths: [local file paths], position: {x, y}}. nullopt unless the drop
// carries one or more addresses and every one of them is a local file.
std::optional<QJsonObject> fileDropPayload(const QList<QUrl>& urls, QPoint physicalPosition);

}  // namespace vexal::shell
