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

// "get_time_offset" past the time offset budgets (budget::kTimeOffsetPerWindow,
// kTimeOffsetSharedExchanges, kTimeOffsetPerConsole; see ExchangeGate) is rejected with the
// command's error text at once, without an exchange. The console's exchanges start ahead of any
// other window's waiting for a thread.
CommandHandler makeCommandHandler(sntp::Server sntpServer, OutputWriter out = writeToStdout);

}  // namespace vexal
