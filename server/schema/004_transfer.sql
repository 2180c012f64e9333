-- Moving a company to another computer: at most one live transfer code per account, kept as
-- its SHA-256 only. An account's own cloud id is a row of cloud_ids with social type 20.
CREATE TABLE transfer_codes (
  account_id    INTEGER PRIMARY KEY REFERENCES accounts(id),
  code_hash     BLOB NOT NULL,
  expires_at    INTEGER NOT NULL,
  attempts_left INTEGER NOT NULL,
  created_at    INTEGER NOT NULL
);
