#pragma once
// Fills "%s" and "%d" in a localized text. Localized texts are data, so they never reach a
// printf format: unknown specifiers and specifiers without an argument stay as written.
#include <cstdint>
#include <initializer_list>
#include <string>

struct TextArg {
  TextArg(int v) : isNumber(true), number(v) {}
  TextArg(long long v) : isNumber(true), number(v) {}
  TextArg(const char* s) : text(s ? s : "") {}
  TextArg(const std::string& s) : text(s) {}
  bool isNumber = false;
  long long number = 0;
  std::string text;
};

std::string FormatText(const char* format, std::initializer_list<TextArg> args);
