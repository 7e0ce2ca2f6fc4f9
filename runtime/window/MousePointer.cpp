/*
 * Exactly four bytes are read as a pointer id in host byte order and looked up in the table.
 * Anything longer is decoded as an image. Data shorter than four bytes, an id not in the table (0
 * among them) or an image Qt cannot decode gives no cursor.
 */
#include "MousePointer.h"

#include <QPixmap>

#include <array>
#include <cstring>
#include <utility>

namespace rt {
namespace {

// The platform's standard pointer ids.
constexpr std::array<std::pair<uint32_t, Qt::CursorShape>, 14> kStandardPointers = {{
    {32512, Qt::ArrowCursor},
    {32513, Qt::IBeamCursor},
    {32514, Qt::WaitCursor},
    {32515, Qt::CrossCursor},
    {32516, Qt::UpArrowCursor},
    {32640, Qt::SizeAllCursor},
    {32642, Qt::SizeFDiagCursor},
    {32643, Qt::SizeBDiagCursor},
    {32644, Qt::SizeHorCursor},
    {32645, Qt::SizeVerCursor},
    {32646, Qt::SizeAllCursor},
    {32648, Qt::ForbiddenCursor},
    {32649, Qt::PointingHandCursor},
    {32650, Qt::BusyCursor},
}};

} // namespace

std::optional<QCursor> CursorFromPointerData(std::span<const std::byte> data) {
    if (data.size() < 4)
        return std::nullopt;
    if (data.size() == 4) {
        uint32_t id;
        std::memcpy(&id, data.data(), 4);
        for (const auto& [pointer, shape] : kStandardPointers)
            if (pointer == id)
                return QCursor(shape);
        return std::nullopt;
    }
    QPixmap image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(data.data()), static_cast<uint>(data.size())))
        return std::nullopt;
    return QCursor(image);
}

} // namespace rt
