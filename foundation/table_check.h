#pragma once
// Whether the data tables read whole, checked once at start-up: the game does not run on a
// table that lost lines, fields or numbers.
#include <string>
#include <vector>

// The table "data/<name>" (.ssv or .tsv, as M_LoadTableFile finds it) reads whole when it is
// there, is UTF-8 text, has at least one line after its header, every line has the header's
// number of fields, and each of the named columns holds a number on every line. False with one
// message naming the file and the line ("data/db_port.tsv: line 12: ...").
bool M_CheckTableFile(const std::string& name, const std::vector<std::string>& numberColumns, std::string* error);

// Every table the game loads, and the localized text.
bool M_CheckDataTables(std::string* error);
