/*
 * Translates X key symbols through two independent, stateless lookups: one names the physical key
 * as a virtual key, the other gives the character typed. Both settle contiguous symbol ranges by
 * arithmetic first, leave the scattered symbols to a switch, and answer 0 for whatever neither
 * step knows. One symbol may succeed in one lookup and fail in the other: an arrow has a virtual
 * key but no character.
 */
#include "platform/controls/X11Keys.h"

#include <X11/keysym.h>

WORD X11KeySymToVirtualKey(unsigned long ks)
{
    // Both letter cases give the capital's code, so XK_c and XK_C each become 'C'.
    if (ks >= XK_a && ks <= XK_z)
        return static_cast<WORD>('A' + (ks - XK_a));
    if (ks >= XK_A && ks <= XK_Z)
        return static_cast<WORD>('A' + (ks - XK_A));
    if (ks >= XK_0 && ks <= XK_9)
        return static_cast<WORD>('0' + (ks - XK_0));
    // Keypad digits keep codes of their own: XK_KP_3 becomes VK_NUMPAD3, while XK_3 above becomes
    // '3'. The keypad's navigation symbols share the main keys' codes in the switch.
    if (ks >= XK_KP_0 && ks <= XK_KP_9)
        return static_cast<WORD>(VK_NUMPAD0 + (ks - XK_KP_0));
    if (ks >= XK_F1 && ks <= XK_F24)
        return static_cast<WORD>(VK_F1 + (ks - XK_F1));
    switch (ks) {
    case XK_BackSpace: return VK_BACK;
    case XK_Tab:
    case XK_ISO_Left_Tab:
    case XK_KP_Tab: return VK_TAB;
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    // Left and right modifiers merge into one code, so the side is lost to the caller.
    case XK_Shift_L:
    case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R: return VK_MENU;
    case XK_Pause: return VK_PAUSE;
    case XK_Caps_Lock: return VK_CAPITAL;
    case XK_Escape: return VK_ESCAPE;
    case XK_space:
    case XK_KP_Space: return VK_SPACE;
    case XK_Prior:
    case XK_KP_Prior: return VK_PRIOR;
    case XK_Next:
    case XK_KP_Next: return VK_NEXT;
    case XK_End:
    case XK_KP_End: return VK_END;
    case XK_Home:
    case XK_KP_Home: return VK_HOME;
    case XK_Left:
    case XK_KP_Left: return VK_LEFT;
    case XK_Up:
    case XK_KP_Up: return VK_UP;
    case XK_Right:
    case XK_KP_Right: return VK_RIGHT;
    case XK_Down:
    case XK_KP_Down: return VK_DOWN;
    case XK_Insert:
    case XK_KP_Insert: return VK_INSERT;
    case XK_Delete:
    case XK_KP_Delete: return VK_DELETE;
    case XK_KP_Multiply: return VK_MULTIPLY;
    case XK_KP_Add: return VK_ADD;
    case XK_KP_Separator: return VK_SEPARATOR;
    case XK_KP_Subtract: return VK_SUBTRACT;
    case XK_KP_Decimal: return VK_DECIMAL;
    case XK_KP_Divide: return VK_DIVIDE;
    case XK_Num_Lock: return VK_NUMLOCK;
    case XK_Scroll_Lock: return VK_SCROLL;
    // Punctuation is matched by its unshifted symbol only; XK_colon, for example, falls through to
    // 0.
    case XK_semicolon: return VK_OEM_1;
    case XK_equal: return VK_OEM_PLUS;
    case XK_comma: return VK_OEM_COMMA;
    case XK_minus: return VK_OEM_MINUS;
    case XK_period: return VK_OEM_PERIOD;
    case XK_slash: return VK_OEM_2;
    case XK_grave: return VK_OEM_3;
    case XK_bracketleft: return VK_OEM_4;
    case XK_backslash: return VK_OEM_5;
    case XK_bracketright: return VK_OEM_6;
    case XK_apostrophe: return VK_OEM_7;
    case XK_less: return VK_OEM_102;
    default: return 0;
    }
}

char32_t X11KeySymToChar(unsigned long ks)
{
    // Latin-1 symbols equal their code points, so 0xE9 is returned unchanged. The gap from 0x7F to
    // 0x9F holds control codes and is left out.
    if ((ks >= 0x20 && ks <= 0x7E) || (ks >= 0xA0 && ks <= 0xFF))
        return static_cast<char32_t>(ks);
    // Symbols for the rest of Unicode are the code point plus 0x01000000.
    if ((ks & 0xFF000000UL) == 0x01000000UL) {
        // Symbol 0x010020AC yields 0x20AC; the 24 bits can exceed Unicode's last code point, hence
        // the bound.
        const unsigned long code = ks & 0x00FFFFFFUL;
        return code <= 0x10FFFF ? static_cast<char32_t>(code) : 0;
    }
    if (ks >= XK_KP_0 && ks <= XK_KP_9)
        return static_cast<char32_t>(U'0' + (ks - XK_KP_0));
    switch (ks) {
    case XK_Return:
    case XK_KP_Enter: return U'\r';
    case XK_Tab:
    case XK_ISO_Left_Tab: return U'\t';
    case XK_BackSpace: return U'\b';
    case XK_Escape: return 0x1B;
    case XK_KP_Space: return U' ';
    case XK_KP_Multiply: return U'*';
    case XK_KP_Add: return U'+';
    case XK_KP_Subtract: return U'-';
    case XK_KP_Decimal: return U'.';
    case XK_KP_Divide: return U'/';
    case XK_KP_Equal: return U'=';
    // The euro's older symbol lies outside both Latin-1 and the 0x01000000 form, so it needs its
    // own case.
    case XK_EuroSign: return 0x20AC;
    default: return 0;
    }
}
