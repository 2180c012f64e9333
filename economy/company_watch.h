#pragma once
// Watchers of the company's counters: when set, told of every change of gold, stars and
// experience as it happens (the change actually made, after saturation and bonuses). They
// observe only; the away ledger uses them to record what the catch-up at start does.
#include <functional>

struct CompanyWatch {
  std::function<void(int amount, const char* reason)> gold;
  std::function<void(int amount, const char* reason)> stars;
  std::function<void(int amount)> exp;
};

CompanyWatch& GetCompanyWatch();
