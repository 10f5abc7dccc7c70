#pragma once

/// A rectangle; controls are placed in dialog units, windows in pixels.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

/// Builds a rectangle from a position and a size.
inline Rect RectFromPosition(int x, int y, int width, int height) {
  return Rect{x, y, x + width, y + height};
}
