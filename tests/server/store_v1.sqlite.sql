-- A store as the first version of the server left it: two players, three runs.
CREATE TABLE schema_version (version INTEGER PRIMARY KEY, applied INTEGER NOT NULL);
INSERT INTO schema_version VALUES (1, 1767225600000);
CREATE TABLE players (id INTEGER PRIMARY KEY, name TEXT NOT NULL, name_key TEXT NOT NULL UNIQUE,
  token_hash TEXT NOT NULL UNIQUE, created INTEGER NOT NULL);
CREATE TABLE runs (id INTEGER PRIMARY KEY, player_id INTEGER NOT NULL REFERENCES players (id),
  board TEXT NOT NULL, hash TEXT NOT NULL UNIQUE, score INTEGER NOT NULL, level INTEGER NOT NULL,
  food_eaten INTEGER NOT NULL, game_seconds REAL NOT NULL, ended TEXT NOT NULL, submitted INTEGER NOT NULL);
CREATE TABLE recordings (run_id INTEGER PRIMARY KEY REFERENCES runs (id), bytes BLOB NOT NULL);
CREATE INDEX runs_by_score ON runs (board, score DESC, submitted, id);
INSERT INTO players (name, name_key, token_hash, created) VALUES ('Pelto', 'pelto', 'token-pelto', 1767225600000);
INSERT INTO players (name, name_key, token_hash, created) VALUES ('Ada', 'ada', 'token-ada', 1767225600001);
INSERT INTO runs (player_id, board, hash, score, level, food_eaten, game_seconds, ended, submitted)
  VALUES (1, 'recorded', 'aa01', 120, 2, 30, 61.5, 'caught', 1767225601000);
INSERT INTO runs (player_id, board, hash, score, level, food_eaten, game_seconds, ended, submitted)
  VALUES (2, 'recorded', 'aa02', 340, 4, 80, 200.25, 'quit', 1767225602000);
INSERT INTO runs (player_id, board, hash, score, level, food_eaten, game_seconds, ended, submitted)
  VALUES (1, 'recorded', 'aa03', 120, 2, 31, 70.0, 'caught', 1767225603000);
INSERT INTO recordings VALUES (1, X'67756c7071756573740a00ff');
INSERT INTO recordings VALUES (2, X'0102');
INSERT INTO recordings VALUES (3, X'03');
