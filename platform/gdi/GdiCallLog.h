// The call log a device context keeps while it is switched on: one entry per
// state-changing or drawing call, in the order made, for tests to compare.
//
// Line format, as `Name(arg,arg,...)` with no blanks:
//  - integers in decimal; colours (COLORREF) as 0x and six upper-case hex
//    digits of the COLORREF value (0x0000FF is red);
//  - texts in double quotes, UTF-8, with \" and \\ escaped;
//  - a rectangle as its four values left,top,right,bottom; a missing one as null;
//  - points as x,y pairs.
// Arguments are the logical values the caller gave. Entries, per call:
//   SelectObject(font,"Arial",-13,400,0,0,0,0)   face,height,weight,italic,underline,strikeout,escapement
//   SelectObject(pen,0,1,0x000000)               style,width,colour
//   SelectObject(brush,0,0xFFFFFF,0)             style,colour,hatch
//   SelectObject(bitmap,100,50,32)               width,height,bits per pixel
//   SelectPalette(16,0)  entries,background     RealizePalette()
//   SetTextColor(0x000000) SetBkColor(..) SetBkMode(1) SetTextAlign(24) SetROP2(13)
//   SetStretchBltMode(3) SetPolyFillMode(1) SetTextJustification(extra,count)
//   SetMapMode(8) SetWindowExtEx(x,y) SetViewportExtEx(x,y) SetWindowOrgEx(x,y)
//   SetViewportOrgEx(x,y) OffsetViewportOrgEx(dx,dy)
//   IntersectClipRect(l,t,r,b) ExcludeClipRect(l,t,r,b) SelectClipRgn(l,t,r,b | null)
//   SaveDC() RestoreDC(level)
//   MoveToEx(x,y) LineTo(x,y) Rectangle(l,t,r,b) RoundRect(l,t,r,b,w,h) Ellipse(l,t,r,b)
//   Arc(l,t,r,b,x1,y1,x2,y2) Chord(...) Pie(...) Polygon(x,y,x,y,...) Polyline(...)
//   FillRect(l,t,r,b) FrameRect(l,t,r,b) InvertRect(l,t,r,b) SetPixel(x,y,0xBBGGRR)
//   TextOutW(x,y,"text")
//   ExtTextOutW(x,y,options,l,t,r,b,"text")  or  ExtTextOutW(x,y,options,null,"text"),
//       with ,dx=[a,b,...] appended when an advance array is given
//   DrawTextW("text",l,t,r,b,format)
//   PatBlt(x,y,w,h,rop)  BitBlt(x,y,w,h,xs,ys,rop)  StretchBlt(x,y,w,h,xs,ys,ws,hs,rop)
//   StretchDIBits(x,y,w,h,xs,ys,ws,hs,bitsPerPixel,rop)   rops in decimal
//   StartDocW("name") StartPage() EndPage() EndDoc() AbortDoc() ResetDCW(orientation,paper)
// Queries (extents, metrics, caps, pixels read) are not logged.
//
// State: for text calls `font="Arial",-13 color=0x000000 bk=0xFFFFFF bkmode=2 align=0`;
// for lines and shapes `pen=0,1,0x000000 brush=0,0xFFFFFF rop2=13`; for fills
// `brush=0,0xFFFFFF`; empty for the others.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/GdiTypes.h"
#include "platform/rtl/Strings.h"

struct GdiLogEntry {
    std::string Name;           // "TextOutW"
    std::vector<int64_t> Args;  // the integer arguments in line order (font face and texts excluded)
    String Text;                // the text or face argument, empty when none
    std::string Line;           // the whole line as above
    std::string State;          // the state part as above
};

// Switching on keeps earlier entries; switching off stops recording.
void GdiSetCallLog(HDC dc, bool on);
bool GdiCallLogEnabled(HDC dc);
// An empty list for a DC that is unknown or has never logged.
const std::vector<GdiLogEntry>& GdiGetCallLog(HDC dc);
std::vector<std::string> GdiGetCallLogLines(HDC dc);
void GdiClearCallLog(HDC dc);
