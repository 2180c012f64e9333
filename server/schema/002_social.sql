-- The game's own social service: a display name and a social id per account, invite codes,
-- and the friends each player added.
CREATE TABLE social_profiles (
  account_id  INTEGER PRIMARY KEY REFERENCES accounts(id),
  social_id   TEXT NOT NULL UNIQUE,           -- also bound in cloud_ids with social type 10
  name        TEXT NOT NULL,
  invite_code TEXT NOT NULL UNIQUE,           -- upper case
  created_at  INTEGER NOT NULL
);

CREATE TABLE social_friends (
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  friend_id  INTEGER NOT NULL REFERENCES accounts(id),
  added_at   INTEGER NOT NULL,
  PRIMARY KEY (account_id, friend_id)
);
