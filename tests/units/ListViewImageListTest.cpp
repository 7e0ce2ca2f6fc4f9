// The image list blocks of the list view ("MITL" and the classic stream).

#include "ListViewTestHost.h"

#include "units/ListViewImageList.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace units;

namespace {

// A solid RGB32 image, 8 x 6 unless a size is given.
QImage Filled(QColor colour, QSize size = {8, 6}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Encodes the image as a BMP into a byte string; the mask test appends it after the block.
std::string Bmp(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes.toStdString();
}

// The block byte whose low bit the tests set to say that a mask bitmap follows.
constexpr size_t kFlagsOffset = 8 + 18;

} // namespace

TEST(ListViewImageList, ReadsBackTheImagesInTileOrder) {
    units_test::Application();
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
    std::vector<QImage> images;
    for (QColor c : colours)
        images.push_back(Filled(c));
    // Six 8 x 6 images written and read back. Pixel (4, 3) is near the centre of each tile, and
    // indices 6 and -1 are outside the list.
    auto list = ReadImageListBlock(WriteImageListBlock(images, QSize(8, 6)));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->imageSize, QSize(8, 6));
    ASSERT_EQ(list->count(), 6);
    for (int i = 0; i < 6; ++i) // the fifth and sixth sit on the bitmap's second row of tiles
        EXPECT_EQ(list->images[i].toImage().pixelColor(4, 3), colours[i]) << "image " << i;
    EXPECT_FALSE(list->contains(6));
    EXPECT_FALSE(list->contains(-1));
}

TEST(ListViewImageList, AMaskMakesItsSetPixelsTransparent) {
    units_test::Application();
    std::string block = WriteImageListBlock({Filled(Qt::red)}, QSize(8, 6));
    block[kFlagsOffset] = static_cast<char>(block[kFlagsOffset] | 1);
    // The mask is 32 x 6, four 8-pixel tiles wide. Only pixel (1, 1) is set, so that pixel loses
    // its alpha and (2, 2) keeps the image's red.
    QImage mask(32, 6, QImage::Format_Mono);
    mask.fill(0);
    mask.setPixel(1, 1, 1);
    mask.setColor(0, qRgb(0, 0, 0));
    mask.setColor(1, qRgb(255, 255, 255));
    block += Bmp(mask);
    auto list = ReadImageListBlock(block);
    ASSERT_TRUE(list);
    QImage image = list->images[0].toImage();
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::red));
}

TEST(ListViewImageList, BlocksThatDoNotReadGiveNoList) {
    units_test::Application();
    std::string good = WriteImageListBlock({Filled(Qt::red)}, QSize(8, 6));
    // Each bad block changes one thing from good: the tag, byte 8, a cut bitmap, a count of nine,
    // or the mask bit with no mask appended. The empty block and the bare tag with four zero bytes
    // are also rejected.
    std::string wrongTag = good;
    wrongTag[0] = 'X';
    std::string wrongMagic = good;
    wrongMagic[8] = 'J';
    std::string cutBitmap = good.substr(0, good.size() - 10);
    std::string tooMany = good;
    tooMany[8 + 4] = 9; // nine images in a one-row bitmap of four tiles
    std::string maskMissing = good;
    maskMissing[kFlagsOffset] = static_cast<char>(maskMissing[kFlagsOffset] | 1);
    for (const std::string& block :
         {std::string(), std::string("MITL\0\0\0\0", 8), wrongTag, wrongMagic, cutBitmap, tooMany, maskMissing})
        EXPECT_FALSE(ReadImageListBlock(block)) << "block of " << block.size() << " bytes";
    EXPECT_TRUE(ReadImageListBlock(good));
}
