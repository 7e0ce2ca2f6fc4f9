#pragma once

// Cookie texts: items "name=value" separated by ";". The merge keeps the cookies a
// caller holds up to date with the ones a response set.

#include "runtime/Memory.h"
#include "runtime/commands/CoreCalls.h"

namespace app {

// The part before the first "=" (the whole item when there is none), trimmed of spaces.
rt::Text CookieName(const rt::call::TextArg& item);

// Everything after the first "=", untrimmed; empty when there is no "=".
rt::Text CookieValue(const rt::call::TextArg& item);

// Merges `fresh` into `held` and answers the result, which `held` also receives: spaces
// are removed from both variables, a later value replaces an earlier one of the same
// name, names keep the place of their first appearance, and items whose value is empty
// or "deleted" are dropped. A non-empty result is "n1=v1;n2=v2;...;". With nothing
// fresh, `held` is only stripped of its spaces.
rt::Text MergeCookies(rt::Text* held, rt::Text* fresh);

} // namespace app
