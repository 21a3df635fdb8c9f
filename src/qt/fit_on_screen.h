#pragma once
// Keeps a top-level window, title bar included, on its screen whatever the
// scale factor.
class QWidget;

namespace varno {

// Fits a top-level window, with its frame, into the available area of its
// screen (smaller only when it does not fit), centred there.
void FitOnScreen(QWidget* window);

}  // namespace varno
