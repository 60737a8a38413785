// Errors as values: a message and, for a wrapped error, the inner error it came from.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace tamsor {

class Error {
public:
    Error() = default;
    explicit Error(std::string message) : message_(std::move(message)) {}

    /// An error whose message is prefix + inner's message; inner stays reachable through inner().
    static Error Wrap(std::string_view prefix, Error inner);

    const std::string& message() const { return message_; }
    const Error* inner() const { return inner_.get(); }

    /// True when this error or any error it wraps has exactly this message.
    bool Is(std::string_view message) const;

private:
    std::string message_;
    std::shared_ptr<const Error> inner_;
};

/// Success or an error. True means success, as for Result: `if (!s) return s;`.
class [[nodiscard]] Status {
public:
    /// Success.
    Status() = default;
    Status(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }

    /// The error of a failure (only valid when !ok()).
    const Error& error() const { return *error_; }

private:
    std::optional<Error> error_;
};

/// A value or an error.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    const Error& error() const { return std::get<1>(v_); }

private:
    std::variant<T, Error> v_;
};

}  // namespace tamsor
