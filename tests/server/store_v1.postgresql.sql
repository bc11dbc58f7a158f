-- A store as the first version of the server left it: two players, three runs.
CREATE TABLE schema_version (version INTEGER PRIMARY KEY, applied BIGINT NOT NULL);
INSERT INTO schema_version VALUES (1, 1767225600000);
CREATE TABLE players (id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY, name TEXT NOT NULL,
  name_key TEXT NOT NULL UNIQUE, token_hash TEXT NOT NULL UNIQUE, created BIGINT NOT NULL);
CREATE TABLE runs (id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  player_id BIGINT NOT NULL REFERENCES players (id), board TEXT NOT NULL, hash TEXT NOT NULL UNIQUE,
  score BIGINT NOT NULL, level BIGINT NOT NULL, food_eaten BIGINT NOT NULL,
  game_seconds DOUBLE PRECISION NOT NULL, ended TEXT NOT NULL, submitted BIGINT NOT NULL);
CREATE TABLE recordings (run_id BIGINT PRIMARY KEY REFERENCES runs (id), bytes BYTEA NOT NULL);
CREATE INDEX runs_by_score ON runs (board, score DESC, submitted, id);
INSERT INTO players (name, name_key, token_hash, created) VALUES ('Pelto', 'pelto', 'token-pelto', 1767225600000);
INSERT INTO players (name, name_key, token_hash, created) VALUES ('Ada', 'ada', 'token-ada', 1767225600001);
INSERT INTO runs (player_id, board, hash, score, level, food_eaten, game_seconds, ended, submitted)
  VALUES (1, 'recorded', 'aa01', 120, 2, 30, 61.5, 'caught', 1767225601000);
INSERT INTO runs (player_id, board, hash, score, level, food_eaten, game_seconds, ended, submitted)
  VALUES (2, 'recorded', 'aa02', 340, 4, 80, 200.25, 'quit', 1767225602000);
INSERT INTO runs (player_id, board, hash, score, level, food_eaten, game_seconds, ended, submitted)
  VALUES (1, 'recorded', 'aa03', 120, 2, 31, 70.0, 'caught', 1767225603000);
INSERT INTO recordings VALUES (1, '\x67756c7071756573740a00ff');
INSERT INTO recordings VALUES (2, '\x0102');
INSERT INTO recordings VALUES (3, '\x03');
