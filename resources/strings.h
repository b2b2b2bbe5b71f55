// The program's built-in texts: window title, version, default player names, the names of the
// controls a binding can take, the home page.
#pragma once

namespace tc {

// The text of string `id`, or nullptr when there is none.
const char* LoadResourceString(int id);

constexpr int kStringWindowTitle = 100;
constexpr int kStringVersion = 110;
constexpr int kStringPlayer1 = 300;
constexpr int kStringPlayer2 = 301;
constexpr int kStringActionNames = 400;      // 400..405: the bound actions, slot order
constexpr int kStringKeyboardBinding = 900;  // "Keyboard '%s'"; 901, 902 the two joypads
constexpr int kStringUnknownKey = 1255;
constexpr int kStringJoypadControls = 2000;  // 2000 + a joypad control's byte index
constexpr int kStringUnknownControl = 2064;
constexpr int kStringTableTitles = 6000;  // 6000, 6001: the two high-score tables' titles

// The game's home page, opened from the About box.
constexpr const char* kHomePageAddress = "https://tumblecrop.example.org/";

}  // namespace tc
