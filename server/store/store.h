// The scoreboard's store: players, and the runs their recordings proved.
// One interface, two engines chosen by the URL given to open(): SQLite (one
// file, the default) and PostgreSQL (several servers on one database).
// Every method may be called from several threads at once; a failure of the
// database itself is thrown as std::runtime_error.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace store {

// The two boards: runs proven from a recording alone, and runs whose play the
// server watched live.
enum class Board { recorded, witnessed };
// "recorded" or "witnessed": the text the database keeps and the API shows.
std::string_view to_text(Board board);
// nullopt for any other text.
std::optional<Board> board_from_text(std::string_view text);

struct Player {
  std::int64_t id;
  std::string name;
};

struct NewRun {
  std::int64_t player_id;
  Board board;
  std::string hash;       // hex BLAKE2b of the recording: unique over all runs
  std::string recording;  // the bytes, kept byte for byte
  std::int64_t score, level, food_eaten;
  double game_seconds;
  std::string ended;                  // how the best game ended: "quit" or "caught"
  std::optional<std::int64_t> daily;  // the day played (days since 1970-01-01 UTC), if a daily game
  std::string note;                   // why a witnessed try went on the recorded board, "" otherwise
  // What the replay is (hex, from the prover): the same game edited in its
  // bytes has the same identity. Unique over all runs; "" takes the hash.
  std::string identity;
  std::string marks;  // opaque JSON text (the run's splits, level by level), kept with the run
};

struct Run {
  std::int64_t id;
  std::string name;
  Board board;
  std::int64_t score, level, food_eaten;
  double game_seconds;
  std::string ended;
  std::int64_t submitted;  // Unix milliseconds
  std::optional<std::int64_t> daily;
  bool ranked;
  std::string note;
  std::string marks;  // as given to add_run; "" for runs from before marks were kept
};

enum class Added { added, duplicate };
struct AddResult {
  Added outcome;
  std::int64_t id;  // duplicate: the id of the run already there
};

// A board page. Periods: all time (since 0), since a time (the server gives
// the start of today or of this week, UTC, Monday first), or one daily
// game's day (daily). A run of score under min_score is kept but never shown.
inline constexpr int page_size = 50;
inline constexpr int max_limit = 100;

struct Query {
  Board board = Board::recorded;
  std::int64_t since = 0;                            // submitted at or after (ms)
  std::optional<std::int64_t> daily = std::nullopt;  // only daily runs of that day
  int limit = page_size;                             // at most max_limit; none below 1
  bool best_per_player = true;                       // each player's best run only; false: every run
  std::int64_t offset = 0;                           // rows skipped, in the board's order
  std::int64_t min_score = 1;
};

// A player's daily results: the day, the player's best ranked run of it on
// that board, and its place among the day's players (1 = best).
struct DailyResult {
  std::int64_t day;
  Run run;
  std::int64_t rank;
};

// A player's best ranked run on each board, all time, and their best daily
// witnessed game (any day).
struct PlayerBests {
  std::optional<Run> recorded, witnessed, daily;
};

// Witnessed games in play, kept in the store so that a game goes on through a
// server's restart, or on another server of the same database. Times are
// wall-clock Unix ms.
struct LiveLines {
  std::int64_t from_line;  // the number of the first line
  std::string lines;       // bytes as they came
  std::int64_t arrived_ms;
  bool catching_up;  // sent late, after a break
};

struct LiveGame {
  std::string id;
  std::int64_t player_id;
  std::optional<std::int64_t> seed, daily;
  std::int64_t began_ms;
  std::int64_t longest_break_ms = 0;
  std::int64_t dropped_at_ms = -1;  // when its player's connection dropped; -1 while connected
  std::vector<LiveLines> chunks;    // in order of from_line (live() only)
};

class Store {
 public:
  virtual ~Store() = default;
  // nullopt when the name is taken: another's has the same name_key (names
  // that look alike). Give it a name names::check accepted; it is kept as
  // given. token_hash is what is kept; the token itself never is.
  virtual std::optional<std::int64_t> add_player(const std::string& name, const std::string& token_hash) = 0;
  virtual std::optional<Player> player_by_token(const std::string& token_hash) = 0;
  // The player of that name: the one of exactly that name, else the one whose
  // name looks alike (the same name_key). nullopt for a name names::check refuses.
  virtual std::optional<Player> player_by_name(const std::string& name) = 0;
  // Committed to disk on return. A daily witnessed run is ranked only when it
  // is the player's first on that board that day; every other run is ranked.
  // A run whose identity or hash is already there is a duplicate, with the
  // id of the run already there. The same run added by two servers at once:
  // one is added, the other gets duplicate with the first's id (the
  // database's unique keys decide).
  virtual AddResult add_run(const NewRun& run, std::int64_t now_ms) = 0;
  virtual std::optional<Run> run(std::int64_t id) = 0;
  virtual std::optional<std::string> recording(std::int64_t id) = 0;
  // Ranked runs of the board, best first: higher score first; of equal
  // scores the earlier submitted, then the lower id. Each player's best only
  // unless best_per_player is false; a page of limit rows from offset.
  virtual std::vector<Run> board(const Query& query) = 0;
  // How many rows the board holds in all (for the number of pages).
  virtual std::int64_t count(const Query& query) = 0;
  // The 0-based place of the player's best row in that board's order;
  // nullopt when the player has no row there.
  virtual std::optional<std::int64_t> place_of(const Query& query, std::int64_t player_id) = 0;
  // The runs shown but not ranked (a player's later daily witnessed tries of
  // a day), in the same order, every one of them (best_per_player aside).
  virtual std::vector<Run> unranked(const Query& query) = 0;
  // A player's page: their bests, their runs (ranked or not, of score 1 and
  // more) newest first, and their daily results on a board, the latest day
  // first. Pages as the board's: limit at most max_limit.
  virtual PlayerBests bests_of(std::int64_t player_id) = 0;
  virtual std::vector<Run> runs_of(std::int64_t player_id, std::int64_t offset, int limit) = 0;
  virtual std::vector<DailyResult> dailies_of(std::int64_t player_id, Board board, std::int64_t offset, int limit) = 0;
  // The run's place among the ranked runs of its board (1 = best), by the
  // same order, counting all time. For an unranked run: where it would stand.
  virtual std::int64_t rank(const Run& run) = 0;

  // A new witnessed game, without chunks yet. Throws if the id is taken.
  virtual void begin_live(const LiveGame& game) = 0;
  // Chunks of many games, in one commit (the server batches every game's
  // lines once a second). A chunk of a game that is not there (ended,
  // forgotten) or already there (the same game and from_line) is skipped.
  virtual void add_live_lines(const std::vector<std::pair<std::string, LiveLines>>& batch) = 0;
  virtual void note_live(const std::string& id, std::int64_t longest_break_ms, std::int64_t dropped_at_ms) = 0;
  // The game with every chunk, in order; nullopt when it is not there.
  virtual std::optional<LiveGame> live(const std::string& id) = 0;
  // The player's newest game not ended, connected or dropped.
  virtual std::optional<std::string> live_of_player(std::int64_t player_id) = 0;
  // The games in play (not dropped), without their chunks, newest first.
  virtual std::vector<LiveGame> lives(int limit) = 0;
  virtual void end_live(const std::string& id) = 0;
  // Forgets the abandoned games: those dropped before the time, and those
  // silent since a minute before it (their server stopped without a word).
  // Returns how many.
  virtual int forget_lives_before(std::int64_t dropped_before_ms) = 0;
};

// "sqlite:PATH", or "postgresql://..." / "postgres://..." (a libpq URI).
// Makes or migrates the schema; throws std::runtime_error saying why when it
// cannot open or migrate.
std::unique_ptr<Store> open(const std::string& url);

// The key names are compared by: names::key (case-folded, then the
// confusable skeleton), made in C++ so that both engines agree.
std::string name_key(const std::string& name);

}  // namespace store
