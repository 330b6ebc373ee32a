// The drawing steps the rack picture is made of, so one algorithm draws both the pixel
// canvas and the character-cell picture.
#pragma once

#include <string_view>

#include "graphics/canvas.h"

namespace graphics {

// Coordinates are logical: (0, 0) the lower left corner, (640, 480) the upper right.
class Painter {
 public:
  virtual ~Painter() = default;
  // Blank picture, foreground colour 15.
  virtual void clear() = 0;
  virtual void point(double x, double y, int colour) = 0;
  virtual void line(double x0, double y0, double x1, double y1, int colour) = 0;
  virtual void circle(double x, double y, double radius, int colour) = 0;
  // Fills the shape around the point up to the border colour.
  virtual void fill(double x, double y, int fillColour, int borderColour) = 0;
  virtual void setColour(int colour) = 0;
  // Digits and the letters F R O N T P, starting at the point, in the foreground colour.
  virtual void text(double x, double y, std::string_view chars) = 0;
};

// Draws on a 640 x 480 canvas with the old graphics primitives; text is drawn with the
// draw-string glyphs.
class CanvasPainter : public Painter {
 public:
  explicit CanvasPainter(Canvas& canvas) : canvas_(canvas) {}
  void clear() override;
  void point(double x, double y, int colour) override { canvas_.pset(x, y, colour); }
  void line(double x0, double y0, double x1, double y1, int colour) override {
    canvas_.line(x0, y0, x1, y1, colour);
  }
  void circle(double x, double y, double radius, int colour) override {
    canvas_.circle(x, y, radius, colour);
  }
  void fill(double x, double y, int fillColour, int borderColour) override {
    canvas_.paint(x, y, fillColour, borderColour);
  }
  void setColour(int colour) override { canvas_.setForeground(colour); }
  void text(double x, double y, std::string_view chars) override;

 private:
  Canvas& canvas_;
};

}  // namespace graphics
