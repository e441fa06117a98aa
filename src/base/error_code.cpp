/*
 * Maps each error code to its fixed message text through a single switch.
 */
#include "base/error_code.h"

namespace velotrak {

// The views show string literals, so they stay valid for the whole run and end in a zero byte.
// FatalError::what needs both, as it hands out data() as a C string; a text built at run time
// would break it.
std::string_view error_message(ErrorCode code) {
  // clang-format off
  switch (code) {
    // Without a default case, compilers can warn when an enumerator has no text here. A value
    // outside the enumerators, such as 99 cast to ErrorCode, matches nothing and reaches the
    // return after the switch.
    case ErrorCode::IllegalFunctionCall: return "Illegal function call";
    case ErrorCode::Overflow: return "Overflow";
    case ErrorCode::OutOfMemory: return "Out of memory";
    case ErrorCode::TypeMismatch: return "Type mismatch";
    case ErrorCode::OutOfStringSpace: return "Out of string space";
    case ErrorCode::DeviceTimeout: return "Device timeout";
    case ErrorCode::DeviceFault: return "Device fault";
    case ErrorCode::OutOfPaper: return "Out of paper";
    case ErrorCode::BadFileNameOrNumber: return "Bad file name or number";
    case ErrorCode::FileNotFound: return "File not found";
    case ErrorCode::BadFileMode: return "Bad file mode";
    case ErrorCode::FileAlreadyOpen: return "File already open";
    case ErrorCode::DeviceIOError: return "Device I/O error";
    case ErrorCode::DiskFull: return "Disk full";
    case ErrorCode::InputPastEndOfFile: return "Input past end of file";
    case ErrorCode::BadFileName: return "Bad file name";
    case ErrorCode::TooManyFiles: return "Too many files";
    case ErrorCode::DeviceUnavailable: return "Device unavailable";
    case ErrorCode::PermissionDenied: return "Permission denied";
    case ErrorCode::DiskNotReady: return "Disk not ready";
    case ErrorCode::DiskMediaError: return "Disk-media error";
    case ErrorCode::PathFileAccessError: return "Path/File access error";
    case ErrorCode::PathNotFound: return "Path not found";
  }
  // clang-format on
  return "Unprintable error";
}

}  // namespace velotrak
