#pragma once

#include <glib-object.h>

#include <memory>
#include <utility>

namespace vintrel {

// Releases a GLib-style pointer with its own free function; a null pointer is left alone.
template <auto Release>
struct ReleaseWith {
    template <class T>
    void operator()(T* pointer) const {
        if (pointer) Release(pointer);
    }
};

// Owns what `Release` frees: a reference, a boxed value or a block of memory.
template <class T, auto Release>
using owned_ptr = std::unique_ptr<T, ReleaseWith<Release>>;

// Owns one reference to a GObject.
template <class T>
using gobject_ptr = owned_ptr<T, g_object_unref>;
using gchar_ptr = owned_ptr<gchar, g_free>;
using gbytes_ptr = owned_ptr<GBytes, g_bytes_unref>;
using gerror_ptr = owned_ptr<GError, g_error_free>;

// Bytes that own `container` (moved in, never copied); it goes with the last reference, on
// whichever thread drops it.
template <class Container>
gbytes_ptr owning_bytes(Container container) {
    auto* owned = new Container(std::move(container));
    return gbytes_ptr(g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer data) { delete static_cast<Container*>(data); },
        owned));
}

}  // namespace vintrel
