// Finding the application icon handed to the window.
#pragma once

#include <string>

namespace tavora {

// app_folder (ending in '/') + "ui/app-icon.ico" when that file exists; else the first "*.ico"
// entry of the folder itself; else the first "*.ico" entry of its ui/ folder; else "".
// "First" is the smallest name in byte order, so the choice does not depend on the file
// system; the ".ico" ending is matched in any letter case.
std::string FindAppIcon(const std::string& app_folder);

}  // namespace tavora
