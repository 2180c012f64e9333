-- The game's own social service: a display name and a social id per account, invite codes,
-- and the friends each player added.
CREATE TABLE social_profiles (
  account_id  BIGINT PRIMARY KEY REFERENCES accounts(id),
  social_id   TEXT NOT NULL UNIQUE,
  name        TEXT NOT NULL,
  invite_code TEXT NOT NULL UNIQUE,
  created_at  BIGINT NOT NULL
);

CREATE TABLE social_friends (
  account_id BIGINT NOT NULL REFERENCES accounts(id),
  friend_id  BIGINT NOT NULL REFERENCES accounts(id),
  added_at   BIGINT NOT NULL,
  PRIMARY KEY (account_id, friend_id)
);
