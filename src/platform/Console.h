#pragma once

#include <string>
#include <vector>

namespace morvane {

// The program's arguments as UTF-8, the encoding every path and text of the
// program is in. Windows hands main() the ANSI code page, which cannot hold
// every file name, so there they are taken from the wide command line.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// What went wrong with the first write of standard output that failed.
struct OutputFault {
    bool failed = false;
    bool readerGone = false;  // a closed pipe: nobody reads the output any more
    std::string why;          // the system's words for what failed
};

// Puts the program's own buffers behind std::cout and std::cerr. The text is
// UTF-8; a Windows console gets it as UTF-16 and keeps its code page (a code
// page set by the program would stay set for the user's console window after
// it ends), while output to a file or pipe stays UTF-8. A closed pipe is told
// as a failed write (StandardOutputFault), not by a signal.
void UseStandardStreams();
OutputFault StandardOutputFault();

bool StandardErrorIsTerminal();

// Whether what the program writes to standard output reaches anyone: always
// on POSIX; on Windows a desktop program has no console, and its output goes
// nowhere unless it is sent to a file or a pipe.
bool StandardOutputIsSeen();

// The line end of the text files written for the user to read: "\r\n" on
// Windows, as its editors expect, "\n" elsewhere.
const char* TextLineEnd();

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
