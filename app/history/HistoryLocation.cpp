/*
 * Turns the history setting or option text into a Location, and a Location back into text for
 * messages. ParseLocation chooses between the default file, off, a server address and a file path.
 * Server addresses go to ParseServer, which splits out the user, host, port and database,
 * percent-decodes the user and the database, and refuses a password or a query part.
 * ConfiguredLocation applies ParseLocation to the stored setting, and DesktopId reads the desktop
 * identifier from the settings or creates it.
 */
#include "HistoryLocation.h"

#include "runtime/Settings.h"

#include <charconv>
#include <cstdlib>
#include <random>

namespace history {
namespace {

// Both spellings of the scheme are accepted; ParseLocation strips whichever one matches before
// handing the rest to ParseServer.
constexpr std::string_view kServerSchemes[] = {"postgresql://", "postgres://"};
constexpr char kAddressForm[] = "历史数据库地址无效，应为 postgresql://[用户@]主机[:端口]/数据库名";
constexpr char kPasswordRefused[] = "历史数据库地址中不能含密码，请把密码写在 ~/.pgpass 中";

// Answers -1 for any character that is not a hex digit, which PercentDecode treats as a broken
// escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// %XX escapes decoded; false for a broken escape.
bool PercentDecode(std::string_view in, std::string* out) {
    out->clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out->push_back(in[i]);
            continue;
        }
        // An escape needs two characters after the percent sign, so "a%4" at the end of the text
        // is refused.
        if (i + 2 >= in.size())
            return false;
        int high = HexValue(in[i + 1]);
        int low = HexValue(in[i + 2]);
        if (high < 0 || low < 0)
            return false;
        // For example, "%2F" gives high 2 and low 15, so the byte is 2*16+15 = 47, a slash.
        out->push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return true;
}

// [user@]host[:port]/dbname after the scheme.
rt::Status ParseServer(std::string_view rest, Location* location) {
    // A query part could carry a password or options the store does not pass on.
    if (size_t query = rest.find_first_of("?#"); query != std::string_view::npos) {
        // Any '?' or '#' refuses the address; the password message is chosen only when the word
        // appears after it.
        if (rest.substr(query).find("password") != std::string_view::npos)
            return rt::Status::Error(kPasswordRefused);
        return rt::Status::Error(kAddressForm);
    }
    size_t slash = rest.find('/');
    if (slash == std::string_view::npos)
        return rt::Status::Error(kAddressForm);
    std::string_view authority = rest.substr(0, slash);
    std::string_view database = rest.substr(slash + 1);
    // The last '@' splits the user from the host, so everything before it is taken as the user.
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
        std::string_view user = authority.substr(0, at);
        // A colon in the user part is the user:password form, which is refused as a password.
        if (user.find(':') != std::string_view::npos)
            return rt::Status::Error(kPasswordRefused);
        if (user.empty() || !PercentDecode(user, &location->user))
            return rt::Status::Error(kAddressForm);
        authority = authority.substr(at + 1);
    }
    std::string_view port;
    // A bracketed host is an IPv6 literal: for "[::1]:5433", host becomes "::1" and port becomes
    // "5433".
    if (authority.starts_with('[')) {
        size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return rt::Status::Error(kAddressForm);
        location->host = authority.substr(1, close - 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty() && !after.starts_with(':'))
            return rt::Status::Error(kAddressForm);
        port = after.empty() ? after : after.substr(1);
        // A colon with no port after the bracket, as in "[::1]:", is malformed.
        if (after == ":")
            return rt::Status::Error(kAddressForm);
    } else {
        // An unbracketed host ends at its first colon; "db:" without a port is refused.
        size_t colon = authority.find(':');
        location->host = authority.substr(0, colon);
        if (colon != std::string_view::npos) {
            port = authority.substr(colon + 1);
            if (port.empty())
                return rt::Status::Error(kAddressForm);
        }
    }
    // The database must be a single non-empty path segment, so "host/a/b" is refused.
    if (location->host.empty() || database.empty() || database.find('/') != std::string_view::npos)
        return rt::Status::Error(kAddressForm);
    if (!port.empty()) {
        // from_chars must consume the whole text, so "80x" is refused, as is any port outside
        // 1..65535. With no port given, port stays 0.
        auto [end, status] = std::from_chars(port.data(), port.data() + port.size(), location->port);
        if (status != std::errc() || end != port.data() + port.size() || location->port < 1 || location->port > 65535)
            return rt::Status::Error(kAddressForm);
    }
    if (!PercentDecode(database, &location->database) || location->database.empty())
        return rt::Status::Error(kAddressForm);
    return rt::Status::Ok();
}

} // namespace

std::string DefaultHistoryPath() {
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string folder;
    // A relative XDG_DATA_HOME is ignored. With HOME unset as well, the path begins at
    // /.local/share.
    if (data && data[0] == '/') {
        folder = data;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::string(home ? home : "") + "/.local/share";
    }
    return folder + "/parcelq/history.sqlite";
}

rt::Result<Location> ParseLocation(std::string_view text) {
    Location location;
    // Empty text, which is also what a missing setting becomes, selects the default file.
    if (text.empty()) {
        location.kind = Location::Kind::File;
        location.path = DefaultHistoryPath();
        return location;
    }
    // Location starts as Kind::Off, so "off" needs no further change.
    if (text == "off")
        return location;
    for (std::string_view scheme : kServerSchemes) {
        if (text.starts_with(scheme)) {
            location.kind = Location::Kind::Server;
            if (rt::Status server = ParseServer(text.substr(scheme.size()), &location); !server)
                return server;
            return location;
        }
    }
    // Any other text is kept as a file path exactly as given, whether relative or not.
    location.kind = Location::Kind::File;
    location.path = text;
    return location;
}

rt::Result<Location> ConfiguredLocation() {
    auto stored = rt::ReadSetting(kHistorySettingKey);
    // A missing setting is parsed as empty text; a refused value passes its parse message on
    // inside the settings error.
    auto location = ParseLocation(stored ? *stored : std::string());
    if (!location)
        return rt::Status::Error("设置中的历史数据库无效（" + location.message() + "）");
    return location;
}

std::string DesktopId() {
    if (auto stored = rt::ReadSetting(kDesktopSettingKey); stored && !stored->empty())
        return *stored;
    std::random_device device;
    constexpr char kDigits[] = "0123456789abcdef";
    std::string id;
    // 32 digits drawn from 16 characters each, taken from random_device modulo 16.
    for (int i = 0; i < 32; ++i)
        id.push_back(kDigits[device() % 16]);
    // A desktop that cannot keep its settings still records; it only cannot find its list later.
    rt::WriteSetting(kDesktopSettingKey, id);
    return id;
}

std::string Describe(const Location& location) {
    switch (location.kind) {
    case Location::Kind::Off:
        return "off";
    case Location::Kind::File:
        return location.path;
    case Location::Kind::Server: {
        // Appended piece by piece: chains of + on temporaries draw false overlap warnings from GCC 12.
        std::string text = "postgresql://";
        if (!location.user.empty())
            text.append(location.user).append("@");
        // A host containing a colon is bracketed again, so "::1" reads "[::1]", the form
        // ParseServer accepts.
        bool bracketed = location.host.find(':') != std::string::npos;
        text.append(bracketed ? "[" : "").append(location.host).append(bracketed ? "]" : "");
        // Port 0 stands for the default port and is left out; Location has no password field, so
        // none can appear.
        if (location.port)
            text.append(":").append(std::to_string(location.port));
        return text.append("/").append(location.database);
    }
    }
    return {};
}

} // namespace history
