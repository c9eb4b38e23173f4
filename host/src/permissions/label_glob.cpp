#include "permissions/label_glob.h"

namespace vexal::permissions {

bool globMatch(QStringView pattern, QStringView text) {
    qsizetype p = 0;
    qsizetype t = 0;
    // Position of the last "*" seen and the text position it currently stands for; on a
    // mismatch the star swallows one more character and matching resumes after it.
    qsizetype starP = -1;
    qsizetype starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

}  // namespace vexal::permissions
