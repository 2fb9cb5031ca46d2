// Reading GIF pictures through giflib: the first frame, placed on the
// logical screen, with its transparent colour as alpha 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/graphics/DecodedImage.h"

bool IsGifSignature(std::span<const uint8_t> bytes);
// `consumed` receives the bytes up to the trailer (all of them when there is none).
TDecodedImage DecodeGif(std::span<const uint8_t> bytes, size_t* consumed = nullptr);
