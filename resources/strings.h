// The program's built-in texts: window title, version, default player names.
#pragma once

namespace tc {

// The text of string `id`, or nullptr when there is none.
const char* LoadResourceString(int id);

constexpr int kStringWindowTitle = 100;
constexpr int kStringPlayer1 = 300;
constexpr int kStringPlayer2 = 301;

}  // namespace tc
