// Tells a picture's format from its first bytes, and decodes any raster
// format this layer reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/graphics/DecodedImage.h"

enum class TImageKind { Unknown, Bitmap, Png, Jpeg, Gif, Icon, Emf, Wmf, Tiff };

TImageKind SniffImage(std::span<const uint8_t> bytes);
// Bitmap, PNG, JPEG, GIF or icon; EInvalidGraphic for anything else.
TDecodedImage DecodeAnyImage(std::span<const uint8_t> bytes, size_t* consumed = nullptr);
