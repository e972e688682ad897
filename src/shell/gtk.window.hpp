#pragma once

#include <gtk/gtk.h>

#include <string>

#include "app_context.hpp"

namespace vintrel {

// A top-level window as the settings describe it; not yet shown.
GtkWindow* create_window(const WindowSettings& settings, const Icon& icon);

// Shows the window as the settings say (visible, focused, maximized ...).
void present_window(GtkWindow* window, const WindowSettings& settings);

// Shows the open window on top, as a later start of the program asked; `startup_id` is that
// start's startup notification id, or empty.
void bring_to_front(GtkWindow* window, const std::string& startup_id);

}  // namespace vintrel
