// Where the program lives. Every file it touches is found relative to this folder.
#pragma once

#include <string>

namespace tavora {

// The folder of the running executable (/proc/self/exe), ending in '/'; the environment
// variable TAVORA_APP_DIR, when set and not empty, replaces it.
std::string ApplicationFolder();

// The folder of the running executable, ending in '/', whatever TAVORA_APP_DIR says: the files
// installed with the program (its ui/ folder) live there.
std::string ProgramFolder();

}  // namespace tavora
