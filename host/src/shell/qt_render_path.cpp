#include "shell/qt_render_path.h"

#include "shell/render_path.h"

#include <QtGui/qtguiglobal.h>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <optional>
#include <string>

#if QT_CONFIG(opengl)
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#endif

namespace vexal::shell {

namespace {

// GL_RENDERER of a throw-away context on the default surface format; nullopt without OpenGL.
std::optional<std::string> probeGlRenderer() {
#if QT_CONFIG(opengl)
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface))
        return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    std::optional<std::string> renderer;
    if (text) renderer = std::string(text);
    context.doneCurrent();
    return renderer;
#else
    return std::nullopt;
#endif
}

}  // namespace

void chooseSceneRendererForThisMachine() {
    const QByteArray requested = qgetenv("QT_QUICK_BACKEND");
    if (!requested.isEmpty()) return;  // Qt follows the variable on its own
    const std::optional<std::string> renderer = probeGlRenderer();
    if (chooseSceneRenderer(std::nullopt, renderer ? std::optional<std::string_view>(*renderer)
                                                   : std::nullopt) == SceneRenderer::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

SceneRenderer sceneRendererInUse() {
    // The backend's name, as set above or through QT_QUICK_BACKEND: graphicsApi() names the
    // RHI's API even when the software renderer is in use.
    return QQuickWindow::sceneGraphBackend() == QLatin1String("software") ? SceneRenderer::Software
                                                                          : SceneRenderer::Default;
}

int tweenFrameCeilingForThisMachine() {
    const QByteArray setting = qgetenv("VEXAL_FRAME_CEILING");
    return tweenFrameCeiling(
        sceneRendererInUse(),
        setting.isNull() ? std::nullopt : std::optional<std::string_view>(setting.constData()));
}

}  // namespace vexal::shell
