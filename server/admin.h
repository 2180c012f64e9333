#pragma once
// The operators' command line: "harbovale-server admin --data DIR COMMAND [options]" adds a
// notice, an ad, a gift or a coupon, or lists players. It works on the database directly, so
// it may run while the server answers.
#include <cstdio>
#include <string>
#include <vector>

namespace hvserver {

// args: everything after "admin". Prints results on out and problems on err; returns the
// exit status (0 done, 1 storage failure, 2 bad arguments).
int RunAdmin(const std::vector<std::string>& args, FILE* out, FILE* err, int64_t now = 0);

void AdminUsage(FILE* out);

}  // namespace hvserver
