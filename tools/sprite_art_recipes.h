// The recipes of the sprite table: each draws frame f.index of its row on f.cr, a clear canvas.
// Internal to the sprite tool; the table of names is in sprite_art.cpp.
#pragma once

namespace tc::art {

struct Frame;

// The board (sprite_art_pieces.cpp).
void Fruit(const Frame& f);
void Coin(const Frame& f);
void Bonus(const Frame& f);
void Marker(const Frame& f);
void Effect(const Frame& f);
void Hammer(const Frame& f);
void Loading(const Frame& f);

// The HUD (sprite_art_hud.cpp).
void RollDigits(const Frame& f);
void Numerals(const Frame& f);
void Heart(const Frame& f);
void Gauge(const Frame& f);
void Water(const Frame& f);
void Surface(const Frame& f);
void Panel(const Frame& f);
void Button(const Frame& f);
void Banner(const Frame& f);

// The road map and the story scenes (sprite_art_scenes.cpp).
void Road(const Frame& f);
void Dots(const Frame& f);
void MapCoin(const Frame& f);
void Title(const Frame& f);
void Gold(const Frame& f);
void Tear(const Frame& f);
void Moon(const Frame& f);
void Star(const Frame& f);
void Glow(const Frame& f);

// The people (sprite_art_figures.cpp).
void FaceRecipe(const Frame& f);
void Figure(const Frame& f);
void Traveller(const Frame& f);

}  // namespace tc::art
