#pragma once
// A text grid of lines and tab-separated fields, parsed in one pass into one text buffer.
// Cells past the limits are dropped; reads outside the grid give "".
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class clTableGrid {
 public:
  clTableGrid(int maxLines, int maxFields, bool dropCarriageReturn)
      : maxLines_(maxLines), maxFields_(maxFields), dropCR_(dropCarriageReturn) {}

  void parse(const uint8_t* data, size_t size);
  void clear();

  int lineCount() const { return lineCount_; }
  int highestField() const { return highestField_; }
  const char* cell(int line, int field) const;
  int fieldCount(int line) const;  // fields the line has (a line "a\tb" has 2); 0 outside

 private:
  struct Line {
    uint32_t firstCell = 0;
    uint32_t cellCount = 0;
  };

  int maxLines_;
  int maxFields_;
  bool dropCR_;
  int lineCount_ = 0;
  int highestField_ = 0;
  std::string text_;             // every cell, each followed by a zero byte
  std::vector<uint32_t> cells_;  // offset of each cell in text_, line after line
  std::vector<Line> lines_;
};
