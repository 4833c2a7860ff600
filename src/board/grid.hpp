// A rectangular grid of cells addressed by (x, y), with 0 <= x < Width() and
// 0 <= y < Height(). Cell (x, y) of the board lies at scene (x + 0.5, 0, y + 0.5).
#pragma once

#include <cstddef>
#include <vector>

#include "engine/math.hpp"

namespace tilepath {

template <class T>
class Grid {
 public:
  Grid() = default;
  // Negative sizes give an empty grid.
  Grid(int width, int height)
      : width_(width > 0 ? width : 0),
        height_(height > 0 ? height : 0),
        cells_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Contains(int x, int y) const { return x >= 0 && x < width_ && y >= 0 && y < height_; }
  bool Contains(engine::IVec2 cell) const { return Contains(cell.x, cell.y); }

  // The cell must lie inside the grid.
  T& At(int x, int y) { return cells_[Index(x, y)]; }
  const T& At(int x, int y) const { return cells_[Index(x, y)]; }
  T& At(engine::IVec2 cell) { return At(cell.x, cell.y); }
  const T& At(engine::IVec2 cell) const { return At(cell.x, cell.y); }

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(x) * static_cast<std::size_t>(height_) + static_cast<std::size_t>(y);
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<T> cells_;  // column by column: [x][y]
};

}  // namespace tilepath
