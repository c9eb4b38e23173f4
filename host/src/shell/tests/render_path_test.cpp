#include "shell/render_path.h"

#include <gtest/gtest.h>

using vexal::shell::chooseSceneRenderer;
using vexal::shell::SceneRenderer;

TEST(RenderPath, SoftwareOpenGlGetsTheSoftwareSceneRenderer) {
    const struct {
        const char* name;
        std::optional<std::string_view> requested;
        std::optional<std::string_view> renderer;
        SceneRenderer expected;
    } cases[] = {
        {"Mesa llvmpipe", std::nullopt, "llvmpipe (LLVM 15.0.6, 256 bits)",
         SceneRenderer::Software},
        {"Mesa softpipe", std::nullopt, "softpipe", SceneRenderer::Software},
        {"old Mesa swrast", std::nullopt, "Software Rasterizer", SceneRenderer::Software},
        {"SwiftShader, any case", std::nullopt, "Google SwiftShader", SceneRenderer::Software},
        {"Windows without a driver", std::nullopt, "GDI Generic", SceneRenderer::Software},
        {"no OpenGL context at all", std::nullopt, std::nullopt, SceneRenderer::Software},
        {"an empty renderer string", std::nullopt, "", SceneRenderer::Software},
        {"Intel GPU", std::nullopt, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)",
         SceneRenderer::Default},
        {"AMD GPU", std::nullopt, "AMD Radeon Graphics (renoir, LLVM 15.0.6, DRM 3.49)",
         SceneRenderer::Default},
        {"NVIDIA GPU", std::nullopt, "NVIDIA GeForce GTX 1050/PCIe/SSE2", SceneRenderer::Default},
        {"QT_QUICK_BACKEND set: Qt follows it", "opengl", "llvmpipe (LLVM 15.0.6, 256 bits)",
         SceneRenderer::Default},
        {"QT_QUICK_BACKEND empty counts as unset", "", "llvmpipe", SceneRenderer::Software},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chooseSceneRenderer(c.requested, c.renderer), c.expected);
    }
}

TEST(RenderPath, TweenFrameCeiling) {
    using vexal::shell::kSoftwareTweenFps;
    using vexal::shell::tweenFrameCeiling;
    const struct {
        const char* name;
        SceneRenderer renderer;
        std::optional<std::string_view> setting;
        int expected;
    } cases[] = {
        {"software path", SceneRenderer::Software, std::nullopt, kSoftwareTweenFps},
        {"GPU path: none", SceneRenderer::Default, std::nullopt, 0},
        {"setting lowers it", SceneRenderer::Software, "20", 20},
        {"setting on the GPU path", SceneRenderer::Default, "30", 30},
        {"setting 0 lifts it", SceneRenderer::Software, "0", 0},
        {"highest taken", SceneRenderer::Software, "240", 240},
        {"above the range", SceneRenderer::Software, "241", kSoftwareTweenFps},
        {"empty", SceneRenderer::Software, "", kSoftwareTweenFps},
        {"negative", SceneRenderer::Software, "-5", kSoftwareTweenFps},
        {"not a number", SceneRenderer::Software, "fast", kSoftwareTweenFps},
        {"trailing text", SceneRenderer::Software, "20fps", kSoftwareTweenFps},
        {"a very long number", SceneRenderer::Software, "99999999999999999999", kSoftwareTweenFps},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tweenFrameCeiling(c.renderer, c.setting), c.expected);
    }
}
