#pragma once
// Matching of request addresses against the address patterns of the HTTP scope.
//
// Patterns use the URL Pattern syntax that the scope needs: "<scheme>://<host>[:<port>]<path>",
// where "*" in the host or the path matches any run of characters. Search and hash are not
// constrained. A pattern with any other syntax (named groups, regular expressions, optional
// or repeated parts, user-info) matches nothing.
//
// Addresses are compared by their parsed parts, never as text: scheme and host without regard
// to letter case, the port with the scheme's default port removed, a missing path as "/".
// Addresses that two URL parsers could read differently are refused: user-info ("user@host"),
// backslashes, percent-encoded or non-ASCII host characters, empty host labels, scheme without
// "//". Such an address matches no pattern.
#include <QStringView>

namespace vexal::permissions {

bool urlPatternMatches(QStringView pattern, QStringView url);

}  // namespace vexal::permissions
