// Reading and writing PNG pictures through libpng.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/graphics/DecodedImage.h"

bool IsPngSignature(std::span<const uint8_t> bytes);
// `consumed` receives the bytes up to the end chunk (all of them when there is none).
TDecodedImage DecodePng(std::span<const uint8_t> bytes, size_t* consumed = nullptr);
std::vector<uint8_t> EncodePng(const TDecodedImage& image);
