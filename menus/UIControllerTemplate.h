#pragma once

namespace engine {
class Engine;
}

// Registers the stored template "UIController": the popup host on a canvas above every screen,
// with its generic panel (backdrop, frame, contents and the row of panel buttons).
void RegisterUIControllerTemplate(engine::Engine& engine);
// Lets the screens below the menus find the engine's popup host (see core/PopupHost.h).
void RegisterPopupHost(engine::Engine& engine);
