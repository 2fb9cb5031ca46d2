/*
 * Decodes icons through the icon codec and refuses to resize them: both size setters throw
 * whatever value they get, even the current one.
 */
#include "platform/graphics/Icon.h"

#include "platform/classes/ClassDef.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/graphics/IconCodec.h"

TClass TIcon::StaticClass() { return DefineClass<TIcon, TDecodedGraphic>(u"TIcon"); }

void TIcon::SetWidth(int) { throw EInvalidGraphicOperation(u"Cannot change the size of an icon"); }

void TIcon::SetHeight(int) { throw EInvalidGraphicOperation(u"Cannot change the size of an icon"); }

TDecodedImage TIcon::Decode(std::span<const uint8_t> bytes, size_t& consumed) { return DecodeIcon(bytes, &consumed); }
