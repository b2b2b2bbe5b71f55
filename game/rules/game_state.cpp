/*
 * Pins the byte layout of Cell and GameState at compile time and defines gGameState, the global
 * record the rules work on. Each assertion ties a member to its position in the file, so a field
 * that is added, resized or moved stops the build instead of silently changing the format.
 * InitGameStateRecord returns a record to the initial contents that gGameState starts with.
 */
#include "game/rules/game_state.h"

#include <bit>
#include <cstddef>


namespace tc {

// The record is written and read byte for byte: the layout below is the file format.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(float) == 4 && sizeof(double) == 8);
// Cell is 26 four-byte fields: the last one sits at 100, and 100 + 4 = 104 leaves no padding at
// the end.
static_assert(sizeof(Cell) == 104);
// The offsets alone would not notice a member appended after Checksum, so the total is checked
// too.
static_assert(sizeof(GameState) == kGameStateSize);

// A failing check shows the member's name as its message. Only positions are compared: a member
// changed from int32_t to float passes, although old records would then be misread.
#define AT(type, member, offset) static_assert(offsetof(type, member) == (offset), #member)
AT(Cell, Kind, 0); AT(Cell, Value, 4); AT(Cell, Static, 8); AT(Cell, Bomb, 12);
AT(Cell, Countdown, 16); AT(Cell, PathDistance, 20); AT(Cell, PathIndex, 24);
AT(Cell, Marked, 28); AT(Cell, Placed, 32); AT(Cell, AnimId, 36); AT(Cell, AnimFirst, 40);
AT(Cell, AnimLast, 44); AT(Cell, AnimEnd, 48); AT(Cell, AnimLoops, 52);
AT(Cell, AnimFrameTime, 56); AT(Cell, AnimHoldTime, 60); AT(Cell, LoopsDone, 64);
AT(Cell, Frame, 68); AT(Cell, FrameTimer, 72); AT(Cell, HoldTimer, 76); AT(Cell, Finished, 80);
AT(Cell, QueuedAnim, 84); AT(Cell, Sparkle, 88); AT(Cell, FieldVariant, 92);
AT(Cell, HeadRow, 96); AT(Cell, HeadCol, 100);

AT(GameState, RecordSize, 0); AT(GameState, GameMode, 4); AT(GameState, TurnState, 8);
AT(GameState, NumLives0, 12); AT(GameState, Lives, 16); AT(GameState, LifeLostTimer, 20);
AT(GameState, HeroAction, 24); AT(GameState, HeroQueuedAction, 28); AT(GameState, HeroFrame, 32);
// LevelName, LevelFile and Mission take 256 bytes each: 40 + 256 = 296, then 552, then 808.
AT(GameState, HeroIdleTime, 36); AT(GameState, LevelName, 40); AT(GameState, LevelFile, 296);
AT(GameState, Mission, 552); AT(GameState, GoalType, 808); AT(GameState, GoalTarget, 812);
AT(GameState, GoalParam, 816); AT(GameState, RemovalPending, 820);
// 828 + 64 * 4 = 1084: the counters that bonus_phase.cpp indexes by coin value end exactly where
// BonusEffectGrid begins.
AT(GameState, RemovalScored, 824); AT(GameState, RemovedBonusCount, 828);
// 1084 + 196 * 4 = 1868: one int32 effect index for each of the 196 cells, as many as Board has.
AT(GameState, BonusEffectGrid, 1084); AT(GameState, Hammers, 1868);
AT(GameState, HammerStrikeFrame, 1872); AT(GameState, HammerStoneRow, 1876);
AT(GameState, HammerStoneCol, 1880); AT(GameState, HammerX, 1884); AT(GameState, HammerY, 1888);
AT(GameState, PlaneX0, 1892); AT(GameState, PlaneY0, 1896); AT(GameState, SpriteDX, 1900);
AT(GameState, SpriteDY, 1904); AT(GameState, CoinSpriteDX, 1908);
AT(GameState, CoinSpriteDY, 1912); AT(GameState, PathSpriteDX, 1916);
AT(GameState, PathSpriteDY, 1920); AT(GameState, FieldElDX, 1924); AT(GameState, FieldElDY, 1928);
AT(GameState, StoneDX, 1932); AT(GameState, StoneDY, 1936); AT(GameState, NextX0, 1940);
AT(GameState, NextY0, 1944); AT(GameState, NextDX, 1948); AT(GameState, NextDY, 1952);
AT(GameState, PieceW0, 1956); AT(GameState, PlaneKY, 1960); AT(GameState, PlaneW, 1964);
AT(GameState, PlaneH, 1968); AT(GameState, NumColors0, 1972);
AT(GameState, NumColors1Level, 1976); AT(GameState, NumColors2Level, 1980);
AT(GameState, NumGems0, 1984); AT(GameState, CombosPerLevel, 1988);
AT(GameState, NeedDrawUnderStone, 1992); AT(GameState, UseWildLevel, 1996);
AT(GameState, WildProb, 2000); AT(GameState, dWildProb, 2004);
AT(GameState, UseStaticLevel, 2008); AT(GameState, StaticProb, 2012);
AT(GameState, dStaticProb, 2016); AT(GameState, UseBombLevel, 2020);
AT(GameState, BombProb, 2024); AT(GameState, dBombProb, 2028); AT(GameState, BombTime, 2032);
AT(GameState, BombToStatic, 2036); AT(GameState, NumPiecesToBomb, 2040);
AT(GameState, CoinsProb, 2044); AT(GameState, StepsToLowCoin, 2048);
AT(GameState, NewCoinValue, 2052); AT(GameState, CoinStepCounter, 2056);
AT(GameState, Money, 2060); AT(GameState, DEBUGDrawPoints, 2064);
// Reserved members have their offset in their name and hold the later members in place; this one
// fills the four bytes up to 2080.
AT(GameState, PlaneSquare, 2068); AT(GameState, NumAdds, 2072); AT(GameState, Reserved2076, 2076);
AT(GameState, MinComboLength, 2080); AT(GameState, ScoreMult, 2084);
AT(GameState, StaticScoreMult, 2088); AT(GameState, BombScoreMult, 2092);
AT(GameState, MaxMoveAnimTime, 2096); AT(GameState, ScoreTable, 2100);
AT(GameState, MoveDestX, 2164); AT(GameState, MoveDestY, 2168);
AT(GameState, ArcadeScoreMult, 2172); AT(GameState, ArcadeTime0, 2176);
AT(GameState, ArcadeTimeMax, 2180); AT(GameState, ArcadeTimePerScore, 2184);
AT(GameState, ArcadeTimeK0, 2188); AT(GameState, ArcadeTimeKPerLevel, 2192);
AT(GameState, ArcadeTimePerLevel, 2196); AT(GameState, ArcadeSubTimeK, 2200);
AT(GameState, ArcadeTime, 2216); AT(GameState, ArcadeTimeK, 2220);
AT(GameState, MaxPathDrawTime000, 2224); AT(GameState, PathDrawAfterTime000, 2228);
AT(GameState, PathDrawTimeStep000, 2232); AT(GameState, MinDrawPathDelay000, 2236);
// Each preview list is 8 cells of 104 bytes, 832 in all: 2240 + 832 = 3072, and 3072 + 832 = 3904.
AT(GameState, NextPieces, 2240); AT(GameState, PreviousNextPieces, 3072);
AT(GameState, PreviewFlyIn, 3904); AT(GameState, ColourBombFlags, 3908);
AT(GameState, ReplaceCellSprites, 3972); AT(GameState, Reserved3976, 3976);
// Both grids have 196 cells of 104 bytes, 20384 in all: 3980 + 20384 = 24364, and 24364 + 20384 =
// 44748. Any change to the size of Cell therefore moves everything behind the previews as well.
AT(GameState, Board, 3980); AT(GameState, RemovalGrid, 24364);
AT(GameState, GoalComboCount, 44748); AT(GameState, GoalPieceCount, 44752);
AT(GameState, NumColors, 44756); AT(GameState, LevelIndex, 44760); AT(GameState, Score, 44764);
AT(GameState, ShownScore, 44768); AT(GameState, BarPercent, 44772);
// Reserved44780 brings the next, eight-byte member to 44784, a multiple of 8. Without it, a
// compiler that aligns such members to eight bytes would insert four unnamed bytes here and one
// that aligns them to four would not.
AT(GameState, ShownBarPercent, 44776); AT(GameState, Reserved44780, 44780);
AT(GameState, FrameStartExact, 44784); AT(GameState, PrevFrameStartExact, 44792);
AT(GameState, FrameDeltaExact, 44800); AT(GameState, Reserved44808, 44808);
AT(GameState, NowMs, 44816); AT(GameState, PrevFrameMs, 44820);
AT(GameState, FrameDeltaMs, 44824); AT(GameState, Reserved44828, 44828);
AT(GameState, RedrawRequest, 44832); AT(GameState, Reserved44836, 44836);
AT(GameState, MouseX, 44840); AT(GameState, MouseY, 44844); AT(GameState, HoverCol, 44848);
AT(GameState, HoverRow, 44852); AT(GameState, HoverCandidateCol, 44856);
AT(GameState, HoverCandidateRow, 44860); AT(GameState, HoverDwellMs, 44864);
AT(GameState, MaxTMouseDelay, 44868); AT(GameState, CucumberMoveTerm, 44872);
AT(GameState, SelCol, 44876); AT(GameState, SelRow, 44880); AT(GameState, QueuedClickCol, 44884);
AT(GameState, QueuedClickRow, 44888); AT(GameState, TargetCol, 44892);
AT(GameState, TargetRow, 44896); AT(GameState, PreviewCol, 44900);
AT(GameState, PreviewRow, 44904); AT(GameState, PreviewTimer, 44908);
AT(GameState, ClickedCol, 44912); AT(GameState, ClickedRow, 44916);
AT(GameState, StepTimer, 44920); AT(GameState, Step, 44924);
AT(GameState, PathLengthPlusOne, 44928); AT(GameState, CurCol, 44932);
AT(GameState, CurRow, 44936); AT(GameState, NextCol, 44940); AT(GameState, NextRow, 44944);
AT(GameState, WalkOffsetX, 44948); AT(GameState, WalkOffsetY, 44952); AT(GameState, WalkT, 44956);
AT(GameState, DirIn, 44960); AT(GameState, DirOut, 44964); AT(GameState, ComboChain, 44968);
AT(GameState, PopupText, 44972); AT(GameState, WantedTip, 45036); AT(GameState, ShownTip, 45040);
AT(GameState, TipTimer, 45044); AT(GameState, MaxQTipDelay, 45048);
// Reserved45052 spans the 256 bytes up to Checksum, so members can take over part of it without
// moving Checksum.
AT(GameState, Reserved45052, 45052); AT(GameState, Checksum, 45308);
#undef AT

// Constant-initialised: it holds its initial contents before any code runs.
constinit GameState gGameState{};

// The offsets above leave no padding, so the assignment sets every byte.
void InitGameStateRecord(GameState* state) { *state = GameState{}; }

}  // namespace tc
