// Comparing two frames' lists of drawing primitives, and choosing what a window draws with.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/RendererChoice.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

// A filled rectangle at whole pixels, told apart from others by its colour.
DrawCommand Box(int x, int y, int w, int h, uint8_t shade) {
  // rect and bounds describe the same pixels, once in floats and once in whole numbers. The damage
  // cases below take bounds as the place to be redrawn, so the two have to agree.
  DrawCommand c = DrawCommand::Make(DrawCommand::Op::FillRect);
  c.rect = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
            static_cast<float>(h)};
  c.color = {shade, shade, shade, 255};
  c.bounds = {x, y, w, h};
  return c;
}

// A single damage rectangle has to hold the whole of r. An area covered jointly by two
// neighbouring rectangles counts as uncovered, which is stricter than asking whether its pixels
// are redrawn.
bool Covers(const Damage& damage, const PixelRect& r) {
  for (const PixelRect& d : damage.Rects()) {
    if (d.Contains(r)) return true;
  }
  return false;
}

}  // namespace

TEST(DrawList, OnlyTheCommandsOutsideTheSharedRunAreRedrawn) {
  // The boxes are 10 wide and start 100 apart, so redrawing one gives no reason to touch another.
  const DrawCommand a = Box(0, 0, 10, 10, 1), b = Box(100, 0, 10, 10, 2),
                    c = Box(200, 0, 10, 10, 3), d = Box(300, 0, 10, 10, 4);
  struct Case {
    const char* name;
    std::vector<DrawCommand> before, after;
    std::vector<PixelRect> redrawn;  // each must be covered
    std::vector<PixelRect> kept;     // none may be touched
  };
  // Adding or removing a box shifts the index of those after it, yet they must stay untouched, so
  // pairing the lists by index alone would fail here. A moved box lists two places to redraw: the
  // old one, to uncover what was beneath, and the new one, to paint it.
  const Case cases[] = {
      {"the same", {a, b, c}, {a, b, c}, {}, {a.bounds, b.bounds, c.bounds}},
      {"one changed", {a, b, c}, {a, Box(100, 0, 10, 10, 9), c}, {b.bounds}, {a.bounds, c.bounds}},
      {"one added in the middle",
       {a, b, c},
       {a, d, b, c},
       {d.bounds},
       {a.bounds, b.bounds, c.bounds}},
      {"one taken out", {a, b, c, d}, {a, c, d}, {b.bounds}, {a.bounds, c.bounds, d.bounds}},
      // Two commands that swap places change the pixels where they overlap.
      {"two swapped",
       {a, b, Box(100, 0, 10, 10, 3)},
       {a, Box(100, 0, 10, 10, 3), b},
       {b.bounds},
       {a.bounds}},
      {"moved", {a, b}, {a, Box(150, 0, 10, 10, 2)}, {b.bounds, {150, 0, 10, 10}}, {a.bounds}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    Damage damage;
    DiffCommands(t.before, t.after, damage);
    // Checked both ways: equal lists must give no damage at all, and a real change must give some.
    EXPECT_EQ(damage.Empty(), t.redrawn.empty());
    for (const PixelRect& r : t.redrawn) EXPECT_TRUE(Covers(damage, r));
    for (const PixelRect& r : t.kept) {
      for (const PixelRect& part : damage.Rects()) EXPECT_FALSE(part.Intersects(r));
    }
  }
}

TEST(DrawList, ListsThatShareLittleAreComparedPlaceByPlaceOrWhole) {
  std::vector<DrawCommand> before, after;
  for (int i = 0; i < 40; ++i) {
    // Even places are equal in both lists, while odd ones differ by one shade: place 3 has shade 3
    // before and 4 after. That makes 20 changed places out of 40, far above the limit of 4 passed
    // below.
    before.push_back(Box(i * 10, 0, 8, 8, static_cast<uint8_t>(i)));
    after.push_back(Box(i * 10, 0, 8, 8, static_cast<uint8_t>(i + (i % 2))));
  }
  // Too many edits for the search: the same length pairs the lists place by place.
  Damage damage;
  DiffCommands(before, after, damage, 4);
  // Nothing is asserted for the even places, so a merged rectangle may run across them.
  for (int i = 0; i < 40; ++i) {
    const PixelRect r{i * 10, 0, 8, 8};
    if (i % 2) {
      EXPECT_TRUE(Covers(damage, r)) << i;
    }
  }
  // Different lengths: everything between the shared start and end is redrawn.
  after.push_back(Box(0, 100, 8, 8, 1));
  Damage all;
  DiffCommands(before, after, all, 4);
  EXPECT_TRUE(Covers(all, {10, 0, 8, 8}));
  EXPECT_TRUE(Covers(all, {0, 100, 8, 8}));
}

TEST(DrawList, WhatLiesWhollyUnderAnOpaqueCommandDoesNotShow) {
  DrawCommand panel = Box(0, 0, 100, 100, 200);
  // The opaque part is set one pixel inside the panel's bounds, covering pixels 1 to 98 each way.
  // What hides other commands is this rectangle, not the bounds.
  panel.opaque[0] = {1, 1, 98, 98};
  const std::vector<DrawCommand> list = {Box(10, 10, 20, 20, 1), Box(90, 90, 20, 20, 2), panel,
                                         Box(40, 40, 5, 5, 3)};
  std::vector<uint8_t> visible;
  // One flag per command, in list order. The first box lies inside the panel's opaque part and is
  // drawn before it, so it gets 0. The second reaches to 110, past the opaque part, and stays
  // visible. The last is drawn after the panel, so the panel can't hide it.
  FindVisible(list, visible);
  EXPECT_EQ(visible, (std::vector<uint8_t>{0, 1, 1, 1}));
  // The answer is the index of the covering command, here the panel at 2. The small box at index 3
  // lies within the area but doesn't cover it. An area that sticks out past the opaque part gives
  // -1.
  EXPECT_EQ(LastOpaqueOver(list, {20, 20, 30, 30}), 2);
  EXPECT_EQ(LastOpaqueOver(list, {90, 90, 20, 20}), -1);
}

TEST(DrawList, DamageMergesOverlapsAndStaysBounded) {
  Damage damage;
  damage.Add({0, 0, 10, 10});
  damage.Add({5, 5, 10, 10});
  // The boxes share the square from 5 to 10, so they become their common bounding box, 0 to 15
  // each way. ASSERT stops the test before Rects()[0] could be read from an empty list.
  ASSERT_EQ(damage.Rects().size(), 1u);
  EXPECT_EQ(damage.Rects()[0], (PixelRect{0, 0, 15, 15}));
  // These boxes are 5 wide with gaps of 15, so none overlap. Keeping to the limit may join boxes
  // that don't touch, but may not drop one: each must still lie within some rectangle.
  for (int i = 0; i < 30; ++i) damage.Add({100 + i * 20, 300, 5, 5});
  EXPECT_LE(damage.Rects().size(), Damage::kMaxRects);
  for (int i = 0; i < 30; ++i) EXPECT_TRUE(Covers(damage, {100 + i * 20, 300, 5, 5})) << i;
}

TEST(Renderer, DrawingOutsideAFrameMakesTheNextFrameWhole) {
  auto r = Renderer::CreateOffscreen(100, 100);
  ASSERT_TRUE(r);
  // Draws the same frame on every call and returns the area EndFrame() reports as redrawn. Any
  // difference between calls therefore comes from what happened to the renderer in between.
  auto draw = [&] {
    r->BeginFrame(colors::kBlack);
    r->FillRect({10, 10, 20, 20}, Color{200, 0, 0, 255});
    return r->EndFrame(Renderer::Redraw::Changes).Area();
  };
  EXPECT_EQ(draw(), 100 * 100);
  EXPECT_EQ(draw(), 0);
  // The next recorded list equals the last one, so comparing lists alone would find no change and
  // leave this green square standing. The whole frame must be redrawn once, after which an
  // unchanged frame costs nothing again.
  r->FillRect({50, 50, 10, 10}, Color{0, 200, 0, 255});  // straight into the frame
  EXPECT_EQ(draw(), 100 * 100);
  EXPECT_EQ(draw(), 0);
  // A new clear colour changes every pixel.
  r->BeginFrame(Color{0, 0, 90, 255});
  // The rectangle is the same as before, so the clear colour alone accounts for the full area.
  r->FillRect({10, 10, 20, 20}, Color{200, 0, 0, 255});
  EXPECT_EQ(r->EndFrame(Renderer::Redraw::Changes).Area(), 100 * 100);
}

TEST(RendererChoice, TheGpuWhenThereIsOneSoftwareOtherwiseUnlessForced) {
  struct Case {
    const char* name;
    GpuFacts facts;
    std::string setting;
    bool probe;            // an accelerated renderer must be tried first
    RenderBackend choice;  // with the facts as given
  };
  // Facts as they stand after an accelerated renderer was tried. An empty name given here differs
  // from a field left unset: with the device present, "not tried yet" asks for a probe, while "no
  // accelerated renderer" does not.
  const auto probed = [](bool device, std::string name, std::string gl) {
    GpuFacts f;
    f.deviceNode = device;
    f.acceleratedName = std::move(name);
    f.glRenderer = std::move(gl);
    return f;
  };
  GpuFacts noDevice;
  GpuFacts device;
  device.deviceNode = true;
  // Settings are matched without regard to case, and an unknown one acts like the empty setting.
  // Forcing the GPU accepts even a rasteriser on the CPU, but still ends in software when the
  // probe found no renderer. An empty GL name does not count as software, which lets "opengles2"
  // through.
  const Case cases[] = {
      {"no GPU device", noDevice, "", false, RenderBackend::Software},
      {"a GPU device, not tried yet", device, "", true, RenderBackend::Software},
      {"a real GPU", probed(true, "opengl", "AMD Radeon RX 6600 (radeonsi)"), "", false,
       RenderBackend::Gpu},
      {"OpenGL on the CPU", probed(true, "opengl", "llvmpipe (LLVM 15.0.6, 256 bits)"), "", false,
       RenderBackend::Software},
      {"only SDL's own software", probed(true, "software", ""), "", false, RenderBackend::Software},
      {"no accelerated renderer", probed(true, "", ""), "", false, RenderBackend::Software},
      {"a non-OpenGL GPU backend", probed(true, "opengles2", ""), "auto", false,
       RenderBackend::Gpu},
      {"forced software on a GPU", probed(true, "opengl", "NVIDIA GeForce"), "software", false,
       RenderBackend::Software},
      {"forced software, never tried", device, "SOFTWARE", false, RenderBackend::Software},
      {"forced GPU, not tried yet", noDevice, "gpu", true, RenderBackend::Software},
      {"forced GPU on a rasteriser", probed(false, "opengl", "llvmpipe"), "gpu", false,
       RenderBackend::Gpu},
      {"forced GPU, none to be had", probed(false, "", ""), "gpu", false, RenderBackend::Software},
      {"an unknown setting", noDevice, "fast", false, RenderBackend::Software},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The two answers are independent. A case can ask for a probe and still choose software,
    // because the choice rests on the facts so far and has to be made again once the probe has
    // filled them in.
    EXPECT_EQ(NeedsAcceleratedProbe(c.facts, c.setting), c.probe);
    EXPECT_EQ(ChooseBackend(c.facts, c.setting), c.choice);
  }
  for (const char* software : {"llvmpipe", "softpipe", "Mesa X11 swrast", "SwiftShader Device",
                               "Microsoft Basic Render Driver", "Software Rasterizer"}) {
    EXPECT_TRUE(IsSoftwareRasterizer(software)) << software;
  }
  // "Mesa" by itself must not count as software, since real GPU drivers carry it in their names as
  // well.
  EXPECT_FALSE(IsSoftwareRasterizer("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"));
}

TEST(Renderer, APictureInMemoryIsUploadedOnceWhileItLives) {
  auto r = Renderer::CreateOffscreen(64, 64);
  ASSERT_TRUE(r);
  auto picture = std::make_shared<Image>();
  picture->width = picture->height = 8;
  picture->rgba.assign(8 * 8 * 4, 200);
  const TexturePtr first = r->TextureFor(picture);
  ASSERT_TRUE(first);
  EXPECT_EQ(r->TextureFor(picture), first);
  // The pixels are equal but the object is another one, so textures are kept per image object and
  // not per content. Both images are alive here, so they can't share an address.
  auto other = std::make_shared<Image>(*picture);
  EXPECT_NE(r->TextureFor(other), first);
}

TEST(Renderer, APictureDrawnIntoAgainIsNotShownFromAnOldResampledCopy) {
  // A picture cut to a pie is drawn at a size a little off its own, so software resamples it;
  // when the pie changes, the copy made of the old pie must not be shown.
  Image checker;
  checker.width = checker.height = 16;
  checker.rgba.resize(16 * 16 * 4);
  for (size_t i = 0; i < checker.rgba.size(); i += 4) {
    // i / 4 is the pixel's index, from which column and row follow. Byte 68 is pixel 17, so column
    // 1 and row 1; their sum is even, and the pixel is "on".
    const bool on = ((i / 4) % 16 + (i / 4) / 16) % 2 == 0;
    checker.rgba[i] = on ? 250 : 20;
    checker.rgba[i + 1] = 120;
    checker.rgba[i + 2] = on ? 20 : 250;
    checker.rgba[i + 3] = 255;
  }
  // Both renderers go through this one function, so their frames can differ only by the amount,
  // the redraw mode and what the renderer remembers from earlier frames.
  auto paint = [](Renderer& r, const Texture& texture, float amount, Renderer::Redraw redraw) {
    r.BeginFrame(colors::kBlack);
    r.FillRadial({10, 10, 100.4f, 100.4f}, {amount, -90, true, 0}, Paint::Textured(texture));
    r.EndFrame(redraw);
    return r.ReadFrame();
  };
  auto live = Renderer::CreateOffscreen(128, 128);
  ASSERT_TRUE(live);
  const TexturePtr liveTexture = live->CreateTexture(checker);
  paint(*live, *liveTexture, 0.3f, Renderer::Redraw::All);
  paint(*live, *liveTexture, 0.3f, Renderer::Redraw::All);  // twice at that size: a copy is kept
  const auto changed = paint(*live, *liveTexture, 0.8f, Renderer::Redraw::Changes);
  // This renderer has never drawn the 0.3 pie, so it has no old copy to show, and its frame serves
  // as the reference.
  auto fresh = Renderer::CreateOffscreen(128, 128);
  ASSERT_TRUE(fresh);
  const TexturePtr freshTexture = fresh->CreateTexture(checker);
  const auto expected = paint(*fresh, *freshTexture, 0.8f, Renderer::Redraw::All);
  ASSERT_TRUE(changed && expected);
  EXPECT_TRUE(changed->rgba == expected->rgba);
}

// A picture's opaque bands are what the frame leaves undrawn beneath it: too wide a band hides
// what shows through. Each band checked against every pixel looked at on its own.
TEST(Renderer, APicturesOpaqueBandsAreItsLongestRunsOfWhollyOpaqueRowsAndColumns) {
  auto r = Renderer::CreateOffscreen(64, 64);
  ASSERT_TRUE(r);
  struct Case {
    const char* name;
    int width, height;
    std::vector<std::string> alpha;  // a row a string: '#' opaque, '.' clear, '+' half
  };
  const Case cases[] = {
      {"opaque", 3, 2, {"###", "###"}},
      {"clear", 3, 2, {"...", "..."}},
      {"text-like, clear margins", 5, 4, {".....", ".#+#.", ".###.", "....."}},
      {"a cross", 5, 5, {"..#..", "..#..", "#####", "..#..", "..#.."}},
      {"one see-through pixel", 4, 3, {"####", "#.##", "####"}},
      {"half alpha is not opaque", 3, 3, {"###", "#+#", "###"}},
      {"the longest of two bands", 3, 6, {"###", "...", "###", "###", "...", "###"}},
      {"a clear first row", 4, 4, {"....", "####", "####", "####"}},
      {"opaque last column only", 3, 3, {"..#", ".##", "..#"}},
  };
  // Returns the start and length of the longest run of true values. Of equal runs the first wins,
  // because the comparison is strict; with no true value the result is {0, 0}. For yes, no, yes,
  // yes, no, yes it gives {2, 2}. Stepping to j + 1 skips the value that ended the run and keeps
  // the loop moving when a run has length 0.
  auto longest = [](const std::vector<bool>& ok) {
    int best = 0, bestStart = 0;
    for (int i = 0; i < static_cast<int>(ok.size());) {
      int j = i;
      while (j < static_cast<int>(ok.size()) && ok[static_cast<size_t>(j)]) ++j;
      if (j - i > best) {
        best = j - i;
        bestStart = i;
      }
      i = j + 1;
    }
    return std::pair<int, int>{bestStart, best};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image picture;
    picture.width = c.width;
    picture.height = c.height;
    picture.rgba.assign(static_cast<size_t>(c.width * c.height * 4), 90);
    // Rows and columns count as opaque until a pixel proves otherwise.
    std::vector<bool> rowOk(static_cast<size_t>(c.height), true);
    std::vector<bool> columnOk(static_cast<size_t>(c.width), true);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const char a = c.alpha[static_cast<size_t>(y)][static_cast<size_t>(x)];
        picture.rgba[static_cast<size_t>((y * c.width + x) * 4 + 3)] = a == '#'   ? 255
                                                                       : a == '+' ? 128
                                                                                  : 0;
        // One pixel that isn't fully opaque rules out both its row and its column. In "one
        // see-through pixel" row 1 and column 1 drop out, leaving single rows 0 and 2, of which
        // the first is taken, and columns 2 and 3 as the longer run: {0, 0, 4, 1} and {2, 0, 2,
        // 3}.
        if (a != '#') rowOk[static_cast<size_t>(y)] = columnOk[static_cast<size_t>(x)] = false;
      }
    }
    const TexturePtr texture = r->CreateTexture(picture);
    ASSERT_TRUE(texture);
    const auto [y0, h] = longest(rowOk);
    const auto [x0, w] = longest(columnOk);
    // Without an opaque row the expected band is a default PixelRect, not one of full width and no
    // height.
    const PixelRect rows = h > 0 ? PixelRect{0, y0, c.width, h} : PixelRect{};
    const PixelRect columns = w > 0 ? PixelRect{x0, 0, w, c.height} : PixelRect{};
    EXPECT_EQ(texture->OpaqueRows(), rows);
    EXPECT_EQ(texture->OpaqueColumns(), columns);
  }
}
