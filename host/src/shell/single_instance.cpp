/*
 * Lets one process own a data folder and makes later ones hand over to it. claim() tries the
 * folder's lock first: the winner builds the object and listens, while a loser sends "forward" on
 * the local channel and waits for "done". The lock decides who is first; the channel only carries
 * the request, so it is opened after the lock is held and closed before the lock goes.
 */
#include "shell/single_instance.h"

#include "platform/instance_lock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace vexal::shell {

namespace {

const QByteArray kForward = "forward\n";
const QByteArray kDone = "done\n";

// Asks the copy listening on `name` to come forward; true once it said it did.
bool askForward(const QString& name, QDeadlineTimer deadline, QString& error) {
    // The first copy listens right after taking the lock; when both started together it may
    // not be listening yet.
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(name);
        // The floor of 1 ms keeps the timeout from being negative, which Qt takes as no limit.
        if (socket.waitForConnected(int(std::max<qint64>(1, deadline.remainingTime())))) {
            socket.write(kForward);
            socket.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime())));
            QByteArray answer;
            // An answer may arrive in pieces, so reading goes on to the newline or the deadline.
            while (!answer.contains('\n') && !deadline.hasExpired() &&
                   socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
                answer += socket.readAll();
            if (answer == kDone) return true;
            error = QStringLiteral("it did not answer");
            return false;
        }
        error = socket.errorString();
        if (deadline.hasExpired()) return false;
        QThread::msleep(100);
    }
}

}  // namespace

SingleInstance::SingleInstance(std::unique_ptr<InstanceLock> lock, std::function<void()> forward)
    : m_lock(std::move(lock)), m_forward(std::move(forward)) {
    // Must precede listen(), which creates the channel with these access rights.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
}

SingleInstance::~SingleInstance() { m_server.close(); }

SingleInstance::Claim SingleInstance::claim(const QString& dataDir, std::function<void()> forward,
                                            int answerTimeoutMs) {
    if (!QDir().mkpath(dataDir)) return QStringLiteral("cannot create folder %1").arg(dataDir);
    const QString lockPath = QDir(dataDir).filePath(QStringLiteral(".instance.lock"));
    const QString channel = instanceChannelName(dataDir);
    std::unique_ptr<InstanceLock> lock;
    QString error;
    switch (InstanceLock::acquire(lockPath, lock, error)) {
    case InstanceLock::Outcome::Failed:
        return error;
    case InstanceLock::Outcome::HeldElsewhere: {
        OtherCopy other;
        // Read `error` only when `answered` is false: a failed try before a good one leaves its
        // text behind.
        other.answered = askForward(channel, QDeadlineTimer(answerTimeoutMs), other.error);
        return other;
    }
    case InstanceLock::Outcome::Acquired:
        break;
    }
    std::unique_ptr<SingleInstance> instance(
        new SingleInstance(std::move(lock), std::move(forward)));
    // Returning here destroys `instance`, and with it the lock it took over.
    if (!instance->listen(channel))
        return QStringLiteral("cannot listen on %1: %2")
            .arg(channel, instance->m_server.errorString());
    return instance;
}

bool SingleInstance::listen(const QString& name) {
    // A channel left by a copy that ended without closing it: the lock says nobody uses it.
    QLocalServer::removeServer(name);
    return m_server.listen(name);
}

void SingleInstance::onConnection() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A caller that says nothing is not waited for long.
        QPointer<QLocalSocket> guard(socket);
        // The socket as context cancels the timer when the socket is deleted first.
        QTimer::singleShot(5000, socket, [guard] {
            if (guard) guard->abort();
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // More than the 8 bytes of "forward\n" cannot be a valid request.
            if (socket->bytesAvailable() > kForward.size()) {
                socket->abort();
                return;
            }
            // Half a line waits for the next readyRead.
            if (!socket->canReadLine()) return;
            if (socket->readLine() == kForward) {
                // Runs before the answer, so "done" means that the callback has returned.
                if (m_forward) m_forward();
                socket->write(kDone);
                socket->flush();
            }
            // Any other line ends here unanswered; pending bytes are still written before the
            // disconnect.
            socket->disconnectFromServer();
        });
    }
}

}  // namespace vexal::shell
