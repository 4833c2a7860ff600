// The colours of one world's look.
#pragma once

#include "engine/math.hpp"

namespace tilepath {

// A world's colours. The road colour tints the roads' own markings, so it is
// usually light.
struct BiomeColours {
  engine::Vec4 plate{1.0f};                         // the board (the Map's first child)
  engine::Vec4 block{1.0f};                         // a movable block's base
  engine::Vec4 active{1.0f};                        // a block's second part
  engine::Vec4 staticBlock{1.0f};                   // a static block's base
  engine::Vec4 road{1.0f};                          // a block's third part and the map roads' road
  engine::Vec4 background{0.0f, 0.0f, 0.0f, 1.0f};  // the main camera's clear colour
};

}  // namespace tilepath
