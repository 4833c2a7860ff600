// Marks the menu's settings panel. It has no behaviour: nothing in the game
// opens or closes the panel.
#pragma once

#include "engine/object.hpp"

namespace tilepath {

class SettingsPanel : public engine::ComponentOf<SettingsPanel> {};

}  // namespace tilepath
