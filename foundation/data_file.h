#pragma once
// Scrambled file storage in the writable directory, asset resources, the table grid and
// the small JSON file helpers. Single game thread: the open-file state, the resource cursor
// and the table grid are global and not re-entrant.
#include <cstddef>
#include <cstdint>

#include <rapidjson/document.h>

// An open writable file (opaque). Files opened with a "w" mode are written to a temporary
// file beside the target and replace it whole in M_CloseFile.
struct QuorFile;

// The scramble mask: k-th byte of a stream XOR mask(k). Masking and unmasking are the same.
uint8_t M_ScrambleMaskByte(uint32_t k);
// XORs len bytes in place, the first one being stream position `position`.
void M_ScrambleBytes(uint8_t* data, size_t len, uint32_t position);

// ---- open writable-file state (one scrambled file open at a time) ----
extern int32_t __fileSize;           // size when opened (for "w" modes: before truncation)
extern int32_t __filePointer;        // offset of the next read or write
extern bool __isSecurityFile;        // the open file is scrambled
extern int32_t __SecurityFileCount;  // bytes passed through the mask since opening

// Names are relative to the writable directory. Absolute names and ".." are refused.
QuorFile* M_OpenFile(const char* name, const char* mode, bool scrambled);
int32_t M_ReadFile(QuorFile* file, void* buffer, int32_t len);
int32_t M_WriteFile(QuorFile* file, const void* buffer, int32_t len);
int32_t M_ReadFileInt(QuorFile* file);
int32_t M_ReadFileLong(QuorFile* file);
void M_WriteFileInt(QuorFile* file, int32_t value);
void M_WriteFileLong(QuorFile* file, int32_t value);
// Returns false when a written file could not be committed (the old file is then kept).
bool M_CloseFile(QuorFile* file);
// Between these two, closing a written file does not wait for the disk: the files' data is
// synced together in M_FinishDeferredSync, and the folders they were renamed into are left
// for the caller to sync once (a save set does so before it commits the set).
void M_BeginDeferredSync();
// Syncs and lets go of every file closed since M_BeginDeferredSync; false when any of them
// could not be written to disk.
bool M_FinishDeferredSync();
bool M_DeleteFile(const char* name);
int32_t M_GetFileSize(const char* name);
// Full path in the writable directory, "" for a refused name.
const char* M_GetWritablePath(const char* name);

// ---- loaded resource state (one resource cursor at a time) ----
extern uint8_t* __resData;
extern int32_t __resDataSize;
extern int32_t __resDataPointer;
extern int32_t __SecurityResDataCount;

bool M_IsResData(const char* path);
// Whole asset in a new buffer (freed with M_CloseResData), unmasked when scrambled.
// nullptr for an empty path, a missing or an empty asset.
uint8_t* M_OpenResData(const char* path, bool scrambled);
int32_t M_GetResDataSize();
// Copies len bytes from the cursor. A read past the end copies nothing, zero-fills dest,
// moves the cursor to the end and returns 0.
int32_t M_ReadResData(uint8_t* buffer, void* dest, int32_t len);
int32_t M_ReadResInt(uint8_t* buffer);
void M_CloseResData(uint8_t* buffer);

// ---- either-source reader: a writable file if present and not empty, else the asset ----
struct _QUORREADER {
  QuorFile* file = nullptr;
  uint8_t* res = nullptr;
  int32_t size = 0;
};
extern _QUORREADER mf;

void M_InitQuorFileSystem();
bool M_OpenQuorFile(const char* name, const char* mode, bool scrambled);
int32_t M_ReadQuorFile(void* buffer, int32_t len);
void M_CloseQuorFile();

// ---- table files: "data/<name>.ssv" (scrambled) or "data/<name>.tsv" (plain) ----
constexpr int kTableMaxLines = 2048;
constexpr int kTableMaxFields = 1028;

bool M_LoadTableFile(const char* name, int flag = 0);
// Parses table text already in memory (the same rules as M_LoadTableFile).
void M_ParseTableData(const uint8_t* data, size_t size);
int M_GetTableCol();  // number of lines
int M_GetTableRow();  // highest field index seen on any line
// Cell text; "" outside the table. Valid until the next table is loaded.
const char* M_GetTableStr(int line, int field);
int M_GetTableInt(int line, int field);
float M_GetTableFloat(int line, int field);

// ---- JSON files: scrambled, an int32 length then the compact text ----
bool M_SaveJsonFile(const char* name, const rapidjson::Document& document);
bool M_LoadJsonFile(const char* name, rapidjson::Document& document);
