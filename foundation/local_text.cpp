// Localized text lookup and the stored UI language.
#include "foundation/local_text.h"

#include <cstring>
#include <vector>

#include "engine/file_utils.h"
#include "foundation/data_file.h"
#include "foundation/host_bridge.h"
#include "foundation/table_grid.h"

// Looks up translated texts in a table that is read from disk on the first lookup and kept in a
// static grid. FillEntries turns the grid's lines into arrays of pointers, which the lookups scan
// from the top for a key or a text and then answer from the column of the wanted language. The
// current language is a plain number shared by the lookups; it is loaded from its own file or,
// failing that, taken from the device. Parsing moves the grid's text, so the pointers have to be
// refilled after each parse.
int32_t __curLanguage = LANG_ENGLISH;
bool __isLocalString = false;
int32_t __localTextNum = 0;

namespace {

const char* const kLocalTextFile = "data/LocalText.tsv";
const char* const kLanguageFile = "com.quorvix.harbovale.lanuage";
constexpr int kFieldCount = 10;  // key, then the nine languages in table order

clTableGrid& TextGrid() {
  static clTableGrid grid(kLocalTextMaxLines, kLocalTextMaxFields, true);
  return grid;
}

// Entry i, field f; the texts point into the grid, which is never reparsed once loaded
// (only tests reset it).
const char* s_entries[kLocalTextMaxLines][kFieldCount];

void FillEntries() {
  clTableGrid& grid = TextGrid();
  __localTextNum = 0;
  // Pointers left from an earlier parse would refer to text the grid has since replaced, so every
  // entry is emptied first.
  for (auto& entry : s_entries)
    for (auto& text : entry) text = "";
  for (int line = 1; line < grid.lineCount(); ++line) {
    for (int f = 0; f < kFieldCount; ++f) s_entries[__localTextNum][f] = grid.cell(line, f);
    ++__localTextNum;
  }
  // Set for tables given through LoadLocalTextData too, which keeps the lazy load from replacing
  // them.
  __isLocalString = true;
}

// A failed load leaves __isLocalString false, so the next lookup tries the file again.
bool EnsureLoaded() {
  if (__isLocalString) return true;
  auto& files = engine::FileUtils::instance();
  if (!files.isFileExist(kLocalTextFile)) return false;
  std::vector<uint8_t> bytes;
  if (!files.getData(kLocalTextFile, bytes)) return false;
  TextGrid().parse(bytes.data(), bytes.size());
  FillEntries();
  return true;
}

}  // namespace

void LoadLocalTextData(const uint8_t* data, size_t size) {
  TextGrid().parse(data, size);
  FillEntries();
}

void ResetLocalText() {
  TextGrid().clear();
  for (auto& entry : s_entries)
    for (auto& text : entry) text = "";
  __localTextNum = 0;
  __isLocalString = false;
}

// Columns follow the table's order, not the LANG_ numbers: LANG_JAPANESE is 9 but its texts are in
// column 8. Column 0 holds the key.
int GetLocalLanguageColumn(int language) {
  switch (language) {
    case LANG_KOREAN: return 1;
    case LANG_SPANISH: return 3;
    case LANG_PORTUGUESE: return 4;
    case LANG_FRENCH: return 5;
    case LANG_GERMAN: return 6;
    case LANG_CHINESE: return 7;
    case LANG_JAPANESE: return 8;
    case LANG_RUSSIAN: return 9;
    default: return 2;
  }
}

const char* GetLocalStringIn(const char* key, int language) {
  if (!key || key[0] == '\0' || key[0] == ' ') return "";
  // The fallback is the caller's own pointer, here and at the end, so it lives only as long as the
  // caller's buffer.
  if (!EnsureLoaded()) return key;
  const int column = GetLocalLanguageColumn(language);
  for (int i = 0; i < __localTextNum; ++i) {
    // Column 1 is the Korean text, so a key may be given in either form. The first matching line
    // wins, and an empty translation is returned as "", not replaced by the key.
    if (std::strcmp(key, s_entries[i][0]) == 0 || std::strcmp(key, s_entries[i][1]) == 0)
      return s_entries[i][column];
  }
  return key;
}

const char* GetLocalString(const char* key) { return GetLocalStringIn(key, __curLanguage); }

// Screens that change the language while they are up hold texts, not keys; this finds the key
// again so that they can be translated anew.
const char* FindLocalKey(const char* text, int language) {
  if (!text || text[0] == '\0' || !EnsureLoaded()) return nullptr;
  const int column = GetLocalLanguageColumn(language);
  // When several entries share the same text in this language, the first one's key is returned,
  // which may not be the one the text came from.
  for (int i = 0; i < __localTextNum; ++i)
    if (std::strcmp(text, s_entries[i][column]) == 0) return s_entries[i][0];
  return nullptr;
}

void SetLocalLanguage(int language) { __curLanguage = language; }

int GetLocalLanguage() { return __curLanguage; }

// Chinese is "cn" here but "zh" in M_GetLanguage, so the two sets of codes are not
// interchangeable.
const char* GetLocalLanguageCode() {
  switch (__curLanguage) {
    case LANG_CHINESE: return "cn";
    case LANG_FRENCH: return "fr";
    case LANG_GERMAN: return "de";
    case LANG_SPANISH: return "es";
    case LANG_RUSSIAN: return "ru";
    case LANG_KOREAN: return "ko";
    case LANG_JAPANESE: return "ja";
    case LANG_PORTUGUESE: return "pt";
    default: return "en";
  }
}

// A language file too short to hold its number counts as missing.
void LoadLocalLanguage() {
  if (QuorFile* file = M_OpenFile(kLanguageFile, "r", true)) {
    uint8_t b[4];
    const bool ok = M_ReadFile(file, b, 4) == 4;
    M_CloseFile(file);
    if (ok) {
      // Lowest byte first: 8, 0, 0, 0 gives 8, LANG_KOREAN. The bytes are widened to unsigned
      // before shifting so that a high top byte does not overflow a signed int.
      SetLocalLanguage(static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                            static_cast<uint32_t>(b[2]) << 16 |
                                            static_cast<uint32_t>(b[3]) << 24));
      return;
    }
  }
  SetLocalLanguage(M_GetLanguage());
}

void SaveLocalLanguage() {
  if (QuorFile* file = M_OpenFile(kLanguageFile, "w+", true)) {
    M_WriteFileInt(file, __curLanguage);
    M_CloseFile(file);
  }
}

const char* GetTableStr(int line, int field) {
  EnsureLoaded();
  return TextGrid().cell(line, field);
}

std::string GetTableString(int line, int field) { return GetTableStr(line, field); }

int M_GetLanguage() {
  const char* code = M_GetLanguageCode();
  static const struct {
    const char* code;
    int language;
  } kLanguages[] = {{"en", LANG_ENGLISH}, {"zh", LANG_CHINESE},  {"fr", LANG_FRENCH},
                    {"de", LANG_GERMAN},  {"es", LANG_SPANISH},  {"ru", LANG_RUSSIAN},
                    {"ko", LANG_KOREAN},  {"ja", LANG_JAPANESE}, {"pt", LANG_PORTUGUESE}};
  // The whole code must match, so a code with a region added, such as "pt-BR", falls through to
  // English.
  for (const auto& l : kLanguages)
    if (std::strcmp(code, l.code) == 0) return l.language;
  return LANG_ENGLISH;
}
