/*
 * Turns the program's dialog views into ImGui windows and the user's actions back into DialogInput
 * values. Feed hands events to ImGui, Frame rebuilds the windows from the views and collects what
 * changed, and Render draws the triangles that the last Frame left, through the letterbox. The
 * views hold the state: a widget reports a new value, and the next frame again shows whatever the
 * view says. Text boxes are the exception, as their UTF-8 contents stay in boxes_ between frames.
 * Each of these steps makes this object's ImGui context current before it calls ImGui.
 */
#include "platform/sdl/sdl_dialogs.h"

#include <imgui.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/text_1252.h"

namespace tc::plat {
namespace {

constexpr int kEditBytes = 4 * 256;  // room for the longest text as UTF-8

// A proportional face of the system when there is one (the built-in one is wide and fixed),
// with every character of Windows-1252.
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kFontPixels = 12.0f;
// Inclusive first and last pairs ended by 0, so a lone character such as 0x20AC stands twice.
// ImGui keeps the pointer until the atlas is built, so the array has to outlive the call that
// passes it.
constexpr ImWchar kGlyphs[] = {
    0x0020, 0x00FF, 0x0152, 0x0153, 0x0160, 0x0161, 0x0178, 0x0178, 0x017D, 0x017E,
    0x0192, 0x0192, 0x02C6, 0x02C6, 0x02DC, 0x02DC, 0x2013, 0x2014, 0x2018, 0x201E,
    0x2020, 0x2022, 0x2026, 0x2026, 0x2030, 0x2030, 0x2039, 0x203A, 0x20AC, 0x20AC,
    0x2122, 0x2122, 0,
};

// Labels show no '&' (it marks a keyboard mnemonic; "&&" is a real one).
std::string Label(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    // A single '&' is dropped and a pair gives one: "Fish && &Chips" becomes "Fish & Chips". At
    // the end of the text p[1] is the terminator, so looking ahead stays inside the string.
    if (*p == '&' && p[1] != '&') continue;
    if (*p == '&') ++p;
    out += *p;
  }
  return Utf8FromWindows1252(out);
}

// Counts characters by skipping UTF-8 continuation bytes, and notes the byte where the first
// character beyond the limit starts. In "a€b" the characters start at bytes 0, 1 and 4, so a limit
// of 2 returns 3 with offset 4, and cutting there leaves two. When nothing is over the limit the
// offset is the full length.
int CodePoints(const char* utf8, int bytes, int* offsetOfLimit, int limit) {
  int count = 0;
  *offsetOfLimit = bytes;
  for (int i = 0; i < bytes; ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) continue;
    if (count == limit) *offsetOfLimit = i;
    ++count;
  }
  return count;
}

// Text boxes take only what the code page holds, and no more characters than their limit.
int EditCallback(ImGuiInputTextCallbackData* data) {
  // Returning 1 makes ImGui discard the character; control characters below 0x20 go the same way
  // as those outside the code page.
  if (data->EventFlag == ImGuiInputTextFlags_CallbackCharFilter)
    return data->EventChar < 0x20 || Windows1252Of(data->EventChar) < 0 ? 1 : 0;
  if (data->EventFlag == ImGuiInputTextFlags_CallbackEdit) {
    // Points at the local variable in Control, which is alive because ImGui calls back from inside
    // InputText. A paste can overshoot by many characters at once, so the whole surplus is cut,
    // from the end of the text.
    const int limit = *static_cast<const int*>(data->UserData);
    int cut = 0;
    if (CodePoints(data->Buf, data->BufTextLen, &cut, limit) > limit)
      data->DeleteChars(cut, data->BufTextLen - cut);
  }
  return 0;
}

// The default id of -1 serves inputs that belong to no control, such as Cancel and Default.
DialogInput Input(DialogInput::Kind kind, int id = -1, int value = 0) {
  DialogInput in;
  in.kind = kind;
  in.id = id;
  in.value = value;
  return in;
}

void SetStyle() {
  ImGui::StyleColorsLight();
  ImGuiStyle& s = ImGui::GetStyle();
  s.WindowRounding = 0;
  s.FrameRounding = 0;
  s.WindowBorderSize = 1;
  s.FrameBorderSize = 1;
  s.WindowPadding = ImVec2(0, 0);
  s.FramePadding = ImVec2(4, 1);
  s.ItemInnerSpacing = ImVec2(4, 2);
  s.GrabMinSize = 12;
  s.Colors[ImGuiCol_WindowBg] = ImVec4(0.83f, 0.82f, 0.78f, 1.0f);
  s.Colors[ImGuiCol_Button] = ImVec4(0.90f, 0.89f, 0.86f, 1.0f);
  s.Colors[ImGuiCol_FrameBg] = ImVec4(1, 1, 1, 1);
  s.Colors[ImGuiCol_Border] = ImVec4(0.45f, 0.45f, 0.42f, 1.0f);
}

}  // namespace

// The context comes first, because the style, the SDL backend and the font atlas all live in it.
// The font texture belongs to the renderer, so this object must be destroyed before the renderer
// is.
SdlDialogs::SdlDialogs(SDL_Window* window, SDL_Renderer* renderer)
    : window_(window), renderer_(renderer) {
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing is written beside the game
  io.LogFilename = nullptr;
  SetStyle();
  ImGui_ImplSDL2_InitForSDLRenderer(window_);
  // ImGui can assert on a font file it cannot open, so the file is tried first. With no font
  // added, building the atlas falls back to the built-in one.
  if (std::FILE* f = std::fopen(kFontPath, "rb")) {
    std::fclose(f);
    io.Fonts->AddFontFromFileTTF(kFontPath, kFontPixels, nullptr, kGlyphs);
  }
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  // ABGR8888 is a packed format: on a little-endian machine its bytes lie in the order R, G, B, A,
  // as ImGui writes them.
  font_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (font_ != nullptr) {
    SDL_UpdateTexture(font_, nullptr, pixels, w * 4);
    SDL_SetTextureBlendMode(font_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(font_, SDL_ScaleModeLinear);
  }
  // ImGui copies this value into its draw commands, where the renderer below casts it back to a
  // texture.
  io.Fonts->SetTexID(font_);
}

SdlDialogs::~SdlDialogs() {
  ImGui::SetCurrentContext(context_);
  // Text input is a switch of SDL as a whole and would stay on after the dialogs are gone.
  if (textInput_) SDL_StopTextInput();
  // The backend keeps its data in the context, so it shuts down before the context is destroyed.
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(context_);
  if (font_ != nullptr) SDL_DestroyTexture(font_);
}

bool SdlDialogs::Feed(const SDL_Event& e, std::vector<DialogInput>* out) {
  switch (e.type) {
    case SDL_KEYDOWN:
      // Repeats are ignored, so a key still held when one dialog closes does not answer the next
      // one too.
      if (e.key.repeat == 0 && e.key.keysym.scancode == SDL_SCANCODE_ESCAPE)
        out->push_back(Input(DialogInput::Kind::Cancel));
      if (e.key.repeat == 0 && (e.key.keysym.scancode == SDL_SCANCODE_RETURN ||
                                e.key.keysym.scancode == SDL_SCANCODE_KP_ENTER))
        out->push_back(Input(DialogInput::Kind::Default));
      [[fallthrough]];
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
      ImGui::SetCurrentContext(context_);
      ImGui_ImplSDL2_ProcessEvent(&e);
      return true;
    default:
      return false;
  }
}

void SdlDialogs::Frame(const DialogView* views, int count, const Letterbox& lb,
                       std::vector<DialogInput>* out) {
  ImGui::SetCurrentContext(context_);
  // The backend sets the display size from the window, so the sizes below are written after it and
  // before ImGui::NewFrame reads them.
  ImGui_ImplSDL2_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  // Laid out in display pixels; the pointer is mapped back through the letterbox.
  io.DisplaySize = ImVec2(static_cast<float>(lb.displayW), static_cast<float>(lb.displayH));
  io.DisplayFramebufferScale = ImVec2(1, 1);
  int wx = 0, wy = 0, dx = 0, dy = 0;
  SDL_GetMouseState(&wx, &wy);
  // ImGui takes -FLT_MAX as no pointer at all, so nothing is hovered while the mouse is over the
  // black bars.
  io.MousePos = WindowToDisplay(lb, wx, wy, &dx, &dy)
                    ? ImVec2(static_cast<float>(dx), static_cast<float>(dy))
                    : ImVec2(-FLT_MAX, -FLT_MAX);
  ImGui::NewFrame();
  // Dialog indexes focusSerial_ by level, so its size caps the levels. A count of 0 gives an empty
  // frame and drops all the boxes.
  const int levels = std::min(count, static_cast<int>(std::size(focusSerial_)));
  // The boxes of dialogs that have gone go with them.
  std::erase_if(boxes_, [&](const Box& b) {
    return std::none_of(views, views + levels,
                        [&](const DialogView& v) { return v.instance == b.instance; });
  });
  // Back to front; the last one is the front dialog and alone takes input.
  for (int i = 0; i < levels; ++i) Dialog(views[i], i == levels - 1, i, out);
  // Ends the frame; its draw data stays valid for Render until the next NewFrame.
  ImGui::Render();
  // Text comes in (and an input method may open) only while a text box has the focus.
  if (io.WantTextInput != textInput_) {
    textInput_ = io.WantTextInput;
    textInput_ ? SDL_StartTextInput() : SDL_StopTextInput();
  }
}

void SdlDialogs::Dialog(const DialogView& view, bool front, int level,
                        std::vector<DialogInput>* out) {
  ImGui::SetNextWindowPos(ImVec2(static_cast<float>(view.x), static_cast<float>(view.y)));
  ImGui::SetNextWindowSize(ImVec2(static_cast<float>(view.w), static_cast<float>(view.h)));
  // Repeated each frame, so a click on a dialog behind cannot bring it forward.
  if (front) ImGui::SetNextWindowFocus();
  char name[24];
  // ImGui knows a window by its name, so a level keeps the same ImGui window from frame to frame.
  std::snprintf(name, sizeof name, "##dialog%d", level);
  ImGui::Begin(name, nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 at(static_cast<float>(view.x), static_cast<float>(view.y));
  const float bar = static_cast<float>(view.captionHeight);
  dl->AddRectFilled(at, ImVec2(at.x + static_cast<float>(view.w), at.y + bar),
                    front ? IM_COL32(10, 36, 106, 255) : IM_COL32(128, 128, 128, 255));
  // Centred in the caption bar: a bar of 18 with a font of 12 starts the text 3 pixels down.
  dl->AddText(ImVec2(at.x + 6, at.y + (bar - ImGui::GetFontSize()) / 2),
              IM_COL32(255, 255, 255, 255), Label(view.caption).c_str());
  // A new serial is a new request for focus. Comparing it with the last one seen gives the focus
  // once; giving it every frame would stop the user from leaving the control.
  const bool focusMoved = view.focusSerial != focusSerial_[level];
  focusSerial_[level] = view.focusSerial;
  ImGui::BeginDisabled(!front);
  for (int i = 0; i < view.count; ++i) {
    const DialogControlView& c = view.controls[i];
    if (!c.visible) continue;
    // Negative ids may repeat, so such controls are told apart by index: the first gets -1, the
    // fourth -4. These never meet the ids from 0 up.
    ImGui::PushID(c.id >= 0 ? c.id : -1 - i);
    // Nesting only adds: an enabled control inside a disabled dialog stays disabled.
    ImGui::BeginDisabled(!c.enabled);
    Control(view, c, focusMoved && front && c.id == view.focusId, front ? out : nullptr);
    ImGui::EndDisabled();
    ImGui::PopID();
  }
  ImGui::EndDisabled();
  ImGui::End();
}

// Control positions are display pixels already, not offsets from the dialog's corner. Only the
// Edit case acts on `focus`, and a null `out` draws the control without reporting anything.
void SdlDialogs::Control(const DialogView& view, const DialogControlView& c, bool focus,
                         std::vector<DialogInput>* out) {
  const ImVec2 pos(static_cast<float>(c.x), static_cast<float>(c.y));
  const ImVec2 size(static_cast<float>(c.w), static_cast<float>(c.h));
  const std::string label = Label(c.text);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  ImGui::SetCursorScreenPos(pos);
  auto report = [out](DialogInput in) {
    if (out != nullptr) out->push_back(std::move(in));
  };
  switch (c.kind) {
    case ControlKind::Text: {
      ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
      // A text with this style works as a link: an invisible button over its box takes the click,
      // and the text is drawn in blue.
      if ((c.style & kStyleNotify) != 0) {
        if (ImGui::InvisibleButton("##link", size)) report(Input(DialogInput::Kind::Click, c.id));
        colour = ImGui::GetColorU32(ImVec4(0.0f, 0.0f, 0.8f, ImGui::GetStyle().Alpha));
      }
      // A box of two lines or more wraps its text; a one-line box keeps it on its line.
      const bool lines = size.y >= 2 * ImGui::GetFontSize();
      const ImVec2 one = ImGui::CalcTextSize(label.c_str());
      ImVec2 at = pos;
      // Wrapped text stays at the left edge. Otherwise a text 40 wide in a box of 100 moves by 30
      // when centred and by 60 when right-aligned; in a one-line box a text that is too wide moves
      // left instead.
      if (!lines || one.x <= size.x) {
        if (c.style & kStyleCentre) at.x += (size.x - one.x) / 2;
        if (c.style & kStyleRight) at.x += size.x - one.x;
      }
      dl->AddText(ImGui::GetFont(), ImGui::GetFontSize(), at, colour, label.c_str(), nullptr,
                  lines ? size.x : 0.0f);
      break;
    }
    case ControlKind::GroupBox: {
      // The frame's top edge runs through the middle of the caption, and a patch of background
      // colour opens a gap in the line for it.
      const float half = ImGui::GetFontSize() / 2;
      dl->AddRect(ImVec2(pos.x, pos.y + half), ImVec2(pos.x + size.x, pos.y + size.y),
                  ImGui::GetColorU32(ImGuiCol_Border));
      if (!label.empty()) {
        const ImVec2 t = ImGui::CalcTextSize(label.c_str());
        const ImVec2 at(pos.x + 8, pos.y);
        dl->AddRectFilled(ImVec2(at.x - 2, at.y), ImVec2(at.x + t.x + 2, at.y + t.y),
                          ImGui::GetColorU32(ImGuiCol_WindowBg));
        dl->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), label.c_str());
      }
      break;
    }
    case ControlKind::CheckBox: {
      // ImGui toggles a copy, as the view is read-only; the program decides what the next frame
      // shows.
      bool checked = c.checked;
      if (ImGui::Checkbox(label.c_str(), &checked))
        report(Input(DialogInput::Kind::Check, c.id, checked ? 1 : 0));
      break;
    }
    case ControlKind::Radio:
      // Only the button clicked is reported, always as set; the others of its group are left to
      // the program.
      if (ImGui::RadioButton(label.c_str(), c.checked))
        report(Input(DialogInput::Kind::Check, c.id, 1));
      break;
    case ControlKind::Button:
      if (ImGui::Button(label.c_str(), size)) report(Input(DialogInput::Kind::Click, c.id));
      if (c.style & kStyleDefault)
        dl->AddRect(pos, ImVec2(pos.x + size.x, pos.y + size.y), IM_COL32(0, 0, 0, 255), 0, 0, 2);
      break;
    case ControlKind::Edit: {
      auto box = std::find_if(boxes_.begin(), boxes_.end(), [&](const Box& b) {
        return b.instance == view.instance && b.id == c.id;
      });
      // A new box starts with a control character as its shown text. The character filter lets
      // none through, so the comparison below differs and loads the program's text.
      if (box == boxes_.end())
        box = boxes_.insert(boxes_.end(), Box{view.instance, c.id, {}, {"\x01"}});
      // While the user is in the box, the typed text wins. If "12" was typed and the program's
      // text has become "10", the box keeps "12" until it is left, and the next frame loads "10".
      if (!box->editing && box->shown != c.text) {
        box->shown = c.text;
        box->utf8 = Utf8FromWindows1252(c.text);
      }
      std::array<char, kEditBytes> buf{};
      // The buffer starts zeroed and at most 1023 of its 1024 bytes are filled, so the text is
      // always terminated.
      std::memcpy(buf.data(), box->utf8.data(), std::min(box->utf8.size(), buf.size() - 1));
      // Without a limit of its own the box gets 1024 characters, more than the buffer can hold, so
      // the callback never cuts.
      int limit = c.textLimit > 0 ? c.textLimit : kEditBytes;
      // Applies to the next widget, so it has to stand before InputText.
      if (focus) ImGui::SetKeyboardFocusHere();
      ImGui::SetNextItemWidth(size.x);
      if (ImGui::InputText("##edit", buf.data(), buf.size(),
                           ImGuiInputTextFlags_CallbackCharFilter |
                               ImGuiInputTextFlags_CallbackEdit | ImGuiInputTextFlags_AutoSelectAll,
                           EditCallback, &limit)) {
        box->utf8 = buf.data();
        std::string text;
        // Text that does not convert stays in the box but is not reported. After a report `shown`
        // equals the program's text once that has been updated, so the box is not reloaded.
        if (Windows1252FromUtf8(box->utf8, &text)) {
          box->shown = text;
          DialogInput in = Input(DialogInput::Kind::Text, c.id);
          in.text = std::move(text);
          report(std::move(in));
        }
      }
      // Asks about the last widget submitted, so no other may come between InputText and this
      // line.
      box->editing = ImGui::IsItemActive();
      break;
    }
    case ControlKind::Trackbar: {
      if (c.style & kStyleVertical) {
        // The flip is its own inverse and serves both ways: in a range of 0 to 10, position 3
        // shows as slider value 7, and dragging it to 8 reports 2.
        int slider = SliderFromTrackbar(c.position, c.rangeMin, c.rangeMax);
        if (ImGui::VSliderInt("##track", size, &slider, c.rangeMin, c.rangeMax, ""))
          report(Input(DialogInput::Kind::Position, c.id,
                       SliderFromTrackbar(slider, c.rangeMin, c.rangeMax)));
      } else {
        int value = c.position;
        ImGui::SetNextItemWidth(size.x);
        if (ImGui::SliderInt("##track", &value, c.rangeMin, c.rangeMax, ""))
          report(Input(DialogInput::Kind::Position, c.id, value));
      }
      break;
    }
  }
}

void SdlDialogs::Render(const Letterbox& lb) {
  ImGui::SetCurrentContext(context_);
  RenderDrawDataThroughLetterbox(renderer_, ImGui::GetDrawData(), lb);
}

void RenderDrawDataThroughLetterbox(SDL_Renderer* renderer, const ImDrawData* data,
                                    const Letterbox& lb) {
  // The draw data is null until a first frame has been rendered; the sizes are divisors or give an
  // empty rectangle.
  if (data == nullptr || lb.displayW <= 0 || lb.displayH <= 0 || lb.w <= 0 || lb.h <= 0) return;
  // A 640x480 display in a 1920x1080 output gets a rectangle 1440 wide at x = 240, so both scales
  // are 2.25 and the point (100, 40) lands on (465, 90).
  const float sx = static_cast<float>(lb.w) / static_cast<float>(lb.displayW);
  const float sy = static_cast<float>(lb.h) / static_cast<float>(lb.displayH);
  const ImVec2 origin = data->DisplayPos;
  SDL_Rect oldViewport{}, oldClip{};
  SDL_RenderGetViewport(renderer, &oldViewport);
  // With clipping off the rectangle reads back empty, and setting that would hide everything drawn
  // later. The flag tells the last line to pass null instead, which turns clipping off.
  const bool clipped = SDL_RenderIsClipEnabled(renderer) == SDL_TRUE;
  SDL_RenderGetClipRect(renderer, &oldClip);
  // A null viewport is the whole output, which the letterbox coordinates count from.
  SDL_RenderSetViewport(renderer, nullptr);
  // Only positions are projected into this array; colours and texture coordinates are read in
  // place from ImGui's vertices, hence the different strides in the draw call.
  std::vector<float> xy;
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    const ImDrawVert* vertices = list->VtxBuffer.Data;
    const int vertexCount = list->VtxBuffer.Size;
    xy.resize(static_cast<size_t>(vertexCount) * 2);
    for (int i = 0; i < vertexCount; ++i) {
      xy[2 * i] = static_cast<float>(lb.x) + (vertices[i].pos.x - origin.x) * sx;
      xy[2 * i + 1] = static_cast<float>(lb.y) + (vertices[i].pos.y - origin.y) * sy;
    }
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback != nullptr) {
        // ImDrawCallback_ResetRenderState is a marker value, not a function, and must not be
        // called.
        if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
        continue;
      }
      // The clip rectangle projected like the triangles and kept inside the letterbox.
      const float x1 = std::max(static_cast<float>(lb.x) + (cmd.ClipRect.x - origin.x) * sx,
                                static_cast<float>(lb.x));
      const float y1 = std::max(static_cast<float>(lb.y) + (cmd.ClipRect.y - origin.y) * sy,
                                static_cast<float>(lb.y));
      const float x2 = std::min(static_cast<float>(lb.x) + (cmd.ClipRect.z - origin.x) * sx,
                                static_cast<float>(lb.x + lb.w));
      const float y2 = std::min(static_cast<float>(lb.y) + (cmd.ClipRect.w - origin.y) * sy,
                                static_cast<float>(lb.y + lb.h));
      if (x2 <= x1 || y2 <= y1) continue;
      // Rounded outwards so that partly covered pixels are kept: edges at 10.4 and 20.2 give a
      // start of 10 and a width of 11.
      const SDL_Rect clip{static_cast<int>(std::floor(x1)), static_cast<int>(std::floor(y1)),
                          static_cast<int>(std::ceil(x2) - std::floor(x1)),
                          static_cast<int>(std::ceil(y2) - std::floor(y1))};
      SDL_RenderSetClipRect(renderer, &clip);
      // A command's indices count from its own VtxOffset, so all three arrays start there and the
      // vertex count shrinks to match: with 500 vertices and an offset of 200, 300 remain.
      const ImDrawVert* first = vertices + cmd.VtxOffset;
      const auto* bytes = reinterpret_cast<const char*>(first);
      SDL_RenderGeometryRaw(
          renderer, static_cast<SDL_Texture*>(cmd.TextureId), xy.data() + 2 * cmd.VtxOffset,
          2 * sizeof(float),
          reinterpret_cast<const SDL_Color*>(bytes + offsetof(ImDrawVert, col)),
          sizeof(ImDrawVert), reinterpret_cast<const float*>(bytes + offsetof(ImDrawVert, uv)),
          sizeof(ImDrawVert), vertexCount - static_cast<int>(cmd.VtxOffset),
          list->IdxBuffer.Data + cmd.IdxOffset, static_cast<int>(cmd.ElemCount),
          sizeof(ImDrawIdx));
    }
  }
  SDL_RenderSetViewport(renderer, &oldViewport);
  SDL_RenderSetClipRect(renderer, clipped ? &oldClip : nullptr);
}

}  // namespace tc::plat
