#pragma once

#include <glib-object.h>

#include <memory>

namespace vintrel {

struct GObjectUnref {
    void operator()(gpointer object) const {
        if (object) g_object_unref(object);
    }
};
struct GFreeDeleter {
    void operator()(gpointer memory) const { g_free(memory); }
};

// Owns one reference to a GObject.
template <class T>
using gobject_ptr = std::unique_ptr<T, GObjectUnref>;
using gchar_ptr = std::unique_ptr<gchar, GFreeDeleter>;

}  // namespace vintrel
