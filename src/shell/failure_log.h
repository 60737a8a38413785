// The error log beside the executable: faults caught by the guard and system calls that failed.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace tamsor::shell {

/// Where the log is written (the settings file's folder) and which window owns the message
/// shown after a fault. Set once at start-up; until then entries go nowhere.
void setFailureLogFolder(std::string folder);
void setFailureOwner(HWND owner);

/// Appends an entry for a caught fault to the error log and tells the user.
void reportCallbackFailure(std::string_view source, std::string_view fault, std::string_view stack);
/// Appends an entry for a fault that ends the program; nothing is shown.
void logUnhandledFault(std::string_view fault, std::string_view stack);
/// Appends a one-line entry for a failure the program goes on after; nothing is shown.
void logFailure(std::string_view source, std::string_view failure);
/// logFailure with the system's text for GetLastError, read at once (call it right after the
/// call that failed).
void logLastError(std::string_view call);
/// The system's text for an error code, without the trailing line break.
std::string systemErrorText(DWORD code);

/// SetTimer on `w`, logged when it fails.
void startTimer(HWND w, UINT_PTR id, UINT milliseconds);

}  // namespace tamsor::shell
