// Reading icon files: the directory, then the best of its images (largest,
// then deepest), which is a DIB with a transparency mask or a PNG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/graphics/DecodedImage.h"

// Reserved word 0 and a resource type of 0 or 1 (stock icon or icon).
bool IsIconSignature(std::span<const uint8_t> bytes);
TDecodedImage DecodeIcon(std::span<const uint8_t> bytes, size_t* consumed = nullptr);
