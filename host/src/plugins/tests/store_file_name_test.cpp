/*
 * Checks two functions that decide how a store name from a caller is treated, using literal names
 * and touching no file. storeFileNameError answers with an empty string for a usable name and with
 * a text for a refused one, so the tests look only at whether it is empty. storeFileKey turns an
 * accepted name into the key under which different spellings meet, so that one file is not taken
 * for two.
 */
#include "plugins/store_file_name.h"

#include <gtest/gtest.h>

namespace vexal::plugins {
namespace {

TEST(StoreFileName, AcceptsPlainNamesAndRefusesEverythingThatLeavesTheFolder) {
    struct Case {
        QString name;
        bool accepted;
    };
    // Dots are refused by position, not by presence: "a..b.json" passes, while "..", "." and
    // ".cookies" fail. Both slash directions and the colon are refused on every platform;
    // "C:settings.bin" has no slash, yet Windows resolves it against the current folder of drive
    // C. A null character would end the name early in calls that take C strings.
    const Case cases[] = {
        {QStringLiteral("settings.bin"), true},
        {QStringLiteral("settings"), true},
        {QStringLiteral("a..b.json"), true},
        {QStringLiteral("ñandú store.json"), true},
        {QString(), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral(".cookies"), false},
        {QStringLiteral("../settings.bin"), false},
        {QStringLiteral("sub/settings.bin"), false},
        {QStringLiteral("/etc/passwd"), false},
        {QStringLiteral("..\\settings.bin"), false},
        {QStringLiteral("C:\\settings.bin"), false},
        {QStringLiteral("C:settings.bin"), false},
        {QStringLiteral("settings.bin:stream"), false},
        {QStringLiteral("settings") + QChar(0) + QStringLiteral(".bin"), false},
        {QStringLiteral("settings\n.bin"), false},
    };
    for (const Case& c : cases) {
        const QString error = storeFileNameError(c.name);
        // Comparing the two booleans catches both mistakes, a good name refused and a bad one let
        // through.
        EXPECT_EQ(error.isEmpty(), c.accepted)
            << c.name.toStdString() << " -> " << error.toStdString();
    }
}

TEST(StoreFileName, RefusesTheNamesWindowsReadsAsAnotherName) {
    // "con.tar.gz" shows that the device name is what stands before the first dot, not the last.
    // U+00B9 and U+00B3 are superscript digits, which Windows counts as port numbers, so a check
    // for 0 to 9 alone would miss them.
    const QString aliases[] = {
        // Trailing dots and spaces, which Windows drops.
        QStringLiteral("settings.bin."),
        QStringLiteral("settings.bin "),
        QStringLiteral("settings.bin. ."),
        QStringLiteral("settings.bin..."),
        // Device names, in any case, with or without an extension or spaces before it.
        QStringLiteral("CON"),
        QStringLiteral("con"),
        QStringLiteral("NUL"),
        QStringLiteral("nul.bin"),
        QStringLiteral("PRN.json"),
        QStringLiteral("aux"),
        QStringLiteral("COM1"),
        QStringLiteral("com9.bin"),
        QStringLiteral("LPT1"),
        QStringLiteral("lpt0.txt"),
        QStringLiteral("CON .bin"),
        QStringLiteral("con.tar.gz"),
        QStringLiteral("COM") + QChar(0x00b9),
        QStringLiteral("LPT") + QChar(0x00b3) + ".bin",
        QStringLiteral("CONIN$"),
        QStringLiteral("conout$.bin"),
        // Short names.
        QStringLiteral("SETTIN~1.BIN"),
        QStringLiteral("settin~2.bin"),
        // Characters Windows refuses in names.
        QStringLiteral("settings<.bin"),
        QStringLiteral("settings>.bin"),
        QStringLiteral("set\"tings.bin"),
        QStringLiteral("settings|.bin"),
        QStringLiteral("settings?.bin"),
        QStringLiteral("settings*.bin"),
    };
    for (const QString& name : aliases)
        EXPECT_FALSE(storeFileNameError(name).isEmpty()) << name.toStdString();
    // Names that merely look similar stay usable.
    const QString plain[] = {
        QStringLiteral("console.bin"), QStringLiteral("nullable.json"),
        QStringLiteral("COM10"),       QStringLiteral("com.bin.json"),
        QStringLiteral("LPT"),         QStringLiteral("auxiliary"),
        QStringLiteral("a~b.bin"),     QStringLiteral("settings.bin"),
        QStringLiteral("con-1.bin"),
    };
    // The near misses mark the limits of the rules: "COM10" has two digits, "LPT" has none, and
    // "a~b.bin" has no digit after its tilde.
    for (const QString& name : plain)
        EXPECT_EQ(storeFileNameError(name), QString()) << name.toStdString();
}

TEST(StoreFileName, NamesThatDifferOnlyInLetterCaseShareOneKey) {
    EXPECT_EQ(storeFileKey(QStringLiteral("settings.bin")), QStringLiteral("settings.bin"));
    // U+017F, the long s, is already lower case, so lower-casing alone would leave it unchanged;
    // only case folding turns it into "s".
    for (const QString& alias :
         {QStringLiteral("SETTINGS.BIN"), QStringLiteral("Settings.Bin"),
          QStringLiteral("settingS.bin"), QString(QChar(0x017f)) + QStringLiteral("ettings.bin")})
        EXPECT_EQ(storeFileKey(alias), QStringLiteral("settings.bin")) << alias.toStdString();
    // Folding has to cover letters outside ASCII too.
    EXPECT_EQ(storeFileKey(QStringLiteral("ÑANDÚ store.json")), QStringLiteral("ñandú store.json"));
    // Already lower case: kept byte for byte.
    EXPECT_EQ(storeFileKey(QStringLiteral("ñandú store.json")), QStringLiteral("ñandú store.json"));
}

}  // namespace
}  // namespace vexal::plugins
