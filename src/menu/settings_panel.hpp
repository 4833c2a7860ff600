// Marks the menu's settings panel: the object that holds the settings screen
// (settings_screen.hpp), shown and hidden by that screen. The mark has
// no behaviour of its own.
#pragma once

#include "engine/object.hpp"

namespace tilepath {

class SettingsPanel : public engine::ComponentOf<SettingsPanel> {};

}  // namespace tilepath
