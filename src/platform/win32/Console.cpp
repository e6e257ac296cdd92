/*
 * Carries text between the program's UTF-8 and Windows' UTF-16, and keeps note of interrupts.
 * UseStandardStreams puts buffers under std::cout and std::cerr whose write function is
 * WriteHandle; that one sends UTF-16 to a console and bytes with CR LF to anything else, and
 * describes a failure in an OutputFault. The handler's thread and the rest of the program share
 * only an atomic number, which InterruptSignal reads.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <io.h>
#include <shellapi.h>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/Console.h"
#include "platform/StandardStream.h"

namespace morvane {

namespace {

// The console's handler runs on a thread of its own and can only leave a note.
std::atomic<int> gInterruptSignal{0};

BOOL WINAPI NoteInterrupt(DWORD event) {
    // Ctrl+C gives 2, any other event, Ctrl+Break included, 15; a later event overwrites the
    // number, and nothing sets it back to 0.
    gInterruptSignal = event == CTRL_C_EVENT ? 2 : 15;
    // TRUE marks the event as handled, so Ctrl+C does not end the process by default.
    return TRUE;
}

std::string Utf8(const wchar_t* wide, int length) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, length, text.data(), size, nullptr, nullptr);
    return text;
}

void NoteFault(DWORD error, OutputFault& fault) {
    fault.failed = true;
    fault.readerGone = error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA;
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    fault.why = length > 0 ? Utf8(text, static_cast<int>(length)) : "error " + std::to_string(error);
    while (!fault.why.empty() && (fault.why.back() == '\n' || fault.why.back() == '\r' || fault.why.back() == '.'))
        fault.why.pop_back();
    LocalFree(text);
}

// The length of `bytes` without a character cut at its end.
std::size_t WholeCharacters(std::string_view bytes) {
    // For the bytes 61 E2 82 the second step back finds E2, which starts a character of 3 bytes
    // where only 2 are there, so 1 is returned and the cut character left out.
    for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? bytes.size() - back : bytes.size();
    }
    // Three continuation bytes end a whole four-byte character or are no valid UTF-8; neither is
    // held back.
    return bytes.size();
}

// Lines end in CR LF in a file or pipe on Windows.
std::string WithCrLf(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 32);
    for (const char c : bytes) {
        if (c == '\n') text += '\r';
        text += c;
    }
    return text;
}

// Returns how many of `bytes` were dealt with, not how many units went out; 0 with `fault` set is
// a failure, 0 without it an input that is empty or only the start of a character.
std::size_t WriteHandle(DWORD which, std::string_view bytes, OutputFault& fault) {
    const HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        // A console starts a new line at LF by itself.
        const std::size_t whole = WholeCharacters(bytes);
        const std::string_view lines = bytes.substr(0, whole);
        const int size = MultiByteToWideChar(CP_UTF8, 0, lines.data(), static_cast<int>(lines.size()), nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(size), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, lines.data(), static_cast<int>(lines.size()), wide.data(), size);
        // One call may take only part of the text; a call that takes nothing counts as a failure,
        // or the loop would never end.
        for (std::size_t done = 0; done < wide.size();) {
            DWORD written = 0;
            if (!WriteConsoleW(handle, wide.data() + done, static_cast<DWORD>(wide.size() - done), &written, nullptr) ||
                written == 0) {
                NoteFault(GetLastError(), fault);
                return 0;
            }
            done += written;
        }
        return whole;
    }
    const std::string lines = WithCrLf(bytes);
    for (std::size_t done = 0; done < lines.size();) {
        DWORD written = 0;
        if (!WriteFile(handle, lines.data() + done, static_cast<DWORD>(lines.size() - done), &written, nullptr) ||
            written == 0) {
            NoteFault(GetLastError(), fault);
            return 0;
        }
        done += written;
    }
    // For "a\n" three bytes were written, but 2 is returned: the added CR is not the caller's.
    return bytes.size();
}

// Live until the very end: std::cout is flushed after main returns.
StandardStreamBuffer& OutputBuffer() {
    static auto* buffer = new StandardStreamBuffer(
        [](std::string_view bytes, OutputFault& fault) { return WriteHandle(STD_OUTPUT_HANDLE, bytes, fault); });
    return *buffer;
}

}  // namespace

std::vector<std::string> Utf8Arguments(int, char**) {
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; wide && i < count; ++i) {
        // The length -1 counts the terminator too: "ab" measures 3, so the string gets 2.
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string argument(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, argument.data(), size, nullptr, nullptr);
        arguments.push_back(std::move(argument));
    }
    LocalFree(wide);
    return arguments;
}

void UseStandardStreams() {
    static auto* error = new StandardStreamBuffer(
        [](std::string_view bytes, OutputFault& fault) { return WriteHandle(STD_ERROR_HANDLE, bytes, fault); }, true);
    // Comes before the rdbuf calls, since a library may give the streams new buffers here.
    std::ios::sync_with_stdio(false);
    std::cout.rdbuf(&OutputBuffer());
    std::cerr.rdbuf(error);
}

OutputFault StandardOutputFault() { return OutputBuffer().Fault(); }

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

bool StandardOutputIsSeen() {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    return out != nullptr && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN;
}

void InstallInterruptHandler() { SetConsoleCtrlHandler(NoteInterrupt, TRUE); }

int InterruptSignal() { return gInterruptSignal; }

const char* TextLineEnd() { return "\r\n"; }

}  // namespace morvane
