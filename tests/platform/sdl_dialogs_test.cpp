// The dialogs' renderer on SDL's software renderer (no display needed), and the code-page
// conversion of the dialogs' texts.
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

#include "platform/sdl/letterbox.h"
#include "platform/sdl/sdl_dialogs.h"
#include "platform/text_1252.h"

namespace tc::plat {
namespace {

constexpr uint32_t kFrame = 0xFF336699;  // what the snapshot left in the output

class DrawDataRenderer : public testing::Test {
 protected:
  void SetUp() override {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 500, 300, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface_, nullptr);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(renderer_, nullptr);
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);  // no texture: fills use the vertex colours
    io.DisplaySize = ImVec2(200, 150);
    ImGui::GetStyle().Colors[ImGuiCol_WindowBg] = ImVec4(1, 1, 0, 1);
    ImGui::GetStyle().WindowBorderSize = 0;
  }
  void TearDown() override {
    ImGui::DestroyContext(context_);
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }

  // One frame with a plain window at (x, y), w x h display pixels.
  const ImDrawData* Frame(float x, float y, float w, float h) {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(x, y));
    ImGui::SetNextWindowSize(ImVec2(w, h));
    ImGui::Begin("w", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoDecoration);
    ImGui::End();
    ImGui::Render();
    return ImGui::GetDrawData();
  }

  uint32_t At(int x, int y) const {
    return static_cast<const uint32_t*>(surface_->pixels)[y * surface_->pitch / 4 + x];
  }

  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  ImGuiContext* context_ = nullptr;
};

TEST_F(DrawDataRenderer, DrawsThroughTheLetterboxAndLeavesTheRestOfTheFrame) {
  SDL_FillRect(surface_, nullptr, kFrame);
  // A 200x150 display in a 500x300 output: scaled by 2, 50 pixels of border each side.
  const Letterbox lb = MakeLetterbox(500, 300, 500, 300, 200, 150);
  ASSERT_EQ(lb.x, 50);
  ASSERT_EQ(lb.w, 400);
  const SDL_Rect clip{10, 10, 20, 20};
  SDL_RenderSetClipRect(renderer_, &clip);
  // One window inside the display, one running past its right edge.
  RenderDrawDataThroughLetterbox(renderer_, Frame(20, 30, 60, 40), lb);
  RenderDrawDataThroughLetterbox(renderer_, Frame(170, 100, 80, 20), lb);
  SDL_RenderFlush(renderer_);

  const uint32_t yellow = 0xFFFFFF00;
  struct Spot {
    int x, y;
    uint32_t want;
  };
  // The first window covers output 90..209 x 60..139, the second 390..449 x 200..239.
  for (const Spot& s : {Spot{150, 100, yellow}, Spot{91, 61, yellow}, Spot{208, 138, yellow},
                        Spot{88, 100, kFrame}, Spot{211, 100, kFrame}, Spot{150, 58, kFrame},
                        Spot{150, 141, kFrame}, Spot{420, 220, yellow}, Spot{448, 220, yellow},
                        Spot{452, 220, kFrame}, Spot{490, 220, kFrame}, Spot{20, 20, kFrame}}) {
    EXPECT_EQ(At(s.x, s.y), s.want) << s.x << "," << s.y;
  }
  SDL_Rect after{};
  SDL_RenderGetClipRect(renderer_, &after);
  EXPECT_TRUE(SDL_RenderIsClipEnabled(renderer_));
  EXPECT_TRUE(after.x == 10 && after.y == 10 && after.w == 20 && after.h == 20)
      << "the clip rectangle is put back";
}

TEST(Text1252, ConvertsBothWaysAndRefusesWhatTheCodePageLacks) {
  EXPECT_EQ(Utf8FromWindows1252("M\xFCller \x80\x39"), "M\xC3\xBCller \xE2\x82\xAC" "9");
  EXPECT_EQ(Utf8FromWindows1252("a\x81z"), "a\xEF\xBF\xBDz") << "an undefined byte";
  std::string out = "kept";
  EXPECT_TRUE(Windows1252FromUtf8("\xC5\x93uvre \xE2\x82\xAC", &out));
  EXPECT_EQ(out, "\x9Cuvre \x80");
  for (const char* refused : {"\xC5\x82", "\xC3", "\xC0\x80", "\xF0\x9F\x98\x80", "\xFF"}) {
    out = "kept";
    EXPECT_FALSE(Windows1252FromUtf8(refused, &out)) << refused;
    EXPECT_EQ(out, "kept");
  }
}

}  // namespace
}  // namespace tc::plat
