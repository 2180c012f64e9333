#pragma once
// The goods order record shared by the order list and the loaded goods: file bodies and the
// "Goods" section, for the two units that store it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <rapidjson/document.h>

#include "fleet/goods.h"

// A file body of 52-byte records, or with old set of 820-byte ones.
bool ReadMyGoodsRecords(const uint8_t* data, size_t size, bool old, std::vector<_GOODSORDER>* out);
void SaveMyGoodsRecordsJson(rapidjson::Document& doc, const std::vector<_GOODSORDER>& list);
// False (list untouched) when the document has no "Goods" array.
bool LoadMyGoodsRecordsJson(const rapidjson::Document& doc, std::vector<_GOODSORDER>* list);
