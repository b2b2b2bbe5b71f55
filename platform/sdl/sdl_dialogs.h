// The dialogs on the SDL backend: drawn with Dear ImGui inside the game window over the
// handed-over frame, through the same letterbox as the frame. ImGui lays out in display pixels;
// our renderer maps its triangles to output pixels and draws them with SDL_RenderGeometryRaw.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialog_view.h"
#include "platform/sdl/letterbox.h"

struct ImGuiContext;
struct ImDrawData;

namespace tc::plat {

class SdlDialogs {
 public:
  SdlDialogs(SDL_Window* window, SDL_Renderer* renderer);
  ~SdlDialogs();
  SdlDialogs(const SdlDialogs&) = delete;
  SdlDialogs& operator=(const SdlDialogs&) = delete;

  // Takes an event that is the dialogs' own (mouse, keys, text); Return and Escape become
  // inputs. False for every other event.
  bool Feed(const SDL_Event& event, std::vector<DialogInput>* out);
  // Lays out one frame of the dialogs and appends what the user did in it (to the front one).
  void Frame(const DialogView* views, int count, const Letterbox& lb,
             std::vector<DialogInput>* out);
  // Draws the last frame over what the renderer holds.
  void Render(const Letterbox& lb);

 private:
  void Dialog(const DialogView& view, bool front, int level, std::vector<DialogInput>* out);
  void Control(const DialogView& view, const DialogControlView& c, bool focus,
               std::vector<DialogInput>* out);

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  ImGuiContext* context_ = nullptr;
  SDL_Texture* font_ = nullptr;
  bool textInput_ = false;
  uint32_t focusSerial_[8] = {};  // per dialog level: the last focus given
  // The text boxes' UTF-8 contents while they are edited, by dialog and control id.
  struct Box {
    uint32_t instance;
    int id;
    std::string utf8;
    std::string shown;  // the program's text these contents came from
    bool editing = false;  // the user is in the box: the program's text does not replace it
  };
  std::vector<Box> boxes_;
};

// Draws ImGui's triangles through the letterbox: display pixel (x, y) lands on output pixel
// (lb.x + x * lb.w / displayW, lb.y + y * lb.h / displayH). The renderer's viewport and clip
// rectangle are as they were afterwards.
void RenderDrawDataThroughLetterbox(SDL_Renderer* renderer, const ImDrawData* data,
                                    const Letterbox& lb);

// A vertical trackbar has its smallest value at the top, a slider at the bottom.
inline int SliderFromTrackbar(int position, int min, int max) { return min + max - position; }

}  // namespace tc::plat
