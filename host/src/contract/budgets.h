#pragma once
// What one window may hold of the host's resources. Each number is what the pages need today
// times a margin; a call past a budget is refused with its command's error text and nothing
// else is disturbed. These are the only copies of the numbers: the parts that enforce them, their
// tests and the closing figures all read them from here.
#include <QtGlobal>

namespace vexal::budget {

// ---- Window events ------------------------------------------------------------------------
// The console listens on about ten events (window life, monitors, display reports, drops), a
// display on fewer than five.
inline constexpr int kListenersPerWindow = 64;
// A display's state report is a few hundred bytes; the largest payload the pages send is under
// 2 KiB.
inline constexpr qsizetype kEmitPayloadBytes = 64 * 1024;

// ---- Settings store -----------------------------------------------------------------------
// The pages use one store file (the session and the screens' records, a few KiB).
inline constexpr int kStoreFilesPerWindow = 4;
inline constexpr qint64 kStoreFileBytes = 1024 * 1024;
// Saves that write to disk, per window: a sustained rate and a burst (a sign-in or a restore
// writes a handful of keys at once; each autosave is one save).
inline constexpr int kStoreSavesPerSecond = 10;
inline constexpr int kStoreSaveBurst = 20;

// ---- HTTP client --------------------------------------------------------------------------
// A display keeps about four requests going, the console one per panel.
inline constexpr int kHttpRequestsPerWindow = 64;
// The largest answer the pages read (a page of previous rounds, the payout table) is tens of
// KiB.
inline constexpr qint64 kHttpResponseBytes = 4 * 1024 * 1024;
// Response bytes held for one window at once, across its requests in flight.
inline constexpr qint64 kHttpBytesHeldPerWindow = 16 * 1024 * 1024;
// The pages send only sign-in credentials and small JSON bodies.
inline constexpr qint64 kHttpRequestBodyBytes = 64 * 1024;
// Cookies kept in the jar (oldest dropped first) and the size of one cookie, as browsers bound
// them.
inline constexpr int kCookieJarCookies = 300;
inline constexpr qsizetype kCookieBytes = 4096;

// ---- Time offset (SNTP) -------------------------------------------------------------------
// Threads that run exchanges. Windows other than the console share all but one of them, so the
// console's own call never waits behind another window's.
inline constexpr int kTimeOffsetThreads = 4;
inline constexpr int kTimeOffsetSharedExchanges = kTimeOffsetThreads - 1;
// A display asks every 5 seconds and an exchange takes at most 3, so it has one in flight; the
// console asks once per screen panel when the panels appear.
inline constexpr int kTimeOffsetPerWindow = 2;
inline constexpr int kTimeOffsetPerConsole = 8;

}  // namespace vexal::budget
