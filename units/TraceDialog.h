#pragma once

// A modal dialog that shows one number's whole trace: a few facts about the number
// (label and value), then every trace entry, time and description, in the order given.
// Everything in it can be selected and copied; 复制全部 copies the facts and the entries as
// lines of tab-separated text. The active window owns the dialog.

#include <string>
#include <vector>

namespace units {

struct TraceDialogContent {
    std::string title; // UTF-8, as every text here
    struct Fact {
        std::string label;
        std::string value;
    };
    std::vector<Fact> facts;
    struct Entry {
        std::string time;
        std::string description;
    };
    std::vector<Entry> entries;
    std::string noEntries; // shown instead of the entries when there are none
};

// The text 复制全部 puts on the clipboard: a line per fact ("label<TAB>value"), then a line
// per entry ("time<TAB>description"), each ended by a line break.
std::string TraceDialogText(const TraceDialogContent& content);

// Shows the dialog and returns when it is closed.
void ShowTraceDialog(const TraceDialogContent& content);

} // namespace units
