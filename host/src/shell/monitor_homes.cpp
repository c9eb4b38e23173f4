/*
 * Turns the list of present monitors into park and restore steps, using one home record per window
 * label. reconcile flips a window's parked mark as it emits the step, so a second call with
 * nothing changed yields none, and the caller has to carry out each step it receives.
 */
#include "shell/monitor_homes.h"

#include <algorithm>

namespace vexal::shell {

void MonitorHomes::add(const QString& label, const QString& monitor) {
    homes_[label] = Home{monitor, std::nullopt, false, next_++};
}

void MonitorHomes::addAway(const QString& label, QPoint position) {
    homes_[label] = Home{QString(), position, true, next_++};
}

void MonitorHomes::remove(const QString& label) { homes_.erase(label); }

std::vector<MonitorHomes::Step> MonitorHomes::reconcile(const QStringList& present,
                                                        const Locate& locate) {
    std::vector<std::pair<quint64, Step>> steps;
    for (auto& [label, home] : homes_) {
        if (home.place) {
            const std::optional<QString> found = locate ? locate(*home.place) : std::nullopt;
            // Still no listed monitor at that place: the window stays parked and keeps waiting.
            // Once one is found, the code below restores the window in this same pass, since it
            // was parked from the start.
            if (!found || !present.contains(*found)) continue;
            home.monitor = *found;
            home.place.reset();
        }
        const bool there = present.contains(home.monitor);
        if (!there && !home.parked) {
            home.parked = true;
            steps.push_back({home.order, Step{Step::Park, label, home.monitor}});
        } else if (there && home.parked) {
            home.parked = false;
            steps.push_back({home.order, Step{Step::Restore, label, home.monitor}});
        }
    }
    // The map walks by label, so a window "b" added before "a" needs this sort to come first.
    std::sort(steps.begin(), steps.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Step> out;
    out.reserve(steps.size());
    for (auto& [order, step] : steps) out.push_back(std::move(step));
    return out;
}

bool MonitorHomes::isParked(const QString& label) const {
    const auto it = homes_.find(label);
    return it != homes_.end() && it->second.parked;
}

QString MonitorHomes::homeOf(const QString& label) const {
    const auto it = homes_.find(label);
    return it == homes_.end() ? QString() : it->second.monitor;
}

}  // namespace vexal::shell
