/*
 * Adds the host's process model to the Chromium switches unless one of the given words already
 * chooses one.
 */
#include "shell/engine_switches.h"

#include <QList>

namespace vexal::shell {

namespace {

// Switches that choose how pages are put into renderer processes.
constexpr const char* kProcessModelSwitches[] = {
    "--process-per-site", "--process-per-tab",        "--single-process",
    "--site-per-process", "--renderer-process-limit",
};

bool choosesProcessModel(const QByteArray& word) {
    for (const char* model : kProcessModelSwitches) {
        const QByteArray name(model);
        // Matches the bare name or name=value: --renderer-process-limit=4 counts, a longer switch
        // that merely begins with a listed name does not.
        if (word == name || word.startsWith(name + '=')) return true;
    }
    return false;
}

}  // namespace

QByteArray withEngineSwitches(const QByteArray& fromEnvironment) {
    // simplified() trims the ends and joins runs of whitespace, so splitting at single spaces
    // gives whole words.
    const QByteArray given = fromEnvironment.simplified();
    for (const QByteArray& word : given.split(' '))
        if (choosesProcessModel(word)) return given;
    return given.isEmpty() ? QByteArray(kProcessModelSwitch) : given + ' ' + kProcessModelSwitch;
}

}  // namespace vexal::shell
