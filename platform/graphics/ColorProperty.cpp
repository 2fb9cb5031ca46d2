/*
 * Joins the two colour lookups into one name map for streaming, turning their bool results into
 * optionals, so a colour or identifier without a match gives nullopt.
 */
#include "platform/graphics/ColorProperty.h"

#include "platform/graphics/Colors.h"

TIdentMap ColorIdentMap() {
    return {[](int64_t value) -> std::optional<String> {
                String ident;
                if (ColorToIdent(static_cast<TColor>(value), ident)) return ident;
                return std::nullopt;
            },
            [](StringView ident) -> std::optional<int64_t> {
                TColor color;
                if (IdentToColor(ident, color)) return color;
                return std::nullopt;
            }};
}
