// What only Windows can show: share modes, the read-only attribute, drive
// letters and the drive-type query, and arguments beyond the ANSI code page.
#ifdef _WIN32
#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// <windows.h> names its icon loader LoadImage by a macro; the test calls ours.
#undef LoadImage

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Drives.h"
#include "platform/win32/LongPath.h"
#include "runs/Runs.h"
#include "image/Crc16.h"
#include "image/ImageFile.h"
#include "support/Leftovers.h"
#include "support/RunCli.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using testing::CliResult;
using testing::ImageBytes;
using testing::MakeImage;
using testing::ReadBytes;
using testing::TempDir;
using testing::TemporaryFilesIn;
using testing::WriteImage;

// The file as another program holds it open, with that program's share mode.
class HeldFile {
public:
    // Opens an existing file for reading and writing. Windows checks sharing both ways: `share`
    // limits what later openers may ask for, and a later opener must itself share reading and
    // writing to get past the access held here.
    HeldFile(const fs::path& path, DWORD share)
        : handle_(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    // A failed open leaves INVALID_HANDLE_VALUE, which must not be closed.
    ~HeldFile() {
        if (held()) CloseHandle(handle_);
    }
    // The handle has one owner; a copy would close it a second time.
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

// `holder` only labels failure messages; `share` goes to CreateFileW as it stands.
struct HoldCase {
    const char* holder;
    DWORD share;
};
// Even the last row must keep the file from being loaded: the holder has write access, so an open
// that does not share writing is refused however generous the holder is.
constexpr HoldCase kHolds[] = {
    {"exclusively", 0},
    {"for reading by others", FILE_SHARE_READ},
    {"sharing everything", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE},
};

TEST(WindowsFileAccess, AFileHeldByAnotherProgramIsNeitherLoadedNorReplaced) {
    for (const auto& c : kHolds) {
        TempDir dir;
        const fs::path path = dir / "BACKUP01.PAR";
        WriteImage(path, MakeImage('5', '1'));
        const auto original = ReadBytes(path);
        {
            // The holder lives only in this inner block. It has to be gone before the bytes are
            // compared below, because the exclusive case would refuse that read too.
            HeldFile other(path, c.share);
            ASSERT_TRUE(other.held()) << c.holder;
            Session load;
            LoadImage(load, path);
            EXPECT_EQ(load.status, status::kCannotOpen) << c.holder;
            EXPECT_EQ(load.image, DataImage{}) << c.holder << ": nothing may be read";

            // A session of its own, so the save starts neither from the failed load's status nor
            // from its empty image.
            Session save;
            save.image = MakeImage('4', '2');
            SaveImage(save, path);
            EXPECT_EQ(save.status, status::kCannotSave) << c.holder;
        }
        EXPECT_EQ(ReadBytes(path), original) << c.holder;
        EXPECT_TRUE(TemporaryFilesIn(dir.path()).empty()) << c.holder;
    }
}

TEST(WindowsFileAccess, AReadOnlyFileLoadsButIsNotReplaced) {
    TempDir dir;
    const fs::path path = dir / "1.SET";
    WriteImage(path, MakeImage('3', '0', kKindParameterSet));
    const auto original = ReadBytes(path);
    // Set only after the file is written and read back; from here on an open for writing is
    // refused.
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));

    Session session;
    LoadImage(session, path);
    ASSERT_EQ(session.status, status::kOk);
    SaveImage(session, path);
    EXPECT_EQ(session.status, status::kCannotSave);
    // The image holds the stamp all the same, the file does not.
    EXPECT_EQ(VersionCodeOf(session.image), 0x60);
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_TRUE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(TemporaryFilesIn(dir.path()).empty());
    // DeleteFile refuses a read-only file, so the attribute is cleared before the folder is
    // cleaned up.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsFileAccess, ReplacingKeepsTheFileAttributes) {
    TempDir dir;
    const fs::path path = dir / "2.SET";
    WriteImage(path, MakeImage('4', '0', kKindParameterSet));
    // Only the hidden attribute is checked afterwards. Windows sets the archive attribute on newly
    // written files by itself, so finding it would not show that anything was carried over.
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN));

    Session session;
    LoadImage(session, path);
    SaveImage(session, path);
    EXPECT_EQ(session.status, status::kOk);
    EXPECT_TRUE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(ReadBytes(path), ImageBytes(session.image));
    EXPECT_TRUE(TemporaryFilesIn(dir.path()).empty());
}

// Another program (hold_briefly) holds `path` without sharing for `ms`
// milliseconds from the moment this returns true.
class BriefHolder {
public:
    // `marker` must not exist beforehand: its appearance is the signal that the helper has the
    // file, and an old one would end the wait at once. The 5 ms wait on the process is both the
    // polling pause and the check that the helper has not exited.
    BriefHolder(const fs::path& path, const fs::path& marker, int ms) {
        std::string command = std::string("\"") + MORVANE_HOLD_BRIEFLY + "\" \"" + path.string() + "\" \"" +
                              marker.string() + "\" " + std::to_string(ms);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        // With no application name given, Windows takes the program from the first quoted part of
        // the command line, so the quotes are needed for paths with spaces.
        started_ = CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                  &process_);
        // Until it holds the file, or has given up.
        while (started_ && !fs::exists(marker) && WaitForSingleObject(process_.hProcess, 5) == WAIT_TIMEOUT) {
        }
        // The loop also ends when the helper exits without a marker, so the marker is looked for
        // once more.
        holding_ = started_ && fs::exists(marker);
    }
    // Waits for the helper to exit, so the file is free again once this object is gone. A helper
    // that never started left no handles to close.
    ~BriefHolder() {
        if (!started_) return;
        WaitForSingleObject(process_.hProcess, INFINITE);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    BriefHolder(const BriefHolder&) = delete;
    BriefHolder& operator=(const BriefHolder&) = delete;
    bool holding() const { return holding_; }

private:
    PROCESS_INFORMATION process_{};
    bool started_ = false;
    bool holding_ = false;
};

// A scanner or indexer that opens the file for a moment costs a short wait,
// not the save: the open and the replace are tried again for about a second.
TEST(WindowsFileAccess, AFileAnotherProgramOpensForAMomentIsSavedAllTheSame) {
    TempDir dir;
    const fs::path path = dir / "BACKUP01.PAR";
    WriteImage(path, MakeImage('5', '1'));
    Session session;
    LoadImage(session, path);
    ASSERT_EQ(session.status, status::kOk);
    {
        // The 300 ms lie well inside the second or so of retries. The save has to run within this
        // block, since leaving it waits for the helper to end.
        const BriefHolder scanner(path, dir / "held", 300);
        ASSERT_TRUE(scanner.holding());
        SaveImage(session, path);
    }
    EXPECT_EQ(session.status, status::kOk);
    EXPECT_EQ(ReadBytes(path), ImageBytes(session.image));
    EXPECT_TRUE(TemporaryFilesIn(dir.path()).empty());
}

// A spare drive letter whose root is an empty folder, configured as a
// removable drive; the Wine test stage sets one up.
std::string CardDrive() {
    // getenv gives null for an unset variable; the empty string returned instead makes the card
    // tests skip.
    const char* drive = std::getenv("MORVANE_TEST_CARD_DRIVE");
    return drive ? drive : "";
}

TEST(WindowsCardDrive, TheCardRunConvertsTheFilesBelowTheDriveLetter) {
    const std::string drive = CardDrive();
    if (drive.empty()) GTEST_SKIP() << "MORVANE_TEST_CARD_DRIVE names no spare removable drive (E:)";

    EXPECT_EQ(CardPath(drive, 0), fs::path(drive + "\\BACKUP\\BACKUP01.PAR"));
    EXPECT_EQ(CardPath(drive, 5), fs::path(drive + "\\PARASET\\5.SET"));
    // The backslash matters: "E:" / "BACKUP" would give "E:BACKUP", which is relative to the
    // current folder of that drive.
    const fs::path root = drive + "\\";
    // Deletes both folders with all they hold, so that files left by an aborted run cannot change
    // the counters. The drive must therefore hold nothing of value.
    fs::remove_all(root / "BACKUP");
    fs::remove_all(root / "PARASET");
    // Slots 0, 2 and 5 get a file while 1, 3 and 4 stay empty, so the run has to carry on past
    // gaps.
    WriteImage(CardPath(drive, 0), MakeImage('4', '1', kKindBackup));
    WriteImage(CardPath(drive, 2), MakeImage('5', '0', kKindParameterSet));
    WriteImage(CardPath(drive, 5), MakeImage('6', '0', kKindParameterSet));

    Session session;
    RunResult result;
    CardConvert(session, drive, result);
    EXPECT_EQ(result.counters, (RunCounters{3, 1, 2, 1, 2, 0}));
    for (std::size_t index : {0u, 2u, 5u}) {
        const auto bytes = ReadBytes(CardPath(drive, index));
        // Must stop the test on a wrong size: the copy below does not check bounds, and a longer
        // file would run past the end of the image.
        ASSERT_EQ(bytes.size(), kImageSize) << index;
        DataImage image;
        std::copy(bytes.begin(), bytes.end(), image.bytes().begin());
        EXPECT_EQ(VersionCodeOf(image), 0x60) << index;
        EXPECT_EQ(ImageChecksum(image), StoredChecksum(image)) << index;
    }
    EXPECT_TRUE(TemporaryFilesIn(root / "BACKUP").empty());
    fs::remove_all(root / "BACKUP");
    fs::remove_all(root / "PARASET");
}

TEST(WindowsCardDrive, TheRemovableDriveIsListedAndFixedDrivesAreNot) {
    const std::string drive = CardDrive();
    if (drive.empty()) GTEST_SKIP() << "MORVANE_TEST_CARD_DRIVE names no spare removable drive (E:)";
    const auto drives = ListRemovableDrives();
    // Compared as text, so the variable has to spell the drive as the list does, like "C:" below,
    // without a backslash.
    EXPECT_NE(std::find(drives.begin(), drives.end(), drive), drives.end());
    EXPECT_EQ(std::find(drives.begin(), drives.end(), "C:"), drives.end());
}

// Starts morvane-cli with a wide command line, as Explorer or a console does
// (std::system would pass it through the ANSI code page), and collects what it writes.
CliResult RunCliWide(const std::wstring& arguments) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return {-1, "", "no pipe"};
    // The child needs the write end only, so the read end is taken out of inheritance.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    // Both streams share one pipe, so `run.out` holds normal output and error messages in the
    // order written.
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    std::wstring commandLine = L"\"" + fs::path(MORVANE_CLI).make_preferred().wstring() + L"\" " + arguments;
    PROCESS_INFORMATION process{};
    const BOOL started =
        CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    // The parent's copy has to go before reading starts: ReadFile reports the end only when the
    // last write handle is closed, and the loop below would otherwise wait forever.
    CloseHandle(writeEnd);
    CliResult run;
    if (!started) {
        CloseHandle(readEnd);
        return {-1, "", "not started"};
    }
    // The pipe is emptied before the wait for the process. The other way round, a child that fills
    // the pipe would block on writing while the parent waits for its exit.
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) run.out.append(buffer, got);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    // A crash code turns negative here: 0xC0000005 becomes -1073741819.
    run.exitCode = static_cast<int>(exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    CloseHandle(readEnd);
    return run;
}

// "E:\", as Windows users type a drive, names the card's files as "E:" does,
// without a doubled backslash in the report.
TEST(WindowsCardDrive, ADriveTypedWithItsBackslashNamesEachFileOnce) {
    for (const std::string drive : {"E:", "E:\\", "E:/"}) {
        // "E:" gets a backslash added, while "E:\" and "E:/" keep the separator typed, so the last
        // gives "E:/BACKUP\BACKUP01.PAR". The comparison is on strings because comparing paths
        // would let a doubled or different separator pass.
        EXPECT_EQ(CardPath(drive, 0).string(), drive.substr(0, 2) + (drive.size() == 3 ? drive.substr(2) : "\\") +
                                                   "BACKUP\\BACKUP01.PAR")
            << drive;
    }
}

TEST(WindowsCli, ConvertsAFileWhoseNameTheAnsiCodePageCannotHold) {
    TempDir dir;
    const std::string name = "M\xC3\xBCller \xCE\xA9 \xE6\x97\xA5.par";  // Müller Ω 日
    const fs::path path = dir.path() / PathFromText(name);
    WriteImage(path, MakeImage('5', '2'));

    // The language is fixed by option, and the path stays in UTF-16 up to the child's command
    // line.
    const CliResult run = RunCliWide(L"convert --lang en \"" + path.wstring() + L"\"");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find(name), std::string::npos) << "the path is written back in UTF-8:\n" << run.out;
    Session session;
    LoadImage(session, path);
    EXPECT_EQ(session.status, status::kOk);
    EXPECT_EQ(VersionCodeOf(session.image), 0x60);
    EXPECT_TRUE(TemporaryFilesIn(dir.path()).empty());
}

// The form of a path the file calls take at any length.
TEST(LongPaths, DrivePathsSharesAndRelativePathsGetTheExtendedLengthForm) {
    wchar_t current[MAX_PATH * 4];
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH * 4, current), 0u);
    const std::wstring here = current;
    // 3 + 300 + 6 = 309 characters, beyond MAX_PATH (260). No such file is created; only the text
    // is converted.
    const std::wstring deep = LR"(C:\)" + std::wstring(300, L'd') + LR"(\x.par)";
    const std::vector<std::pair<std::wstring, std::wstring>> cases = {
        {LR"(C:\card\BACKUP01.PAR)", LR"(\\?\C:\card\BACKUP01.PAR)"},
        {LR"(C:/card/./PARASET/../BACKUP01.PAR)", LR"(\\?\C:\card\BACKUP01.PAR)"},
        {LR"(\\server\share\card\1.SET)", LR"(\\?\UNC\server\share\card\1.SET)"},
        {LR"(\\?\C:\already\1.SET)", LR"(\\?\C:\already\1.SET)"},
        {LR"(\\.\COM1)", LR"(\\.\COM1)"},
        {L"", L""},
        {L"a.par", LR"(\\?\)" + (here.ends_with(L'\\') ? here : here + L"\\") + L"a.par"},
        {deep, LR"(\\?\)" + deep},
    };
    // The native text is compared, since path equality would treat differing separators as the
    // same.
    for (const auto& [given, expected] : cases)
        EXPECT_EQ(platform::LongPath(fs::path(given)).native(), expected) << fs::path(given).string();
}

}  // namespace
}  // namespace morvane
#endif
