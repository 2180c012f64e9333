-- Accounts, cloud saves, player cards, rankings, talk, mail, content and logs.
-- Times are whole seconds since 1970 (UTC).

CREATE TABLE accounts (
  id            INTEGER PRIMARY KEY,
  uniqid        TEXT NOT NULL UNIQUE,
  secret_hash   BLOB NOT NULL UNIQUE,      -- SHA-256 of the account secret; the secret is never stored
  keyword       TEXT NOT NULL DEFAULT '',
  created_at    INTEGER NOT NULL,
  last_login_at INTEGER NOT NULL DEFAULT 0,
  appver        TEXT NOT NULL DEFAULT '',
  appvc         INTEGER NOT NULL DEFAULT 0,
  country       TEXT NOT NULL DEFAULT '',
  language      TEXT NOT NULL DEFAULT '',
  market        INTEGER NOT NULL DEFAULT 0,
  level         INTEGER NOT NULL DEFAULT 0,
  stars         INTEGER NOT NULL DEFAULT 0,
  gold          INTEGER NOT NULL DEFAULT 0,
  port_count    INTEGER NOT NULL DEFAULT 0,
  ship_count    INTEGER NOT NULL DEFAULT 0,
  push_token    TEXT NOT NULL DEFAULT '',
  timezone      TEXT NOT NULL DEFAULT '',
  package_name  TEXT NOT NULL DEFAULT '',
  ping_ms       INTEGER NOT NULL DEFAULT 0
);

-- A cloud id (game-service or social id) belongs to the first account that uploads under it
-- or binds it; it never moves to another account.
CREATE TABLE cloud_ids (
  cloud_id    TEXT PRIMARY KEY,
  account_id  INTEGER NOT NULL REFERENCES accounts(id),
  social_type INTEGER NOT NULL DEFAULT 0,  -- 0: bound by an upload; 10: a Facebook id
  bound_at    INTEGER NOT NULL
);
CREATE INDEX cloud_ids_account ON cloud_ids(account_id);

CREATE TABLE cloud_saves (
  cloud_id   TEXT NOT NULL REFERENCES cloud_ids(cloud_id),
  keyword    TEXT NOT NULL,
  version    INTEGER NOT NULL,
  payload    TEXT NOT NULL,                -- the client's payload text, as sent
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (cloud_id, keyword)
);

CREATE TABLE player_cards (
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  keyword    TEXT NOT NULL,
  data       TEXT NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (account_id, keyword)
);

CREATE TABLE scores (
  keyword    TEXT NOT NULL,
  season     INTEGER NOT NULL,
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  score      INTEGER NOT NULL,
  name       TEXT NOT NULL DEFAULT '',
  country    TEXT NOT NULL DEFAULT '',
  level      INTEGER NOT NULL DEFAULT 0,
  photo_url  TEXT NOT NULL DEFAULT '',
  info       TEXT NOT NULL DEFAULT '',
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (keyword, season, account_id)
);
CREATE INDEX scores_order ON scores(keyword, season, score DESC, updated_at, account_id);

CREATE TABLE rank_events (
  id         INTEGER PRIMARY KEY,
  keyword    TEXT NOT NULL,
  date_start TEXT NOT NULL DEFAULT '',
  date_end   TEXT NOT NULL DEFAULT '',
  active     INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE rank_event_rewards (
  event_id    INTEGER NOT NULL REFERENCES rank_events(id),
  item_name   TEXT NOT NULL DEFAULT '',
  reward_item INTEGER NOT NULL DEFAULT 0,
  item_count  INTEGER NOT NULL DEFAULT 0,
  rank_from   INTEGER NOT NULL DEFAULT 0,
  rank_to     INTEGER NOT NULL DEFAULT 0,
  message     TEXT NOT NULL DEFAULT ''
);
CREATE INDEX rank_event_rewards_event ON rank_event_rewards(event_id);

CREATE TABLE talk (
  talk_no    INTEGER PRIMARY KEY,
  parent_no  INTEGER NOT NULL DEFAULT 0,
  talk_type  INTEGER NOT NULL,
  group_no   INTEGER NOT NULL DEFAULT 0,
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  country    TEXT NOT NULL DEFAULT '',
  user_name  TEXT NOT NULL DEFAULT '',
  user_photo TEXT NOT NULL DEFAULT '',
  title      TEXT NOT NULL DEFAULT '',
  content    TEXT NOT NULL,
  written_at INTEGER NOT NULL
);
CREATE INDEX talk_parent ON talk(parent_no);
CREATE INDEX talk_account ON talk(account_id, written_at);

CREATE TABLE mail (
  mail_no     INTEGER PRIMARY KEY,
  receiver_id INTEGER NOT NULL REFERENCES accounts(id),
  sender_id   INTEGER REFERENCES accounts(id),   -- NULL: sent by the operators
  sender_name TEXT NOT NULL DEFAULT '',
  mail_type   INTEGER NOT NULL DEFAULT 0,
  title       TEXT NOT NULL DEFAULT '',
  message     TEXT NOT NULL DEFAULT '',
  item_id     INTEGER NOT NULL DEFAULT 0,
  item_count  INTEGER NOT NULL DEFAULT 0,
  sent_at     INTEGER NOT NULL,
  checked_at  INTEGER                            -- NULL until collected
);
CREATE INDEX mail_receiver ON mail(receiver_id, checked_at);
CREATE INDEX mail_sender ON mail(sender_id, receiver_id, sent_at);

CREATE TABLE notices (
  notice_no   INTEGER PRIMARY KEY,
  notice_type INTEGER NOT NULL DEFAULT 0,
  contents    TEXT NOT NULL DEFAULT '',
  image_url   TEXT NOT NULL DEFAULT '',
  link_url    TEXT NOT NULL DEFAULT '',
  language    TEXT NOT NULL DEFAULT '',          -- '' for every language
  starts_at   INTEGER NOT NULL DEFAULT 0,
  ends_at     INTEGER NOT NULL DEFAULT 0         -- 0: no end
);

CREATE TABLE ads (
  ad_no      INTEGER PRIMARY KEY,
  ad_type    INTEGER NOT NULL DEFAULT 0,
  banner_url TEXT NOT NULL DEFAULT '',
  link_url   TEXT NOT NULL DEFAULT '',
  admob_key  TEXT NOT NULL DEFAULT '',
  active     INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE gifts (
  gift_no    INTEGER PRIMARY KEY,
  target_id  INTEGER REFERENCES accounts(id),    -- NULL: for every account
  sender     TEXT NOT NULL DEFAULT '',
  item_id    INTEGER NOT NULL,
  item_count INTEGER NOT NULL,
  message    TEXT NOT NULL DEFAULT '',
  starts_at  INTEGER NOT NULL DEFAULT 0,
  ends_at    INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE gift_claims (
  gift_no    INTEGER NOT NULL REFERENCES gifts(gift_no),
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  claimed_at INTEGER NOT NULL,
  PRIMARY KEY (gift_no, account_id)
);

CREATE TABLE coupons (
  coupon_no  INTEGER PRIMARY KEY,
  item_id    INTEGER NOT NULL,
  item_count INTEGER NOT NULL,
  message    TEXT NOT NULL DEFAULT '',
  link_url   TEXT NOT NULL DEFAULT '',
  image_url  TEXT NOT NULL DEFAULT '',
  listed     INTEGER NOT NULL DEFAULT 1,         -- shown by "coupon/getList"
  starts_at  INTEGER NOT NULL DEFAULT 0,
  ends_at    INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE coupon_codes (
  code      TEXT PRIMARY KEY,                    -- upper case
  coupon_no INTEGER NOT NULL REFERENCES coupons(coupon_no),
  max_uses  INTEGER NOT NULL DEFAULT 1,          -- 0: any number of accounts
  uses      INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE coupon_redemptions (
  coupon_no   INTEGER NOT NULL REFERENCES coupons(coupon_no),
  account_id  INTEGER NOT NULL REFERENCES accounts(id),
  code        TEXT NOT NULL,
  redeemed_at INTEGER NOT NULL,
  PRIMARY KEY (coupon_no, account_id)
);

-- Notices read, ads shown and clicked, gifts and coupons taken.
CREATE TABLE event_log (
  id         INTEGER PRIMARY KEY,
  kind       TEXT NOT NULL,
  number     INTEGER NOT NULL,
  account_id INTEGER,
  at         INTEGER NOT NULL
);
CREATE INDEX event_log_at ON event_log(at);

CREATE TABLE currency_log (
  id         INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  type       TEXT NOT NULL,
  label      TEXT NOT NULL,
  value      INTEGER NOT NULL,
  total      INTEGER NOT NULL,
  level      INTEGER NOT NULL,
  at         INTEGER NOT NULL
);
CREATE INDEX currency_log_at ON currency_log(at);
CREATE INDEX currency_log_account ON currency_log(account_id, at);
