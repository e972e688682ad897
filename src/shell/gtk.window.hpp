#pragma once

#include <gtk/gtk.h>

#include "app_context.hpp"

namespace vintrel {

// A top-level window as the settings describe it; not yet shown.
GtkWindow* create_window(const WindowSettings& settings, const Icon& icon);

// Shows the window as the settings say (visible, focused, maximized ...).
void present_window(GtkWindow* window, const WindowSettings& settings);

}  // namespace vintrel
