/*
 * Decompresses one complete Brotli stream held in memory, growing the output until it fits, and
 * gives nullopt for input that is cut short, damaged or followed by extra bytes.
 */
#include "assets/brotli_codec.h"

#include <brotli/decode.h>

#include <memory>

namespace vexal::assets {

std::optional<QByteArray> brotliDecode(const unsigned char* data, std::size_t size) {
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!state) return std::nullopt;

    QByteArray out;
    // Never starts at 0, because doubling 0 would not make room.
    out.resize(static_cast<qsizetype>(size > 0 ? size : 16));
    std::size_t availIn = size;
    const std::uint8_t* nextIn = data;
    std::size_t written = 0;
    for (;;) {
        std::size_t availOut = static_cast<std::size_t>(out.size()) - written;
        // Worked out anew in each pass, since resize() may have moved the buffer.
        auto* nextOut = reinterpret_cast<std::uint8_t*>(out.data()) + written;
        const BrotliDecoderResult r = BrotliDecoderDecompressStream(state.get(), &availIn, &nextIn,
                                                                    &availOut, &nextOut, nullptr);
        written = static_cast<std::size_t>(out.size()) - availOut;
        switch (r) {
        case BROTLI_DECODER_RESULT_SUCCESS:
            if (availIn != 0) return std::nullopt;  // trailing bytes: not one clean stream
            out.truncate(static_cast<qsizetype>(written));
            return out;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
            // 100 compressed bytes that expand to 350 go through sizes 100, 200 and 400, and the
            // result is then cut to 350.
            out.resize(out.size() * 2);
            break;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // truncated: all input is already given
        case BROTLI_DECODER_RESULT_ERROR:
        default:
            return std::nullopt;
        }
    }
}

}  // namespace vexal::assets
