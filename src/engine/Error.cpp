/*
 * Gives the program's Errc codes their own std::error_category with a text for each code, and
 * turns a caught exception into the program's Error. errorFromException rethrows the stored
 * exception and lets catch clauses, tried from most to least specific, choose the code and the
 * subject. describe joins a code's message with the subject and the detail into one line.
 */
#include "engine/Error.h"

#include <filesystem>
#include <new>

namespace brisvane {

namespace {

class Category final : public std::error_category {
public:
  const char *name() const noexcept override { return "brisvane"; }
  std::string message(int value) const override {
    // Values outside the enum fall through the switch to "unknown error".
    switch (static_cast<Errc>(value)) {
    case Errc::NoFolder: return "no folder given";
    case Errc::FolderMissing: return "folder does not exist";
    case Errc::SameFolder: return "same folder on both sides";
    case Errc::OutOfMemory: return "out of memory";
    case Errc::Cancelled: return "cancelled";
    case Errc::TooManyLines: return "too many lines";
    case Errc::NoLines: return "no lines";
    case Errc::NotReadable: return "not readable";
    case Errc::StoreNotWritten: return "settings not written";
    case Errc::NotPrivate: return "not a private folder";
    case Errc::WorkerFailed: return "worker failed";
    case Errc::NoTrash: return "no trash can take it";
    case Errc::LinkInTarget: return "a link on the way would lead outside the target folder";
    case Errc::TargetChanged: return "it changed since the comparison";
    case Errc::TargetTaken: return "another file of this command was put there";
    case Errc::DateOutOfRange: return "the date lies outside 1980 to 2107";
    case Errc::PrinterRefused: return "the printer refused the job";
    case Errc::NotWritable: return "not a file, pipe or terminal that can be written";
    case Errc::AddressBadHost: return "no valid host in the folder address";
    case Errc::AddressBadPort: return "no valid port in the folder address";
    case Errc::AddressBadUser: return "no valid user name in the folder address";
    case Errc::AddressNoPath: return "no absolute path in the folder address";
    case Errc::ProgramMissing: return "program not found";
    case Errc::HostNotFound: return "host not found";
    case Errc::HostUnknown: return "host key not known";
    case Errc::HostKeyChanged: return "host key changed";
    case Errc::AuthRejected: return "login refused";
    case Errc::ConnectionFailed: return "connection failed";
    case Errc::ConnectionLost: return "connection lost";
    case Errc::RemoteToolMissing: return "a program is missing on the host";
    case Errc::TransferFailed: return "the file was not transferred";
    }
    return "unknown error";
  }
};

} // namespace

const std::error_category &brisvaneCategory() noexcept {
  // One instance for the whole program: std::error_category compares by address, so codes made by
  // make_error_code must all share this object for comparisons such as code == Errc::SameFolder to
  // hold.
  static const Category category;
  return category;
}

Error errorFromException(std::exception_ptr exception) {
  try {
    // Rethrowing is the only way to learn the type held by an exception_ptr.
    std::rethrow_exception(exception);
  } catch (const ErrorException &e) {
    return e.error;
  } catch (const std::bad_alloc &) {
    return Error(Errc::OutOfMemory);
  } catch (const std::filesystem::filesystem_error &e) {
    return Error(e.code(), e.path1().string());
  } catch (const std::system_error &e) {
    // what() is "<what it was doing>: <the code's message>"; keep the first part.
    std::string what = e.what();
    // Example: a what() of "open settings: Permission denied" whose code message is "Permission
    // denied" leaves "open settings"; a what() without that ending is kept whole.
    if (const std::string reason = ": " + e.code().message();
        what.size() >= reason.size() && what.compare(what.size() - reason.size(), reason.size(), reason) == 0)
      what.resize(what.size() - reason.size());
    return Error(e.code(), what);
  } catch (const std::exception &e) {
    // Any other standard exception becomes WorkerFailed with its text as the subject; an exception
    // of another type gets no subject.
    return Error(Errc::WorkerFailed, e.what());
  } catch (...) {
    return Error(Errc::WorkerFailed);
  }
}

std::string describe(const Error &error) {
  // Example: FolderMissing with subject "/data" gives "folder does not exist: /data"; a detail
  // follows in parentheses.
  std::string text = error.code.message();
  if (!error.subject.empty())
    text += ": " + error.subject;
  if (!error.detail.empty())
    text += " (" + error.detail + ")";
  return text;
}

} // namespace brisvane
