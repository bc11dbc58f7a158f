// The recording format on its own: every key a front end gives survives a
// line, and every kind of bad file is turned away with its line named
// before a game starts, or parts from the game with the frame named.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "recording/format.h"
#include "recording/reader.h"
#include "recording/replay.h"
#include "recording/writer.h"

namespace {

const std::string header = "gulpquest recording 1\ngame 1.0.0\nfront terminal\ncommand --terminal\n";
// Format version 2: the screen noted at every wait and at the end.
const std::string checked_header = "gulpquest recording 2\ngame 1.0.0\nfront terminal\ncommand --terminal\n";

// Goes there and back for each of the 256 single bytes, null and control codes included, and for
// the two-byte keys that begin with FF. Six characters is the room two bytes take when both are
// written as %HH.
TEST(RecordingKeys, EveryKeyAFrontEndGivesReadsBackFromItsLine) {
  std::vector<std::string> keys;
  for (int code = 0; code < 256; ++code) keys.emplace_back(1, static_cast<char>(code));
  // The letters are wrapped in a std::string because a loop over the bare literal would also take
  // in its closing null and add a key of FF and 0.
  for (const char letter : std::string("HPKMRSGOIQ;<=>?@ABCDX")) keys.push_back(std::string{'\xFF', letter});
  for (const std::string& key : keys) {
    const std::string line = recording::key_line(key);
    EXPECT_LE(line.size(), 6u);
    EXPECT_EQ(recording::parse_key_line(line), key) << line;
  }
  // H is not a hex digit, so the escape stops at FF. A letter from A to F written this way would
  // be swallowed by the escape.
  EXPECT_EQ(recording::key_line("\xFFH"), "U");
  EXPECT_EQ(recording::key_line("\x1B"), "%1B");
  EXPECT_EQ(recording::key_line("b"), "'b");
}

TEST(RecordingWriter, ForeseenAnswersAreCountedOnOneLine) {
  recording::Writer writer({"1.0.0", "headless", "-W  x%"});
  writer.clock(1000.0);  // the first reading is written whole
  writer.key("");
  writer.clock(1000.0);  // same millisecond
  writer.rest(1000.4);
  writer.key("");
  writer.clock(1000.401);  // the first millisecond past the rest's deadline
  writer.key("\xFFM");
  writer.clock(1000.5);
  writer.key("");
  writer.check(0x0badf00d);  // ends the count
  writer.end(0);
  EXPECT_EQ(writer.take(),
            "gulpquest recording 2\ngame 1.0.0\nfront headless\ncommand -W  x%25\n+1000000\n4\nR\n+99\n1\n"
            "check 0badf00d\nend 0\n");
}

// A file that must be refused: line is the number the error must carry, 0 where the fault is the
// whole file's size and not one line, and says is a piece of the message, not all of it.
struct BadFile {
  const char* name;
  std::string text;
  int line;
  const char* says;
};

// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as
// BadFile. It prints the name alone, which keeps raw bytes and a text of more than max_file_bytes
// out of the test output.
void PrintTo(const BadFile& bad, std::ostream* out) { *out << bad.name; }

class BadRecording : public ::testing::TestWithParam<BadFile> {};

// Only check() runs here and no Replay is made, so the refusal comes before a game could start.
// The ASSERT leaves the test when the file was accepted, as std::get would throw then.
TEST_P(BadRecording, IsTurnedAwayWithItsLine) {
  const BadFile& bad = GetParam();
  const auto checked = recording::check(bad.text);
  ASSERT_TRUE(std::holds_alternative<recording::Error>(checked));
  const recording::Error& error = std::get<recording::Error>(checked);
  EXPECT_EQ(error.line, bad.line) << error.message;
  EXPECT_NE(error.message.find(bad.says), std::string::npos) << error.message;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadRecording,
    ::testing::Values(
        BadFile{"empty", "", 1, "not a Gulpquest recording"},
        BadFile{"not_a_recording", "GIF89a\x01\x02\n", 1, "not a Gulpquest recording"},
        BadFile{"other_version", "gulpquest recording 3\ngame 9\nfront web\ncommand \n", 1, "format version 3"},
        BadFile{"header_cut_short", "gulpquest recording 1\ngame 1.0.0\n", 3, "ends in its header"},
        BadFile{"unknown_front_end", "gulpquest recording 1\ngame 1\nfront toaster\ncommand \n", 3, "front end"},
        BadFile{"command_with_a_raw_code", "gulpquest recording 1\ngame 1\nfront page\ncommand a\tb\n", 4, "%HH"},
        BadFile{"truncated_clock_line", header + "+1000\n3\n+\n", 7, "not a clock step"},
        BadFile{"truncated_end_line", header + "3\nend\n", 6, "not a key"},
        BadFile{"truncated_key_line", header + "3\n'\n", 6, "not a key"},
        BadFile{"half_a_code", header + "%1\n", 5, "not a key"},
        BadFile{"wrong_number", header + "+12x4\n", 5, "not a clock step"},
        BadFile{"a_count_of_nothing", header + "0\n", 5, "not a count"},
        BadFile{"a_count_with_a_leading_zero", header + "07\n", 5, "not a count"},
        BadFile{"a_huge_count", header + "99999999999\n", 5, "not a count"},
        BadFile{"a_clock_past_its_range", header + "+99999999999999999\n", 5, "not a clock step"},
        BadFile{"a_key_no_front_end_gives", header + "^Z\n", 5, "not a key the game can read"},
        BadFile{"two_codes_that_are_no_named_key", header + "%41%42\n", 5, "not a key the game can read"},
        BadFile{"end_with_a_wrong_status", header + "end 256\n", 5, "not an end"},
        BadFile{"lines_after_the_end", header + "end 0\n3\n", 6, "after the end"},
        BadFile{"a_line_too_long", header + std::string(5000, '1') + "\n", 5, "longer than"},
        BadFile{"binary_noise", header + std::string("\0\xFF\x80", 3) + "\n", 5, "not a key"},
        BadFile{"too_large", std::string(recording::max_file_bytes + 1, '\n'), 0, "larger than"},
        BadFile{"bytes_after_the_end_without_a_line_end", header + "end 0\n3", 6, "after the end"},
        BadFile{"a_blank_line_before_the_format_line", "\n" + header, 1, "not a Gulpquest recording"},
        BadFile{"a_first_line_without_its_line_end", "gulpquest recording 2", 1, "a line without its line end"},
        BadFile{"a_header_line_without_its_line_end", "gulpquest recording 2\n\ngame 1", 3,
                "a line without its line end"},
        BadFile{"a_check_in_format_1", header + "+5\ncheck 0badf00d\n", 6, "only format version 2"},
        BadFile{"a_check_in_capitals", checked_header + "+5\ncheck 0BADF00D\n", 6, "not a check of the screen"},
        BadFile{"a_check_cut_short", checked_header + "+5\ncheck 0badf00\n", 6, "not a check of the screen"}),
    [](const auto& info) { return std::string(info.param.name); });

// The first step counts from 0, so +1000 reads as 1.0 s. The count of 2 answers the two key reads,
// and the clock read after them finds the recording finished. Had the torn +4 been taken as a
// line, that read would have given a time 4 ms on.
TEST(RecordingReader, ALastLineWithoutItsEndWasCutOffAndIsLeftOut) {
  const std::string text = header + "+1000\n2\n+4";
  EXPECT_TRUE(std::holds_alternative<recording::Header>(recording::check(text)));
  recording::Replay replay(text);
  EXPECT_EQ(replay.clock().seconds, 1.0);
  replay.key();
  replay.key();
  EXPECT_EQ(replay.clock().outcome, recording::Replay::Outcome::finished);
}

// Blank lines read the same anywhere after the format line, in the
// header too, and so do a mailer's CR LF line ends.
TEST(RecordingReader, MailedLineEndsAndBlankLinesRead) {
  const std::string text =
      "gulpquest recording 1\r\n\r\ngame 1\r\nfront window\r\n\ncommand -W\r\n+5\r\n\r\nend 0\r\n\r\n";
  const auto checked = recording::check(text);
  ASSERT_TRUE(std::holds_alternative<recording::Header>(checked));
  EXPECT_EQ(std::get<recording::Header>(checked).command, "-W");
  // Blank lines are passed over but still counted: the front line is the third of the header and
  // the fourth of the file, and the error must name 4, where an editor shows it.
  const auto misnamed = recording::check("gulpquest recording 1\n\ngame 1\nfront toaster\ncommand \n");
  ASSERT_TRUE(std::holds_alternative<recording::Error>(misnamed));
  EXPECT_EQ(std::get<recording::Error>(misnamed).line, 4);
}

// The game asks for one thing where the recording holds another.
struct Parting {
  const char* name;
  std::string text;
  // A plain function pointer, so the lambdas given for it cannot capture anything; what they need
  // has to come through the replay.
  recording::Replay::Answer (*game)(recording::Replay&);  // the steps up to the one that parts
  const char* says;
};

void PrintTo(const Parting& parting, std::ostream* out) { *out << parting.name; }

class PartingReplay : public ::testing::TestWithParam<Parting> {};

// The answers to the earlier steps are dropped inside the lambdas, and only the last one is
// judged. A case whose replay parts too early is caught only if its message differs from the piece
// expected.
TEST_P(PartingReplay, SaysWhereWithTheFrameAndTheLine) {
  recording::Replay replay(GetParam().text);
  const recording::Replay::Answer last = GetParam().game(replay);
  EXPECT_EQ(last.outcome, recording::Replay::Outcome::diverged);
  EXPECT_NE(last.why.find(GetParam().says), std::string::npos) << last.why;
}

// The frame in these messages agrees with the number of key reads asked for so far, the failing
// one included. A clock reading and then a wrong key read give frame 1, and so does a key followed
// by a wrong clock reading, while a wait that fails before any key read gives frame 0. Check
// values are in hex: 0000002a is 42, so a game that hands over 42 shows the noted screen and one
// that hands over 43 does not.
INSTANTIATE_TEST_SUITE_P(
    Games, PartingReplay,
    ::testing::Values(Parting{"a_key_where_a_clock_reading_is", header + "+5\n+6\n",
                              [](recording::Replay& r) {
                                r.clock();
                                return r.key();
                              },
                              "frame 1, line 6: the game reads a key where the recording has a clock reading"},
                      Parting{"a_clock_reading_where_a_key_is", header + "'a\nR\n",
                              [](recording::Replay& r) {
                                r.key();
                                return r.clock();
                              },
                              "frame 1, line 6: the game reads the clock where the recording has the key R"},
                      Parting{"no_key_after_a_wait", header + "+5\n3\n",
                              [](recording::Replay& r) {
                                r.clock();
                                r.waited(0);
                                return r.key();
                              },
                              "reads the key it waited for"},
                      Parting{"on_past_the_game_end", header + "+5\nend 0\n",
                              [](recording::Replay& r) {
                                r.clock();
                                return r.key();
                              },
                              "line 6: the game reads a key where the recording has the end of the game"},
                      // Check lines out of place, and screens other than those noted.
                      Parting{"a_key_read_where_a_check_is", checked_header + "+5\ncheck 0000002a\n",
                              [](recording::Replay& r) {
                                r.clock();
                                return r.key();
                              },
                              "frame 1, line 6: the game reads a key where the recording has a check of the screen"},
                      Parting{"a_wait_without_its_check", checked_header + "+5\n'a\n",
                              [](recording::Replay& r) {
                                r.clock();
                                return r.waited(42);
                              },
                              "line 6: the game waits for a key where the recording has the key 'a"},
                      Parting{"another_screen_at_a_wait", checked_header + "+5\ncheck 0000002a\n'a\n",
                              [](recording::Replay& r) {
                                r.clock();
                                return r.waited(43);
                              },
                              "frame 0, line 6: the screen is not the one recorded"},
                      Parting{"another_screen_at_the_end", checked_header + "+5\n1\ncheck 0000002a\nend 0\n",
                              [](recording::Replay& r) {
                                r.clock();
                                return r.end(0, 43);
                              },
                              "line 7: the screen is not the one recorded"},
                      Parting{"an_end_without_its_check", checked_header + "+5\n1\nend 0\n",
                              [](recording::Replay& r) {
                                r.clock();
                                // Both sides end with status 0, and the replay still parts: under
                                // format version 2 the end line has to come after a check, and
                                // this recording has none.
                                return r.end(0, 42);
                              },
                              "line 7: the game ends with status 0 where the recording has the end of the game"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PartingReplay, AGameThatEndsWhereTheRecordingGoesOnParts) {
  recording::Replay replay(header + "+5\n4\nend 0\n");
  replay.clock();
  // The game's end can use one foreseen answer as its closing clock reading, but a count of 4
  // leaves more behind, so the recording goes on where the game stopped.
  EXPECT_EQ(replay.end(0, 0).outcome, recording::Replay::Outcome::diverged);
  recording::Replay other(header + "+5\nend 3\n");
  other.clock();
  // Here nothing is left over and only the status differs, 3 in the recording against 0 in the
  // game.
  EXPECT_EQ(other.end(0, 0).outcome, recording::Replay::Outcome::diverged);
  recording::Replay agreeing(header + "+5\nend 0\n");
  agreeing.clock();
  EXPECT_EQ(agreeing.end(0, 0).outcome, recording::Replay::Outcome::finished);
  recording::Replay checked(checked_header + "+5\n1\ncheck 0000002a\nend 0\n");
  checked.clock();
  const recording::Replay::Answer ended = checked.end(0, 42);
  EXPECT_EQ(ended.outcome, recording::Replay::Outcome::finished);
  EXPECT_FALSE(ended.cut_off);
  // Cut off before its last screen or its end line, a checked game did not
  // end as recorded.
  for (const std::string body : {"+5\n1\n", "+5\n1\ncheck 0000002a\n"}) {
    recording::Replay cut(checked_header + body);
    cut.clock();
    // The first body stops before the check and the second has the right check but no end line.
    // The game itself ended both times, so cut_off is what tells these replays from one that was
    // seen through to its end line.
    EXPECT_TRUE(cut.end(0, 42).cut_off) << body;
  }
}

// What a replay's viewer waits for where the game rests or waits: the
// recording's next clock reading, past the keys before it.
struct Ahead {
  const char* name;
  std::string body;
  void (*game)(recording::Replay&);  // the steps taken so far
  // Counted on the recording's clock from 0, not from the moment of the wait or rest.
  double next;                       // seconds, or -1 for none
};

void PrintTo(const Ahead& ahead, std::ostream* out) { *out << ahead.name; }

class NextReading : public ::testing::TestWithParam<Ahead> {};

TEST_P(NextReading, IsTheRecordingsNextClockReading) {
  recording::Replay replay(header + GetParam().body);
  GetParam().game(replay);
  const std::optional<double> next = replay.next_reading();
  if (GetParam().next < 0) {
    EXPECT_FALSE(next.has_value());
  } else {
    ASSERT_TRUE(next.has_value());
    EXPECT_DOUBLE_EQ(*next, GetParam().next);
  }
}

// A wait looks past the key that ends it: 5 ms and then +2000 make 2005 ms, or 2.005 s. A rest is
// given its deadline on the clock and not a length, so rest(0.4) puts the foreseen reading at 401
// ms, the first millisecond past it, and not at 406. Where the end line or the end of the file
// comes before another reading, there is no time to give.
INSTANTIATE_TEST_SUITE_P(Steps, NextReading,
                         ::testing::Values(Ahead{"a_wait_ended_by_a_key", "+5\n'a\n+2000\n1\n",
                                                 [](recording::Replay& r) {
                                                   r.clock();
                                                   r.waited(0);
                                                 },
                                                 2.005},
                                           Ahead{"a_rest_no_key_cut_short", "+5\n7\n",
                                                 [](recording::Replay& r) {
                                                   r.clock();
                                                   r.rest(0.4);
                                                 },
                                                 0.401},
                                           Ahead{"the_end_comes_first", "+5\n'a\nend 0\n",
                                                 [](recording::Replay& r) {
                                                   r.clock();
                                                   r.waited(0);
                                                 },
                                                 -1},
                                           Ahead{"cut_off_at_a_wait", "+5\n",
                                                 [](recording::Replay& r) {
                                                   r.clock();
                                                   r.waited(0);
                                                 },
                                                 -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The end is timed only when the recording holds a clock reading for it. In the first case that is
// a step, 5 + 1500 = 1505 ms. In the second it is foreseen, one millisecond past the rest's
// deadline of 100 ms, so 0.101 s. In the third, end 0 follows the first reading directly; the
// replay still finishes, but timed is false and no time is to be read from the answer.
TEST(ReplayEnd, KnowsWhenTheGameEndedWhereTheRecordingNotesIt) {
  recording::Replay stepped(header + "+5\n+1500\nend 0\n");
  stepped.clock();
  const recording::Replay::Answer ended = stepped.end(0, 0);
  EXPECT_EQ(ended.outcome, recording::Replay::Outcome::finished);
  EXPECT_TRUE(ended.timed);
  EXPECT_DOUBLE_EQ(ended.seconds, 1.505);

  recording::Replay foreseen(header + "+5\n1\nend 0\n");
  foreseen.clock();
  foreseen.rest(0.1);
  const recording::Replay::Answer after_a_rest = foreseen.end(0, 0);
  EXPECT_EQ(after_a_rest.outcome, recording::Replay::Outcome::finished);
  EXPECT_TRUE(after_a_rest.timed);
  EXPECT_DOUBLE_EQ(after_a_rest.seconds, 0.101);

  recording::Replay older(header + "+5\nend 0\n");
  older.clock();
  const recording::Replay::Answer untimed = older.end(0, 0);
  EXPECT_EQ(untimed.outcome, recording::Replay::Outcome::finished);
  EXPECT_FALSE(untimed.timed);
}

}  // namespace

// The clock may go forward 100 hours of play from its first reading, in
// all: a step back does not give the hours again.
struct ClockRun {
  const char* name;
  std::string steps;  // each a reading, the first from 0
  int refused_at;     // the line of the reading past the bound, 0 for none
};

class ReplayClockBound : public ::testing::TestWithParam<ClockRun> {};

TEST_P(ReplayClockBound, RefusesTheReadingThatGoesPastIt) {
  const std::string text = header + GetParam().steps;
  ASSERT_TRUE(std::holds_alternative<recording::Header>(recording::check(text)));
  recording::Replay replay(text);
  for (recording::Replay::Answer answer = replay.clock(); answer.outcome != recording::Replay::Outcome::finished;
       answer = replay.clock()) {
    if (answer.outcome == recording::Replay::Outcome::diverged) {
      EXPECT_EQ(answer.why, "line " + std::to_string(GetParam().refused_at) +
                                ": the clock goes on for more than 100 hours of play, more than a recording holds");
      return;
    }
  }
  EXPECT_EQ(GetParam().refused_at, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, ReplayClockBound,
    ::testing::Values(ClockRun{"a_first_reading_far_out_counts_for_nothing", "+4000000000000\n+360000000\n", 0},
                      ClockRun{"one_step_too_many", "+5\n+360000000\n+1\n", 7},
                      ClockRun{"steps_back_give_no_hours_again", "+5\n+200000000\n-200000000\n+160000001\n", 8},
                      ClockRun{"foreseen_readings_stay_where_they_are", "+5\n+360000000\n1000\n", 0}),
    [](const auto& info) { return std::string(info.param.name); });
