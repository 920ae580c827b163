// Result<T>: a value or an Error, in the manner of std::expected<T, Error>.
//
//   Result<Table> readTable(const std::string &path);
//   auto table = readTable(path);
//   if (!table)
//     return table.error();        // an Error converts to any Result
//   use(*table);
//
// Result<void> carries only success or an Error; `return {};` is success.
#pragma once

#include <cassert>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/Error.h"

namespace brisvane {

template <typename T> class [[nodiscard]] Result {
  static_assert(!std::is_reference_v<T> && !std::is_same_v<std::remove_cv_t<T>, Error>);

public:
  // Success from anything a T is made of, failure from an Error.
  template <typename U = T>
    requires std::is_constructible_v<T, U &&> && (!std::is_same_v<std::remove_cvref_t<U>, Error>) &&
             (!std::is_same_v<std::remove_cvref_t<U>, Result>)
  Result(U &&value) : state_(std::in_place_index<0>, std::forward<U>(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}
  Result(Errc code) : Result(Error(code)) {}

  bool ok() const noexcept { return state_.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }

  T &value() & { return checked(); }
  const T &value() const & { return checked(); }
  T &&value() && { return std::move(checked()); }
  T &operator*() & { return checked(); }
  const T &operator*() const & { return checked(); }
  T &&operator*() && { return std::move(checked()); }
  T *operator->() { return &checked(); }
  const T *operator->() const { return &checked(); }

  template <typename U> T valueOr(U &&fallback) const & {
    return ok() ? std::get<0>(state_) : static_cast<T>(std::forward<U>(fallback));
  }

  const Error &error() const & {
    assert(!ok());
    return std::get<1>(state_);
  }
  Error &&error() && {
    assert(!ok());
    return std::get<1>(std::move(state_));
  }

  // Equal to a value when it holds an equal one (never when it holds an error).
  template <typename U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, Result> && !std::is_same_v<std::remove_cvref_t<U>, Error>)
  friend bool operator==(const Result &result, const U &value) {
    return result.ok() && *result == value;
  }

private:
  T &checked() {
    assert(ok());
    return std::get<0>(state_);
  }
  const T &checked() const {
    assert(ok());
    return std::get<0>(state_);
  }

  std::variant<T, Error> state_;
};

template <> class [[nodiscard]] Result<void> {
public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}
  Result(Errc code) : Result(Error(code)) {}

  bool ok() const noexcept { return !error_; }
  explicit operator bool() const noexcept { return ok(); }

  const Error &error() const & {
    assert(error_);
    return error_ ? *error_ : none();
  }
  Error &&error() && {
    assert(error_);
    if (!error_)
      error_.emplace(std::error_code());
    return std::move(*error_);
  }

private:
  static const Error &none() {
    static const Error empty{std::error_code()};
    return empty;
  }

  // Success builds no Error: a walk returns one success for every file.
  std::optional<Error> error_;
};

// For work that goes on past a failure (every item of a list is tried):
// `all` keeps the first failure of the tries reported to it.
inline void keepFirstFailure(Result<void> &all, Result<void> one) {
  if (all && !one)
    all = std::move(one);
}

} // namespace brisvane
