#pragma once
// Picks Qt Quick's scene renderer for this machine (see render_path.h). Call after the
// QApplication exists and before the first window or web page is created.
#include "shell/render_path.h"

namespace vexal::shell {

void chooseSceneRendererForThisMachine();

// The scene renderer Qt Quick uses (or will use) for the windows, whoever chose it.
SceneRenderer sceneRendererInUse();

// The frames a second pages' tweens keep to on this machine (tweenFrameCeiling with the scene
// renderer in use and VEXAL_FRAME_CEILING).
int tweenFrameCeilingForThisMachine();

}  // namespace vexal::shell
