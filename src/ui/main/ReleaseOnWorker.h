// Frees a large value on a pool thread instead of the window's: giving back
// the pages of ten million rows takes the thread that frees them a few
// hundred milliseconds.
#pragma once

#include <QThreadPool>

#include <memory>
#include <utility>

namespace brisvane {

template <typename T> void releaseOnWorker(T value) {
  auto held = std::make_shared<T>(std::move(value));
  QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held.reset(); });
}

} // namespace brisvane
