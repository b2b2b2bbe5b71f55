// The program's built-in texts: window title, version, default player names, the home page.
#pragma once

namespace tc {

// The text of string `id`, or nullptr when there is none.
const char* LoadResourceString(int id);

constexpr int kStringWindowTitle = 100;
constexpr int kStringVersion = 110;
constexpr int kStringPlayer1 = 300;
constexpr int kStringPlayer2 = 301;

// The game's home page, opened from the About box.
constexpr const char* kHomePageAddress = "https://tumblecrop.example.org/";

}  // namespace tc
