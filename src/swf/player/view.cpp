/*
 * Maps stage twips to view pixels and back, and converts alignment and scale-mode settings between
 * script strings and enums. stageToView() picks per-axis scales from the scale mode, multiplies in
 * the zoom, then places the stage by its alignment; viewToStage() inverts that matrix and divides
 * by 20 to give stage pixels.
 */
#include "swf/player/view.h"

#include <algorithm>
#include <cmath>

namespace swf {

render::Matrix stageToView(const Rect& stage, const View& view) {
  const double sw = static_cast<double>(stage.width()), sh = static_cast<double>(stage.height());
  render::Matrix m;
  // A zero scale leaves the matrix singular, which viewToStage() reports as no stage shown.
  m.a = m.d = 0;
  if (sw <= 0 || sh <= 0 || view.width <= 0 || view.height <= 0 || !(view.zoom > 0) ||
      !std::isfinite(view.zoom))
    return m;
  const double vw = view.width, vh = view.height;
  // NoScale keeps this: one pixel per 20 twips.
  double sx = 1.0 / 20, sy = 1.0 / 20;
  switch (view.scaleMode) {
    // Example: stage 16000 by 8000 twips in an 800 by 800 view: ShowAll takes min(0.05, 0.1) =
    // 0.05, NoBorder takes 0.1.
    case ScaleMode::ShowAll: sx = sy = std::min(vw / sw, vh / sh); break;
    case ScaleMode::NoBorder: sx = sy = std::max(vw / sw, vh / sh); break;
    case ScaleMode::ExactFit: sx = vw / sw; sy = vh / sh; break;
    case ScaleMode::NoScale: break;
  }
  sx *= view.zoom;
  sy *= view.zoom;
  // The stage keeps to the sides its alignment names, else its centre goes to the view's.
  m.a = sx;
  m.d = sy;
  const double xmin = static_cast<double>(stage.xmin), ymin = static_cast<double>(stage.ymin);
  if (view.align.left)
    m.tx = -sx * xmin;
  else if (view.align.right)
    m.tx = vw - sx * (xmin + sw);
  else
    m.tx = vw / 2 - sx * (xmin + sw / 2);
  if (view.align.top)
    m.ty = -sy * ymin;
  else if (view.align.bottom)
    m.ty = vh - sy * (ymin + sh);
  else
    m.ty = vh / 2 - sy * (ymin + sh / 2);
  return m;
}

StageAlign parseStageAlign(const std::string& letters) {
  StageAlign align;
  for (char c : letters) {
    switch (c) {
      case 'L': case 'l': align.left = true; break;
      case 'R': case 'r': align.right = true; break;
      case 'T': case 't': align.top = true; break;
      case 'B': case 'b': align.bottom = true; break;
      default: break;
    }
  }
  // Both opposite sides named collapse to one, so stageAlignName() never gives both L and R.
  if (align.left) align.right = false;
  if (align.top) align.bottom = false;
  return align;
}

std::string stageAlignName(StageAlign align) {
  std::string name;
  if (align.top) name += 'T';
  if (align.bottom) name += 'B';
  if (align.left) name += 'L';
  if (align.right) name += 'R';
  return name;
}

std::optional<ScaleMode> parseScaleMode(const std::string& name) {
  std::string lower;
  // Only ASCII A to Z are lowered; other bytes compare as they are.
  for (char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (ScaleMode mode : {ScaleMode::ShowAll, ScaleMode::ExactFit, ScaleMode::NoBorder, ScaleMode::NoScale}) {
    std::string known = scaleModeName(mode);
    for (char& c : known) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == known) return mode;
  }
  return std::nullopt;
}

const char* scaleModeName(ScaleMode mode) {
  switch (mode) {
    case ScaleMode::ShowAll: return "showAll";
    case ScaleMode::ExactFit: return "exactFit";
    case ScaleMode::NoBorder: return "noBorder";
    case ScaleMode::NoScale: return "noScale";
  }
  // Reached only for a value outside the four enumerators.
  return "showAll";
}

bool viewToStage(const Rect& stage, const View& view, double viewX, double viewY, double& stageX,
                 double& stageY) {
  const std::optional<render::Matrix> toStage = stageToView(stage, view).inverse();
  if (!toStage) return false;
  // The inverse yields twips; dividing by 20 gives stage pixels.
  stageX = (toStage->a * viewX + toStage->c * viewY + toStage->tx) / 20;
  stageY = (toStage->b * viewX + toStage->d * viewY + toStage->ty) / 20;
  return true;
}

}  // namespace swf
