/*
 * Splits cookie texts on ";" into parallel lists of names and values, merges the fresh list into
 * the held one by name, and joins the items that are kept back into one text.
 */
#include "Cookies.h"

#include <string>
#include <vector>

namespace app {

namespace call = rt::call;

namespace {

struct CookieList {
    std::vector<std::string> names;
    std::vector<std::string> values;

    // names[i] pairs with values[i]. An empty item, such as the one after a trailing ";", gives an
    // empty name and is dropped when the lists are joined.
    static CookieList Of(const rt::Text& cookies) {
        CookieList list;
        rt::TextArray items = call::SplitText(cookies, ";");
        for (int64_t i = 0; i < items.size(); ++i) {
            list.names.push_back(CookieName(items[i]).str());
            list.values.push_back(CookieValue(items[i]).str());
        }
        return list;
    }
};

} // namespace

rt::Text CookieName(const call::TextArg& item) {
    int32_t equals = call::FindText(item, "=");
    if (equals == -1)
        return call::TrimSpaces(item);
    return call::TrimSpaces(call::TextLeft(item, equals - 1));
}

rt::Text CookieValue(const call::TextArg& item) {
    int32_t equals = call::FindText(item, "=");
    if (equals == -1)
        return {};
    return call::TextRight(item, call::TextLength(item) - equals);
}

rt::Text MergeCookies(rt::Text* held, rt::Text* fresh) {
    *held = call::RemoveAllSpaces(*held);
    *fresh = call::RemoveAllSpaces(*fresh);
    // This shortcut skips the join, so held items with an empty or "deleted" value stay in place
    // here.
    if (fresh->empty())
        return rt::Text::Copy(held->view());

    CookieList merged = CookieList::Of(*held);
    CookieList incoming = CookieList::Of(*fresh);
    // A linear search by name: only the first held match is replaced, and a name repeated in fresh
    // ends with its last value. Example: held "a=1;b=2" and fresh "b=3;c=4" give "a=1;b=3;c=4;".
    for (size_t j = 0; j < incoming.names.size(); ++j) {
        size_t i = 0;
        while (i < merged.names.size() && merged.names[i] != incoming.names[j])
            ++i;
        if (i < merged.names.size()) {
            merged.values[i] = incoming.values[j];
        } else {
            merged.names.push_back(incoming.names[j]);
            merged.values.push_back(incoming.values[j]);
        }
    }

    std::string joined;
    for (size_t i = 0; i < merged.names.size(); ++i) {
        const std::string& value = merged.values[i];
        // A fresh "a=" replaces a held a's value with the empty text, so this line removes that
        // cookie.
        if (value == "deleted" || merged.names[i].empty() || value.empty())
            continue;
        joined += merged.names[i] + "=" + value + ";";
    }
    *held = call::ReplaceSubtext(joined, ";;", ";", {}, {}, true);
    return rt::Text::Copy(held->view());
}

} // namespace app
