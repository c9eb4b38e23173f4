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
