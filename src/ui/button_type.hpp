// What a button of the game's screens stands for; carried by every button stream.
#pragma once

#include <cstdint>

namespace tilepath {

enum class ButtonType : std::int32_t {
  Confirm = 0,
  Back = 1,
  NextLvl = 2,
  Menu = 3,
  Restart = 4,
  Settings = 5,
  Sound = 6,
  Undo = 7,  // take back the last move
  Daily = 8  // the menu's daily puzzle
};

}  // namespace tilepath
