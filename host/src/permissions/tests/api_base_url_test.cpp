// The API base URL against the HTTP scope, case by case from the table that the configure
// step's check is tested against too (api_base_url_cases.txt).
#include "permissions/permissions.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

namespace vexal::permissions {
namespace {

struct Case {
    bool works;
    QString url;
    QString domain;
};

std::vector<Case> casesFromTable() {
    QFile file(QStringLiteral(VEXAL_API_BASE_URL_CASES));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    std::vector<Case> out;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const QStringList cols = line.split(QRegularExpression(QStringLiteral("\\s+")));
        if (cols.size() != 3) {
            ADD_FAILURE() << "malformed line: " << line.toStdString();
            continue;
        }
        out.push_back({cols[0] == QLatin1String("works"), cols[1], cols[2]});
    }
    return out;
}

TEST(ApiBaseUrl, WorksExactlyWhereTheHttpScopeLetsThePagesReachIt) {
    const std::vector<Case> cases = casesFromTable();
    ASSERT_FALSE(cases.empty()) << "no cases read from " << VEXAL_API_BASE_URL_CASES;
    for (const Case& c : cases) {
        const QString problem = apiBaseUrlProblem(c.url, c.domain);
        EXPECT_EQ(problem.isEmpty(), c.works)
            << c.url.toStdString() << " with " << c.domain.toStdString() << ": "
            << problem.toStdString();
    }
}

TEST(ApiBaseUrl, PlainHttpOnlyToTheLoopbackHost) {
    for (const char* host : {"localhost", "LocalHost", "127.0.0.1"})
        EXPECT_TRUE(isLoopbackHost(host)) << host;
    for (const char* host : {"localhost.", "127.0.0.2", "::1", "[::1]", "0.0.0.0", "evil", ""})
        EXPECT_FALSE(isLoopbackHost(host)) << host;
    EXPECT_EQ(apiBaseUrlProblem("http://192.168.1.10:3000", "norvik.bet"),
              "plain http is allowed only to the loopback host");
}

}  // namespace
}  // namespace vexal::permissions
