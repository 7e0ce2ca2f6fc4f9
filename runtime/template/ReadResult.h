#pragma once

// The result of reading a binary image: the value, or the first error met.

#include <optional>
#include <string>
#include <utility>

namespace rt {

template <typename T> class ReadResult {
public:
    ReadResult(T value) : value_(std::move(value)) {}
    static ReadResult Failure(std::string message) { return ReadResult(std::move(message), 0); }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    // Empty when ok().
    const std::string& error() const { return error_; }

private:
    ReadResult(std::string message, int) : error_(std::move(message)) {}

    std::optional<T> value_;
    std::string error_;
};

} // namespace rt
