#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace vintrel {

// A failure text, as it reaches the page.
struct Failure {
    std::string text;
};

// A value or a failure text; nothing is thrown across the command channel.
template <class T>
class [[nodiscard]] Result {
  public:
    // Implicit, so that a function returns its value or a Failure as it is.
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    [[nodiscard]] bool ok() const { return state_.index() == 0; }
    [[nodiscard]] T& value() { return std::get<0>(state_); }
    [[nodiscard]] const T& value() const { return std::get<0>(state_); }
    [[nodiscard]] const std::string& error() const { return std::get<1>(state_).text; }

  private:
    std::variant<T, Failure> state_;
};

}  // namespace vintrel
