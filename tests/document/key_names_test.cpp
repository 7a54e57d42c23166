#include "menuedit/document/key_names.h"

#include <gtest/gtest.h>

namespace document {
namespace {

struct NamedKey {
  KeyCode code;
  const char* name;
};

TEST(KeyName, NamesEveryKindOfCode) {
  const NamedKey cases[] = {
      {-72, "[UP]"},    {-80, "[DN]"},  {-75, "[LFT]"},  {-77, "[RGT]"},  {65, "A"},
      {32, " "},        {126, "~"},     {127, "[^BSP]"}, {1, "^A"},       {8, "[BACK]"},
      {9, "[TAB]"},     {13, "[CR]"},   {27, "[ESC]"},   {28, "^\\"},     {31, "^-"},
      {-15, "\030TAB"}, {-16, "~Q"},    {-25, "~P"},     {-30, "~A"},     {-38, "~L"},
      {-44, "~Z"},      {-50, "~M"},    {-59, "[F1]"},   {-68, "[F10]"},  {-71, "[HOME]"},
      {-73, "[PGUP]"},  {-79, "[END]"}, {-83, "[DEL]"},  {-84, "\030F1"}, {-93, "\030F10"},
      {-94, "^F1"},     {-103, "^F10"}, {-104, "~F1"},   {-113, "~F10"},  {-114, "^PRTSC"},
      {-119, "^HOME"},  {-120, "~1"},   {-131, "~="},    {-132, "^PGUP"},
  };
  for (const NamedKey& key : cases) {
    EXPECT_EQ(key_name(key.code), key.name) << "code " << key.code;
  }
}

TEST(KeyName, LeavesGapsAndOutOfRangeCodesUndefined) {
  for (int code : {-26, -29,  -39, -43, -51, -58, -69, -70, -74,    -76,
                   -78, -133, -14, -1,  0,   128, 200, 255, -32768, 32767}) {
    EXPECT_EQ(key_name(static_cast<KeyCode>(code)), std::nullopt) << "code " << code;
  }
}

TEST(KeyName, DefinesExactlyTheNamedCodes) {
  // 95 printable characters, 32 control names, 96 of the 118 extended entries.
  int named = 0;
  for (int code = -32768; code <= 32767; ++code) {
    if (key_name(static_cast<KeyCode>(code))) ++named;
  }
  EXPECT_EQ(named, 95 + 32 + 96);
}

}  // namespace
}  // namespace document
