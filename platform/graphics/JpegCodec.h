// Reading and writing JPEG pictures through libjpeg-turbo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/graphics/DecodedImage.h"

bool IsJpegSignature(std::span<const uint8_t> bytes);
// `consumed` receives the bytes up to the end of the picture.
TDecodedImage DecodeJpeg(std::span<const uint8_t> bytes, size_t* consumed = nullptr);
std::vector<uint8_t> EncodeJpeg(const TDecodedImage& image, int quality);
