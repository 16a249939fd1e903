// The playlist rows as drawn, preview on click, play on double-click and Enter, and the list
// menu's preview and panel switches.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "form_fixture.h"
#include "ui/gdi.h"
#include "ui/wide_text.h"

using namespace testing_support;

namespace {

using Calls = std::vector<std::string>;

// The colours the row test expects: green, blue and red mark the entry kinds, and yellow is the
// text on a selected row.
constexpr COLORREF kGreen = RGB(0, 128, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);
// Every canvas is filled with this colour when it is built, and RowShows then requires every pixel
// outside kRow to still hold it.
constexpr COLORREF kOutside = RGB(1, 2, 3);  // around the row: drawing must not reach it

// A 32-bit top-down DIB section selected into a memory DC.
class Canvas {
 public:
  // Builds a 32-bit DIB section, selects it into the memory DC and fills it with kOutside, so any
  // pixel the drawing leaves alone reads back as kOutside.
  Canvas(int width, int height) : width_(width), height_(height), dc_(nullptr) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so pixel (x, y) sits at bits_[y * width + x], the
    // index InkOf and RowShows use.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    // Points into the section's memory, which bitmap_ owns, so it stays valid only while the
    // Canvas lives.
    bits_ = static_cast<const uint32_t*>(bits);
    selected_.emplace(dc_.get(), bitmap_.get());
    RECT all{0, 0, width, height};
    ui::FillSolid(dc_.get(), all, kOutside);
  }
  HDC dc() const { return dc_.get(); }
  std::vector<uint32_t> Pixels() const {
    // Waits for queued GDI drawing to reach the section before copying, so the copy holds
    // everything drawn so far.
    GdiFlush();
    return std::vector<uint32_t>(bits_, bits_ + width_ * height_);
  }

 private:
  int width_, height_;
  ui::MemoryDC dc_;
  ui::Bitmap bitmap_;
  // Declared after dc_ and bitmap_, so it is destroyed first and the bitmap leaves the DC before
  // either is released.
  std::optional<ui::Selected> selected_;
  const uint32_t* bits_ = nullptr;
};

constexpr int kCanvasWidth = 158, kCanvasHeight = 36;
// The canvas is 36 pixels high and this row covers y 12 to 23, leaving 12 rows above and 12 below
// that must stay untouched.
constexpr RECT kRow{0, 12, kCanvasWidth, 24};  // the middle of three rows

// A colour as a 32-bit DIB holds it.
uint32_t DibColor(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// The smallest box around every pixel that is not the background, and the pixels in it.
struct Ink {
  RECT box{};
  std::vector<uint32_t> pixels;
};

// Finds the ink of area against one background colour; only pixels that differ from background
// count.
Ink InkOf(const std::vector<uint32_t>& canvas, int width, const RECT& area, uint32_t background) {
  Ink ink;
  // The box starts inverted so the first ink pixel sets all four edges through min and max; with
  // no ink it stays inverted, the copy loop runs zero times and pixels comes back empty.
  ink.box = {area.right, area.bottom, area.left, area.top};
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (canvas[y * width + x] == background) continue;
      // One ink pixel at x = 5, y = 3 gives the box {5, 3, 6, 4}; right and bottom are one past
      // the last ink pixel.
      ink.box = {std::min<LONG>(ink.box.left, x), std::min<LONG>(ink.box.top, y), std::max<LONG>(ink.box.right, x + 1),
                 std::max<LONG>(ink.box.bottom, y + 1)};
    }
  }
  // Copies the box row by row, background pixels inside it included, so two Inks match only if
  // their glyphs have the same shape and colours.
  for (int y = ink.box.top; y < ink.box.bottom; ++y)
    for (int x = ink.box.left; x < ink.box.right; ++x) ink.pixels.push_back(canvas[y * width + x]);
  return ink;
}

}  // namespace

class PlaylistView : public FormTest {
 protected:
  void SetUp() override { CreateForm(); }

  // Draws one row into the middle of a canvas and checks it against the text drawn freely in the
  // expected colours: the row is filled and nothing around it is touched, the whole text shows
  // inside the row, 2 pixels in from its left edge.
  ::testing::AssertionResult RowShows(int index, bool selected, const std::string& text, COLORREF background,
                                      COLORREF color) {
    // The reference uses the list box's own font, so the only differences left come from how the
    // row draws its text.
    const HFONT font = form->ListBox1->FontHandle();
    std::vector<uint32_t> drawn;
    {
      Canvas canvas(kCanvasWidth, kCanvasHeight);
      ui::Selected selectFont(canvas.dc(), font);  // the list box selects its font for a row
      form->ListBox1DrawItem(canvas.dc(), index, kRow, ui::DrawItemState{selected, false});
      drawn = canvas.Pixels();
    }
    // The free canvas draws the text 20 pixels in from the top and left edges, so the reference
    // glyphs are not clipped at the origin.
    constexpr int kFreeWidth = 300, kFreeHeight = 60, kAt = 20;
    std::vector<uint32_t> reference;
    {
      Canvas canvas(kFreeWidth, kFreeHeight);
      RECT all{0, 0, kFreeWidth, kFreeHeight};
      ui::FillSolid(canvas.dc(), all, background);
      ui::Selected selectFont(canvas.dc(), font);
      // Transparent mode leaves the fill untouched between glyphs, so only glyph pixels differ
      // from the background.
      SetBkMode(canvas.dc(), TRANSPARENT);
      SetTextColor(canvas.dc(), color);
      const std::wstring wide = ui::ToWide(text);
      TextOutW(canvas.dc(), kAt, kAt, wide.c_str(), static_cast<int>(wide.size()));
      reference = canvas.Pixels();
    }
    const Ink expected = InkOf(reference, kFreeWidth, {0, 0, kFreeWidth, kFreeHeight}, DibColor(background));
    // An empty reference would make any blank row look like a match, so it fails instead.
    if (expected.pixels.empty()) return ::testing::AssertionFailure() << "no text drawn for the reference";

    // Every pixel outside kRow must still hold kOutside; a fill or text spilling above or below
    // the row fails here.
    for (int y = 0; y < kCanvasHeight; ++y) {
      for (int x = 0; x < kCanvasWidth; ++x) {
        const bool inRow = y >= kRow.top && y < kRow.bottom;
        if (!inRow && drawn[y * kCanvasWidth + x] != DibColor(kOutside))
          return ::testing::AssertionFailure() << "drawn outside the row at x=" << x << " y=" << y;
      }
    }
    // The row's ink is measured only inside kRow and against the expected background, so a wrong
    // fill colour shows up as ink across the whole row.
    const Ink shown = InkOf(drawn, kCanvasWidth, kRow, DibColor(background));
    // The reference ink starts expected.box.left - kAt pixels after its drawing origin; the row's
    // must start 2 more than that. If the first glyph's ink begins at x = 21, the row's ink must
    // begin at x = 3. Only the horizontal place is checked here.
    if (shown.box.left - kRow.left != 2 + expected.box.left - kAt)
      return ::testing::AssertionFailure() << "text starts at x=" << shown.box.left << ", expected "
                                           << 2 + expected.box.left - kAt;
    // Equal pixel lists catch a wrong text colour, font, shortened name or text cut off by the
    // row's height.
    if (shown.pixels != expected.pixels)
      return ::testing::AssertionFailure() << "the row shows other pixels than \"" << text << "\" ("
                                           << shown.box.right - shown.box.left << "x"
                                           << shown.box.bottom - shown.box.top << " against "
                                           << expected.box.right - expected.box.left << "x"
                                           << expected.box.bottom - expected.box.top << ")";
    return ::testing::AssertionSuccess();
  }

  // Index -1 clears the selection, as the Enter test does.
  void Select(int index) { form->playlist.Select(index); }
  // The list box colour is the fill expected behind unselected rows.
  COLORREF Background() const { return form->ListBox1->Color(); }
};

TEST_F(PlaylistView, RowsShowAShortNameColouredByKind) {
  folder.Write("a.swf", MakeMovieBytes(3));
  folder.Write("动画.swf", MakeMovieBytes(3));
  struct Case {
    std::string entry;
    std::string shown;
    COLORREF color;
  };
  // After a .swf name a query is dropped, in any letter case, but after other names it stays; an
  // address ending in a slash, or an empty entry, shows "?" in red; existing local files, the
  // non-ASCII name among them, show their file name in green.
  const Case cases[] = {
      {"http://w.com/x/movie.swf?id=3", "movie.swf", kBlue},
      {"http://w.com/MOVIE.SWF?x=1", "MOVIE.SWF", kBlue},
      {"http://w.com/show.php?id=3", "show.php?id=3", kBlue},
      {"http://w.com/dir/", "?", kRed},
      {"", "?", kRed},
      {folder.File("a.swf"), "a.swf", kGreen},
      {folder.File("动画.swf"), "动画.swf", kGreen},
  };
  std::vector<std::string> entries;
  for (const Case& c : cases) entries.push_back(c.entry);
  SetPlaylist(entries);
  // Checks the entries are stored unchanged, so row i still belongs to cases[i].
  ASSERT_EQ(Playlist(), entries);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].entry);
    EXPECT_TRUE(RowShows(static_cast<int>(i), false, cases[i].shown, Background(), cases[i].color));
  }

  // The kind is worked out at each repaint: a deleted file keeps its backslashes.
  ASSERT_TRUE(DeleteFileA(folder.File("a.swf").c_str()));
  EXPECT_TRUE(RowShows(5, false, "?", Background(), kRed));
}

TEST_F(PlaylistView, SelectedRowsAreYellowOnTheSelectionColourForEveryKind) {
  folder.Write("a.swf", MakeMovieBytes(3));
  SetPlaylist({folder.File("a.swf"), "http://w.com/movie.swf", "http://w.com/"});
  // Selected rows are drawn on the system highlight colour with yellow text, whatever the entry
  // kind.
  const COLORREF selection = GetSysColor(COLOR_HIGHLIGHT);
  const char* shown[] = {"a.swf", "movie.swf", "?"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(shown[i]);
    EXPECT_TRUE(RowShows(i, true, shown[i], selection, kYellow));
  }
}

TEST_F(PlaylistView, ClickSetsTheTooltipAndLoadsThePreviewWhateverTheEntry) {
  folder.Write("good.swf", MakeMovieBytes(3));
  folder.Write("bad.swf", "FWS\x06 this is not a movie");
  struct Case {
    std::string entry;
    std::string tooltip;
  };
  const Case cases[] = {
      {folder.File("bad.swf"), "非标准格式 " + folder.File("bad.swf")},
      {folder.File("good.swf"), folder.File("good.swf")},
      {"http://w.com/movie.swf", "http://w.com/movie.swf"},
      {folder.File("gone.swf"), folder.File("gone.swf")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // A first entry puts the tested one at index 1, so the click must use the selected row rather
    // than the first.
    SetPlaylist({"first", c.entry});
    Select(1);
    // Preset values that the click must overwrite: bgColor becomes empty and backgroundColor 0.
    flash2().bgColor = "unset";
    flash2().backgroundColor = 0xDEADBEEF;
    form->ListBox1Click();
    EXPECT_EQ(form->ListBox1->Hint(), c.tooltip);
    EXPECT_EQ(flash2().movie, c.entry);
    EXPECT_EQ(flash2().bgColor, "");
    EXPECT_EQ(flash2().backgroundColor, 0u);
  }
}

TEST_F(PlaylistView, PreviewPlaysOnlyWhenBothPreviewItemsAreChecked) {
  SetPlaylist({"http://w.com/movie.swf"});
  Select(0);
  struct Case {
    bool previewPlay;
    bool previewShown;
    const char* last;
  };
  // Only with both items checked does the preview play after loading; each other combination stops
  // it.
  const Case cases[] = {{true, true, "Play"}, {true, false, "Stop"}, {false, true, "Stop"}, {false, false, "Stop"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.previewPlay ? "play " : "") + (c.previewShown ? "shown" : "hidden"));
    form->N21->checked = c.previewPlay;
    form->flash5->checked = c.previewShown;
    flash2().calls.clear();
    form->ListBox1Click();
    EXPECT_EQ(flash2().calls, (Calls{"SetMovie http://w.com/movie.swf", c.last}));
  }
}

TEST_F(PlaylistView, ClickEndsSilentlyWhenThePreviewRefusesOrNothingIsSelected) {
  SetPlaylist({"http://w.com/movie.swf"});
  form->ListBox1->SetHint("before");
  // With no row selected, neither the hint nor the preview control is touched.
  form->ListBox1Click();  // no selection
  EXPECT_EQ(form->ListBox1->Hint(), "before");
  EXPECT_EQ(flash2().calls, Calls{});

  Select(0);
  flash2().failLoad = true;
  form->N21->checked = true;
  EXPECT_NO_THROW(form->ListBox1Click());
  EXPECT_EQ(form->ListBox1->Hint(), "http://w.com/movie.swf");  // set before the load failed
  EXPECT_EQ(flash2().calls, Calls{"SetMovie http://w.com/movie.swf"});
}

TEST_F(PlaylistView, ArrowKeysPreviewEachEntryTheSelectionPasses) {
  SetPlaylist({"http://w.com/a.swf", "http://w.com/b.swf", "http://w.com/c.swf"});
  Select(0);
  const HWND list = form->ListBox1->Handle();
  // Each arrow key moves the selection one row and previews that entry; Stop follows each load
  // because the preview-play item N21 starts unchecked.
  SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
  SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(form->playlist.Selected(), 2);
  EXPECT_EQ(flash2().calls, (Calls{"SetMovie http://w.com/b.swf", "Stop", "SetMovie http://w.com/c.swf", "Stop"}));
}

TEST_F(PlaylistView, DoubleClickPutsTheEntryInTheAddressBoxAndPlaysIt) {
  folder.Write("good.swf", MakeMovieBytes(3));
  const std::string entry = folder.File("good.swf");
  SetPlaylist({"http://w.com/x.swf", entry});
  Select(1);
  form->N21->checked = true;
  form->ListBox1Click();
  // The click first previews the entry, then the double-click copies it to the address box, stops
  // the preview and plays it in the main view with the progress timer running.
  form->ListBox1DblClick();
  EXPECT_EQ(form->Edit1->Text(), entry);
  EXPECT_NE(form->downwb->DocumentHtml().find("href=\"" + entry + "\""), std::string::npos);
  EXPECT_EQ(flash2().calls.back(), "Stop");
  EXPECT_FALSE(flash2().playing);
  EXPECT_TRUE(form->sp1->Down());
  EXPECT_EQ(Flash1().movie, entry);
  EXPECT_EQ(Flash1().calls.back(), "Play");
  EXPECT_TRUE(form->Timer1.Enabled());
  EXPECT_EQ(Playlist(), (std::vector<std::string>{"http://w.com/x.swf", entry}));  // already listed
}

TEST_F(PlaylistView, DoubleClickOnADeadEntryReleasesThePlayButton) {
  const std::string gone = folder.File("gone.swf");
  SetPlaylist({gone});
  Select(0);
  // A file that does not exist stops the preview, releases the play button and leaves the main
  // view empty with "0/0" shown.
  form->ListBox1DblClick();
  EXPECT_EQ(form->Edit1->Text(), gone);
  EXPECT_EQ(flash2().calls, Calls{"Stop"});
  EXPECT_FALSE(form->sp1->Down());
  EXPECT_EQ(Flash1().movie, "");
  EXPECT_EQ(form->clabel->Caption(), "0/0");
}

TEST_F(PlaylistView, EnterPlaysTheAddressBoxText) {
  folder.Write("a.swf", MakeMovieBytes(3));
  const std::string a = folder.File("a.swf");
  const std::string web = "http://w.com/new.swf";
  struct Case {
    const char* why;
    std::string typed;
    int key;
    int shift;
    std::vector<std::string> playlistAfter;
    int selected;
    int loads;  // of the movie into the main view
    bool playing;
  };
  // An upper-case copy of a's path shows that a listed entry is found whatever its letter case.
  std::string upper = a;
  CharUpperA(upper.data());
  // loads counts SetMovie calls on the main view; a selected index of -1 means the entry was not
  // selected.
  const Case cases[] = {
      // Listed: selected and played by the double-click action, then loaded again.
      {"listed in another letter case", upper, VK_RETURN, 0, {web + "x", a}, 1, 2, true},
      {"with shift held", upper, VK_RETURN, MK_SHIFT, {web + "x", a}, 1, 2, true},
      {"an unlisted web address goes on top", web, VK_RETURN, 0, {web, web + "x", a}, -1, 1, true},
      {"an unlisted missing file is not added", folder.File("gone.swf"), VK_RETURN, 0, {web + "x", a}, -1, 0, false},
      {"an empty box", "", VK_RETURN, 0, {web + "x", a}, -1, 0, false},
      {"another key", web, 'A', 0, {web + "x", a}, -1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Each case starts with the same playlist, no selection, the play button up and an empty call
    // log, so counts and selection belong to that case only.
    SetPlaylist({web + "x", a});
    Select(-1);
    form->sp1->SetDown(false);
    Flash1().calls.clear();
    form->Edit1->SetText(c.typed);
    form->Edit1KeyDown(c.key, c.shift);
    EXPECT_EQ(Playlist(), c.playlistAfter);
    EXPECT_EQ(form->playlist.Selected(), c.selected);
    int loads = static_cast<int>(std::count_if(Flash1().calls.begin(), Flash1().calls.end(),
                                               [](const std::string& s) { return s.rfind("SetMovie", 0) == 0; }));
    EXPECT_EQ(loads, c.loads);
    EXPECT_EQ(form->sp1->Down(), c.playing);
    // Only a selected entry can be checked against what the main view loaded.
    if (c.selected >= 0) {
      EXPECT_EQ(Flash1().movie, c.playlistAfter[c.selected]);
    }
  }
}

TEST_F(PlaylistView, PreviewMenuItemsStartCheckedAsDesignedAndDriveThePreview) {
  EXPECT_FALSE(form->N21->checked);  // no settings file says otherwise
  EXPECT_TRUE(form->N22->checked);
  EXPECT_FALSE(form->N12->checked);
  EXPECT_TRUE(form->N27->checked);
  EXPECT_TRUE(form->flash5->checked);

  // Turning N21 on plays the preview and turning it off stops it, giving the first two calls
  // expected below.
  form->N21Click();
  EXPECT_TRUE(form->N21->checked);
  form->N21Click();
  EXPECT_FALSE(form->N21->checked);
  form->N22Click();
  EXPECT_FALSE(form->N22->checked);
  EXPECT_FALSE(flash2().loop);
  form->N22Click();
  EXPECT_TRUE(flash2().loop);
  // N6 and N8 zoom the preview to 50 and 200, each followed by DoVerbShow, and leave the main view
  // alone.
  form->N6Click();
  form->N8Click();
  EXPECT_EQ(flash2().calls, (Calls{"Play", "Stop", "Zoom 50", "DoVerbShow", "Zoom 200", "DoVerbShow"}));
  EXPECT_EQ(Flash1().calls, Calls{});
}

TEST_F(PlaylistView, PanelItemsShowAndHideTheirPanelsWithoutStoppingThePreview) {
  // Heights are read while both panels show, since hiding each one moves the list up by that
  // panel's height.
  const int listTop = form->ListBox1->Top();
  const int thumbnailHeight = form->Panel7->Height(), previewHeight = form->Panel6->Height();
  ASSERT_TRUE(form->Panel7->Visible());
  ASSERT_TRUE(form->Panel6->Visible());

  form->N27Click();
  EXPECT_FALSE(form->N27->checked);
  EXPECT_FALSE(form->Panel7->Visible());
  EXPECT_EQ(form->ListBox1->Top(), listTop - thumbnailHeight);  // the list moves up

  form->flash5Click();
  EXPECT_FALSE(form->flash5->checked);
  EXPECT_FALSE(form->Panel6->Visible());
  EXPECT_EQ(form->ListBox1->Top(), listTop - thumbnailHeight - previewHeight);
  EXPECT_EQ(flash2().calls, Calls{});  // hiding does not stop the preview by itself

  // The next click loads the entry but stops it, as the preview window is hidden.
  form->N21->checked = true;
  SetPlaylist({"http://w.com/a.swf"});
  Select(0);
  form->ListBox1Click();
  EXPECT_EQ(flash2().calls.back(), "Stop");

  // Clicking both items again shows both panels and puts the list back where it started.
  form->N27Click();
  form->flash5Click();
  EXPECT_TRUE(form->Panel7->Visible());
  EXPECT_TRUE(form->Panel6->Visible());
  EXPECT_EQ(form->ListBox1->Top(), listTop);
}
