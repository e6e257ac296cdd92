/*
 * Gives the program UTF-8 arguments and output on the Windows console, and turns console events
 * into a signal number that the main code polls through InterruptSignal.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "platform/Console.h"

#include <atomic>

namespace morvane {

namespace {

// The console's handler runs on a thread of its own and can only leave a note.
std::atomic<int> gInterruptSignal{0};

BOOL WINAPI NoteInterrupt(DWORD event) {
    // Ctrl+C becomes 2, SIGINT's number; every other event becomes 15, SIGTERM's.
    gInterruptSignal = event == CTRL_C_EVENT ? 2 : 15;
    return TRUE;
}

}  // namespace

std::vector<std::string> Utf8Arguments(int, char**) {
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; wide && i < count; ++i) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        // The size counts the terminating null: "ab" gives 3, so the string gets 2 characters and
        // the null lands on its own terminator.
        std::string argument(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, argument.data(), size, nullptr, nullptr);
        arguments.push_back(std::move(argument));
    }
    LocalFree(wide);
    return arguments;
}

void UseUtf8Console() { SetConsoleOutputCP(CP_UTF8); }

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

void InstallInterruptHandler() { SetConsoleCtrlHandler(NoteInterrupt, TRUE); }

int InterruptSignal() { return gInterruptSignal; }

}  // namespace morvane
