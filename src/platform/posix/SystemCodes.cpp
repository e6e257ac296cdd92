// The system's error codes (errno) as the faults this program words itself.
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/FileSupport.h"
#include "platform/Files.h"

namespace morvane {

SystemFault SystemFaultOf(std::int64_t code) {
    switch (code) {
        case 0: return SystemFault::None;
        case ENOENT: return SystemFault::NotFound;
        case ENOTDIR: return SystemFault::NotAFolder;
        case EISDIR: return SystemFault::IsAFolder;
        case EACCES: return SystemFault::AccessDenied;
        case EPERM: return SystemFault::NotPermitted;
        case EROFS: return SystemFault::ReadOnlyMedium;
        case ENOSPC: return SystemFault::NoSpace;
#ifdef EDQUOT
        case EDQUOT: return SystemFault::QuotaExceeded;
#endif
        case EIO: return SystemFault::InputOutput;
        case EBUSY: return SystemFault::Busy;
        case ETXTBSY: return SystemFault::TextBusy;
        case ENAMETOOLONG: return SystemFault::NameTooLong;
        case ELOOP: return SystemFault::TooManyLinks;
        case EXDEV: return SystemFault::CrossDevice;
        case EMFILE:
        case ENFILE: return SystemFault::TooManyOpen;
        case ENOMEM: return SystemFault::OutOfMemory;
#ifdef ENOMEDIUM
        case ENOMEDIUM: return SystemFault::NotReady;
#endif
        default: return SystemFault::Other;
    }
}

std::string SystemMessage(std::int64_t code) {
    // strerror speaks the language of the program's locale where the C
    // library has the translations.
    const char* text = std::strerror(static_cast<int>(code));
    return text ? text : std::to_string(code);
}

namespace platform {

bool SystemFail(FileError& error, std::int64_t code, FileStep step) {
    // The file, its folder or the medium refuses to be written; refused
    // access to read is no write protection.
    const bool reading = step == FileStep::Open || step == FileStep::Lock || step == FileStep::Examine ||
                         step == FileStep::ReadOriginal || step == FileStep::ReadAttributes || step == FileStep::Read;
    const bool refused = !reading && (code == EROFS || code == EACCES || code == EPERM);
    return Fail(error, refused ? FileError::Kind::WriteProtected : FileError::Kind::System, step, FileCondition::None,
                code);
}

}  // namespace platform
}  // namespace morvane
