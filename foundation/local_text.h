#pragma once
// Localized text: every shown text is looked up by its key (usually the Korean source text)
// in "data/LocalText.tsv". The chosen language lives in a small scrambled file.
#include <cstddef>
#include <cstdint>
#include <string>

// UI language numbers (same numbering as the device language).
constexpr int LANG_ENGLISH = 0;
constexpr int LANG_CHINESE = 1;
constexpr int LANG_FRENCH = 2;
constexpr int LANG_GERMAN = 4;
constexpr int LANG_SPANISH = 5;
constexpr int LANG_RUSSIAN = 7;
constexpr int LANG_KOREAN = 8;
constexpr int LANG_JAPANESE = 9;
constexpr int LANG_PORTUGUESE = 11;

constexpr int kLocalTextMaxLines = 2024;
constexpr int kLocalTextMaxFields = 64;

extern int32_t __curLanguage;
extern bool __isLocalString;
extern int32_t __localTextNum;

// Text of key in the current language; "" for a null, empty or space-led key; the key
// itself when the table is missing or has no entry. The text stays valid for the process.
const char* GetLocalString(const char* key);
const char* GetLocalStringIn(const char* key, int language);
// The key whose text in that language is `text`; null when none is.
const char* FindLocalKey(const char* text, int language);

void SetLocalLanguage(int language);
int GetLocalLanguage();
const char* GetLocalLanguageCode();  // "en", "ko", ... ("en" for unlisted numbers)
// Table column of a language's translation (2, English, for unlisted numbers).
int GetLocalLanguageColumn(int language);

// "com.quorvix.harbovale.lanuage": one scrambled int32.
void LoadLocalLanguage();
void SaveLocalLanguage();

// Cells of the text table's grid; "" outside it.
const char* GetTableStr(int line, int field);
std::string GetTableString(int line, int field);

// Device language as a UI language number (from the locale; English when unknown).
int M_GetLanguage();

// Parses text-table bytes into the entries at once (the lazy load does the same with the
// asset). Used by tests and the fuzz target.
void LoadLocalTextData(const uint8_t* data, size_t size);
// Forgets the loaded table, so that the next lookup loads it again (tests).
void ResetLocalText();
