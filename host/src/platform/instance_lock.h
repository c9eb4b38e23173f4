#pragma once
// The lock that makes one running copy of the application per user data folder, and the name
// of the channel through which a second copy reaches the first. The system releases the lock
// when the holding process ends, however it ends, so a crash never leaves the folder locked.
// Qt's face of instance_lock_core.h.
#include "platform/instance_lock_core.h"

#include <QString>

#include <memory>

namespace vexal {

class InstanceLock {
public:
    using Outcome = core::InstanceLock::Outcome;

    // Takes the lock on the file `path` (created owner-only when missing; a symbolic link there
    // is not followed). `lock` is set when acquired; `error` on failure.
    static Outcome acquire(const QString& path, std::unique_ptr<InstanceLock>& lock,
                           QString& error);

    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    explicit InstanceLock(std::unique_ptr<core::InstanceLock> held);
    std::unique_ptr<core::InstanceLock> m_held;
};

// The name for a local server (QLocalServer) that belongs to the data folder `dataDir`: one
// per folder and user, reachable only by that user.
QString instanceChannelName(const QString& dataDir);

}  // namespace vexal
