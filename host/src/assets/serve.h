#pragma once
// The serving rule: a request address under the page origin becomes a file of the asset table.
#include "assets/asset_table.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vexal::assets {

struct ServeResult {
    int status = 200;
    QByteArray body;
    QString contentType;
    QString key;  // the table key that answered (empty when none did)
};

// Answers the request for `url` (the full address as text, percent-encoded as requested, e.g.
// "vexal://localhost/screens/monitor.html?index=3") under `origin` ("vexal://localhost").
// Every address gets a file: a path with no entry gets "/index.html". Only a table without
// "/index.html" can give status 404 (empty body).
ServeResult serve(const AssetTable& table, const QString& url, const QString& origin);

// The request path p: query and fragment cut off, the path behind the origin (empty for an
// address outside it), one trailing "/" removed, percent-decoded as UTF-8 (bad sequences become
// U+FFFD), then "index.html" when empty, else without its leading "/".
QString requestPath(const QString& url, const QString& origin);

// The lookup candidates for p, in order: p, p + ".html", p + "/index.html", "index.html".
QStringList candidates(const QString& p);

// A candidate as a table key: split at "/" and "\", empty and "." segments dropped, joined with
// "/" behind a leading "/". ".." stays (and matches no key).
QString toKey(const QString& candidate);

}  // namespace vexal::assets
