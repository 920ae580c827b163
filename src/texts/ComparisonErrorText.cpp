/*
 * Turns a comparison run's Error into the sentence shown to the user. Codes of the program's own
 * category are matched case by case, filling in the error's subject (a folder, address, host or
 * program) and, for some cases, its detail. Every other code, and any own code without a case
 * here, gets the generic line built from the code's message.
 */
#include "texts/ComparisonErrorText.h"

namespace brisvane {

std::string comparisonErrorText(const Error &error) {
  // The category check comes first because the same integer means something else in another
  // category, such as a system error, and casting it to Errc would pick the wrong text.
  if (error.code.category() == brisvaneCategory()) {
    switch (static_cast<Errc>(error.code.value())) {
    case Errc::NoFolder: return "You must select a directory on each side";
    case Errc::FolderMissing: return "The directory " + error.subject + " does not exist";
    case Errc::SameFolder: return "You cannot select the same directory on both sides";
    case Errc::OutOfMemory: return "There is not enough memory to finish the comparison";
    case Errc::WorkerFailed:
      // An empty subject means no reason was attached, so the fixed sentence is used.
      return error.subject.empty() ? "The comparison stopped because of an internal error"
                                   : "The comparison stopped: " + error.subject;
    case Errc::AddressBadHost:
      return "The folder address " + error.subject + " names no valid host (ssh://[user@]host[:port]/path)";
    case Errc::AddressBadPort:
      return "The folder address " + error.subject + " has no valid port (a number from 1 to 65535)";
    case Errc::AddressBadUser: return "The folder address " + error.subject + " has no valid user name";
    case Errc::AddressNoPath:
      return "The folder address " + error.subject +
             " has no absolute path after the host (ssh://[user@]host[:port]/path)";
    case Errc::ProgramMissing: return "The program " + error.subject + " was not found in PATH";
    case Errc::HostNotFound: return "The host " + error.subject + " was not found";
    case Errc::HostUnknown:
      return "The host " + error.subject +
             " is not known: its key is not in your known_hosts file. Connect once with ssh to check and "
             "accept its key, then compare again";
    case Errc::HostKeyChanged:
      // The detail is optional: when it is empty the parenthesis is left out and the sentence goes
      // straight on to the warning.
      return "The host key of " + error.subject + " has changed" +
             (error.detail.empty() ? std::string() : " (it now sends " + error.detail + ")") +
             ". Someone could be intercepting the connection, so nothing was read. If the change is "
             "expected, remove the old key with ssh-keygen -R " +
             error.subject + " and compare again";
    case Errc::AuthRejected:
      return "The host " + error.subject + " refused the login: none of your keys or passwords was accepted";
    case Errc::ConnectionFailed:
      return "No connection to " + error.subject + (error.detail.empty() ? std::string() : ": " + error.detail);
    case Errc::ConnectionLost:
      return "The connection to " + error.subject + " was lost before the folder was read to its end";
    case Errc::RemoteToolMissing: return "The host " + error.subject + " lacks " + error.detail;
    // Own codes without a text here fall out of the switch into the generic text below, just as
    // codes of other categories do.
    default: break;
    }
  }
  // A system error: its reason, and what it concerns.
  std::string text = "The comparison stopped: " + error.code.message();
  // Example: a code whose message reads "Permission denied" with subject "/data" gives "The
  // comparison stopped: Permission denied (/data)"; with no subject the parenthesis is left out.
  if (!error.subject.empty())
    text += " (" + error.subject + ")";
  return text;
}

} // namespace brisvane
