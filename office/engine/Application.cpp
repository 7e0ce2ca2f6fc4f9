/*
 * Holds an application's settings and its open workbooks, tracking the active one through a weak
 * pointer. get and set read and validate the settings, and Zoom goes to the active workbook's
 * active sheet. addWorkbook and forgetWorkbook change the list and the active workbook first and
 * only then raise deactivate and activate events, holding a shared pointer to the application
 * across them so a handler that drops its last owner cannot destroy it midway.
 */
#include "Application.h"

#include "office/engine/Utf8.h"
#include "office/engine/Workbook.h"
#include "office/engine/Worksheet.h"

#include <algorithm>

namespace office::engine {
namespace {

constexpr std::string_view kVersion = "1.0";
constexpr int32_t kWindowStates[] = {-4137, -4140, -4143}; // maximised, minimised, normal

// Example: Refuse("version", "it is read-only") gives "cannot set the version: it is read-only".
Status Refuse(const char* what, const char* why) {
    return Status::Error(std::string("cannot set the ") + what + ": " + why);
}

} // namespace

// Owned by a shared_ptr from the start, since later methods call shared_from_this and
// weak_from_this.
std::shared_ptr<Application> Application::Create() { return std::shared_ptr<Application>(new Application()); }

Result<PropertyValue> Application::get(AppSetting setting) const {
    const Settings& s = settings_;
    switch (setting) {
    case AppSetting::Left:
        return PropertyValue(s.left);
    case AppSetting::Top:
        return PropertyValue(s.top);
    case AppSetting::Width:
        return PropertyValue(s.width);
    case AppSetting::Height:
        return PropertyValue(s.height);
    case AppSetting::Caption:
        return PropertyValue(s.caption);
    case AppSetting::WindowState:
        return PropertyValue(s.windowState);
    case AppSetting::Visible:
        return PropertyValue(s.visible);
    case AppSetting::Flag4BC:
        return PropertyValue(s.flag4BC);
    case AppSetting::Version:
        return PropertyValue(std::string(kVersion));
    case AppSetting::ActivePrinter:
        return PropertyValue(s.activePrinter);
    case AppSetting::DisplayFullScreen:
        return PropertyValue(s.displayFullScreen);
    case AppSetting::StandardFont:
        return PropertyValue(s.standardFont);
    case AppSetting::StandardFontSize:
        return PropertyValue(s.standardFontSize);
    // Zoom is not stored in the settings: it is read from the active sheet of the active workbook
    // and cast to int32_t.
    case AppSetting::Zoom: {
        auto book = activeWorkbook();
        if (!book)
            return Status::Error("there is no active window to zoom");
        return PropertyValue(static_cast<int32_t>(book->activeSheet()->zoom()));
    }
    }
    return Status::Error("unknown application setting");
}

Status Application::set(AppSetting setting, const PropertyValue& value) {
    Settings& s = settings_;
    const std::string* text = AsText(value);
    auto number = AsNumber(value);
    // Version counts as a text setting, so a text passes the kind check and gets the read-only
    // refusal, while a number for it is refused as the wrong kind.
    bool wantsText = setting == AppSetting::Caption || setting == AppSetting::ActivePrinter ||
                     setting == AppSetting::StandardFont || setting == AppSetting::Version;
    if (wantsText ? !text : !number)
        return Status::Error("wrong kind of value for an application setting");
    bool flag = number && *number != 0;

    switch (setting) {
    case AppSetting::Left:
        s.left = *number;
        break;
    case AppSetting::Top:
        s.top = *number;
        break;
    case AppSetting::Width:
        s.width = *number;
        break;
    case AppSetting::Height:
        s.height = *number;
        break;
    case AppSetting::Caption:
        s.caption = SanitizeUtf8(*text);
        break;
    case AppSetting::WindowState: {
        auto state = AsInteger(value);
        // Accepted only when the value is an integer equal to one of the three listed states.
        if (!state || std::find(std::begin(kWindowStates), std::end(kWindowStates), *state) == std::end(kWindowStates))
            return Refuse("window state", "not a window state");
        s.windowState = *state;
        break;
    }
    case AppSetting::Visible:
        s.visible = flag;
        break;
    case AppSetting::Flag4BC:
        s.flag4BC = flag;
        break;
    case AppSetting::Version:
        return Refuse("version", "it is read-only");
    case AppSetting::ActivePrinter:
        s.activePrinter = SanitizeUtf8(*text);
        break;
    case AppSetting::DisplayFullScreen:
        s.displayFullScreen = flag;
        break;
    case AppSetting::StandardFont: {
        std::string font = SanitizeUtf8(*text);
        // The length is counted in UTF-16 units after sanitising, not in bytes.
        if (font.empty() || Utf16Length(font) > 31)
            return Refuse("standard font", "a font name has 1 to 31 characters");
        s.standardFont = std::move(font);
        break;
    }
    case AppSetting::StandardFontSize:
        // Written negated so that NaN, for which both comparisons fail, is refused too.
        if (!(*number >= 1 && *number <= 409))
            return Refuse("standard font size", "a font size lies between 1 and 409");
        s.standardFontSize = *number;
        break;
    case AppSetting::Zoom: {
        auto book = activeWorkbook();
        if (!book)
            return Status::Error("there is no active window to zoom");
        auto percent = AsInteger(value);
        // A zoom that is not an integer is passed as 0, and setZoom decides whether to accept it.
        return book->activeSheet()->setZoom(percent ? *percent : 0);
    }
    }
    return Status::Ok();
}

Result<std::shared_ptr<Workbook>> Application::addWorkbook() {
    if (quit_)
        return Status::Error("the application has quit");
    // The counter only grows, so names are not reused: the third workbook created is "Book3" even
    // after the first two are closed. A new workbook takes the current standard font and size.
    auto book = Workbook::Create(weak_from_this(), "Book" + std::to_string(++booksCreated_), settings_.standardFont,
                                 settings_.standardFontSize);
    auto previous = activeWorkbook();
    workbooks_.push_back(book);
    active_ = book;
    auto keepAlive = shared_from_this();
    // The list and active_ change before the events, so handlers already see the new workbook as
    // active.
    if (previous && events_)
        events_->workbookDeactivate(previous);
    if (events_)
        events_->workbookActivate(book);
    return book;
}

std::shared_ptr<Workbook> Application::workbook(int number) const {
    // Numbers start at 1; 0 or anything past the count gives null.
    if (number < 1 || number > workbookCount())
        return nullptr;
    return workbooks_[number - 1];
}

std::shared_ptr<Workbook> Application::activeWorkbook() const { return active_.lock(); }

Status Application::closeWorkbooks() {
    auto keepAlive = shared_from_this();
    // Handlers may open or close workbooks meanwhile: work on a copy of the list.
    std::vector<std::shared_ptr<Workbook>> open = workbooks_;
    for (const auto& book : open) {
        if (book->isClosed())
            continue;
        Status closed = book->close();
        // The first failing close stops the loop and is returned; the workbooks after it stay
        // open.
        if (!closed)
            return closed;
    }
    return Status::Ok();
}

Status Application::quit() {
    Status closed = closeWorkbooks();
    if (!closed)
        return closed;
    // quit_ is set only once every workbook has closed, so after a failed close addWorkbook still
    // works.
    quit_ = true;
    return Status::Ok();
}

void Application::forgetWorkbook(const Workbook& book) {
    auto it = std::find_if(workbooks_.begin(), workbooks_.end(),
                           [&](const std::shared_ptr<Workbook>& b) { return b.get() == &book; });
    if (it == workbooks_.end())
        return;
    // This shared copy keeps the workbook alive through the erase and the events below.
    std::shared_ptr<Workbook> gone = *it;
    workbooks_.erase(it);
    if (activeWorkbook() != gone)
        return;
    // The most recently added remaining workbook becomes active, or none when the list is empty.
    active_ = workbooks_.empty() ? std::weak_ptr<Workbook>() : std::weak_ptr<Workbook>(workbooks_.back());
    auto keepAlive = shared_from_this();
    if (events_)
        events_->workbookDeactivate(gone);
    if (auto next = activeWorkbook(); next && events_)
        events_->workbookActivate(next);
}

} // namespace office::engine
