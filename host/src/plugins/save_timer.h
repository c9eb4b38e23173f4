#pragma once
// The timer behind a coalesced write: the first change starts it, later changes find it running
// and wait for the same write, so a burst of changes costs one write per delay. The Qt timer in
// the program; tests drive a fake one by hand.
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace vexal::plugins {

class SaveTimer {
public:
    virtual ~SaveTimer() = default;
    // Calls `due` once, after the delay, unless stopped first. Does nothing while running.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    std::function<void()> due;
};

class QtSaveTimer final : public SaveTimer {
public:
    explicit QtSaveTimer(std::chrono::milliseconds delay) {
        m_timer.setSingleShot(true);
        m_timer.setInterval(delay);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (due) due();
        });
    }
    void start() override {
        if (!m_timer.isActive()) m_timer.start();
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

}  // namespace vexal::plugins
