#pragma once
// Picks Qt Quick's scene renderer for this machine (see render_path.h). Call after the
// QApplication exists and before the first window or web page is created.
namespace vexal::shell {

void chooseSceneRendererForThisMachine();

}  // namespace vexal::shell
