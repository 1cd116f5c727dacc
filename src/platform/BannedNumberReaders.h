#pragma once
// The C library's number readers, banned from the program's sources: every
// number read from a text is read by platform/NumberText.h, the same in
// every locale. The build puts this header into every source of src/ (at
// the end of the precompiled headers, else through -include); a use of one
// of the names below is a compile error that names the rule, e.g.
//   'every_number_read_from_a_text_is_read_by_core_common_NumberText_h_not_atoi'
//   was not declared in this scope
// The standard headers that declare them come first, so that a later
// include of them (guarded) does not meet the names again.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <wchar.h>

#define VARNO_BANNED_NUMBER_READER(name) every_number_read_from_a_text_is_read_by_core_common_NumberText_h_not_##name

#define atoi VARNO_BANNED_NUMBER_READER(atoi)
#define atol VARNO_BANNED_NUMBER_READER(atol)
#define atoll VARNO_BANNED_NUMBER_READER(atoll)
#define atof VARNO_BANNED_NUMBER_READER(atof)
#define strtol VARNO_BANNED_NUMBER_READER(strtol)
#define strtoll VARNO_BANNED_NUMBER_READER(strtoll)
#define strtoul VARNO_BANNED_NUMBER_READER(strtoul)
#define strtoull VARNO_BANNED_NUMBER_READER(strtoull)
#define strtof VARNO_BANNED_NUMBER_READER(strtof)
#define strtod VARNO_BANNED_NUMBER_READER(strtod)
#define strtold VARNO_BANNED_NUMBER_READER(strtold)
#define strtoimax VARNO_BANNED_NUMBER_READER(strtoimax)
#define strtoumax VARNO_BANNED_NUMBER_READER(strtoumax)
#define wcstol VARNO_BANNED_NUMBER_READER(wcstol)
#define wcstoll VARNO_BANNED_NUMBER_READER(wcstoll)
#define wcstoul VARNO_BANNED_NUMBER_READER(wcstoul)
#define wcstoull VARNO_BANNED_NUMBER_READER(wcstoull)
#define wcstof VARNO_BANNED_NUMBER_READER(wcstof)
#define wcstod VARNO_BANNED_NUMBER_READER(wcstod)
#define wcstold VARNO_BANNED_NUMBER_READER(wcstold)
#define stoi VARNO_BANNED_NUMBER_READER(stoi)
#define stol VARNO_BANNED_NUMBER_READER(stol)
#define stoll VARNO_BANNED_NUMBER_READER(stoll)
#define stoul VARNO_BANNED_NUMBER_READER(stoul)
#define stoull VARNO_BANNED_NUMBER_READER(stoull)
#define stof VARNO_BANNED_NUMBER_READER(stof)
#define stod VARNO_BANNED_NUMBER_READER(stod)
#define stold VARNO_BANNED_NUMBER_READER(stold)
#define sscanf VARNO_BANNED_NUMBER_READER(sscanf)
#define vsscanf VARNO_BANNED_NUMBER_READER(vsscanf)
#define scanf VARNO_BANNED_NUMBER_READER(scanf)
#define fscanf VARNO_BANNED_NUMBER_READER(fscanf)
#define swscanf VARNO_BANNED_NUMBER_READER(swscanf)
