// The main window: opening a file into it, switching ships, rendering it to cells and to the
// terminal's bytes, and the rack picture from drawing to terminal text.
#include <benchmark/benchmark.h>

#include <clocale>
#include <memory>
#include <optional>
#include <string>

#include "app/file_commands.h"
#include "app/main_window.h"
#include "forms/boxes.h"
#include "forms/desktop.h"
#include "graphics/cell_grid.h"
#include "graphics/rack_picture.h"
#include "platform/file_system.h"
#include "support/scripted_prompter.h"
#include "support/ship_fixture.h"
#include "terminal/picture_view.h"
#include "terminal/screen_painter.h"
#include "terminal/terminal_codes.h"

namespace {

// A desktop with the main window shown and a generated 1.2 file open.
struct OpenEditor {
  // The constructor writes the file, shows the window and opens the file once, so a benchmark that
  // declares an OpenEditor before its loop leaves that setup out of the time. The slot's lambda
  // keeps this, so the object has to stay where it was built.
  testsupport::TempDir dir;
  std::string oldCwd = platform::currentDirectory();
  forms::Desktop desktop;
  testsupport::ScriptedPrompter prompter;
  shipdata::ProgramState state;
  // Declared after state, which the window refers to: members are destroyed in reverse order, so
  // the slot goes before the state does.
  forms::FormSlot<app::ShipWindow> slot{
      desktop, [this] { return std::make_unique<app::ShipWindow>(state); }};
  dialogs::FileChoice choice{"GAME.OVL", "", "/", ""};

  OpenEditor() {
    desktop.setPrompter(&prompter);
    const auto& release = *shipdata::releaseByCode("1.2");
    testsupport::FixtureOptions opt;
    opt.ships = testsupport::sampleShips(release, 3);
    dir.write("GAME.OVL", testsupport::makeShipFile(release, 3, opt));
    choice.directory = dir.path();
    slot.get().show();
    open();
  }
  // This body runs before any member is destroyed, so the working directory is back at oldCwd by
  // the time dir goes.
  ~OpenEditor() { platform::setCurrentDirectory(oldCwd); }
  // Uses the same choice every time, so a further call opens the same file again in the same
  // window. choice.directory has to be set first, as the constructor does.
  void open() { app::openShipFile(state, slot.get(), prompter, choice); }
};

void BM_OpenAndShow(benchmark::State& state) {
  OpenEditor editor;
  for (auto _ : state) {
    editor.open();
    benchmark::DoNotOptimize(editor.desktop.render());
  }
}
BENCHMARK(BM_OpenAndShow)->Unit(benchmark::kMicrosecond);

void BM_SelectShip(benchmark::State& state) {
  OpenEditor editor;
  app::ShipWindow& w = editor.slot.get();
  int i = 0;
  for (auto _ : state) {
    // Nothing is rendered here, so the time is that of the selection and whatever it triggers. The
    // index wraps at the end of the list: with three ships it runs 0, 1, 2, 0. An empty list would
    // make the remainder below divide by zero.
    w.get<forms::ListBox>("lbShips").setListIndex(i);
    i = (i + 1) % w.get<forms::ListBox>("lbShips").listCount();
  }
}
BENCHMARK(BM_SelectShip)->Unit(benchmark::kMicrosecond);

void BM_RenderMainWindowToCells(benchmark::State& state) {
  OpenEditor editor;
  // Argument 0 renders the window alone, 1 with the menu over it. The key is sent once before the
  // loop, so opening the menu is not timed.
  const bool withMenu = state.range(0) != 0;
  if (withMenu) {
    forms::KeyEvent e;
    e.keyCode = 'F';
    e.shift = 4;  // Alt+F: the File menu drops down over the window
    editor.desktop.key(e);
    if (!editor.desktop.menuOpen()) state.SkipWithError("the File menu did not open");
  }
  for (auto _ : state) benchmark::DoNotOptimize(editor.desktop.render());
}
BENCHMARK(BM_RenderMainWindowToCells)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The bytes for the terminal: the whole main window (as at start or after a resize), or only
// what selecting the next ship changed.
void BM_PaintMainWindowForTheTerminal(benchmark::State& state) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  // The painter takes its codes from the loaded entry, so this has to succeed before
  // terminfoCodes() is used.
  if (!terminal::loadTerminfo("xterm-256color", -1)) {
    state.SkipWithError("no terminfo entry for xterm-256color");
    return;
  }
  OpenEditor editor;
  app::ShipWindow& w = editor.slot.get();
  terminal::ScreenPainter painter(terminal::terminfoCodes(), true);
  painter.setSize(forms::kScreenRows, forms::kScreenCols);
  // Argument 0 repaints everything on each pass, 1 moves the selection instead. Both times include
  // rendering the desktop to cells, not just making the bytes.
  const bool full = state.range(0) == 0;
  int i = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    if (full) {
      painter.invalidate();
    } else {
      w.get<forms::ListBox>("lbShips").setListIndex(i);
      i = (i + 1) % w.get<forms::ListBox>("lbShips").listCount();
    }
    const std::string out = painter.frame(editor.desktop.render(), 0, 0, std::nullopt);
    // Overwritten on each pass, so the counter reports the last frame and not a sum or a mean.
    // With argument 1 it therefore depends on which ship was selected last.
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PaintMainWindowForTheTerminal)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

std::array<graphics::RackXYZ, graphics::kRackCount> benchRacks() {
  std::array<graphics::RackXYZ, graphics::kRackCount> racks{};
  // Spreads the racks along a slant while the third value cycles through -150, -40, 70 and 180.
  // For j = 5 this gives {-30, 25, -40}. The casts are needed because braces refuse to narrow an
  // int to int16_t.
  for (int j = 0; j < graphics::kRackCount; ++j)
    racks[static_cast<size_t>(j)] = {static_cast<int16_t>(-330 + 60 * j),
                                     static_cast<int16_t>(200 - 35 * j),
                                     static_cast<int16_t>((j % 4) * 110 - 150)};
  return racks;
}

void BM_RackPictureToSymbols(benchmark::State& state) {
  const auto racks = benchRacks();
  for (auto _ : state) {
    // A new canvas for each pass, so no drawing lands on top of the previous one; making it is
    // part of the time.
    graphics::Canvas canvas;
    graphics::drawRackPicture(canvas, racks, 1);
    forms::IndexedPicture picture;
    picture.width = graphics::kWidth;
    picture.height = graphics::kHeight;
    picture.pixels = canvas.pixels();
    benchmark::DoNotOptimize(
        terminal::encodePicture(picture, terminal::PictureMode::Symbols, 80, 25));
  }
}
BENCHMARK(BM_RackPictureToSymbols)->Unit(benchmark::kMillisecond);

// What Display costs on a terminal without images: the drawing in 66 x 25 cells and its bytes.
void BM_RackPictureToCells80x25(benchmark::State& state) {
  const auto racks = benchRacks();
  // One flag picks both the grid's style and the encoding below, which have to agree.
  const bool unicode = state.range(0) != 0;
  const terminal::CellSize size =
      terminal::pictureCells(graphics::kWidth, graphics::kHeight, 80, 25);
  for (auto _ : state) {
    graphics::CellGrid grid(size.cols, size.rows,
                            unicode ? graphics::CellStyle::Braille : graphics::CellStyle::Ascii);
    graphics::drawRackPicture(grid, racks, 1);
    benchmark::DoNotOptimize(terminal::encodeCells(grid.picture(), 0, 7, 16, unicode));
  }
}
BENCHMARK(BM_RackPictureToCells80x25)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The same on a sixel terminal of 80 x 25 cells of 10 x 20 pixels: the picture at 640 x 480.
void BM_RackPictureToSixel80x25(benchmark::State& state) {
  const auto racks = benchRacks();
  for (auto _ : state) {
    graphics::Canvas canvas;
    graphics::drawRackPicture(canvas, racks, 1);
    // The cell size passed below makes 24 rows of 20 pixels, exactly the picture's height of 480,
    // and 80 columns of 10, which leaves room beside its 640.
    forms::IndexedPicture picture{graphics::kWidth, graphics::kHeight, canvas.pixels(), {}};
    benchmark::DoNotOptimize(
        terminal::encodePicture(picture, terminal::PictureMode::Sixel, 80, 24, 10, 20));
  }
}
BENCHMARK(BM_RackPictureToSixel80x25)->Unit(benchmark::kMillisecond);

}  // namespace
