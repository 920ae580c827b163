#include "texts/ComparisonErrorText.h"

namespace brisvane {

std::string comparisonErrorText(const Error &error) {
  if (error.code.category() == brisvaneCategory()) {
    switch (static_cast<Errc>(error.code.value())) {
    case Errc::NoFolder: return "You must select a directory on each side";
    case Errc::FolderMissing: return "The directory " + error.subject + " does not exist";
    case Errc::SameFolder: return "You cannot select the same directory on both sides";
    case Errc::OutOfMemory: return "There is not enough memory to finish the comparison";
    case Errc::WorkerFailed:
      return error.subject.empty() ? "The comparison stopped because of an internal error"
                                   : "The comparison stopped: " + error.subject;
    default: break;
    }
  }
  // A system error: its reason, and what it concerns.
  std::string text = "The comparison stopped: " + error.code.message();
  if (!error.subject.empty())
    text += " (" + error.subject + ")";
  return text;
}

} // namespace brisvane
