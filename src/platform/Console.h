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

// From here on, an interrupt (Ctrl+C, SIGINT) or a request to end (SIGTERM,
// SIGHUP from a closed terminal, closing the console) does not end the
// program at once: it is noted, and the run ends itself after the file in
// hand, leaving no temporary file behind.
// A closed pipe is told as a failed write, not by a signal.
void InstallInterruptHandler();

// The signal that asked the program to end (2 for an interrupt, 15 for a
// request to end, 1 for a closed terminal), 0 while none did.
int InterruptSignal();

}  // namespace morvane
