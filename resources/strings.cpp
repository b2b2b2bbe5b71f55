/*
 * Holds the built-in texts in one constant table of id and text pairs, which the lookup searches
 * from front to back. Callers pass a header constant, or one plus an offset such as an action's
 * slot. Nothing here writes to the table, and its texts are string literals, so a returned pointer
 * stays valid for the whole run.
 */
#include "resources/strings.h"

namespace tc {
namespace {

struct StringEntry {
  int id;
  const char* text;
};

// Ids 2036 to 2047 and 2052 to 2063 have no entry, so a lookup there gives nullptr, not the
// "Unknown" of 2064.
constexpr StringEntry kStrings[] = {
    {kStringWindowTitle, "Tumblecrop"},
    {kStringVersion, "Version 1.02"},
    {kStringPlayer1, "Player 1"},
    {kStringPlayer2, "Player 2"},
    {kStringActionNames + 0, "Left"},
    {kStringActionNames + 1, "Right"},
    {kStringActionNames + 2, "Up"},
    {kStringActionNames + 3, "Down"},
    {kStringActionNames + 4, "Fire"},
    {kStringActionNames + 5, "Select"},
    {kStringKeyboardBinding, "Keyboard '%s'"},
    {kStringKeyboardBinding + 1, "Joypad 1 '%s'"},
    {kStringKeyboardBinding + 2, "Joypad 2 '%s'"},
    {kStringUnknownKey, "Unknown"},
    {2000, "Button 1"},  {2001, "Button 2"},  {2002, "Button 3"},  {2003, "Button 4"},
    {2004, "Button 5"},  {2005, "Button 6"},  {2006, "Button 7"},  {2007, "Button 8"},
    {2008, "Button 9"},  {2009, "Button 10"}, {2010, "Button 11"}, {2011, "Button 12"},
    {2012, "Button 13"}, {2013, "Button 14"}, {2014, "Button 15"}, {2015, "Button 16"},
    {2016, "Button 17"}, {2017, "Button 18"}, {2018, "Button 19"}, {2019, "Button 20"},
    {2020, "Button 21"}, {2021, "Button 22"}, {2022, "Button 23"}, {2023, "Button 24"},
    {2024, "Button 25"}, {2025, "Button 26"}, {2026, "Button 27"}, {2027, "Button 28"},
    {2028, "Button 29"}, {2029, "Button 30"}, {2030, "Button 31"}, {2031, "Button 32"},
    {2032, "Left"},      {2033, "Right"},     {2034, "Up"},        {2035, "Down"},
    {2048, "POV Left"},  {2049, "POV Right"}, {2050, "POV Up"},    {2051, "POV Down"},
    {kStringUnknownControl, "Unknown"},
    {kStringTableTitles, "Arcade"},
    {kStringTableTitles + 1, "Classic"},
};

}  // namespace

const char* LoadResourceString(int id) {
  // The first match wins: a second entry with the same id would never be returned.
  for (const StringEntry& s : kStrings)
    if (s.id == id) return s.text;
  return nullptr;
}

}  // namespace tc
