#pragma once

// The replies of the stand-in tracking service, as plain functions of the request's
// decoded query values, so they can be checked without a server.

#include <chrono>
#include <string>
#include <string_view>

namespace tracking_sim {

// The leading letter of a number that asks for a particular behaviour.
enum class Behaviour {
    Normal,
    NoCompany,   // "N": the recognition reply lists no company
    BadCompany,  // "M": the trace reply is the unknown-company message
    UpperCaseOk, // "U": the trace reply's message is "OK"
    Delayed,     // "D": both replies come after two seconds
    Big,         // "B": the trace reply is padded to 200 KB
    Dropped,     // "C": the connection is closed without a reply
    FailsFirst,  // "F": the first trace request of the number gets 500, later ones the trace
};

// Which trace a number gets, by its first letter; one per status the tool tells apart.
enum class TraceKind {
    Signed,     // any other letter: signed for
    Delivering, // "G": out for delivery
    InTransit,  // "T": left a transit centre for the next one
    PickedUp,   // "L": only the pick-up
    Returned,   // "R": refused and returned to the sender
};

TraceKind TraceKindOf(std::string_view number);

Behaviour BehaviourOf(std::string_view number);

constexpr std::chrono::milliseconds kDelayedReplyTime{2000};
constexpr size_t kBigReplySize = 200 * 1024;

// "sim" followed by the sum of the number's bytes modulo 5.
std::string CompanyCode(std::string_view number);

// The reply bodies, escaped for the wire (see EscapeReply). An empty number gets no
// company and the unknown-company message.
std::string RecognitionReply(std::string_view number);
std::string TraceReply(std::string_view companyCode, std::string_view number);

// A query value with every %XX escape decoded; "+" stays as it is and a "%" that is
// not followed by two hex digits is kept literally.
std::string DecodeQueryValue(std::string_view value);
// The decoded value of `key` in a raw query string ("a=1&b=2"), empty when absent.
std::string QueryValue(std::string_view query, std::string_view key);

// The reply's wire form: every byte from 0x80 (the UTF-8 of Chinese text) and "%"
// itself written as %XX, so a client that decodes %XX escapes gets the text back.
std::string EscapeReply(std::string_view text);

} // namespace tracking_sim
