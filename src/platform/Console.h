#pragma once

#include <string>
#include <vector>

namespace morvane {

// The program's arguments as UTF-8, the encoding every path and text of the
// program is in. Windows hands main() the ANSI code page, which cannot hold
// every file name, so there they are taken from the wide command line.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Makes the console show UTF-8 output as text (Windows consoles start in their
// OEM code page, which would garble the accents); nothing to do elsewhere.
void UseUtf8Console();

bool StandardErrorIsTerminal();

}  // namespace morvane
