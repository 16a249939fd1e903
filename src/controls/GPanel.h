#pragma once
// A panel whose face is a two-colour gradient of 100 bands.
#include <cstdint>

#include "controls/gradient_ramp.h"
#include "ui/windowed_controls.h"

namespace controls {

class TGPanel : public ui::Panel {
 public:
  TGPanel(ui::Control* parent, const ui::Panel::Options& options);
  GradientEffect BackGroundEffect() const { return effect_; }
  void SetBackGroundEffect(GradientEffect e);
  // Colours are 0x00BBGGRR (low byte red), used byte for byte.
  uint32_t ColorStart() const { return colorStart_; }
  void SetColorStart(uint32_t c);
  uint32_t ColorEnd() const { return colorEnd_; }
  void SetColorEnd(uint32_t c);

 protected:
  void PaintBackground(HDC dc, const RECT& client) override;

 private:
  void RepaintNow();
  GradientEffect effect_ = bdVertIn;
  uint32_t colorEnd_ = 0xFFFFFF;
  uint32_t colorStart_ = 0x808000;  // teal: red 00, green 80, blue 80
};

}  // namespace controls
