// Errors raised by the picture and drawing-object layer: a picture whose bytes
// cannot be decoded, and an operation a graphic does not support.
#pragma once

#include "platform/rtl/Exceptions.h"

KIV_DECLARE_EXCEPTION(EInvalidGraphic, Exception);
KIV_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception);
KIV_DECLARE_EXCEPTION(EOutOfResources, EOutOfMemory);
