#include "texts/ExportStatusText.h"

namespace brisvane {

std::string exportStatusText(const std::string &path, const Result<void> &done) {
  return done ? " Export to " + path + " completed" : " Error exporting to file";
}

} // namespace brisvane
