#include "foundation/table_grid.h"

#include <cstdint>

void clTableGrid::clear() {
  text_.clear();
  cells_.clear();
  lines_.clear();
  lineCount_ = 0;
  highestField_ = 0;
}

// Line feed ends a line, tab ends a field, backslash-n becomes a line feed in the cell.
// Counts are those of the whole text, held at the limits.
void clTableGrid::parse(const uint8_t* data, size_t size) {
  clear();
  if (!data) size = 0;
  if (size > UINT32_MAX / 2) size = UINT32_MAX / 2;  // cell offsets are 32-bit
  text_.reserve(size + 1);
  int line = 0;
  int field = 0;
  bool cellOpen = false;

  auto openCell = [&] {
    if (line >= maxLines_ || field >= maxFields_) return;
    if (field == 0) lines_.push_back(Line{static_cast<uint32_t>(cells_.size()), 0});
    cells_.push_back(static_cast<uint32_t>(text_.size()));
    lines_.back().cellCount++;
    cellOpen = true;
  };
  auto closeCell = [&] {
    if (cellOpen) text_.push_back('\0');
    cellOpen = false;
  };

  openCell();
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = data[i];
    if (b == '\n') {
      closeCell();
      if (line < maxLines_) ++line;
      field = 0;
      openCell();
      continue;
    }
    if (b == '\t') {
      closeCell();
      if (field < maxFields_) ++field;
      openCell();
    } else if (b == '\\' && i + 1 < size && data[i + 1] == 'n') {
      if (cellOpen) text_.push_back('\n');
      ++i;
    } else if (b == '\r' && dropCR_) {
      // text tables saved with CR LF read like LF-only ones
    } else if (cellOpen) {
      text_.push_back(static_cast<char>(b));
    }
    if (line < maxLines_ && field > highestField_) highestField_ = field < maxFields_ ? field : maxFields_ - 1;
  }
  closeCell();
  lineCount_ = line + 1 < maxLines_ ? line + 1 : maxLines_;
}

const char* clTableGrid::cell(int line, int field) const {
  if (line < 0 || field < 0 || static_cast<size_t>(line) >= lines_.size()) return "";
  const Line& l = lines_[static_cast<size_t>(line)];
  if (static_cast<uint32_t>(field) >= l.cellCount) return "";
  return text_.data() + cells_[l.firstCell + static_cast<uint32_t>(field)];
}

int clTableGrid::fieldCount(int line) const {
  if (line < 0 || static_cast<size_t>(line) >= lines_.size()) return 0;
  return static_cast<int>(lines_[static_cast<size_t>(line)].cellCount);
}
