#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <string_view>
#include <vector>

#include "domain/screen_images.h"
#include "output/screen_form_view.h"
#include "platform/headless_console.h"
#include "support/test_support.h"
#include "toolkit/toolkit.h"

namespace quirno {
namespace {

// The two configuration screens as text: every label at its column, the
// rules, and the cells drawn in the accent colour. Everything else is blank
// in the normal colour.
struct Label {
  int row, col;
  std::string_view text;
};
struct Accent {
  int row, firstCol, lastCol;
};

constexpr std::uint8_t kNormal = 0x30, kAccent = 0x34, kRule = 196;

using Cells = std::vector<Cell>;

Cells BuildLayout(std::initializer_list<Label> labels, std::initializer_list<int> rules,
                  std::initializer_list<Accent> accents) {
  Cells cells(2000, Cell{' ', kNormal});
  auto at = [&](int row, int col) -> Cell& { return cells[static_cast<std::size_t>((row - 1) * 80 + col - 1)]; };
  for (const Accent& a : accents) {
    for (int c = a.firstCol; c <= a.lastCol; ++c) at(a.row, c).attr = kAccent;
  }
  for (int r : rules) {
    for (int c = 1; c <= 80; ++c) at(r, c) = Cell{kRule, kAccent};
  }
  for (const Label& l : labels) {
    for (std::size_t i = 0; i < l.text.size(); ++i) {
      at(l.row, l.col + static_cast<int>(i)).ch = static_cast<std::uint8_t>(l.text[i]);
    }
  }
  return cells;
}

Cells HeaderFooterLayout() {
  return BuildLayout(
      {
          {1, 1, "Header:"},
          {5, 1, "Header Text:"},
          {7, 1, "Box Color"},
          {7, 26, "Text Color"},
          {7, 49, "Fill Color"},
          {8, 1, "Box Background"},
          {8, 26, "Text Background"},
          {8, 49, "Fill Background"},
          {9, 1, "Box Type"},
          {9, 26, "Text Position"},
          {9, 49, "Fill Character"},
          {7, 19, ":"},
          {7, 42, ":"},
          {7, 65, ":"},
          {8, 19, ":"},
          {8, 42, ":"},
          {8, 65, ":"},
          {9, 19, ":"},
          {9, 42, ":"},
          {9, 65, ":"},
          {11, 1, "Footer:"},
          {13, 1, "Footer Text:"},
          {15, 1, "Text Color"},
          {15, 26, "Fill Color"},
          {15, 49, "Fill Character"},
          {15, 19, ":"},
          {15, 42, ":"},
          {15, 65, ":"},
          {16, 1, "Text Background"},
          {16, 26, "Fill Background"},
          {16, 19, ":"},
          {16, 42, ":"},
          {18, 1, "Text:"},
          {20, 1, "Text Background"},
          {20, 26, "Text Color"},
          {20, 19, ":"},
          {20, 42, ":"},
          {22, 1, "Clear Start Screen:"},
          {22, 26, "Allow Pausing"},
          {22, 42, ":"},
          {22, 49, "Abortable Screen:"},
      },
      {10, 17, 21, 23}, {{14, 1, 63}});
}

Cells BbsDataLayout() {
  // Rows 2 to 21; row 15 has no left label and row 16 has the "User Codes:" heading there.
  static constexpr std::array<std::string_view, 20> kLeft = {
      "VER",    "BBS",      "SYSOP",   "NODE", "TIME", "DATE", "TMSG",  "TUSER", "TFILE", "TCALLS",
      "PREVON", "LASTCALL", "NODE###", "",     "",     "USER", "FIRST", "PHONE", "FROM",  "CPU"};
  static constexpr std::array<std::string_view, 20> kRight = {
      "BDATE", "CALLS", "MEMO",    "SEC",   "SINCE", "TIMEON", "LEFT",   "LASTON", "UPK",   "UPS",
      "DOWNK", "DOWNS", "LASTNEW", "MAXDL", "MAXDK", "CONF",   "MLEVEL", "EXDATE", "MEMO1", "MEMO2"};
  Cells cells = BuildLayout({{1, 1, "System Codes:"}, {1, 41, "User Codes:"}, {16, 1, "User Codes:"}}, {22},
                            {{1, 1, 13}, {1, 41, 51}, {1, 79, 80}, {16, 1, 11}, {25, 1, 80}});
  for (int i = 0; i < 20; ++i) {
    const int row = i + 2;
    auto put = [&](int col, std::string_view text) {
      for (std::size_t k = 0; k < text.size(); ++k) {
        cells[static_cast<std::size_t>((row - 1) * 80 + col - 1) + k].ch = static_cast<std::uint8_t>(text[k]);
      }
    };
    if (!kLeft[static_cast<std::size_t>(i)].empty()) {
      put(1, kLeft[static_cast<std::size_t>(i)]);
      put(9, ":");
    }
    put(41, kRight[static_cast<std::size_t>(i)]);
    put(48, ":");
  }
  return cells;
}

test::Grid ToGrid(const std::vector<Cell>& cells) {
  test::Grid g{};
  std::copy_n(cells.begin(), std::min(cells.size(), g.size()), g.begin());
  return g;
}

using Bytes = std::vector<std::uint8_t>;

// A stream of one method with its little-endian length in front.
Bytes Stream(std::uint8_t method, const Bytes& body) {
  Bytes s{method, static_cast<std::uint8_t>(body.size() & 0xFF), static_cast<std::uint8_t>(body.size() >> 8)};
  s.insert(s.end(), body.begin(), body.end());
  return s;
}

Bytes Decode(const Bytes& stream) {
  std::size_t pos = 0;
  const auto v = DecodeScreenStream(stream, pos);
  EXPECT_TRUE(v.has_value());
  EXPECT_EQ(pos, stream.size());
  return v.value_or(Bytes{});
}

Bytes Form(std::initializer_list<std::uint8_t> header, const Bytes& chars, const Bytes& attrs) {
  Bytes f(header);
  f.insert(f.end(), chars.begin(), chars.end());
  f.insert(f.end(), attrs.begin(), attrs.end());
  return f;
}

struct StoredImage {
  const char* name;
  std::span<const std::uint8_t> bytes;
  std::size_t size;
  Cells (*layout)();
  Bytes opening;  // header and the first bytes of the character stream
  Bytes attributeOpening;
};

void PrintTo(const StoredImage& img, std::ostream* os) { *os << img.name; }

class StoredImages : public testing::TestWithParam<StoredImage> {};

TEST_P(StoredImages, HaveTheirSizeAndOpeningBytes) {
  const StoredImage& img = GetParam();
  ASSERT_EQ(img.bytes.size(), img.size);
  EXPECT_TRUE(std::equal(img.opening.begin(), img.opening.end(), img.bytes.begin()));
  // The attribute stream follows the character stream.
  const std::size_t attrStart = 5 + 3 + (img.bytes[6] | (img.bytes[7] << 8));
  ASSERT_LT(attrStart + img.attributeOpening.size(), img.bytes.size() + 1);
  EXPECT_TRUE(std::equal(img.attributeOpening.begin(), img.attributeOpening.end(),
                         img.bytes.begin() + static_cast<std::ptrdiff_t>(attrStart)));
}

TEST_P(StoredImages, DecodeToTheLayoutAndReencodeToTheSameBytes) {
  const StoredImage& img = GetParam();
  const auto d = DecodeScreenForm(img.bytes);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->row, 1);
  EXPECT_EQ(d->col, 1);
  EXPECT_EQ(d->width, 80);
  EXPECT_EQ(d->height, 25);
  ASSERT_EQ(d->cells.size(), 2000u);
  const Cells expected = img.layout();
  EXPECT_EQ(test::GridDiff(ToGrid(expected), ToGrid(d->cells)), "");
  const Bytes encoded = EncodeScreenForm(1, 1, 80, 25, expected);
  EXPECT_EQ(encoded, Bytes(img.bytes.begin(), img.bytes.end()));
}

TEST_P(StoredImages, ShowCopiesTheImageAndLeavesTheCursor) {
  const StoredImage& img = GetParam();
  HeadlessConsole console;
  Toolkit tk(console);
  console.SetCursorPos(7, 33);
  ShowScreenForm(tk, img.bytes, 1, 1);
  EXPECT_EQ(test::GridDiff(ToGrid(img.layout()), console.Cells()), "");
  EXPECT_EQ(console.CursorRow(), 7);
  EXPECT_EQ(console.CursorCol(), 33);
}

// A cut block never reads past its end and draws nothing.
TEST_P(StoredImages, EveryCutBlockIsRejected) {
  const StoredImage& img = GetParam();
  HeadlessConsole console;
  Toolkit tk(console);
  const auto before = console.Cells();
  for (std::size_t n = 0; n < img.bytes.size(); ++n) {
    const Bytes cut(img.bytes.begin(), img.bytes.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_FALSE(DecodeScreenForm(cut).has_value()) << "cut at " << n;
    ShowScreenForm(tk, cut, 1, 1);
  }
  EXPECT_EQ(console.Cells(), before);
}

INSTANTIATE_TEST_SUITE_P(Images, StoredImages,
                         testing::Values(StoredImage{"HeaderFooterForm",
                                                     HeaderFooterForm,
                                                     478,
                                                     &HeaderFooterLayout,
                                                     {1,   1,   80,  25,  0,   2, 185, 1,  0, 0,  'H', 'e',
                                                      'a', 'd', 'e', 'r', ':', 0, 255, 32, 0, 58, 32},
                                                     {1, 26, 0, 176, 255, 176, 255, 176, 210, 180, 80}},
                                         StoredImage{
                                             "BbsDataForm",
                                             BbsDataForm,
                                             516,
                                             &BbsDataLayout,
                                             {1,   1,   80,  25,  0,   2,   217, 1,   0,   0, 'S', 'y', 's', 't',
                                              'e', 'm', ' ', 'C', 'o', 'd', 'e', 's', ':', 0, 27,  32,  'U'},
                                             {1, 32, 0, 180, 13, 176, 27, 180, 11, 176, 27, 180, 2}}),
                         [](const testing::TestParamInfo<StoredImage>& info) { return std::string(info.param.name); });

TEST(ScreenStream, DecodesEveryMethod) {
  struct Case {
    const char* what;
    Bytes stream;
    Bytes values;
  };
  const Case cases[] = {
      {"method 0 stores values as they are", Stream(0, {0, 200, 0x80, 7}), {0, 200, 0x80, 7}},
      {"method 1 of literals only", Stream(1, {1, 2, 127, 0, 65}), {1, 2, 127, 0, 65}},
      {"method 1 runs", Stream(1, {128 + 48, 3, 9, 128 + 0, 2}), {48, 48, 48, 9, 0, 0}},
      {"method 1 count 0", Stream(1, {128 + 5, 0, 6}), {6}},
      {"method 2, E1 = 0: E0 n v is a run", Stream(2, {0, 0, 'a', 0, 3, 'b', 'c'}), {'a', 'b', 'b', 'b', 'c'}},
      {"method 2, E1 = 0: count 0 gives nothing", Stream(2, {0, 0, 'a', 0, 0, 'x', 'c'}), {'a', 'c'}},
      {"method 2, E1 != 0: E0 E1 n v is a run", Stream(3, {9, 8, 9, 8, 2, 'z', 'y'}), {'z', 'z', 'y'}},
      {"method 2, E1 != 0: a lone E0 is a value", Stream(2, {9, 8, 'a', 9, 'b', 9}), {'a', 9, 'b', 9}},
      {"method 2, E1 != 0: count 0 gives nothing", Stream(2, {9, 8, 9, 8, 0, 'q', 'r'}), {'r'}},
      {"method 2 with only its escape", Stream(2, {0, 0}), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.stream), c.values) << c.what;
}

TEST(ScreenStream, RejectsItemsCutByTheBodyEnd) {
  const Bytes cases[] = {
      Stream(1, {128 + 1}),          // run without its count
      Stream(2, {0, 0, 'a', 0, 3}),  // run without its value
      Stream(2, {9, 8, 9, 8, 3}),    // four-byte run cut short
      Stream(2, {0}),                // escape pair cut short
      {1, 5, 0, 'a', 'b'},           // length beyond the block
      {2, 0},                        // no length
  };
  for (const Bytes& s : cases) {
    std::size_t pos = 0;
    EXPECT_FALSE(DecodeScreenStream(s, pos).has_value());
    EXPECT_EQ(pos, 0u);
  }
}

TEST(ScreenFormDecode, AttributeTableReplacesIndexes) {
  Bytes f{3, 4, 2, 1, 1};
  Bytes table(20, 0);
  table[0] = 0x1F;
  table[19] = 0x4E;
  f.insert(f.end(), table.begin(), table.end());
  const Bytes chars = Stream(0, {'A', 'B'}), attrs = Stream(0, {20, 1});
  f.insert(f.end(), chars.begin(), chars.end());
  f.insert(f.end(), attrs.begin(), attrs.end());
  const auto d = DecodeScreenForm(f);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->cells, (std::vector<Cell>{{'A', 0x4E}, {'B', 0x1F}}));
  // An index outside the table makes the block malformed.
  for (std::uint8_t bad : {std::uint8_t{0}, std::uint8_t{21}}) {
    Bytes g = f;
    g.back() = bad;
    EXPECT_FALSE(DecodeScreenForm(g).has_value());
  }
}

TEST(ScreenFormDecode, RejectsStreamsOfTheWrongLength) {
  EXPECT_FALSE(DecodeScreenForm(Form({1, 1, 2, 2, 0}, Stream(0, {1, 2, 3}), Stream(0, {1, 2, 3, 4}))));
  EXPECT_FALSE(DecodeScreenForm(Form({1, 1, 2, 2, 0}, Stream(0, {1, 2, 3, 4}), Stream(0, {1, 2, 3, 4, 5}))));
  EXPECT_TRUE(DecodeScreenForm(Form({1, 1, 2, 2, 0}, Stream(0, {1, 2, 3, 4}), Stream(0, {1, 2, 3, 4}))));
}

TEST(ScreenFormShow, PlacesTheImageAndDropsCellsOffTheGrid) {
  // 3 x 2 image, default position row 5, column 10.
  const Bytes f = Form({5, 10, 3, 2, 0}, Stream(0, {'a', 'b', 'c', 'd', 'e', 'f'}), Stream(1, {128 + 0x4F, 6}));
  HeadlessConsole console;
  Toolkit tk(console);
  const auto blank = console.Cells();
  ShowScreenForm(tk, f, 0, 0);
  EXPECT_EQ(console.Text(5, 10, 3), "abc");
  EXPECT_EQ(console.Text(6, 10, 3), "def");
  EXPECT_EQ(console.Get(6, 12).attr, 0x4F);
  EXPECT_EQ(console.Get(5, 9), blank[0]);

  HeadlessConsole edge;
  Toolkit tk2(edge);
  ShowScreenForm(tk2, f, 25, 79);  // only a, b fit
  EXPECT_EQ(edge.Text(25, 79, 2), "ab");
  EXPECT_EQ(edge.Get(1, 1), blank[0]);  // nothing wrapped round
  ShowScreenForm(tk2, f, 0, 200);       // nothing fits
}

TEST(ScreenFormEncode, RunRules) {
  struct Case {
    const char* what;
    Bytes values;
    Bytes body;  // after the escape pair
  };
  const Case cases[] = {
      {"three repeats stay values", {'x', 'x', 'x', 'y'}, {'x', 'x', 'x', 'y'}},
      {"four repeats make a run", {'x', 'x', 'x', 'x'}, {0, 4, 'x'}},
      {"the escape value is always a run", {'a', 0, 'b'}, {'a', 0, 1, 0, 'b'}},
      {"runs split at 255", Bytes(255 + 60, ' '), {0, 255, ' ', 0, 60, ' '}},
      {"a short tail after the split stays values", Bytes(257, '-'), {0, 255, '-', '-', '-'}},
  };
  for (const Case& c : cases) {
    Bytes expected{2, 0, 0, 0, 0};
    expected.insert(expected.end(), c.body.begin(), c.body.end());
    expected[1] = static_cast<std::uint8_t>(c.body.size() + 2);
    const Bytes got = EncodeCharacterStream(c.values);
    EXPECT_EQ(got, expected) << c.what;
    EXPECT_EQ(Decode(got), c.values) << c.what;
  }
  EXPECT_EQ(EncodeAttributeStream(Bytes{7, 7, 7, 3}), (Bytes{1, 3, 0, 128 + 7, 3, 3}));
  // Attributes of 128 and above (blinking) cannot be method 1 values.
  const Bytes blink{0x30, 0x8F, 0x8F};
  EXPECT_EQ(EncodeAttributeStream(blink)[0], 0);
  EXPECT_EQ(Decode(EncodeAttributeStream(blink)), blink);
}

}  // namespace
}  // namespace quirno
