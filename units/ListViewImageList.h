#pragma once

// The image lists of the list view, as stored in its property blocks.
//
// Block: the tag "MITL", one 32-bit word that is not interpreted, then an image
// list stream. The stream accepted here is the platform's classic one:
//   header (28 bytes, little-endian): u16 magic "IL", u16 version, u16 image
//   count, u16 capacity, u16 growth, u16 image width, u16 image height, u32
//   background colour, u16 flags (bit 0: a mask follows), 4 x i16 overlays;
//   then the images as one BMP file (with its 14-byte file header), tiled left to
//   right and top to bottom in rows as wide as the bitmap; then, when the flags
//   say so, a monochrome BMP of the same layout whose set (white) pixels are
//   transparent.
// A block of 8 bytes or fewer, a wrong tag, or a stream that does not read (bad
// header, a bitmap Qt cannot decode, tiles outside the bitmap) gives no image list.

#include <QImage>
#include <QPixmap>
#include <QSize>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace units {

struct ListImageList {
    QSize imageSize;
    std::vector<QPixmap> images;

    int32_t count() const { return static_cast<int32_t>(images.size()); }
    bool contains(int32_t index) const { return index >= 0 && index < count(); }
};

std::optional<ListImageList> ReadImageListBlock(std::string_view block);

// A block holding `images` (each imageSize) in the stream format above, without a mask.
std::string WriteImageListBlock(const std::vector<QImage>& images, QSize imageSize);

} // namespace units
