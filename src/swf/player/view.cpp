#include "swf/player/view.h"

#include <algorithm>
#include <cmath>

namespace swf {

render::Matrix stageToView(const Rect& stage, const View& view) {
  const double sw = static_cast<double>(stage.width()), sh = static_cast<double>(stage.height());
  render::Matrix m;
  m.a = m.d = 0;
  if (sw <= 0 || sh <= 0 || view.width <= 0 || view.height <= 0 || !(view.zoom > 0) ||
      !std::isfinite(view.zoom))
    return m;
  const double vw = view.width, vh = view.height;
  double sx = 1.0 / 20, sy = 1.0 / 20;
  switch (view.scaleMode) {
    case ScaleMode::ShowAll: sx = sy = std::min(vw / sw, vh / sh); break;
    case ScaleMode::NoBorder: sx = sy = std::max(vw / sw, vh / sh); break;
    case ScaleMode::ExactFit: sx = vw / sw; sy = vh / sh; break;
    case ScaleMode::NoScale: break;
  }
  sx *= view.zoom;
  sy *= view.zoom;
  // The stage's centre goes to the view's centre.
  m.a = sx;
  m.d = sy;
  m.tx = vw / 2 - sx * (stage.xmin + sw / 2);
  m.ty = vh / 2 - sy * (stage.ymin + sh / 2);
  return m;
}

bool viewToStage(const Rect& stage, const View& view, double viewX, double viewY, double& stageX,
                 double& stageY) {
  render::Matrix m = stageToView(stage, view);
  double det = m.a * m.d - m.b * m.c;
  if (!(det > 1e-12 || det < -1e-12)) return false;
  double x = viewX - m.tx, y = viewY - m.ty;
  stageX = (m.d * x - m.c * y) / det / 20;
  stageY = (-m.b * x + m.a * y) / det / 20;
  return true;
}

}  // namespace swf
