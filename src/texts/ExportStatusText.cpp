#include "texts/ExportStatusText.h"

namespace brisvane {

// Every failed result gives the same fixed text; the path and the reason appear only in
// reportFailureText.
std::string exportStatusText(const std::string &path, const Result<void> &done) {
  return done ? " Export to " + path + " completed" : " Error exporting to file";
}

std::string reportFailureText(const std::string &doing, const std::string &path, const Error &error) {
  std::string text = " Error " + doing + " to " + path + ": " + error.code.message();
  // The subject is added only when it differs from the path, such as the file behind a link.
  if (!error.subject.empty() && error.subject != path)
    text += " (" + error.subject + ")";
  return text;
}

} // namespace brisvane
