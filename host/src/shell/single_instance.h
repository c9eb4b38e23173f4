#pragma once
// One running copy of the application per user data folder: two copies would each keep the
// settings store in memory and overwrite each other's file (a sign-out in one would come back
// from the other). The first copy holds the folder's lock and listens on the folder's local
// channel; a second copy asks it to bring its console forward, and ends.
#include <QLocalServer>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <variant>

namespace vexal {
class InstanceLock;
}

namespace vexal::shell {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    ~SingleInstance() override;

    // Another copy holds the folder and was told to come forward (`answered`), or did not
    // answer; the caller ends either way.
    struct OtherCopy {
        bool answered = false;
        QString error;  // why it could not be reached
    };
    // Claims the folder `dataDir` for this process; `forward` runs whenever a later copy asks.
    // The claim, another copy, or the failure text (the folder cannot be locked).
    using Claim = std::variant<std::unique_ptr<SingleInstance>, OtherCopy, QString>;
    static Claim claim(const QString& dataDir, std::function<void()> forward,
                       int answerTimeoutMs = 5000);

private:
    SingleInstance(std::unique_ptr<InstanceLock> lock, std::function<void()> forward);
    bool listen(const QString& name);
    void onConnection();

    std::unique_ptr<InstanceLock> m_lock;
    std::function<void()> m_forward;
    QLocalServer m_server;
};

}  // namespace vexal::shell
