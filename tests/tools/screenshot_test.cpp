// gulpquest-shot: the picture it writes is what the real game shows after the
// same start and keys, every pixel scaled by the factor asked, and a bad
// command line gets one line of complaint and status 2, never a picture.
#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/flow.h"
#include "screen/cells.h"
#include "tests/game/game_test.h"

namespace {

const std::filesystem::path out_dir = SHOT_OUT_DIR;

// Pixels lie row by row from the top, three bytes each with no gaps between rows. Zero sizes and
// an empty rgb stand for a picture that could not be read.
struct Png {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;

  // Packs a pixel as 0xRRGGBB, so that it compares directly with cells::palette. In a picture 640
  // wide, at(2, 1) starts at byte 3 * (640 + 2) = 1926. Callers must keep the point inside the
  // picture.
  std::uint32_t at(int x, int y) const {
    const std::size_t i = 3 * (static_cast<std::size_t>(y) * width + x);
    return std::uint32_t{rgb[i]} << 16 | std::uint32_t{rgb[i + 1]} << 8 | rgb[i + 2];
  }
};

Png read_png(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Png png;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return png;
  // Set after the header is read and before the size is taken, because PNG_IMAGE_SIZE depends on
  // the format.
  image.format = PNG_FORMAT_RGB;
  png.rgb.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 packs the rows tightly, as at() expects. On failure a fresh Png drops the
  // half-read pixels.
  if (png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr) == 0) return Png{};
  png.width = static_cast<int>(image.width);
  png.height = static_cast<int>(image.height);
  return png;
}

struct Shot {
  int status;
  std::string complaint;  // what it wrote on standard error
};

// Runs the tool with the arguments, each quoted for the shell.
Shot shoot(const std::vector<std::string>& arguments) {
  std::string command = SHOT;
  // The quotes keep the blanks of a --keys script inside one argument and let an empty argument
  // reach the tool as ''. An argument must not itself hold a single quote, which would end the
  // quoting.
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  // One file per test, as CTest may run the tests side by side.
  const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  const std::filesystem::path errors = out_dir / ("shot_errors_" + test + ".txt");
  // The shell empties the file before the tool starts, so a test that shoots several times reads
  // just the latest complaint. The call returns once the tool has ended and the file is complete.
  const int raw = std::system((command + " 2>'" + errors.string() + "'").c_str());
  std::ifstream in(errors);
  std::string complaint((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // WEXITSTATUS has a meaning only after a normal exit; -1 lies outside 0 to 255 and matches no
  // status a test expects.
  return Shot{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, complaint};
}

class Screenshot : public GameTest {
 protected:
  // The headless screen after the real game ran from program start with
  // these keys, for comparison with the tool's picture.
  void play_here(double start, const std::vector<std::pair<double, std::string>>& keys, double until) {
    headless::reset(start);
    // Key times count from the start, but the headless clock takes absolute seconds: start 1234.5
    // and key time 1.3 make 1235.8.
    for (const auto& [seconds, key] : keys) headless::type_at(start + seconds, key);
    headless::stop_at(start + until);
    run_game_code(run_game);
  }

  void expect_picture_of_screen(const Png& png, int scale) {
    // The sizes are asserted first because the loops below would otherwise ask for pixels beyond
    // the headless screen.
    ASSERT_EQ(png.width, cells::width * scale);
    ASSERT_EQ(png.height, cells::height * scale);
    int differences = 0;
    for (int y = 0; y < png.height; ++y) {
      for (int x = 0; x < png.width; ++x) {
        // Integer division sends each block of scale by scale picture pixels back to one screen
        // pixel: at scale 3, columns 3 to 5 map to 1. Counting gives one failure message instead
        // of one per pixel.
        differences += png.at(x, y) != cells::palette[headless::pixel(x / scale, y / scale)];
      }
    }
    EXPECT_EQ(differences, 0) << "pixels unlike the screen";
  }
};

TEST_F(Screenshot, TitleIsThePictureTheGameShowsScaled) {
  const auto path = out_dir / "shot_title.png";
  ASSERT_EQ(shoot({"--scale", "3", path.string()}).status, 0);
  const Png png = read_png(path);
  play_here(1000, {}, 60);
  expect_picture_of_screen(png, 3);
}

TEST_F(Screenshot, TitleShowsPeltoInLightGreenAndTheNameInCyan) {
  const auto path = out_dir / "shot_title_2.png";
  ASSERT_EQ(shoot({"--scale", "2", path.string()}).status, 0);
  const Png png = read_png(path);
  ASSERT_EQ(png.width, 640);
  ASSERT_EQ(png.height, 400);
  // Counts the pixels of one colour in a character cell, row and column from 1. At scale 2 a cell
  // is 16 pixels square, so row 4, column 15 covers x 224 to 239 and y 48 to 63.
  const auto lit_in_cell = [&](int row, int column, std::uint32_t colour) {
    int lit = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) lit += png.at((column - 1) * 16 + x, (row - 1) * 16 + y) == colour;
    }
    return lit;
  };
  EXPECT_GT(lit_in_cell(4, 15, 0x55FF55), 0) << "Pelto on row 4, column 15";
  EXPECT_GT(lit_in_cell(1, 1, 0x00AAAA), 0) << "the G of the name";
  EXPECT_EQ(lit_in_cell(20, 20, 0x000000), 256) << "a blank cell is black";
}

TEST_F(Screenshot, ScriptedKeysPlayTheLevelTheGameWouldPlay) {
  const auto path = out_dir / "shot_level.png";
  // t= sets a time from the start and + adds to the time before, giving 0.5, 1.0, 1.3, 1.6 and
  // 2.1, as passed to play_here below.
  const std::string keys = "t=0.5:space +0.5:Space +0.3:right +0.3:up t=2.1:left";
  ASSERT_EQ(shoot({"--start", "1234.5", "--keys", keys, "--until", "2.5", path.string()}).status, 0);
  const Png png = read_png(path);
  play_here(1234.5, {{0.5, " "}, {1.0, " "}, {1.3, headless::right()}, {1.6, headless::up()}, {2.1, headless::left()}},
            2.5);
  // Without this the two pictures could agree because neither run had left the title.
  EXPECT_NE(headless::row_text(1).find("Level 1"), std::string::npos) << "the level is in play";
  expect_picture_of_screen(png, 1);
}

// --args takes --daily as the desktop program does: the day, not the
// start, lays out the level.
TEST_F(Screenshot, ADailyLevelIsTheDaysWhateverTheStart) {
  const std::string keys = "t=0.5:space";
  const auto shot_of = [&](const std::string& start, const std::string& arguments) {
    // substr(8) drops "--daily=" and leaves the day, as in shot_daily_1000_20447.png, so the three
    // shots do not overwrite each other.
    const auto path = out_dir / ("shot_daily_" + start + "_" + arguments.substr(8) + ".png");
    EXPECT_EQ(shoot({"--start", start, "--keys", keys, "--args", "-W " + arguments, path.string()}).status, 0);
    return read_png(path).rgb;
  };
  const auto day = shot_of("1000", "--daily=20447");
  // Two failed reads would both be empty and compare equal below.
  ASSERT_FALSE(day.empty());
  EXPECT_EQ(shot_of("77777.5", "--daily=20447"), day);
  EXPECT_NE(shot_of("1000", "--daily=20448"), day);
  headless::reset(1000);
  headless::set_arguments("--daily=20447");
  headless::type_at(1000.5, " ");
  headless::stop_at(1060);
  run_game_code(run_game);
  EXPECT_NE(headless::row_text(25).find("(Press any key to begin)"), std::string::npos);
  std::vector<std::uint8_t> here;
  for (int y = 0; y < cells::height; ++y) {
    for (int x = 0; x < cells::width; ++x) {
      const std::uint32_t colour = cells::palette[headless::pixel(x, y)];
      // The same red, green, blue order as read_png yields. The lengths match because without
      // --scale the tool draws at scale 1.
      here.insert(here.end(), {std::uint8_t(colour >> 16), std::uint8_t(colour >> 8), std::uint8_t(colour)});
    }
  }
  EXPECT_EQ(here, day) << "the tool lays out the level the game does";
}

TEST_F(Screenshot, HelpNamesTheKeySyntax) {
  const std::string command = std::string(SHOT) + " --help";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string help;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) help += buffer;
  EXPECT_EQ(WEXITSTATUS(pclose(pipe)), 0);
  for (const char* word : {"Usage:", "--scale", "--keys", "t=SECONDS:KEY", "+SECONDS:KEY", "--until", "esc"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
}

struct BadCommandLine {
  std::vector<std::string> arguments;
  const char* complaint;  // part of the one line it writes
};

const BadCommandLine bad_command_lines[] = {
    {{}, "no picture file"},
    {{"a.png", "b.png"}, "only one picture file"},
    {{"--frobnicate", "1", "x.png"}, "unknown option --frobnicate"},
    {{"x.png", "--scale"}, "--scale wants a value"},
    {{"--scale", "0", "x.png"}, "--scale"},
    {{"--scale", "17", "x.png"}, "--scale"},
    {{"--scale", "2x", "x.png"}, "--scale"},
    {{"--start", "-1", "x.png"}, "--start"},
    {{"--start", "nan", "x.png"}, "--start"},
    {{"--until", "", "x.png"}, "--until"},
    {{"--keys", "t=1", "x.png"}, "'t=1'"},
    {{"--keys", "t=abc:a", "x.png"}, "'t=abc:a'"},
    {{"--keys", "t=1:a +0.5:jump", "x.png"}, "'+0.5:jump'"},
    {{"--keys", "1:a", "x.png"}, "'1:a'"},
    {{"--keys", "+-1:a", "x.png"}, "'+-1:a'"},
    {{"--keys", "t=1:", "x.png"}, "'t=1:'"},
    {{"--args", "-W --daily=tomorrow", "x.png"}, "--daily=tomorrow: the day must be a whole number"},
    {{"--args", "--daily=2932897", "x.png"}, "--daily=2932897: the day"},
    {{"--args", "--daily --daily=3", "x.png"}, "--daily is given twice"},
};

TEST(ScreenshotCommandLine, ABadOneIsOneLineAndStatusTwoWithNoPicture) {
  for (const BadCommandLine& bad : bad_command_lines) {
    std::vector<std::string> arguments;
    std::string shown;
    for (const std::string& argument : bad.arguments) {
      arguments.push_back(argument.ends_with(".png") ? (out_dir / argument).string() : argument);
      shown += argument + " ";
    }
    // A picture left by an earlier run would look like one written now.
    std::filesystem::remove(out_dir / "x.png");
    const Shot shot = shoot(arguments);
    EXPECT_EQ(shot.status, 2) << shown;
    EXPECT_NE(shot.complaint.find(bad.complaint), std::string::npos) << shown << "said: " << shot.complaint;
    EXPECT_EQ(std::count(shot.complaint.begin(), shot.complaint.end(), '\n'), 1) << shown;
    EXPECT_FALSE(std::filesystem::exists(out_dir / "x.png")) << shown;
  }
}

TEST(ScreenshotCommandLine, AnUnwritablePictureIsStatusOne) {
  // The command line itself is good, and the missing folder makes the writing fail, which
  // separates status 1 from status 2.
  const Shot shot = shoot({(out_dir / "no such folder" / "x.png").string()});
  EXPECT_EQ(shot.status, 1);
  EXPECT_NE(shot.complaint.find("cannot write"), std::string::npos) << shot.complaint;
}

}  // namespace
