#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "platform/Console.h"
#include "platform/StandardStream.h"

namespace morvane {

namespace {

// A signal handler can only leave a note; this is the one place it leaves it.
volatile sig_atomic_t gInterruptSignal = 0;

extern "C" void NoteInterrupt(int signal) { gInterruptSignal = signal; }

std::size_t WriteAll(int fd, std::string_view bytes, OutputFault& fault) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            fault.failed = true;
            fault.readerGone = errno == EPIPE;
            fault.why = std::strerror(errno);
            break;
        }
        done += static_cast<std::size_t>(written);
    }
    return done;
}

// Live until the very end: std::cout is flushed after main returns.
StandardStreamBuffer& OutputBuffer() {
    static auto* buffer = new StandardStreamBuffer(
        [](std::string_view bytes, OutputFault& fault) { return WriteAll(STDOUT_FILENO, bytes, fault); });
    return *buffer;
}

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

void UseStandardStreams() {
    // A closed pipe is a failed write the program words itself; by default
    // the signal would end it between a file's rename and its record.
    ::signal(SIGPIPE, SIG_IGN);
    static auto* error = new StandardStreamBuffer(
        [](std::string_view bytes, OutputFault& fault) { return WriteAll(STDERR_FILENO, bytes, fault); }, true);
    std::ios::sync_with_stdio(false);
    std::cout.rdbuf(&OutputBuffer());
    std::cerr.rdbuf(error);
}

OutputFault StandardOutputFault() { return OutputBuffer().Fault(); }

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) != 0; }

bool StandardOutputIsSeen() { return true; }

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

const char* TextLineEnd() { return "\n"; }

}  // namespace morvane
