#pragma once
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "platform/icon.h"

namespace platform {

// A new pixbuf holding a copy of the icon's pixels; null when the icon is empty or its
// pixels do not fill its size.
GdkPixbuf* pixbuf_of(const Icon& icon);

}  // namespace platform
