#pragma once

// The window's own type data (core data type 1): the property image stored as
// the type data of a window's record 0. Versions 0 to 6 exist; each version adds
// fields, and a field that the stored version lacks keeps the default below.
// Read with ReadWindowTypeData, written with WriteWindowTypeData.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rt {

constexpr int32_t kMaxWindowTypeDataVersion = 6;
// A colour value that stands for the system's button-face colour.
constexpr uint32_t kButtonFaceColour = 0xFF000000;

enum class WindowBorder : int32_t {
    None = 0,
    Resizable = 1,
    Fixed = 2,
    ResizableToolWindow = 3,
    FixedToolWindow = 4,
    ResizableSunken = 5, // with a sunken client edge
    FixedSunken = 6,
};

enum class StartPosition : int32_t {
    AsStored = 0,
    Centred = 1, // the stored left and top are ignored
    Minimised = 2,
    Maximised = 3, // only with a resizable border
};

// Background sound play mode; any other stored value does not play the sound.
enum class SoundPlayMode : int32_t {
    Loop = 0,
    Once = 1,
};

struct WindowTypeData {
    int32_t version = kMaxWindowTypeDataVersion;
    WindowBorder border = WindowBorder::Fixed;
    int32_t keptWord3 = 1; // meaning unknown: read and written back unchanged
    uint32_t backgroundColour = kButtonFaceColour;
    bool maximiseBox = false;
    bool minimiseBox = true;
    bool controlBox = true; // system menu, and a caption even with an empty title
    StartPosition startPosition = StartPosition::AsStored;
    bool closeAllowed = true; // false: Close is removed from the system menu
    SoundPlayMode soundPlayMode = SoundPlayMode::Loop;
    bool enterMovesFocus = false;
    bool escCloses = false;
    bool f1Help = false;
    int32_t helpContext = 0; // 0 opens the help file's contents
    // Version 2 and later.
    bool showInTaskbar = true;
    // Version 3 and later.
    bool dragByClientArea = false;
    int32_t keptWord17 = 0;
    // Version 4 and later.
    bool alwaysOnTop = false;
    // Version 5 and later.
    int32_t keptWord19 = 0;
    // Version 6 only; empty: the runtime's standard window class.
    std::string windowClassName;
    // Present in every version.
    std::vector<std::byte> backgroundPicture;
    std::vector<std::byte> icon; // empty: the default icon
    std::vector<std::byte> backgroundSound;
    std::string title;    // GBK
    std::string helpFile; // GBK; empty: the program file's name with the extension "hlp"

    bool operator==(const WindowTypeData&) const = default;
};

} // namespace rt
