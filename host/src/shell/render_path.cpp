/*
 * Turns a probed GL_RENDERER string into the choice of scene renderer, and that choice, unless a
 * setting overrides it, into the frame ceiling for tweens.
 */
#include "shell/render_path.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string>

namespace vexal::shell {

namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    // std::tolower is undefined for most negative values, so bytes above 127 pass through unsigned
    // char first.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

bool isSoftwareRasterizer(std::string_view glRenderer) {
    static constexpr std::array<std::string_view, 6> kSoftware = {
        "llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader", "gdi generic",
    };
    const std::string name = lowered(glRenderer);
    // Matches a part of the name, since llvmpipe reports extra details after its own name.
    return std::any_of(kSoftware.begin(), kSoftware.end(),
                       [&](std::string_view s) { return name.find(s) != std::string::npos; });
}

SceneRenderer chooseSceneRenderer(std::optional<std::string_view> requested,
                                  std::optional<std::string_view> glRenderer) {
    if (requested && !requested->empty()) return SceneRenderer::Default;
    // An empty name counts as no context at all.
    if (!glRenderer || glRenderer->empty()) return SceneRenderer::Software;
    return isSoftwareRasterizer(*glRenderer) ? SceneRenderer::Software : SceneRenderer::Default;
}

int tweenFrameCeiling(SceneRenderer renderer, std::optional<std::string_view> setting) {
    if (setting) {
        const char* end = setting->data() + setting->size();
        int fps = -1;
        const auto [stop, error] = std::from_chars(setting->data(), end, fps);
        // Text such as "30fps" stops before the end and is ignored, as 241 is; 0 is accepted and
        // lifts the ceiling.
        if (error == std::errc() && stop == end && fps >= 0 && fps <= 240) return fps;
    }
    return renderer == SceneRenderer::Software ? kSoftwareTweenFps : 0;
}

}  // namespace vexal::shell
