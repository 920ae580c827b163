// The one error type of the program: what went wrong as a typed code, and
// what it concerns. Libraries return it (inside Result<T>); only the edges
// (windows, the command line) turn it into a text for people.
//
// The code is a std::error_code, so a failure of the system keeps its errno
// (generic category) and a failure of the program's own rules has an Errc
// of the program's category. Both compare against an Errc or a std::errc:
//   if (error.code == Errc::SameFolder) ...
//   if (error.code == std::errc::permission_denied) ...
#pragma once

#include <exception>
#include <string>
#include <system_error>
#include <utility>

namespace brisvane {

// The program's own failures. New codes go at the end of their group.
enum class Errc {
  // Folder texts of a comparison.
  NoFolder = 1,       // a folder box is empty
  FolderMissing,      // subject: the folder text
  SameFolder,         // both sides name the same folder
  // Content engines.
  OutOfMemory,
  Cancelled,
  TooManyLines,
  NoLines,
  NotReadable,        // subject: the file; no regular file (FIFO, socket, device)
  // Settings and stored files.
  StoreNotWritten,    // subject: the value being written
  NotPrivate,         // a folder that is someone else's or open to all; subject: the folder
  // Work on another thread ended with an exception; subject: its what().
  WorkerFailed,
  // File operations.
  NoTrash,            // no trash on the item's file system can take it; subject: the item
  LinkInTarget,       // a link on the way to a target would lead out of its tree; subject: the link
  TargetChanged,      // the target is no longer as the comparison showed it; subject: the target
  TargetTaken,        // an earlier step of the same command wrote that target; subject: the target
  DateOutOfRange,     // a file date the stamp cannot hold (before 1980, after 2107)
  // Printing.
  PrinterRefused,     // the printing system did not take the job
  // Writing whole files.
  NotWritable,        // subject: the path; a block device or socket, never written as a file
  // Folders on other machines (ssh://[user@]host[:port]/path). Subject: the
  // folder text or the host; detail: what the ssh client said, where useful.
  AddressBadHost,     // no host, or one that is not a host name (subject: the text)
  AddressBadPort,     // subject: the text
  AddressBadUser,     // subject: the text
  AddressNoPath,      // no absolute path after the host (subject: the text)
  ProgramMissing,     // subject: the program that is not in PATH (ssh, rsync)
  HostNotFound,       // the host name does not resolve; subject: the host
  HostUnknown,        // no known host key and none may be asked for; subject: the host
  HostKeyChanged,     // subject: the host; detail: the fingerprint the host sent
  AuthRejected,       // subject: the host
  ConnectionFailed,   // subject: the host; detail: the ssh client's reason
  ConnectionLost,     // subject: the host
  RemoteToolMissing,  // subject: the host; detail: what it lacks
  TransferFailed,     // rsync did not write the file; subject: the file; detail: rsync's last words
};

const std::error_category &brisvaneCategory() noexcept;

inline std::error_code make_error_code(Errc e) noexcept { return {static_cast<int>(e), brisvaneCategory()}; }

struct Error {
  std::error_code code;
  std::string subject; // the path, name or value it concerns, as bytes; may be empty
  std::string detail;  // a second thing it concerns (a fingerprint, another program's words); may be empty

  Error(Errc e, std::string about = {}, std::string more = {})
      : code(make_error_code(e)), subject(std::move(about)), detail(std::move(more)) {}
  Error(std::error_code c, std::string about = {}) : code(c), subject(std::move(about)) {}

  // A failed system call: errno and the path it was about.
  static Error fromErrno(int err, std::string about = {}) {
    return Error(std::error_code(err, std::generic_category()), std::move(about));
  }

  bool is(Errc e) const noexcept { return code == make_error_code(e); }
};

// Carries an Error through code that reports failures by throwing (a side
// reader); errorFromException gives the Error back.
struct ErrorException : std::exception {
  Error error;
  explicit ErrorException(Error e) : error(std::move(e)) {}
  const char *what() const noexcept override { return "brisvane::ErrorException"; }
};

// The error a caught exception stands for: out of memory, a system error
// with its code, or a failure carrying the exception's text. Work that runs
// on another thread turns whatever ends it into one of these.
Error errorFromException(std::exception_ptr exception);

// A short text for logs and tests (the system's reason for errno codes);
// windows and the command line make their own texts from the code.
std::string describe(const Error &error);

} // namespace brisvane

template <> struct std::is_error_code_enum<brisvane::Errc> : std::true_type {};
