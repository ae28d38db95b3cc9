#pragma once
// Host names as DOS 8.3 names. A host name that already is an 8.3 name
// shows in upper case; every other one gets a numbered short name
// (Documents -> DOCUME~1), numbered in host-name order so that the same
// directory always shows the same names.
#include <string>
#include <string_view>
#include <vector>

std::string UpperAscii(std::string_view text);

// 1-8 name characters, optionally a dot and 1-3 more, in any letter case.
bool IsShortName(std::string_view hostName);

// The numbered short name built from a host name's basis: "a.tar.gz" with
// number 1 gives ATAR~1.GZ. Empty when the number does not fit.
std::string NumberedShortName(std::string_view hostName, unsigned number);

// The DOS names of one directory's host names ("." and ".." left out),
// index for index. The result depends only on the set of names, not on
// their order. A name that cannot be given one (numbers exhausted) gets
// an empty DOS name.
std::vector<std::string> MapDosNames(const std::vector<std::string_view>& hostNames);
