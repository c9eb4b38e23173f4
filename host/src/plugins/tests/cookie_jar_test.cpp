// The cookie jar under hostile answers: bounded in number (expired, then oldest by creation
// dropped first) and in the size of each cookie, and written to its file at most once per save
// delay however many cookies change. Ends with a seeded simulation of changes, timer firings and
// restarts against a model of the jar.
#include "plugins/persistent_cookie_jar.h"

#include <QDateTime>
#include <QFile>
#include <QNetworkCookie>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace vexal::plugins {
namespace {

const QUrl kSite("https://api.norvik.bet/api/login");

class FakeTimer final : public SaveTimer {
public:
    void start() override { active = true; }
    void stop() override { active = false; }
    bool isActive() const override { return active; }
    // The delay has passed.
    bool fire() {
        if (!active) return false;
        active = false;
        due();
        return true;
    }
    bool active = false;
};

// A jar on a fake timer that records what it writes.
struct Jar {
    explicit Jar(const QString& path, int maxCookies = budget::kCookieJarCookies) {
        CookieJarOptions options;
        options.maxCookies = maxCookies;
        auto fake = std::make_unique<FakeTimer>();
        timer = fake.get();
        options.saveTimer = std::move(fake);
        options.write = [this, path](const QString&, const QByteArray& bytes) {
            written.push_back(bytes);
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write");
            file.write(bytes);
            return QString();
        };
        jar = std::make_unique<PersistentCookieJar>(path, std::move(options));
    }
    // Takes the Set-Cookie lines of one answer from `url`.
    void answer(const QList<QByteArray>& lines, const QUrl& url = kSite) {
        QList<QNetworkCookie> cookies;
        for (const QByteArray& line : lines) cookies += QNetworkCookie::parseCookies(line);
        jar->setCookiesFromUrl(cookies, url);
    }
    QList<QByteArray> names() const {
        QList<QByteArray> out;
        for (const QNetworkCookie& c : jar->cookiesByAge()) out << c.name();
        return out;
    }
    FakeTimer* timer = nullptr;
    std::vector<QByteArray> written;  // declared before the jar: its last write lands here
    std::unique_ptr<PersistentCookieJar> jar;
};

QByteArray persistent(const QByteArray& name, const QByteArray& value = "v") {
    return name + "=" + value + "; Max-Age=3600; Path=/";
}

QList<QByteArray> numbered(int count, const QByteArray& prefix = "c") {
    QList<QByteArray> lines;
    for (int i = 0; i < count; ++i) lines << persistent(prefix + QByteArray::number(i));
    return lines;
}

QByteArray sized(qsizetype bytes) {  // a cookie whose full line takes `bytes`
    QNetworkCookie probe("big", "");
    probe.setDomain("api.norvik.bet");  // as the jar stores a cookie of kSite
    probe.setPath("/");
    probe.setExpirationDate(QDateTime::currentDateTimeUtc().addSecs(3600));
    const qsizetype rest = cookieBytes(probe);
    return persistent("big", QByteArray(bytes - rest, 'x'));
}

TEST(CookieJar, HostileAnswersLeaveABoundedJar) {
    constexpr int kMax = budget::kCookieJarCookies;
    struct Case {
        const char* what;
        std::function<void(Jar&)> act;
        qsizetype count;               // cookies in the jar after
        QList<QByteArray> firstNames;  // the oldest kept, when checked
    };
    const Case cases[] = {
        {"thousands of cookies in one answer: the newest are kept",
         [](Jar& j) { j.answer(numbered(5000)); },
         kMax,
         {"c4700", "c4701"}},
        {"thousands over many answers",
         [](Jar& j) {
             for (int i = 0; i < 50; ++i)
                 j.answer(numbered(100, "a" + QByteArray::number(i) + "_"));
         },
         kMax,
         {"a47_0", "a47_1"}},
        {"many sub-domains of the site",
         [](Jar& j) {
             for (int i = 0; i < 1000; ++i)
                 j.answer({persistent("d")},
                          QUrl(QStringLiteral("https://h%1.api.norvik.bet/").arg(i)));
         },
         kMax,
         {}},
        {"domains the answer may not set are refused",
         [](Jar& j) {
             for (int i = 0; i < 1000; ++i)
                 j.answer({persistent("d") + "; Domain=other" + QByteArray::number(i) + ".com"});
         },
         0,
         {}},
        {"a cookie larger than its bound is refused",
         [](Jar& j) {
             j.answer({sized(budget::kCookieBytes + 1), persistent("small")});
         },
         1,
         {"small"}},
        {"a cookie at its bound is kept",
         [](Jar& j) { j.answer({sized(budget::kCookieBytes)}); },
         1,
         {"big"}},
        {"huge values",
         [](Jar& j) {
             for (int i = 0; i < 100; ++i)
                 j.answer({persistent("h" + QByteArray::number(i), QByteArray(1 << 20, 'x'))});
         },
         0,
         {}},
        {"expired cookies are not kept and delete their namesake",
         [](Jar& j) {
             j.answer({persistent("gone"), persistent("stay")});
             j.answer(
                 {"gone=1; Max-Age=0; Path=/", "never=1; Expires=Thu, 01 Jan 1970 00:00:00 GMT"});
         },
         1,
         {"stay"}},
        {"malformed lines",
         [](Jar& j) {
             j.answer({"", "=", ";;;", "novalue", "=v", "a=b; Expires=garbage; Path=/",
                       QByteArray("n\0ul=1", 6), QByteArray(100000, ';')});
         },
         -1,
         {}},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        Jar j(dir.filePath("cookies"));
        c.act(j);
        const QList<QNetworkCookie> all = j.jar->cookiesByAge();
        if (c.count >= 0) {
            EXPECT_EQ(all.size(), c.count) << c.what;
        }
        EXPECT_LE(all.size(), kMax) << c.what;
        for (const QNetworkCookie& cookie : all)
            EXPECT_LE(cookieBytes(cookie), budget::kCookieBytes) << c.what;
        EXPECT_EQ(j.names().mid(0, c.firstNames.size()), c.firstNames) << c.what;
        // However many changes, nothing is written before the timer fires, then once.
        EXPECT_TRUE(j.written.empty()) << c.what;
        j.timer->fire();
        EXPECT_LE(j.written.size(), 1u) << c.what;
        EXPECT_LE(j.written.empty() ? 0 : j.written.back().count('\n'), kMax) << c.what;
    }
}

TEST(CookieJar, TheOldestByCreationGoesFirstAndAReplacementKeepsItsAge) {
    QTemporaryDir dir;
    Jar j(dir.filePath("cookies"), 3);
    j.answer({persistent("a"), persistent("b"), persistent("c")});
    j.answer({persistent("a", "newer")});  // replaced: still the oldest
    EXPECT_EQ(j.names(), (QList<QByteArray>{"a", "b", "c"}));
    j.answer({persistent("d")});
    EXPECT_EQ(j.names(), (QList<QByteArray>{"b", "c", "d"}));
    j.answer({"c=1; Max-Age=0; Path=/", persistent("e"), persistent("f")});
    EXPECT_EQ(j.names(), (QList<QByteArray>{"d", "e", "f"}));

    // The file keeps the order, and a restart keeps the ages.
    j.timer->fire();
    Jar again(dir.filePath("cookies"), 3);
    EXPECT_EQ(again.names(), (QList<QByteArray>{"d", "e", "f"}));
    again.answer({persistent("d", "2"), persistent("g")});
    EXPECT_EQ(again.names(), (QList<QByteArray>{"e", "f", "g"}));
    // Loading is not a change: nothing is written for it.
    Jar reader(dir.filePath("cookies"), 2);
    EXPECT_EQ(reader.names(), (QList<QByteArray>{"e", "f"}));
    EXPECT_FALSE(reader.timer->isActive());
}

TEST(CookieJar, AFloodCostsOneWritePerDelayAndTheLastChangeIsWrittenOnDestruction) {
    QTemporaryDir dir;
    const QString path = dir.filePath("cookies");
    auto j = std::make_unique<Jar>(path);
    for (int burst = 0; burst < 3; ++burst) {
        for (int i = 0; i < 1000; ++i)
            j->answer({persistent("b" + QByteArray::number(burst) + "_" + QByteArray::number(i))});
        EXPECT_EQ(j->written.size(), size_t(burst));
        EXPECT_TRUE(j->timer->fire());
        EXPECT_EQ(j->written.size(), size_t(burst + 1));
        EXPECT_FALSE(j->timer->fire());  // nothing changed since
    }
    // Session cookies are changes too but never reach the file.
    j->answer({"session=1; Path=/"});
    j->answer({persistent("last")});
    const size_t before = j->written.size();
    j->jar.reset();
    ASSERT_EQ(j->written.size(), before + 1);
    const QByteArray last = j->written.back();
    EXPECT_TRUE(last.contains("last=v"));
    EXPECT_FALSE(last.contains("session="));
    // The session cookie holds its place in the jar but not in the file.
    EXPECT_EQ(last.count('\n'), budget::kCookieJarCookies - 1);

    // A jar with nothing new writes nothing when it goes.
    Jar quiet(path);
    quiet.jar.reset();
    EXPECT_TRUE(quiet.written.empty());
}

// One seeded run: random answers (new, replaced, expired, oversized and session cookies),
// timer firings and restarts. After every step the jar holds what the model says, in creation
// order, within its bounds; every write is the jar's content at that moment; and there is never
// more than one write per firing or restart.
void simulate(quint32 seed, int steps) {
    constexpr int kMax = 20;
    QRandomGenerator random(seed);
    QTemporaryDir dir;
    const QString path = dir.filePath("cookies");
    auto j = std::make_unique<Jar>(path, kMax);
    std::vector<QByteArray> model;  // persistent or session names, oldest first
    std::map<QByteArray, bool> session;
    size_t writes = 0, occasions = 0;
    QStringList trace;
    const auto fail = [&](const QString& what) {
        ADD_FAILURE() << "seed " << seed << ": " << what.toStdString() << "\n"
                      << trace.join('\n').toStdString();
    };
    for (int step = 0; step < steps && !::testing::Test::HasFailure(); ++step) {
        const int op = random.bounded(100);
        const QByteArray name = "n" + QByteArray::number(random.bounded(40));
        const auto known = std::find(model.begin(), model.end(), name);
        QString line = QStringLiteral("%1 ").arg(step);
        if (op < 50) {
            const bool isSession = random.bounded(4) == 0;
            line += QStringLiteral("set %1%2").arg(name, isSession ? " (session)" : "");
            j->answer({isSession ? name + "=s; Path=/" : persistent(name)});
            if (known == model.end()) model.push_back(name);
            session[name] = isSession;
            if (int(model.size()) > kMax) model.erase(model.begin());
        } else if (op < 65) {
            line += QStringLiteral("expire %1").arg(name);
            j->answer({name + "=x; Max-Age=0; Path=/"});
            if (known != model.end()) model.erase(known);
        } else if (op < 72) {
            line += QStringLiteral("oversized %1").arg(name);
            j->answer({persistent(name, QByteArray(budget::kCookieBytes, 'x'))});
        } else if (op < 92) {
            line += QStringLiteral("timer");
            ++occasions;
            const size_t before = j->written.size();
            j->timer->fire();
            if (j->written.size() > before &&
                j->written.back() !=
                    serializeCookies(j->jar->cookiesByAge(), QDateTime::currentDateTimeUtc()))
                fail(QStringLiteral("a write that is not the jar's content"));
        } else {
            line += QStringLiteral("restart");
            ++occasions;
            j->jar.reset();
            writes += j->written.size();
            j = std::make_unique<Jar>(path, kMax);
            std::erase_if(model, [&](const QByteArray& n) { return session[n]; });
        }
        trace << line;
        QList<QByteArray> expected(model.begin(), model.end());
        if (j->names() != expected)
            fail(QStringLiteral("jar holds %1, model %2")
                     .arg(QString::fromLatin1(j->names().join(' ')),
                          QString::fromLatin1(expected.join(' '))));
        if (writes + j->written.size() > occasions)
            fail(QStringLiteral("more writes than timer firings and restarts"));
    }
}

TEST(CookieJar, SeededChangesFiringsAndRestartsKeepTheJarAndItsFileInStep) {
    // A failing seed replays alone with VEXAL_COOKIE_SEED=<seed>.
    const QByteArray only = qgetenv("VEXAL_COOKIE_SEED");
    const quint32 first = only.isEmpty() ? 1 : only.toUInt();
    const quint32 count = only.isEmpty() ? 50 : 1;
    for (quint32 seed = first; seed < first + count && !::testing::Test::HasFailure(); ++seed)
        simulate(seed, 200);
}

}  // namespace
}  // namespace vexal::plugins
