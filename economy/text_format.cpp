/*
 * Expands a format in one left-to-right pass, handing out the arguments in order.
 */
#include "economy/text_format.h"

std::string FormatText(const char* format, std::initializer_list<TextArg> args) {
  std::string out;
  if (!format) return out;
  auto next = args.begin();
  for (const char* p = format; *p; ++p) {
    if (p[0] != '%') {
      out += *p;
      continue;
    }
    if (p[1] == '%') {
      out += '%';
      ++p;
    } else if ((p[1] == 's' || p[1] == 'd') && next != args.end()) {
      // The argument's own type decides, not the letter: %d given a text prints that text.
      out += next->isNumber ? std::to_string(next->number) : next->text;
      ++next;
      ++p;
    } else {
      // Only the percent sign is consumed here; the next pass copies the letter, so %x stays %x.
      out += '%';
    }
  }
  return out;
}
