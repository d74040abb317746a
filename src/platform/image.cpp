#include "platform/image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>

#include "platform/pixbuf.h"

namespace platform {

std::optional<Icon> decode_png(std::span<const unsigned char> png) {
  if (png.empty()) return std::nullopt;
  // Named, so the loader does not read the MIME database to sniff the bytes.
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (!loader) return std::nullopt;
  bool ok = gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr) &&
            gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf* pix = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  std::optional<Icon> icon;
  if (pix && gdk_pixbuf_get_bits_per_sample(pix) == 8 && gdk_pixbuf_get_n_channels(pix) >= 3) {
    Icon out;
    out.width = gdk_pixbuf_get_width(pix);
    out.height = gdk_pixbuf_get_height(pix);
    int channels = gdk_pixbuf_get_n_channels(pix);
    int stride = gdk_pixbuf_get_rowstride(pix);
    const guchar* px = gdk_pixbuf_read_pixels(pix);
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y) {
      for (int x = 0; x < out.width; ++x) {
        const guchar* s = px + y * stride + x * channels;
        unsigned char* d = &out.rgba[(static_cast<size_t>(y) * out.width + x) * 4];
        std::memcpy(d, s, 3);
        d[3] = channels == 4 ? s[3] : 255;
      }
    }
    icon = std::move(out);
  }
  if (!ok) gdk_pixbuf_loader_close(loader, nullptr);
  g_object_unref(loader);
  return icon;
}

GdkPixbuf* pixbuf_of(const Icon& icon) {
  if (icon.width <= 0 || icon.height <= 0 ||
      icon.rgba.size() != static_cast<size_t>(icon.width) * icon.height * 4)
    return nullptr;
  GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                                icon.height, icon.width * 4);
  g_bytes_unref(bytes);
  return pixbuf;
}

}  // namespace platform
