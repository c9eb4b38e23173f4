#pragma once
// How the windows draw the web content they receive. Where OpenGL is a software rasterizer
// (Mesa's llvmpipe on a machine without a GPU driver, Windows' GDI fallback) the page frames
// are already composited on the CPU; drawing them again through software OpenGL costs a texture
// upload and a full-window rasterisation per frame on the UI thread, which then falls behind
// (frames, network replies, timers). Qt Quick's software renderer draws the same frames with a
// plain image copy. With a real GPU the default (hardware) path stays.
#include <optional>
#include <string_view>

namespace vexal::shell {

enum class SceneRenderer { Default, Software };

// True for the renderer strings of OpenGL implementations that rasterise on the CPU.
bool isSoftwareRasterizer(std::string_view glRenderer);

// `requested`: the QT_QUICK_BACKEND value when set (Qt then follows it and so do we);
// `glRenderer`: GL_RENDERER of a probe context, nullopt when no OpenGL context could be made.
SceneRenderer chooseSceneRenderer(std::optional<std::string_view> requested,
                                  std::optional<std::string_view> glRenderer);

// Frames a second the pages' own tweens keep to on the software path, where every frame costs
// full-window copies on the CPU: four displays tweening a draw at 60 take both cores of a
// two-core PC and stutter; at 30 they take about one.
inline constexpr int kSoftwareTweenFps = 30;

// The ceiling for pages' tweens under `renderer`: 0 (none) where a GPU draws the frames.
// `setting` (VEXAL_FRAME_CEILING when set) overrides it: a whole number of frames a second from
// 1 to 240, or 0 for none; anything else is ignored.
int tweenFrameCeiling(SceneRenderer renderer,
                      std::optional<std::string_view> setting = std::nullopt);

}  // namespace vexal::shell
