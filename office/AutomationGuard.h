#pragma once

// The automation error guard around every command and property access of the
// spreadsheet units. Inside an operation, a failed engine call is raised as an
// AutomationError (Check, Take); the guard catches it, and anything else thrown,
// and drops it, so the operation simply has no further effect. What the
// operation already did stays done, as with a server that fails half way.

#include "office/engine/Status.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace office {

class AutomationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline void Check(const engine::Status& status) {
    if (!status)
        throw AutomationError(status.message());
}

template <class T> T Take(engine::Result<T> result) {
    if (!result)
        throw AutomationError(result.message());
    return std::move(result.value());
}

// Runs op; an error ends it quietly. Answers the error's text, empty when none.
template <class Op> std::string Guarded(Op&& op) noexcept {
    try {
        op();
        return {};
    } catch (const std::exception& error) {
        std::string text = error.what();
        return text.empty() ? std::string("automation error") : text;
    } catch (...) {
        return "automation error";
    }
}

// Runs op and answers its result, or `fallback` when an error ended it.
template <class T, class Op> T GuardedOr(T fallback, Op&& op) noexcept {
    try {
        return op();
    } catch (...) {
        return fallback;
    }
}

} // namespace office
