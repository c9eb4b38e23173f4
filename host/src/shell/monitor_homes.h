#pragma once
// Which monitor each page-opened window belongs to, and what to do when monitors come and go.
//
// A window opened on a monitor belongs to it for life. While that monitor is missing from the
// desktop the window is parked (hidden, still running) so that it never covers another
// monitor; when a monitor of the same name is present again the window is put back on it.
// The decision depends only on which monitors are present now, not on the order in which the
// window system reported them, so a burst of removals and additions in any order ends in the
// same place.
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace vexal::shell {

class MonitorHomes {
public:
    struct Step {
        enum Kind { Park, Restore };
        Kind kind;
        QString label;
        QString monitor;  // the window's home monitor
        bool operator==(const Step&) const = default;
    };

    // Records that `label` was opened on `monitor` (showing, since the monitor is present).
    void add(const QString& label, const QString& monitor);
    void remove(const QString& label);

    // What to do now that the desktop has exactly the monitors `present`: park every window
    // whose home is missing and is not parked yet, restore every parked window whose home is
    // back. Marks the windows accordingly. Steps come in the order the windows were added.
    std::vector<Step> reconcile(const QStringList& present);

    bool isParked(const QString& label) const;
    // The window's home monitor; empty when the window has none (configured windows).
    QString homeOf(const QString& label) const;

private:
    struct Home {
        QString monitor;
        bool parked = false;
        quint64 order = 0;
    };
    std::map<QString, Home> homes_;
    quint64 next_ = 0;
};

}  // namespace vexal::shell
