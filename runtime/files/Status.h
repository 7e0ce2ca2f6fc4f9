#pragma once

// Outcomes of operations that fail with one message: errors are values, never
// exceptions. The spreadsheet engine answers them too; its automation layer drops
// them as it would drop an automation error, and the export shows the message of
// a failed save.

#include <string>
#include <utility>
#include <variant>

namespace rt {

class [[nodiscard]] Status {
public:
    enum class Code { Ok, Failed, Cancelled };

    static Status Ok() { return {}; }
    static Status Error(std::string message) { return Status(Code::Failed, std::move(message)); }
    // An operation that an event handler called off; nothing was changed.
    static Status Cancelled(std::string message) { return Status(Code::Cancelled, std::move(message)); }

    bool ok() const { return code_ == Code::Ok; }
    bool cancelled() const { return code_ == Code::Cancelled; }
    explicit operator bool() const { return ok(); }
    Code code() const { return code_; }
    const std::string& message() const { return message_; }

private:
    Status() = default;
    Status(Code code, std::string message) : code_(code), message_(std::move(message)) {}
    Code code_ = Code::Ok;
    std::string message_;
};

// A value or the status that explains why there is none.
template <class T> class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Status failure) : state_(std::move(failure)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<T>(state_); }
    const T& value() const { return std::get<T>(state_); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    Status status() const { return ok() ? Status::Ok() : std::get<Status>(state_); }
    std::string message() const { return ok() ? std::string() : std::get<Status>(state_).message(); }

private:
    std::variant<T, Status> state_;
};

} // namespace rt
