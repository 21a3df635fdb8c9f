#pragma once
// The program-wide setup of varnoprobe: names, title, icon and fonts. Shared by
// the program and the screenshot tool, so both show the same windows.
class QApplication;

namespace varno::checker {

// Sets the application and desktop file names and the window icon.
void SetUpProbeApplication(QApplication& app);

}  // namespace varno::checker
