-- Moving a company to another computer: at most one live transfer code per account, kept as
-- its SHA-256 only. An account's own cloud id is a row of cloud_ids with social type 20.
CREATE TABLE transfer_codes (
  account_id    BIGINT PRIMARY KEY REFERENCES accounts(id),
  code_hash     BYTEA NOT NULL,
  expires_at    BIGINT NOT NULL,
  attempts_left BIGINT NOT NULL,
  created_at    BIGINT NOT NULL
);
