#pragma once
// The application's command dispatcher: "get_time_offset" and "greet", names compared byte for
// byte. Anything else is left to the shell (not-found error).
#include "contract/invocation.h"
#include "sntp/sntp_client.h"

#include <QByteArray>

#include <functional>

namespace vexal {

// Where "greet" writes its line; standard output unless a test replaces it.
using OutputWriter = std::function<void(const QByteArray& line)>;

void writeToStdout(const QByteArray& line);

// Exchanges in flight per window: a display asks every 5 seconds, the console once per screen
// panel when the panels appear.
inline constexpr int kExchangesPerWindow = 8;

// "get_time_offset" past `exchangesPerWindow` exchanges in flight from one window is rejected
// with the command's error text at once, without an exchange.
CommandHandler makeCommandHandler(sntp::Server sntpServer, OutputWriter out = writeToStdout,
                                  int exchangesPerWindow = kExchangesPerWindow);

}  // namespace vexal
