#pragma once
// The programs' windows are laid out for bold 8-point "MS Sans Serif" (set in
// their forms and base styles). UseWindowFontSubstitutes maps that family to
// faces with the same metrics on Linux; call it once before a window is set up
// (later calls do nothing).
namespace varno {

void UseWindowFontSubstitutes();

}  // namespace varno
