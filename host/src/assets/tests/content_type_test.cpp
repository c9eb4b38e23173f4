/*
 * Pins the three ways a type is decided: by opening bytes, by extension, and by the rule that
 * combines them. The first two tests run tables of inputs through one function each, with misses
 * beside the hits. The last one feeds the chooser paths and bytes that disagree, to fix which of
 * them wins.
 */
#include "assets/content_type.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace vexal::assets;
using namespace std::string_literals;

// Several misses sit just beside a signature. "true" has four bytes where the font signature wants
// a fifth, zero byte. "BM is not a bitmap" is long enough for the bitmap test but has "n" at byte
// 6. "<pre>" begins like "<P" but goes on with "r".
TEST(ContentType, SignaturesOfCommonFiles) {
    struct Case {
        // A std::string built with the s suffix keeps the zero bytes inside the samples; a plain C
        // string would end at the first one.
        std::string bytes;
        const char* type;  // nullptr: no signature
    } cases[] = {
        {"\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s, "image/png"},
        {"\xFF\xD8\xFF\xE0\0\x10JFIF"s, "image/jpeg"},
        {"GIF89a\x01\0\x01\0"s, "image/gif"},
        {"RIFF\x10\0\0\0WEBPVP8 "s, "image/webp"},
        {"\0\0\1\0\1\0\x20\x20"s, "image/vnd.microsoft.icon"},
        {"wOFF\0\1\0\0"s, "application/font-woff"},
        {"wOF2\0\1\0\0"s, "application/font-woff"},
        {"\0\1\0\0\0\x0a\0\x80"s, "application/font-sfnt"},
        {"OTTO\0\x0a\0\x80"s, "application/font-sfnt"},
        {"%PDF-1.7\n"s, "application/pdf"},
        {"PK\3\4\x14\0"s, "application/zip"},
        {"\x1F\x8B\x08\0\0\0"s, "application/gzip"},
        {"ID3\x04\0\0\0\0"s, "audio/mpeg"},
        {"OggS\0\2\0\0"s, "audio/ogg"},
        {"RIFF\x24\0\0\0WAVEfmt "s, "audio/wav"},
        {"\0\0\0\x20"
         "ftypisom\0\0\2\0"s,
         "video/mp4"},
        {"\0\0\0\x1c"
         "ftypavif\0\0\0\0"s,
         "image/avif"},
        {"\x1A\x45\xDF\xA3\x9F\x42\x86"s, "video/webm"},
        {"\0asm\1\0\0\0"s, "application/wasm"},
        // HTML openings in any letter case, after white space, followed by a space or ">"
        {"<!DOCTYPE html>\n<html>"s, "text/html"},
        {"<!doctype HTML>"s, "text/html"},
        {" \t\r\n\f<HtMl lang=\"es\">"s, "text/html"},
        {"<head>"s, "text/html"},
        {"<SCRIPT>x()</SCRIPT>"s, "text/html"},
        {"<body class=\"a\">"s, "text/html"},
        {"<!-- comment -->"s, "text/html"},
        {"<p>hola</p>"s, "text/html"},
        // no signature
        {"<pre>x</pre>"s, nullptr},
        {"<abbr>x</abbr>"s, nullptr},
        {"<html"s, nullptr},
        {"import { a } from './x.js';"s, nullptr},
        {"body { margin: 0 }"s, nullptr},
        {"true"s, nullptr},
        {"BM is not a bitmap"s, nullptr},
        {""s, nullptr},
    };
    for (const Case& c : cases) {
        const auto type =
            sniffContentType(QByteArrayView(c.bytes.data(), qsizetype(c.bytes.size())));
        if (c.type) {
            // Compared as an optional, so a missing type fails the row without being dereferenced.
            EXPECT_EQ(type, std::optional<QString>(c.type)) << c.bytes;
        } else {
            // GoogleTest evaluates the streamed text only on failure, which here means that type
            // holds a value.
            EXPECT_FALSE(type) << c.bytes << " sniffed as " << type->toStdString();
        }
    }
}

// Rows with an upper-case, unlisted or empty extension expect the default. "a.png" and "a.woff2"
// are among them because the extension table has no row for such files; their signatures identify
// them instead.
TEST(ContentType, ExtensionTableIsCaseSensitiveWithHtmlAsDefault) {
    struct Case {
        const char* path;
        const char* type;
    } cases[] = {
        {"a.css", "text/css"},
        {"a.less", "text/css"},
        {"a.sass", "text/css"},
        {"a.styl", "text/css"},
        {"a.js", "text/javascript"},
        {"a.mjs", "text/javascript"},
        {"a.html", "text/html"},
        {"a.json", "application/json"},
        {"a.jsonld", "application/ld+json"},
        {"a.svg", "image/svg+xml"},
        {"a.ico", "image/vnd.microsoft.icon"},
        {"a.csv", "text/csv"},
        {"a.mp4", "video/mp4"},
        {"a.rtf", "application/rtf"},
        {"a.txt", "text/plain"},
        {"a.bin", "application/octet-stream"},
        {"a.JS", "text/html"},
        {"a.Css", "text/html"},
        {"a.png", "text/html"},
        {"a.woff2", "text/html"},
        {"noext", "text/html"},
        {"dir.d/file", "text/html"},
        {"a.", "text/html"},
        {"assets/x.min.js", "text/javascript"},
    };
    for (const auto& c : cases) EXPECT_EQ(contentTypeByExtension(c.path), c.type) << c.path;
}

TEST(ContentType, SvgByExtensionThenSignatureThenExtension) {
    // The explicit length keeps the zero bytes: 8 bytes of signature, 4 of chunk length and 4 of
    // chunk name make 16.
    const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    const QByteArray xmlSvg("<?xml version=\"1.0\"?><svg/>");
    // By its bytes alone this would be text/xml.
    EXPECT_EQ(chooseContentType("logo.svg", xmlSvg), "image/svg+xml");
    EXPECT_EQ(chooseContentType("logo.svg", png), "image/svg+xml");  // content not looked at
    EXPECT_EQ(chooseContentType("logo.SVG", png), "image/png");
    EXPECT_EQ(chooseContentType("main.js", png), "image/png");
    // A missing script answered with an HTML page: the bytes outrank ".js".
    EXPECT_EQ(chooseContentType("missing.js", "<!DOCTYPE html><html>"), "text/html");
    EXPECT_EQ(chooseContentType("main.js", "export const a = 1;"), "text/javascript");
    // Neither a signature nor a dot, so the default applies.
    EXPECT_EQ(chooseContentType("route", "console.log(1)"), "text/html");
}
