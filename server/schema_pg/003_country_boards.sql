-- Country boards ("local" other than "0") read the rows of one country in board order.
CREATE INDEX scores_country_order ON scores(keyword, season, country, score DESC, updated_at, account_id);
