#pragma once
// Which requests a page's renderer may make: only to the host's page origin (and, in a development
// build, to the development page server, its HMR socket included). Everything else a page might
// reach for (the game server, other loopback ports, other hosts, files, FTP, other schemes) is
// refused before it leaves the browser: the pages reach the game server only through the host's
// HTTP client, over the web channel.
//
// Decided on the parsed address alone, as the browser will send it: same scheme, host and port
// as an allowed origin (scheme and host compared as QUrl normalises them: lower case, IDN in
// ASCII form). An address with user info is refused, whatever its host. Inline `data:` content
// is allowed as a subresource (pictures the host hands over as data: addresses), never as a
// page or frame.
#include "config/page_origin.h"

#include <QString>
#include <QUrl>

#include <vector>

namespace vexal::shell {

enum class RequestKind {
    Frame,        // a page or frame to load
    Subresource,  // anything a page loads or sends: scripts, pictures, fetches, sockets…
};

class RequestPolicy {
public:
    explicit RequestPolicy(const config::PageOrigin& origin);

    bool allows(const QUrl& url, RequestKind kind) const;

private:
    struct Origin {
        QString scheme;
        QString host;
        int port;
    };
    std::vector<Origin> allowed_;
};

}  // namespace vexal::shell
