#include "engine/Error.h"

namespace brisvane {

namespace {

class Category final : public std::error_category {
public:
  const char *name() const noexcept override { return "brisvane"; }
  std::string message(int value) const override {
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
    case Errc::WorkerFailed: return "worker failed";
    }
    return "unknown error";
  }
};

} // namespace

const std::error_category &brisvaneCategory() noexcept {
  static const Category category;
  return category;
}

std::string describe(const Error &error) {
  std::string text = error.code.message();
  if (!error.subject.empty())
    text += ": " + error.subject;
  return text;
}

} // namespace brisvane
