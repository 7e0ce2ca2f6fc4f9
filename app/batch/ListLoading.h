#pragma once

// How a new list replaces the one the tool holds: from files, from lines already read, or
// the previous list brought back. A running batch is stopped first, the list that goes
// stays restorable, and the history records the new one.

#include "app/numbers/NumberFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace app {

// Replaces the rows by the numbers of the files (runtime paths, GBK). A refused load
// shows its reason in the caption and leaves the list and a running batch as they were;
// lines that cannot be held exactly are listed, not sent, and counted in the caption.
// Answers whether the numbers were loaded.
bool LoadNumbers(const std::vector<std::string>& pathsGbk);
// Replaces the numbers and the list's rows (GBK texts, each held exactly); the sources say
// where they came from, for the history.
void ReplaceNumbers(const std::vector<std::string>& numbersGbk, const std::vector<std::string>& sourcesUtf8 = {});
// The one way the list is replaced by new numbers: a running batch is stopped first; each
// line becomes a row, and only the sendable ones are queried by the next batch. The list is
// recorded in the history, and the one it replaces (unless empty) becomes the previous list.
void ReplaceNumberLines(const NumberLines& lines, const std::vector<std::string>& sourcesUtf8 = {});
// 恢复上次的单号: the previous list comes back as it was (a running batch is stopped), and
// the list it replaces becomes the previous one. False when there is none.
bool RestorePreviousList();
// The caption's and standard error's text for `count` inexact lines (UTF-8).
std::string InexactLinesText(int32_t count);
// The caption after a new list is loaded (UTF-8).
std::string LoadedNumbersText(int32_t count);

} // namespace app
