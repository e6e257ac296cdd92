#include <signal.h>
#include <unistd.h>

#include "platform/Console.h"

namespace morvane {

namespace {

// A signal handler can only leave a note; this is the one place it leaves it.
volatile sig_atomic_t gInterruptSignal = 0;

extern "C" void NoteInterrupt(int signal) { gInterruptSignal = signal; }

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

void UseUtf8Console() {}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) != 0; }

void InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = NoteInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    // A closed terminal asks the run to end as SIGTERM does; left to its
    // default, it would kill the run between a file's rename and its record.
    ::sigaction(SIGHUP, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
}

int InterruptSignal() { return gInterruptSignal; }

}  // namespace morvane
