#pragma once

// What a drag offers the drag-and-drop object, in the terms of the platform it was
// drawn for, and the texts its events carry (GBK).
//
// Formats as MIME types: plain text is text/plain; a file list is a text/uri-list
// of file: URLs; "HTML Format" is text/html; a URL is text/x-moz-url, or a
// text/uri-list whose URLs are not file: URLs. Drop actions are the effects.

#include "units/DragDropObjectData.h"

#include <QMimeData>

#include <optional>
#include <string>

namespace units {

// The acceptance test: true when the data offers an accepted format, tried in the order
// text, files, URL, HTML.
bool OffersAcceptedFormat(const DropAcceptance& accept, const QMimeData& data);

// The effect of a drag: none unless acceptable; Ctrl+Shift asks for a link, Ctrl for a
// copy and Shift for a move, each kept only when the source allows it, and a link asked
// for by keys is refused; without keys, copy, move or link, whichever the source allows
// first.
Qt::DropAction DropEffect(bool acceptable, Qt::KeyboardModifiers keys, Qt::DropActions allowed);

bool OffersHtml(const QMimeData& data);
// Each payload is absent when the data does not offer its format.
std::optional<std::string> TextPayload(const QMimeData& data);
// The whole HTML text up to its first NUL, with no-break spaces made plain spaces.
std::optional<std::string> HtmlPayload(const QMimeData& data);
std::optional<std::string> UrlPayload(const QMimeData& data);
// One file: its path. Several: each path followed by "\r\n", in drop order.
std::optional<std::string> FilesPayload(const QMimeData& data);

} // namespace units
