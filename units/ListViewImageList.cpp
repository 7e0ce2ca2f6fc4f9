/*
 * Reads and writes the image-list blocks laid out in the header. Reading checks the tag and the
 * stream header, then cuts the bitmap BMP out of the stream by the length in its own file header.
 * When flag bit 0 is set it also cuts the mask BMP that follows, and clears the bitmap's pixels
 * wherever the mask is set. The result is sliced into `count` tiles of cx by cy, left to right,
 * then top to bottom. Writing does the reverse with four tiles per row, a white background and no
 * mask.
 */
#include "units/ListViewImageList.h"

#include "units/ListViewBytes.h"

#include <QBuffer>
#include <QByteArray>
#include <QPainter>

#include <algorithm>

namespace units {
namespace {

constexpr std::string_view kTag = "MITL";
constexpr size_t kPrefixSize = 8; // tag and the uninterpreted word
// Magic, version, count, capacity, growth, width and height as u16, background as u32, flags as
// u16, and four u16 overlays: 7×2 + 4 + 2 + 8 = 28 bytes.
constexpr size_t kHeaderSize = 28;
constexpr uint16_t kStreamMagic = 0x4C49; // "IL"
constexpr uint16_t kWrittenVersion = 0x0101;
constexpr uint16_t kHasMask = 0x0001;
constexpr uint16_t kColour32 = 0x0020;
constexpr uint32_t kNoBackground = 0xFFFFFFFF;
constexpr size_t kBmpFileHeaderSize = 14;
// Used only by the writer; the reader takes tiles per row from the bitmap's width.
constexpr int kTilesPerRow = 4;

// The BMP file at `at`, its length taken from the file header; empty when it does not fit.
std::string_view BmpAt(std::string_view stream, size_t at) {
    // The 14-byte header must fit before its size field is read, so `at` is at most the stream's
    // size below and the subtraction there cannot wrap.
    if (stream.size() < at + kBmpFileHeaderSize || stream.substr(at, 2) != "BM")
        return {};
    uint32_t size = LoadU32(stream, at + 2);
    // The stated size must cover at least its own header and fit in what remains: at 28 in a
    // 1000-byte stream, a size of 900 fits and 980 does not.
    if (size < kBmpFileHeaderSize || size > stream.size() - at)
        return {};
    return stream.substr(at, size);
}

QImage DecodeBmp(std::string_view bmp) {
    if (bmp.empty())
        return {};
    // An empty view or a bitmap Qt cannot read both give a null image, which the reader treats as
    // failure.
    return QImage::fromData(reinterpret_cast<const uchar*>(bmp.data()), static_cast<int>(bmp.size()), "BMP");
}

// Clears the pixels whose mask pixel is set.
void ApplyMask(QImage& image, const QImage& mask) {
    // The image gets an alpha channel so cleared pixels become transparent. Only the area the
    // image and the mask share is masked.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height() && y < mask.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width() && x < mask.width(); ++x)
            if (qGray(mask.pixel(x, y)) > 127)
                line[x] = qRgba(0, 0, 0, 0);
    }
}

} // namespace

std::optional<ListImageList> ReadImageListBlock(std::string_view block) {
    // The tag is compared only after the length check, which guarantees the block holds more than
    // the 8 prefix bytes.
    if (block.size() <= kPrefixSize || block.substr(0, kTag.size()) != kTag)
        return std::nullopt;
    std::string_view stream = block.substr(kPrefixSize);
    if (stream.size() < kHeaderSize || LoadU16(stream, 0) != kStreamMagic)
        return std::nullopt;
    // Offsets follow the header layout: count at 4, width at 10, height at 12, flags at 18.
    int count = LoadU16(stream, 4);
    int cx = LoadU16(stream, 10);
    int cy = LoadU16(stream, 12);
    uint16_t flags = LoadU16(stream, 18);
    // A zero tile size is rejected, and this also keeps the division at perRow from dividing by
    // zero.
    if (cx == 0 || cy == 0)
        return std::nullopt;

    std::string_view bitmapFile = BmpAt(stream, kHeaderSize);
    QImage bitmap = DecodeBmp(bitmapFile);
    if (bitmap.isNull())
        return std::nullopt;
    if (flags & kHasMask) {
        // The mask starts right after the bitmap's file; the bitmap's file is not empty here,
        // because an empty one would already have failed to decode.
        QImage mask = DecodeBmp(BmpAt(stream, kHeaderSize + bitmapFile.size()));
        if (mask.isNull())
            return std::nullopt;
        ApplyMask(bitmap, mask);
    }

    int perRow = bitmap.width() / cx;
    // The rows needed are rounded up. With a bitmap 64 wide and cx 16, perRow is 4, and a count of
    // 10 needs 3 rows, so 3·cy pixels of height. A count of 0 skips the check and gives an empty
    // list.
    if (count > 0 && (perRow == 0 || (count + perRow - 1) / perRow * cy > bitmap.height()))
        return std::nullopt;
    ListImageList list;
    list.imageSize = QSize(cx, cy);
    for (int i = 0; i < count; ++i)
        list.images.push_back(QPixmap::fromImage(bitmap.copy((i % perRow) * cx, (i / perRow) * cy, cx, cy)));
    return list;
}

std::string WriteImageListBlock(const std::vector<QImage>& images, QSize imageSize) {
    int count = static_cast<int>(images.size());
    // An empty list still gets one row of white tiles. A count of 5 needs 2 rows.
    int rows = std::max(1, (count + kTilesPerRow - 1) / kTilesPerRow);
    QImage bitmap(imageSize.width() * kTilesPerRow, imageSize.height() * rows, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    {
        // The painter lives in its own scope so it has finished painting before the bitmap is
        // saved.
        QPainter painter(&bitmap);
        for (int i = 0; i < count; ++i)
            painter.drawImage((i % kTilesPerRow) * imageSize.width(), (i / kTilesPerRow) * imageSize.height(),
                              images[static_cast<size_t>(i)]);
    }
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    // Qt writes the BMP with its 14-byte file header, which is the form the reader expects.
    bitmap.save(&buffer, "BMP");

    std::string out(kTag);
    AppendI32(out, 0);
    AppendU16(out, kStreamMagic);
    AppendU16(out, kWrittenVersion);
    AppendU16(out, static_cast<uint16_t>(count));
    // Capacity is written equal to the count; the growth field then holds the tiles per row.
    AppendU16(out, static_cast<uint16_t>(count));
    AppendU16(out, kTilesPerRow);
    AppendU16(out, static_cast<uint16_t>(imageSize.width()));
    AppendU16(out, static_cast<uint16_t>(imageSize.height()));
    AppendI32(out, static_cast<int32_t>(kNoBackground));
    // Flag bit 0 stays clear, so readers look for no mask after the bitmap.
    AppendU16(out, kColour32);
    for (int i = 0; i < 4; ++i)
        AppendU16(out, 0xFFFF);
    out.append(bmp.constData(), static_cast<size_t>(bmp.size()));
    return out;
}

} // namespace units
